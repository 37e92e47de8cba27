// Module files: ZELreaddatfile over the input (through an in-memory file),
// then lookups over whatever loaded -- every index name through the three
// finders, ZELbasetype on every index entry and export, the import
// resolution and its report -- and the unload of every module.
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"

using namespace zelfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemFile file;
    const char* path = file.set(data, size);
    zelenv* env = nullptr;
    if (ZELinitEnvironment(&env) != 0) return 0;
    ZELreaddatfile(path, &env->modules);
    for (moddef* m = env->modules; m != nullptr; m = m->next) {
        for (int i = 0; i < m->numtypes; ++i) {
            unsigned short head = m->typeidx[i];
            if (head < m->tblsize && head + zel::meta::kRecords[zel::meta::TYPE_HEAD].size <= m->tblsize) {
                // Head records carry their name at one offset (checked by the loader).
                const char* name = m->symtbl + zel::meta::head::name(m->metatbl + head);
                unsigned short off = 0;
                ZELfindtype(m, name, &off);
                ZELfindval(m, name, &off);
                ZELfindtbl(m, name, &off);
            }
            moddef* at = m;
            unsigned short off = zel::meta::after<zel::meta::TYPE_HEAD>(head);
            unsigned char basetype = 0;
            ZELbasetype(&at, &off, &basetype);
        }
        for (int i = 0; i < m->numexps; ++i) {
            moddef* at = m;
            unsigned short off = m->exports[i].offset;
            unsigned char basetype = 0;
            ZELbasetype(&at, &off, &basetype);
        }
    }
    ZELresolveallimports(&env->modules);
    ZELPrintUnresolvedImports(devNull(), &env->modules);
    for (moddef* m = env->modules; m != nullptr; m = m->next) {
        for (int i = 0; i < m->numtypes; ++i) {
            moddef* at = m;
            unsigned short off = m->typeidx[i];
            unsigned char basetype = 0;
            ZELbasetype(&at, &off, &basetype);
        }
    }
    while (env->modules != nullptr) ZELunloadmodule(env->modules, &env->modules);
    ZELfreeEnvironment(env);
    return 0;
}
