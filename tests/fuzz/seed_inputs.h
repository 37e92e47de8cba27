// The stream inputs of the fuzz corpus for the tests that replay them: each
// file of the given folders (sorted by name, dot files left out) taken apart
// into the type its selector picks and the stream behind the selector.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace zelfuzz {

struct SeedInput {
    std::string name;
    const TypeRef* type;
    std::vector<unsigned char> stream;
};

inline std::vector<SeedInput> seedInputs(std::initializer_list<const char*> dirs, const std::vector<TypeRef>& types) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* dir : dirs) {
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<SeedInput> out;
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        std::vector<unsigned char> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (all.size() < kPrefix) continue;
        out.push_back({p.filename().string(), &pick(types, all.data()),
                       std::vector<unsigned char>(all.begin() + kPrefix, all.end())});
    }
    return out;
}

}  // namespace zelfuzz
