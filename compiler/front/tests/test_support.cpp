/*
 * Drains the lexer into plain structs, runs shell commands, moves whole files in and out of
 * strings, and blanks the date in a listing so that text can be compared exactly. The helpers keep
 * no state of their own, but lexAll advances the lexer of the compilation it is given, so that run
 * must be started first. File errors go unreported: a path that cannot be opened reads as an empty
 * string.
 */
#include "test_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "front/diag.h"
#include "front/lexer.h"
#include "front/settings.h"

std::vector<Lexed> lexAll(Compilation& comp, size_t limit) {
  std::vector<Lexed> tokens;
  for (size_t i = 0; i < limit; ++i) {
    int code = nextToken(comp);
    const TokenValue& v = currentTokenValue(comp);
    Lexed t{code, "", 0, v.pos.line, v.pos.column};
    if (code == TK_NUMBER) t.number = v.number;
    // The range check relies on the string type codes being consecutive; null text leaves the
    // field empty.
    if ((code == TK_LCIDENT || code == TK_TYPEREFERENCE || code == TK_HSTRING ||
         code == TK_BSTRING || code == TK_CSTRING || code == TK_EXTERNAL ||
         (code >= TK_NumericString && code <= TK_ObjectDescriptor)) &&
        v.text)
      t.text = v.text;
    tokens.push_back(t);
    if (code == TK_EOF) break;
  }
  return tokens;
}

int runCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
  int status = pclose(pipe);
  if (output) *output = text;
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

std::string normaliseDate(const std::string& listing) {
  // The date is the 24 characters between " on " and the end of the line.
  std::string out = listing;
  size_t line = out.find("\nCompiling ");
  if (line == std::string::npos) return out;
  size_t end = out.find('\n', line + 1);
  // The 24 + 4 keeps the date and the " on " before it within this line, so date - 4 cannot reach
  // back past its start.
  if (end == std::string::npos || end < line + 1 + 24 + 4) return out;
  size_t date = end - 24;
  if (out.compare(date - 4, 4, " on ") != 0) return out;
  out.replace(date, 24, "<date>");
  return out;
}
