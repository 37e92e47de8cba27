// Output streams of the fuzz targets: a memory stream collected into a
// string, and the null device for reports nobody reads.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zelfuzz {

// Output stream collecting into a string; empty text when closed unused.
struct MemOut {
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    ~MemOut() {
        if (file != nullptr) std::fclose(file);
        std::free(data);
    }
    std::string text() {
        std::fflush(file);
        return std::string(data != nullptr ? data : "", size);
    }
};

// The null device for the trace printer, the listing and the reports.
inline FILE* devNull() {
    static FILE* f = std::fopen("/dev/null", "w");
    return f;
}

}  // namespace zelfuzz
