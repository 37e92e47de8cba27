// Modules written by the table translator: module files load and resolve
// across files, and the C data files of the same modules, compiled in and
// added with ZELaddmodule, behave the same. The translator's golden module
// files load too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "zeled.h"

// Loads the same two modules by two routes, from module files and as compiled-in definitions, and
// puts both through one helper that resolves the imports and follows types from the client into
// the server. The compiled-in definitions are global objects that carry their own list link, so
// the test that uses them unloads them from one environment before adding them to the next. A last
// test loads a directory of golden files and looks up every index entry by its own name.
extern "C" struct moddef Server_m;
extern "C" struct moddef Client_m;

namespace {

const std::string kDir = ZEL_TRANSLATED_DIR;

struct Env {
    zelenv* env = nullptr;
    Env() { ZELinitEnvironment(&env); }
    ~Env() {
        // Takes the first module until the list is empty, which has to happen while the
        // environment that holds the list head still exists.
        struct moddef* m = nullptr;
        while (ZELfirstmodule(&m, nullptr, &env->modules) == 0) ZELunloadmodule(m, &env->modules);
        ZELfreeEnvironment(env);
    }
    struct moddef** head() { return &env->modules; }
};

struct Walk {
    int result;
    unsigned char basetype;
    std::string module;
    unsigned offset;
};

// ZELbasetype moves m and off along the references, so the returned module and offset tell where
// the walk ended, not where it began. The result -100 marks a name that was not found.
Walk walk(struct moddef** head, const char* module, const char* type) {
    struct moddef* m = ZELfindmodule(module, head);
    unsigned short off = 0;
    if (m == nullptr || ZELfindtype(m, type, &off) != 0) return {-100, 0, "", 0};
    unsigned char bt = 0;
    int rc = ZELbasetype(&m, &off, &bt);
    return {rc, bt, m->modname, off};
}

// Both modules must already be in the list. A failed ASSERT returns from this helper only, and the
// calling test goes on.
void expectClientServer(struct moddef** head) {
    ASSERT_EQ(ZELresolveallimports(head), 0);
    struct moddef* client = ZELfindmodule("Client", head);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->deftag, ZEL_EXPLICIT);
    ASSERT_EQ(client->numimps, 1);
    EXPECT_EQ(client->imports[0].module, ZELfindmodule("Server", head));
    // The import refers to the start of the server's type at 0; the walks below end at 4, on the
    // record behind it.
    EXPECT_EQ(client->imports[0].offset, 0);
    for (const char* type : {"Wrap", "Local"}) {
        Walk w = walk(head, "Client", type);
        EXPECT_EQ(w.result, 0) << type;
        EXPECT_EQ(w.basetype, ZEL_BT_INTEGER) << type;
        EXPECT_EQ(w.module, "Server") << type;
        EXPECT_EQ(w.offset, 4u) << type;
    }
    unsigned short off = 0;
    EXPECT_EQ(ZELfindtype(client, "Local", &off), 0);
    EXPECT_EQ(off, 36);
    // Type and value names are looked up separately, so a type's name is absent among the values.
    EXPECT_EQ(ZELfindval(client, "Local", &off), ZEL_FIND_ABSENT);
}

TEST(Translated, ModuleFilesResolveAcrossFiles) {
    Env e;
    ASSERT_EQ(ZELreaddatfile((kDir + "/client.dat").c_str(), e.head()), 0);
    EXPECT_EQ(ZELresolveallimports(e.head()), ZEL_RESOLVE_UNRESOLVED);
    // Without the server the walk stops inside Client, at offset 28, and returns 2 instead of a
    // base type.
    Walk unresolved = walk(e.head(), "Client", "Wrap");
    EXPECT_EQ(unresolved.result, 2);
    EXPECT_EQ(unresolved.offset, 28u);
    ASSERT_EQ(ZELreaddatfile((kDir + "/server.dat").c_str(), e.head()), 0);
    expectClientServer(e.head());
}

TEST(Translated, CompiledInModulesBehaveLikeTheirFiles) {
    Env files;
    ASSERT_EQ(ZELreaddatfile((kDir + "/client.dat").c_str(), files.head()), 0);
    ASSERT_EQ(ZELreaddatfile((kDir + "/server.dat").c_str(), files.head()), 0);
    Env compiled;
    ASSERT_EQ(ZELaddmodule(&Client_m, compiled.head()), 0);
    ASSERT_EQ(ZELaddmodule(&Server_m, compiled.head()), 0);
    expectClientServer(compiled.head());
    for (const char* name : {"Client", "Server"}) {
        struct moddef* f = ZELfindmodule(name, files.head());
        struct moddef* c = ZELfindmodule(name, compiled.head());
        ASSERT_EQ(f->tblsize, c->tblsize) << name;
        // Comparing whole vectors checks length and content together, so tables of different size
        // fail without reading past the shorter one.
        EXPECT_EQ(std::vector<mtok>(f->metatbl, f->metatbl + f->tblsize),
                  std::vector<mtok>(c->metatbl, c->metatbl + c->tblsize)) << name;
        EXPECT_EQ(std::vector<tbldex>(f->typeidx, f->typeidx + f->numtypes),
                  std::vector<tbldex>(c->typeidx, c->typeidx + c->numtypes)) << name;
        EXPECT_EQ(f->deftag, c->deftag) << name;
        EXPECT_EQ(f->numexps, c->numexps) << name;
    }
    // A definition is in one list at a time (its next field links it).
    ASSERT_EQ(ZELunloadmodule(&Server_m, compiled.head()), 0);
    ASSERT_EQ(ZELunloadmodule(&Client_m, compiled.head()), 0);
    // With the list empty, the destructor of compiled has nothing left to unload and cannot
    // disturb Server_m once it is in the mixed list.
    EXPECT_EQ(compiled.env->modules, nullptr);
    // Mixed: a loaded client resolves against a compiled-in server.
    Env mixed;
    ASSERT_EQ(ZELreaddatfile((kDir + "/client.dat").c_str(), mixed.head()), 0);
    ASSERT_EQ(ZELaddmodule(&Server_m, mixed.head()), 0);
    expectClientServer(mixed.head());
    ASSERT_EQ(ZELunloadmodule(&Server_m, mixed.head()), 0);
    // Unloading the server clears the client's import, which would otherwise point to a module
    // outside the list.
    EXPECT_EQ(ZELfindmodule("Client", mixed.head())->imports[0].module, nullptr);
}

TEST(Translated, GoldenModuleFilesLoad) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(ZEL_GOLDEN_DIR)) {
        fs::path dat = entry.path() / "expect.dat";
        if (!fs::exists(dat)) continue;
        ++files;
        Env e;
        EXPECT_EQ(ZELreaddatfile(dat.c_str(), e.head()), 0) << dat;
        // Every module's index entries are found again by name.
        for (struct moddef* m = e.env->modules; m != nullptr; m = m->next) {
            for (int i = 0; i < m->numtypes; ++i) {
                // The head record holds the name's position in symtbl as two entries, low part
                // first: 0x34, 0x12 would give 0x1234.
                const mtok* head = m->metatbl + m->typeidx[i];
                const char* name = m->symtbl + (head[2] | (head[3] << 8));
                unsigned short off = 0;
                // The first entry of the record selects the lookup: 2 for types, 39 for values,
                // anything else for tables.
                int found = head[0] == 2 ? ZELfindtype(m, name, &off)
                            : head[0] == 39 ? ZELfindval(m, name, &off) : ZELfindtbl(m, name, &off);
                EXPECT_EQ(found, 0) << dat << " " << name;
                EXPECT_EQ(off, m->typeidx[i]) << dat << " " << name;
            }
        }
        // The result is not checked, because the list holds the modules of a single file and their
        // imports may stay unresolved.
        ZELresolveallimports(e.head());
    }
    // Fails when no golden file was found, as the loop would otherwise pass without testing
    // anything.
    EXPECT_GT(files, 0);
}

}  // namespace
