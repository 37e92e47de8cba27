// Test-tool input files: readTestInput over the input (through an in-memory
// file) into the contents array of a compiled example module, then -- the
// tool's next step -- ZELencode of the chosen type from that array and the
// stream writer of the schema's kind (ZELencber or ZELenczeld).
//
// Input: selector (2 octets) picking the type among all example types,
// flags (unused), the input file text.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "testinput.h"

using namespace zelfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        // The reader reports on standard output; keep the fuzzer's log clean.
        return std::freopen("/dev/null", "w", stdout) != nullptr;
    }();
    (void)quiet;
    const Schemas& schemas = Schemas::get();
    if (size < kPrefix || size > 200000) return 0;
    const TypeRef& type = pick(schemas.all(), data);
    data += kPrefix;
    size -= kPrefix;
    static MemFile file;
    const char* path = file.set(data, size);

    contentsitem* contents = nullptr;
    if (ZELallocateContentsArray(type.module, &contents) != 0) return 0;
    {
        zelttool::ContentPool pool;
        int rc = zelttool::readTestInput(path, contents, type.module, pool);
        if (rc == zelttool::kInputOk) {
            const bool zeld = kSchemaFiles[type.schema].zeld;
            unsigned short offset = type.offset;
            zelstruct* tree = nullptr;
            if (ZELencode(type.module, &offset, contents, &tree, zeld ? 1 : 0, type.env, nullptr) == 0 &&
                tree != nullptr) {
                Sink sink;
                unsigned int written = 0;
                zelstruct* at = tree;
                if (zeld) {
                    ZELenczeld(&at, kZeldEncodeBuffer, &written, 1, type.env, &sink);
                } else {
                    unsigned char* kept = nullptr;
                    ZELencber(&at, zelttool::kStreamBuffer, &kept, &written, 0, type.env, &sink);
                    std::free(kept);
                }
            }
            ZELfreezel(tree, type.env);
        }
        ZELfreeContentsArray(type.module, contents);
    }
    return 0;
}
