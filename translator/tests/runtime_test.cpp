// What zeltable writes loads into the runtime library: the module file
// through ZELreaddatfile and the compiled C data file through ZELaddmodule
// give the same modules, and their imports resolve.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zeled.h"

extern "C" {
// Defined in the generated C data file, so they need C linkage to be found by the linker.
extern struct moddef My_Mod_m;
extern struct moddef Other_m;
}

namespace {

// Owns one runtime environment and empties its module list at the end, also when an assertion
// leaves the test early.
struct Env {
    Env() { EXPECT_EQ(ZELinitEnvironment(&env), 0); }
    ~Env() {
        struct moddef* m = nullptr;
        char* name = nullptr;
        // Each pass takes the first module off the list, so the loop ends when none is left.
        while (ZELfirstmodule(&m, &name, &env->modules) == 0) {
            if (m == &My_Mod_m || m == &Other_m) {
                env->modules = m->next;  // compiled-in: not released
                // The structure outlives this environment, so it is put back to its unlinked state
                // and can be added to another one.
                m->next = nullptr;
            } else {
                ZELunloadmodule(m, &env->modules);
            }
        }
        // Comes last, because the module list hangs on the environment.
        ZELfreeEnvironment(env);
    }
    zelenv* env = nullptr;
};

// Sizes and counts are asserted before the contents, so the comparisons stay inside both modules.
// A failed assertion leaves only this function, not the calling test.
void expectSameModule(const moddef* a, const moddef* b) {
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->modname, b->modname);
    EXPECT_EQ(a->deftag, b->deftag);
    ASSERT_EQ(a->tblsize, b->tblsize);
    EXPECT_EQ(std::memcmp(a->metatbl, b->metatbl, a->tblsize), 0);
    ASSERT_EQ(a->numtypes, b->numtypes);
    for (int i = 0; i < a->numtypes; ++i) EXPECT_EQ(a->typeidx[i], b->typeidx[i]);
    ASSERT_EQ(a->numimps, b->numimps);
    for (int i = 0; i < a->numimps; ++i) {
        // These are symbol table offsets, such as 98 and 104 for Other.Ext, so equal numbers mean
        // equal names here.
        EXPECT_EQ(a->imports[i].modname, b->imports[i].modname);
        EXPECT_EQ(a->imports[i].symname, b->imports[i].symname);
    }
    ASSERT_EQ(a->numexps, b->numexps);
    for (int i = 0; i < a->numexps; ++i) {
        EXPECT_EQ(a->exports[i].name, b->exports[i].name);
        EXPECT_EQ(a->exports[i].offset, b->exports[i].offset);
    }
}

TEST(RuntimeLoad, ModuleFileAndCDataFileAgree) {
    Env fromFile, fromC;
    ASSERT_EQ(ZELreaddatfile(ZELTABLE_GOLDEN_DIR "/two_modules/expect.dat", &fromFile.env->modules), 0);
    ASSERT_EQ(ZELaddmodule(&Other_m, &fromC.env->modules), 0);
    ASSERT_EQ(ZELaddmodule(&My_Mod_m, &fromC.env->modules), 0);
    for (const char* name : {"My-Mod", "Other"})
        expectSameModule(ZELfindmodule(name, &fromFile.env->modules), ZELfindmodule(name, &fromC.env->modules));

    for (zelenv* env : {fromFile.env, fromC.env}) {
        // Done after both modules are in the list, since My-Mod imports from Other.
        EXPECT_EQ(ZELresolveallimports(&env->modules), 0);
        moddef* m = ZELfindmodule("My-Mod", &env->modules);
        ASSERT_NE(m, nullptr);
        // Each environment must link to its own copy of Other.
        EXPECT_EQ(m->imports[0].module, ZELfindmodule("Other", &env->modules));
        unsigned short offset = 0;
        EXPECT_EQ(ZELfindtype(m, "Alpha", &offset), 0);
        EXPECT_EQ(offset, 43);
        // Alpha and alpha differ only in case, so this also shows that the type and value lookups
        // keep them apart.
        EXPECT_EQ(ZELfindval(m, "alpha", &offset), 0);
        EXPECT_EQ(offset, 108);
    }
}

TEST(RuntimeLoad, EveryGoldenModuleFileLoads) {
    for (const char* name : {"sequence_tags", "two_modules", "no_modules", "empty_counts", "internal_error"}) {
        // A fresh environment for each file keeps modules of earlier files out of the list.
        Env env;
        std::string path = std::string(ZELTABLE_GOLDEN_DIR) + "/" + name + "/expect.dat";
        EXPECT_EQ(ZELreaddatfile(path.c_str(), &env.env->modules), 0) << name;
    }
}

}  // namespace
