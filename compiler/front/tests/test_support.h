// Helpers shared by the front-door tests: in-memory input and listing
// streams and a fresh run state.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "front/compilation.h"
#include "front/tree.h"

// Captures the listing stream in memory for the lifetime of the object and
// sets up a fresh run (settings, tree, counts, lexer over `input`).
class FrontRun {
 public:
  explicit FrontRun(const std::string& input = "", bool script = false, int warningLevel = 3);
  ~FrontRun();
  FrontRun(const FrontRun&) = delete;
  FrontRun& operator=(const FrontRun&) = delete;

  // The compilation the run works on.
  Compilation comp;

  // Everything written to the listing so far.
  std::string listing();

 private:
  std::string input_;
  FILE* in_ = nullptr;
  FILE* listing_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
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
