// Helpers of the parser's actions: skipping to the next assignment after a
// syntax error, and the stack-overflow report.
#include "grammar/parser_support.h"

#include <cstdio>

#include "front/diag.h"
#include "front/lexer.h"

void skipToNextAssignment() {
  int code = nextToken();
  for (;;) {
    if (code == TK_EOF || code == TK_END) {
      pushBackToken(code, currentTokenValue());
      return;
    }
    if (code != TK_TYPEREFERENCE) {
      code = nextToken();
      continue;
    }
    TokenValue name = currentTokenValue();
    int following = nextToken();
    if (following == TK_ASSIGN) {
      // Last pushed comes first: the name, then its "::=".
      pushBackToken(following, currentTokenValue());
      pushBackToken(code, name);
      return;
    }
    // The name is dropped. The token after it is dropped too unless it can
    // itself end the skip (end of input, END, another type reference).
    if (following == TK_EOF || following == TK_END || following == TK_TYPEREFERENCE) {
      code = following;
    } else {
      code = nextToken();
    }
  }
}

void reportParserStackOverflow() {
  char text[64];
  std::snprintf(text, sizeof text, "YACC stack overflow; increase YYMAXDEPTH above %u",
                kParserStackLimit);
  reportSyntaxError(text);
}
