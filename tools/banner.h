// The title line and the banner of the interactive tools (zelttool,
// zeltdats): "--version" prints the title line alone; every dialogue opens
// with the banner, the title line and the time the program was invoked
// between two star lines.
#pragma once

#include <cstdio>
#include <ctime>

#include "common/constants.h"
#include "zeled.h"

namespace zeltools {

// "<title> - <version line>".
inline void printTitle(const char* title) { std::printf("%s - %s\n", title, ZEL_VERSION_STRING); }

// `program` is the name the invocation line gives the tool.
inline void printBanner(const char* title, const char* program) {
    std::time_t now = std::time(nullptr);
    std::fputs(zel::kStarLine, stdout);
    printTitle(title);
    std::printf("\n%s Program invoked on %s\n", program, std::ctime(&now));
    std::fputs(zel::kStarLine, stdout);
    std::fputs("\n", stdout);
}

}  // namespace zeltools
