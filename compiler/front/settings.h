// Compiler settings and streams of zelasn1 -- the interface through which
// the driver hands its options to the lexer, the checks and the table
// writer. Set once by the option parser, read by the other phases.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct CompilerSettings {
  std::string inputPath;     // empty: standard input
  std::string listingPath;   // empty: standard output
  std::string tablePath;     // empty: no table file
  std::string debugPath;     // empty: standard output
  bool debugRequested = false;
  int warningLevel = 3;      // 1..4
  bool scriptSymbols = false;  // /SCRIPT
  // ZELD extensions: 2 = not given, 1 = on, 0 = off; 2 becomes 0 once the
  // command line has been read.
  uint8_t zeld = 2;

  // Names shown in the option summary.
  std::string shownInput;
  std::string shownListing;
  std::string shownTable;
  std::string shownDebug;
};

struct CompilerStreams {
  FILE* input = nullptr;    // read character by character by the lexer
  FILE* listing = nullptr;  // diagnostics and the summary
  FILE* table = nullptr;    // table file; null when no /T name was given
  FILE* debug = nullptr;    // opened only with /D; receives nothing
};

class Compilation;

// True when /ZELD was given (after the command line has been read).
bool zeldExtensions(Compilation& comp);

// Resets the compilation's settings and streams to their defaults
// (does not close streams).
void resetSettings(Compilation& comp);
