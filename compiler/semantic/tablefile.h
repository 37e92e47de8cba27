// Table-file writer of zelasn1: numbers every module's records, fills the
// reference fields from the patch lists and writes the text table file that
// the translator reads (version line, symbol table, one block per module
// that has assignments).
#pragma once

#include <cstdio>

class Compilation;

// Numbers the records of every module and fills its patched fields (also
// used by tests that inspect records without writing a file).
void numberRecords(Compilation& comp);

// Writes the whole table file of `compilation` to `out`. Reports ZELC0202
// (warning) when the symbol table is longer than 65535 bytes and writes the
// file anyway; a record code above 45 reports ZELC0402 "genfrags" and ends
// the compilation with exit code 1 (abortCompilation) before anything is
// written. Returns 0.
int writeTableFile(Compilation& compilation, std::FILE* out);
