// zeltable: table file to module file, C data file, C header and test-tool
// input file.
//
// The driver (driver.cpp) parses the command line, opens the streams and
// reports; translate() (translate.cpp) reads the table file and drives the
// writers (outputs.cpp). Everything runs once, on one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/constants.h"

namespace zel::table {

// The open streams of one run. A null stream is absent and its writer does
// nothing. `err` is always open.
struct Streams {
    FILE* err = nullptr;
    FILE* dat = nullptr;     // module file, binary
    FILE* cdata = nullptr;   // C data file
    FILE* header = nullptr;  // C header file
    FILE* test = nullptr;    // test-tool input file
};

// Results of translate(): 0 done, 1 internal error (the driver reports
// ZELT0410), 4 table-file error already reported on `err`.
constexpr int kOk = 0;
constexpr int kInternalError = 1;
constexpr int kTableError = 4;

// Translates the whole table file held in `input`.
int translate(std::string_view input, const Streams& streams);

// Program entry without the program name; returns the exit code.
int runZeltable(int argc, char** argv);

// Zero-filled storage of n bytes (nullptr for 0). On failure writes
// "Memory exhausted\n" to standard error and ends the program with status 1.
void* allocate(size_t n);
[[noreturn]] void memoryExhausted();

}  // namespace zel::table
