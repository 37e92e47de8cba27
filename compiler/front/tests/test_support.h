// Helpers shared by the front-door tests: a fresh run over an in-memory
// input, the tokens it gives, files and commands.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "front/tests/memory_run.h"
#include "front/tree.h"

// A fresh run (settings, tree, counts, lexer over `input`) with the
// listing captured in memory.
class FrontRun : public MemoryRun {
 public:
  explicit FrontRun(const std::string& input = "", bool script = false, int warningLevel = 3)
      : MemoryRun(input, RunOptions{script, false, warningLevel}) {}
};

// One token as the lexer delivered it.
struct Lexed {
  int code;
  std::string text;  // text for names and strings
  int number;        // for numbers
  int line, column;
};
std::vector<Lexed> lexAll(Compilation& comp, size_t limit = 100000);

// Runs `command` through the shell; returns its exit status (or -1 when it
// did not exit normally) and fills `output` with what it wrote to stdout.
int runCommand(const std::string& command, std::string* output);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);
// Replaces the date on the "Compiling ... on DATE" line by "<date>".
std::string normaliseDate(const std::string& listing);
