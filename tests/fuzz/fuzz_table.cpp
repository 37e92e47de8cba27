// Table files: the translator's reader and assembler with all four writers
// (module file, C data file, C header, test-tool input file) on memory
// streams. A module file the translator writes for a table it accepts must
// load in the runtime.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "translator.h"

using zelfuzz::MemOut;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    static zelfuzz::MemFile file;
    MemOut err, dat, c, h, test;
    zel::table::Streams streams{err.file, dat.file, c.file, h.file, test.file};
    int rc = zel::table::translate(std::string_view(reinterpret_cast<const char*>(data), size), streams);
    if (rc != zel::table::kOk) return 0;
    std::string module = dat.text();
    zelenv* env = nullptr;
    if (ZELinitEnvironment(&env) != 0) return 0;
    int loaded = ZELreaddatfile(file.set(reinterpret_cast<const uint8_t*>(module.data()), module.size()),
                                &env->modules);
    if (loaded != ZEL_LOAD_OK && loaded != ZEL_LOAD_DUPLICATE) {
        std::fprintf(stderr, "the module file of an accepted table does not load: %d\n", loaded);
        std::abort();
    }
    while (env->modules != nullptr) ZELunloadmodule(env->modules, &env->modules);
    ZELfreeEnvironment(env);
    return 0;
}
