// A module compiled in from a C data file and added with ZELaddmodule behaves
// like the same module loaded from its module file.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "datbuilder.h"

// Runs the same calls against two environments and expects equal results. Both load ModA from a
// file; one also loads ModB from its module file, the other links the static ModB_m. Both modules
// have to be in a list before imports are resolved, because the base-type walk can only cross from
// ModA into ModB through a resolved import. The test ends by unloading the static module, adding
// it again and unloading it once more.
extern "C" struct moddef ModB_m;
extern "C" mtok ModB_tbl[];

using namespace zeltest;

namespace {

// In-memory layout on x86-64 (the file forms are fixed byte layouts; the
// pointer fields are 8 bytes here and keep their order and meaning).
static_assert(sizeof(struct berexp) == 4);
static_assert(offsetof(struct berimp, symname) == 2 && offsetof(struct berimp, module) == 8 &&
              offsetof(struct berimp, offset) == 16 && sizeof(struct berimp) == 24);
// ModB_m is initialized by position, so reordering the fields would put its values in the wrong
// members.
static_assert(offsetof(struct moddef, symtbl) == 16 && offsetof(struct moddef, deftag) == 24 &&
              offsetof(struct moddef, metatbl) == 32 && offsetof(struct moddef, tblsize) == 40 &&
              offsetof(struct moddef, numtypes) == 44 && offsetof(struct moddef, typeidx) == 48 &&
              offsetof(struct moddef, imports) == 64 && offsetof(struct moddef, exports) == 80 &&
              offsetof(struct moddef, next) == 88 && sizeof(struct moddef) == 96);

// The path is a prefix that both objects of the test share, as it depends only on the process id;
// load() therefore deletes its file before the next one is written.
struct Loaded {
    zelenv* env = nullptr;
    std::string dir = "/tmp/zelcdata_" + std::to_string(getpid());
    Loaded() { ZELinitEnvironment(&env); }
    ~Loaded() {
        // Unloading changes the list, so the first module is fetched afresh each time until none
        // is left.
        struct moddef* m = nullptr;
        while (ZELfirstmodule(&m, nullptr, &env->modules) == 0) ZELunloadmodule(m, &env->modules);
        ZELfreeEnvironment(env);
    }
    int load(const char* tag, const Bytes& b) {
        std::string p = dir + tag;
        writeFile(p, b);
        int rc = ZELreaddatfile(p.c_str(), &env->modules);
        std::remove(p.c_str());
        return rc;
    }
};

TEST(CData, CompiledInModuleMatchesTheModuleFile) {
    Loaded fromFile;
    ASSERT_EQ(fromFile.load("a", fileA()), 0);
    ASSERT_EQ(fromFile.load("b", fileB()), 0);
    Loaded compiled;
    ASSERT_EQ(compiled.load("a", fileA()), 0);
    ASSERT_EQ(ZELaddmodule(&ModB_m, &compiled.env->modules), 0);

    struct moddef* fileB = ZELfindmodule("ModB", &fromFile.env->modules);
    struct moddef* dataB = ZELfindmodule("ModB", &compiled.env->modules);
    ASSERT_EQ(dataB, &ModB_m);
    ASSERT_EQ(fileB->tblsize, dataB->tblsize);
    // The 54 bytes counted by tblsize are compared; the closing 0 of ModB_tbl lies behind them.
    EXPECT_EQ(Bytes(fileB->metatbl, fileB->metatbl + fileB->tblsize), Bytes(dataB->metatbl, dataB->metatbl + dataB->tblsize));

    EXPECT_EQ(ZELresolveallimports(&fromFile.env->modules), ZELresolveallimports(&compiled.env->modules));
    struct moddef* aFile = ZELfindmodule("ModA", &fromFile.env->modules);
    struct moddef* aData = ZELfindmodule("ModA", &compiled.env->modules);
    // Pointers differ between environments, so each side is asked whether the import leads to its
    // own ModB.
    for (int i = 0; i < aFile->numimps; ++i) {
        EXPECT_EQ(aFile->imports[i].module == fileB, aData->imports[i].module == dataB) << i;
        EXPECT_EQ(aFile->imports[i].offset, aData->imports[i].offset) << i;
    }
    const char* names[] = {"Bint", "Hidden", "bval", "Tab", "lower", "nothing"};
    for (const char* n : names) {
        // A failed lookup leaves the offset alone, so "nothing" keeps 0 on both sides, while "Tab"
        // gets 40 from the table lookup only.
        unsigned short o1 = 0, o2 = 0;
        EXPECT_EQ(ZELfindtype(fileB, n, &o1), ZELfindtype(dataB, n, &o2)) << n;
        EXPECT_EQ(ZELfindval(fileB, n, &o1), ZELfindval(dataB, n, &o2)) << n;
        EXPECT_EQ(ZELfindtbl(fileB, n, &o1), ZELfindtbl(dataB, n, &o2)) << n;
        EXPECT_EQ(o1, o2) << n;
    }
    const char* types[] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7"};
    for (const char* t : types) {
        unsigned short o1 = 0, o2 = 0;
        ASSERT_EQ(ZELfindtype(aFile, t, &o1), 0);
        ASSERT_EQ(ZELfindtype(aData, t, &o2), 0);
        // ZELbasetype moves module and offset to where the walk ended, so it works on copies.
        struct moddef* m1 = aFile;
        struct moddef* m2 = aData;
        unsigned char b1 = 0, b2 = 0;
        EXPECT_EQ(ZELbasetype(&m1, &o1, &b1), ZELbasetype(&m2, &o2, &b2)) << t;
        EXPECT_EQ(b1, b2) << t;
        EXPECT_EQ(o1, o2) << t;
        EXPECT_EQ(m1 == fileB, m2 == dataB) << t;
    }

    // Unloading the compiled-in module unlinks it without releasing its
    // static data and unresolves the imports that pointed at it.
    ASSERT_EQ(ZELunloadmodule(&ModB_m, &compiled.env->modules), 0);
    EXPECT_EQ(ModB_tbl[0], 2);
    for (int i = 0; i < aData->numimps; ++i) EXPECT_EQ(aData->imports[i].module, nullptr);
    // The final unload takes the static struct off the list before the destructor runs.
    EXPECT_EQ(ZELaddmodule(&ModB_m, &compiled.env->modules), 0);
    ASSERT_EQ(ZELunloadmodule(&ModB_m, &compiled.env->modules), 0);
}

}  // namespace
