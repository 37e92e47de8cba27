// "--help" and "--version" for the programs whose bare arguments are paths:
// the first of the two given before any "--" prints the usage text or the
// banner line, and the program then ends with exit code 0.
#ifndef ZEL_COMMON_INFOOPTION_H
#define ZEL_COMMON_INFOOPTION_H

#include <cstring>

namespace zel {

// 0 once `usage` or `version` has printed; -1 when neither option is given.
inline int infoOption(int argc, char** argv, void (*usage)(), void (*version)()) {
    for (int i = 0; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            usage();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            version();
            return 0;
        }
    }
    return -1;
}

}  // namespace zel

#endif
