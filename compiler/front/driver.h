// Pieces of the zelasn1 driver: the option parser, the option summary, the
// run-state reset and the fallback that drives the lexer over the whole
// input. compiler/main.cpp strings them together in the run order.
#pragma once

#include <cstdio>

class Compilation;

// Prints "\n" and the banner line to standard output.
void printBanner();

// "--help" (usage text) and "--version" (banner line) among the arguments
// before a "--": prints the text and returns 0, the exit code; -1 when
// neither is there.
int handleInfoOption(int argc, char** argv);

// Reads the arguments after the program name, fills the settings of `comp`
// and opens its streams. Returns 0 when all streams could be opened, -1
// otherwise (also after printing the usage text or an argument message).
// After an argument "--" every argument is an input path, also one that
// starts with "/" or "-"; a second input path replaces the first, with a
// warning on standard error.
int parseOptions(Compilation& comp, int argc, char** argv);

// Prints the usage text to standard output.
void printUsage();

// Writes the option summary and the listing column header to the listing
// stream; `dateText` is the 24-character local date followed by a newline
// (null: the current time).
void printOptionSummary(Compilation& comp, const char* dateText = nullptr);

// Run state of `compilation` before parsing: lexer at line 1, column 0
// over its input with an empty push-back stack, empty name and symbol
// tables, no modules, counts 0, every index of an earlier run dropped.

void resetRunState(Compilation& compilation);

// Used while no parser is linked in: makes the global module and scans
// tokens until the end of input, so that lexical messages reach the listing.
void lexWholeInput(Compilation& comp);
