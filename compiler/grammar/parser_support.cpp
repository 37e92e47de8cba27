// Helpers of the parser's actions: skipping to the next assignment after a
// syntax error, and the stack-overflow report.
#include "grammar/parser_support.h"

#include <cstdio>

#include "front/diag.h"
#include "front/lexer.h"
#include "grammar/macros.h"

void skipToNextAssignment() {
  int code = nextFilteredToken();
  for (;;) {
    if (code == TK_EOF || code == TK_END) {
      pushBackToken(code, filteredTokenValue());
      return;
    }
    if (code != TK_TYPEREFERENCE) {
      code = nextFilteredToken();
      continue;
    }
    TokenValue name = filteredTokenValue();
    int following = nextFilteredToken();
    if (following == TK_ASSIGN) {
      // Last pushed comes first: the name, then its "::=".
      pushBackToken(following, filteredTokenValue());
      pushBackToken(code, name);
      return;
    }
    // The name is dropped. The token after it is dropped too unless it can
    // itself end the skip (end of input, END, another type reference).
    if (following == TK_EOF || following == TK_END || following == TK_TYPEREFERENCE) {
      code = following;
    } else {
      code = nextFilteredToken();
    }
  }
}

void reportParserStackOverflow() {
  char text[64];
  std::snprintf(text, sizeof text, "YACC stack overflow; increase YYMAXDEPTH above %u",
                kParserStackLimit);
  reportSyntaxError(text);
}
