// Environments, module loading, import resolution, unloading, lookup and the
// base-type walk, on module files built byte by byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

#include "core/internal.h"
#include "datbuilder.h"

using namespace zeltest;
namespace meta = zel::meta;

namespace {

// The process id separates test processes running at once, and `name` separates the files within
// one process.
std::string tempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/zelcore_" + std::to_string(getpid()) + "_" + name;
}

// Gives each test an empty environment and keeps track of the files it writes, so that they can be
// removed at the end.
class Env : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ZELinitEnvironment(&env), 0); }
    void TearDown() override {
        // Modules go first, since their list head is inside the environment. If an unload fails,
        // the ASSERT in the loop leaves the function. Without it the same first module would be
        // returned again and again.
        struct moddef* m = nullptr;
        char* name = nullptr;
        while (ZELfirstmodule(&m, &name, head()) == 0) ASSERT_EQ(ZELunloadmodule(m, head()), 0);
        ZELfreeEnvironment(env);
        for (const std::string& p : files) std::remove(p.c_str());
    }
    // Passes the address of the list head, not its value, because loading and unloading change
    // which module is first.
    struct moddef** head() { return &env->modules; }
    std::string file(const std::string& name, const Bytes& bytes) {
        std::string p = tempPath(name);
        EXPECT_TRUE(writeFile(p, bytes));
        // Remembered for TearDown. A name used twice is listed twice, and the second removal
        // simply finds nothing.
        files.push_back(p);
        return p;
    }
    // The temporary path string lives until the end of the whole expression, so its c_str() stays
    // valid during the load.
    int load(const std::string& name, const Bytes& bytes) { return ZELreaddatfile(file(name, bytes).c_str(), head()); }
    int moduleCount() {
        int n = 0;
        for (struct moddef* m = env->modules; m != nullptr; m = m->next) ++n;
        return n;
    }
    zelenv* env = nullptr;
    std::vector<std::string> files;
};

// Runs `write` on a temporary file and returns what it wrote as a string, so that exact report
// text can be compared.
std::string capture(const std::function<void(FILE*)>& write) {
    FILE* f = std::tmpfile();
    write(f);
    // A stream open for both writing and reading must be flushed or repositioned before it is
    // read.
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// Replaces every date line of the report by a fixed text.
std::string withoutDates(std::string text) {
    // The text from behind this key up to the newline becomes DATE, and the newline itself stays.
    // The search then continues behind the key, as it would otherwise find the same line forever.
    const std::string key = "generated on ";
    for (size_t p = text.find(key); p != std::string::npos; p = text.find(key, p)) {
        size_t end = text.find('\n', p);
        text.replace(p + key.size(), end - p - key.size(), "DATE");
        p += key.size();
    }
    return text;
}

TEST(Environment, StartsEmptyWithDefaultExits) {
    zelenv* env = nullptr;
    ASSERT_EQ(ZELinitEnvironment(&env), 0);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->modules, nullptr);
    EXPECT_EQ(env->freelist, nullptr);
    EXPECT_EQ(env->decexit, nullptr);
    ASSERT_NE(env->encexit, nullptr);
    ASSERT_NE(env->writeexit, nullptr);
    ASSERT_NE(env->readexit, nullptr);
    zelencpos pos{};
    // Shows that the default encode exit declines by its return code. The arguments are mere
    // placeholders.
    unsigned char cont = 1;
    EXPECT_EQ(env->encexit(zelenccontext{}, &pos, 1, 2, 0, &cont), ZEL_ENCODE_EXIT_DEFAULT);

    // The setters store the exit and hand it back.
    auto write = [](unsigned char*, unsigned int len, void*) { return static_cast<int>(len); };
    // The cast turns the captureless lambda into the stored pointer type, so two function pointers
    // are compared.
    EXPECT_EQ(ZELsetUsrWrite(write, env), static_cast<zelwriteexit>(write));
    EXPECT_EQ(env->writeexit, static_cast<zelwriteexit>(write));
    auto dec = [](unsigned short, zelstruct*, unsigned char*, int, void*) { return 0; };
    EXPECT_EQ(ZELsetUsrDec(dec, env), static_cast<zeldecexit>(dec));
    EXPECT_EQ(env->decexit, static_cast<zeldecexit>(dec));
    // Null removes the encode exit. It does not bring back the default one.
    EXPECT_EQ(ZELsetUsrEnc(nullptr, env), nullptr);
    EXPECT_EQ(env->encexit, nullptr);
    auto read = [](unsigned char*, unsigned int, void*) { return 0; };
    EXPECT_EQ(ZELsetUsrRead(read, env), static_cast<zelreadexit>(read));
    EXPECT_EQ(env->readexit, static_cast<zelreadexit>(read));
    EXPECT_EQ(ZELfreeEnvironment(env), 0);
    EXPECT_EQ(ZELfreeEnvironment(nullptr), 0);
}

TEST(Environment, DefaultReadExitStopsAtEndOrMaximum) {
    zelenv* env = nullptr;
    ASSERT_EQ(ZELinitEnvironment(&env), 0);
    std::string path = tempPath("stdin");
    ASSERT_TRUE(writeFile(path, Bytes{'a', 'b', 'c', 'd', 'e'}));
    // Keeps a second descriptor for the real standard input, because dup2 below closes descriptor
    // 0 before reusing it.
    int saved = dup(0);
    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    dup2(fileno(in), 0);
    // An end-of-file mark left on stdin by earlier reading could make the first read below return
    // nothing.
    std::clearerr(stdin);
    unsigned char buf[8] = {};
    // Five bytes are available: a maximum of 3 returns 3, a maximum of 8 then returns the
    // remaining 2, and the next call returns 0.
    EXPECT_EQ(env->readexit(buf, 3, nullptr), 3);
    EXPECT_EQ(std::memcmp(buf, "abc", 3), 0);
    EXPECT_EQ(env->readexit(buf, 8, nullptr), 2);  // end of input
    EXPECT_EQ(std::memcmp(buf, "de", 2), 0);
    EXPECT_EQ(env->readexit(buf, 8, nullptr), 0);
    // Descriptor 0 is put back before `in` is closed, and stdin's end-of-file mark is cleared
    // afterwards, so later tests find the input as it was.
    dup2(saved, 0);
    close(saved);
    std::fclose(in);
    std::clearerr(stdin);
    std::remove(path.c_str());
    ZELfreeEnvironment(env);
}

TEST(Environment, DefaultWriteExitWritesToStandardOutput) {
    zelenv* env = nullptr;
    ASSERT_EQ(ZELinitEnvironment(&env), 0);
    std::string path = tempPath("stdout");
    // Output still waiting in the buffer has to reach the real standard output, or it would end up
    // in the test's file.
    std::fflush(stdout);
    int saved = dup(1);
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    dup2(fileno(out), 1);
    // The zero byte shows that the length decides and not a terminator. 0xFF and the newline must
    // arrive unchanged.
    unsigned char data[] = {0, 'x', 0xFF, '\n'};
    int written = env->writeexit(data, 4, nullptr);
    // Flushes while descriptor 1 still leads to the file. After the next dup2, buffered bytes
    // would go to the real output.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(out);
    EXPECT_EQ(written, 4);
    FILE* in = std::fopen(path.c_str(), "rb");
    unsigned char back[8] = {};
    // Asks for more than was written, so surplus bytes would show up in the count.
    EXPECT_EQ(std::fread(back, 1, sizeof back, in), 4u);
    std::fclose(in);
    EXPECT_EQ(std::memcmp(back, data, 4), 0);
    std::remove(path.c_str());
    ZELfreeEnvironment(env);
}

TEST_F(Env, ModulesResolveAcrossTwoFiles) {
    ASSERT_EQ(load("a", fileA()), 0);
    ASSERT_EQ(load("b", fileB()), 0);
    struct moddef* a = ZELfindmodule("ModA", head());
    struct moddef* b = ZELfindmodule("ModB", head());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ZELfindmodule("ModX", head()), nullptr);
    // Each file brings its own symbol table, so names in different modules must be compared as
    // text and not by offset.
    EXPECT_NE(a->symtbl, b->symtbl);
    EXPECT_EQ(a->tblsize, 134);
    EXPECT_EQ(b->tblsize, 54);
    EXPECT_EQ(a->numimps, 5);
    EXPECT_EQ(b->numexps, 1);
    EXPECT_EQ(b->numimps, 0);
    EXPECT_EQ(b->imports, nullptr);

    struct moddef* first = nullptr;
    char* name = nullptr;
    ASSERT_EQ(ZELfirstmodule(&first, &name, head()), 0);
    EXPECT_EQ(first, b);  // most recently added first
    EXPECT_STREQ(name, "ModB");

    // A module without imports has nothing to resolve and reports success.
    EXPECT_EQ(ZELresolveimports(b, head()), 0);
    // One unresolved import is enough for this code, yet the others are still filled in, as the
    // loop below checks.
    EXPECT_EQ(ZELresolveallimports(head()), ZEL_RESOLVE_UNRESOLVED);
    // Exported, through the index only, lower-case name of a type (values
    // only), a value, a module that is not loaded.
    struct {
        struct moddef* module;
        unsigned offset;
    } want[] = {{b, 0}, {b, 10}, {nullptr, 0}, {b, 18}, {nullptr, 0}};
    // An unresolved entry has a null module and offset 0. Since Bint also has offset 0, only the
    // module pointer tells the two apart.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a->imports[i].module, want[i].module) << "import " << i;
        EXPECT_EQ(a->imports[i].offset, want[i].offset) << "import " << i;
    }
    // Resolving again gives the same entries.
    EXPECT_EQ(ZELresolveimports(a, head()), ZEL_RESOLVE_UNRESOLVED);
    EXPECT_EQ(a->imports[1].module, b);
}

TEST_F(Env, ExportsAreSearchedBeforeTheIndex) {
    Symbols s;
    Module sup;
    // `Sup` and `Use` share one symbol table, so the import entries can reuse the name offset of
    // `Sup`.
    sup.name = s.name("Sup");
    sup.meta.typeHead(s.name("T"));          // 0
    sup.meta.simple(7, s.name("BOOLEAN"));   // 4
    sup.meta.typeHead(s.name("U"));          // 8
    sup.meta.simple(8, s.name("NULL"));      // 12
    sup.index = {0, 8};
    // T is exported with another offset than its index entry; Alias is only
    // exported; the first of two exports of the same name wins.
    sup.exports = {{s.name("T"), 8}, {s.name("Alias"), 4}, {s.name("Alias"), 12}};
    Module use;
    use.name = s.name("Use");
    use.imports = {{sup.name, s.name("T")}, {sup.name, s.name("Alias")}, {sup.name, s.name("U")}};
    ASSERT_EQ(load("sup", moduleFile(s, {sup, use})), 0);
    EXPECT_EQ(ZELresolveallimports(head()), 0);
    struct moddef* u = ZELfindmodule("Use", head());
    struct moddef* p = ZELfindmodule("Sup", head());
    EXPECT_EQ(u->imports[0].module, p);
    // The export entry says 8 while the index leads to T's head at 0, so the 8 proves that the
    // exports were asked first.
    EXPECT_EQ(u->imports[0].offset, 8);
    // Offset 4 is the BOOLEAN record and not a head, so an export may name a record that an index
    // entry could not.
    EXPECT_EQ(u->imports[1].offset, 4);
    // U is not exported, so its 8 comes from the index.
    EXPECT_EQ(u->imports[2].offset, 8);
}

TEST_F(Env, LookupFindsOnlyTheWantedKind) {
    ASSERT_EQ(load("b", fileB()), 0);
    struct moddef* b = env->modules;
    // The three numbers are the expected results of the type, value and table lookup. The names
    // without a match probe other spellings in case, a shortened and a lengthened name, the empty
    // name and one behind the last entry.
    struct {
        const char* name;
        int type, val, tbl;
        unsigned offset;
    } cases[] = {
        {"Bint", 0, -1, -1, 0},   {"Hidden", 0, -1, -1, 10}, {"bval", -1, 0, -1, 18},
        {"Tab", -1, -1, 0, 40},   {"lower", 0, -1, -1, 46},  {"bint", -1, -1, -1, 0},
        {"BINT", -1, -1, -1, 0},  {"Bin", -1, -1, -1, 0},    {"Bintx", -1, -1, -1, 0},
        {"", -1, -1, -1, 0},      {"zzz", -1, -1, -1, 0},
    };
    for (const auto& c : cases) {
        int (*finders[3])(struct moddef*, const char*, unsigned short*) = {ZELfindtype, ZELfindval, ZELfindtbl};
        int expect[3] = {c.type, c.val, c.tbl};
        for (int f = 0; f < 3; ++f) {
            // The value 999 is no offset in use, so it shows that a failed lookup leaves the
            // caller's variable unchanged.
            unsigned short off = 999;
            EXPECT_EQ(finders[f](b, c.name, &off), expect[f]) << c.name << " finder " << f;
            EXPECT_EQ(off, expect[f] == 0 ? c.offset : 999u) << c.name << " finder " << f;
        }
    }
}

TEST_F(Env, LookupInTinyIndexes) {
    // Covers an index with nothing to search, with a single entry and with two entries, where a
    // search is most easily off by one.
    for (int entries = 0; entries <= 2; ++entries) {
        Symbols s;
        Module m;
        // Earlier modules stay loaded during the loop, so each needs a name of its own.
        m.name = s.name("M" + std::to_string(entries));
        for (int i = 0; i < entries; ++i) {
            // The entry is taken before the head is written: Alpha gets 0 and, after 4 + 4 bytes,
            // Beta gets 8.
            m.index.push_back(static_cast<uint16_t>(m.meta.at()));
            m.meta.typeHead(s.name(i == 0 ? "Alpha" : "Beta"));
            m.meta.simple(7, s.name("BOOLEAN"));
        }
        ASSERT_EQ(load("tiny" + std::to_string(entries), moduleFile(s, {m})), 0);
        struct moddef* mod = env->modules;
        unsigned short off = 77;
        EXPECT_EQ(ZELfindtype(mod, "Alpha", &off), entries >= 1 ? 0 : -1);
        EXPECT_EQ(off, entries >= 1 ? 0 : 77);
        off = 77;
        EXPECT_EQ(ZELfindtype(mod, "Beta", &off), entries >= 2 ? 0 : -1);
        EXPECT_EQ(off, entries >= 2 ? 8 : 77);
        EXPECT_EQ(ZELfindtype(mod, "Gamma", &off), ZEL_FIND_ABSENT);
    }
}

TEST_F(Env, BaseTypeWalksAcrossModules) {
    ASSERT_EQ(load("a", fileA()), 0);
    ASSERT_EQ(load("b", fileB()), 0);
    struct moddef* a = ZELfindmodule("ModA", head());
    struct moddef* b = ZELfindmodule("ModB", head());
    // Before resolution every external reference is unresolved.
    {
        // Module and offset are both input and output. The walk starts at A1's head at 0, passes
        // the tag at 4 and stops at the external reference at 28, where it leaves them.
        struct moddef* m = a;
        unsigned short off = 0;
        // The value 99 shows that the call sets the type to 0 even when it fails.
        unsigned char bt = 99;
        EXPECT_EQ(ZELbasetype(&m, &off, &bt), ZEL_BASETYPE_UNRESOLVED);
        EXPECT_EQ(bt, 0);
        EXPECT_EQ(m, a);
        EXPECT_EQ(off, 28);
    }
    // The result is ignored because two imports cannot be resolved. A3 and A5 below depend on
    // exactly that.
    ZELresolveallimports(head());
    struct {
        const char* type;
        int result;
        int basetype;
        struct moddef* module;
        unsigned offset;
    } cases[] = {
        {"A1", 0, ZEL_BT_INTEGER, b, 4},       // tag, external reference, head
        {"A2", 0, ZEL_BT_BOOLEAN, b, 14},      // not exported: through the index
        {"A3", 2, 0, a, 52},                   // lower-case import stayed unresolved
        {"A4", 0, ZEL_BT_INTEGER, b, 4},       // local reference to offset 0
        {"A5", 2, 0, a, 98},                   // module not loaded
        {"A6", 0, ZEL_BT_OCTET_STRING, a, 118},  // selection
        {"A7", 1, 0, a, 126},                  // a value record is not a type
    };
    for (const auto& c : cases) {
        unsigned short off = 0;
        ASSERT_EQ(ZELfindtype(a, c.type, &off), 0) << c.type;
        // Set again for every row, since the previous walk may have moved it on to ModB.
        struct moddef* m = a;
        unsigned char bt = 99;
        EXPECT_EQ(ZELbasetype(&m, &off, &bt), c.result) << c.type;
        EXPECT_EQ(bt, c.basetype) << c.type;
        EXPECT_EQ(m, c.module) << c.type;
        // On success this is the record holding the base type: A1 ends at 4 in ModB, behind Bint's
        // head at 0. Otherwise it is the place where the walk got stuck.
        EXPECT_EQ(off, c.offset) << c.type;
    }
    // Every base-type record code gives its code.
    struct {
        unsigned code;
        int basetype;
    } records[] = {{3, 1}, {4, 2}, {7, 3}, {8, 4}, {9, 5}, {10, 6}, {11, 7}, {12, 8}, {13, 9},
                   {14, 10}, {19, 11}, {29, 11}, {20, 12}, {21, 13}, {22, 14}, {25, 15}};
    for (const auto& r : records) {
        Symbols s;
        Module m;
        // The code is part of the name because the modules of earlier rounds are still loaded.
        m.name = s.name("R" + std::to_string(r.code));
        m.meta.typeHead(s.name("T"));
        unsigned size = meta::recordInfo(static_cast<uint8_t>(r.code)).size;
        m.meta.code(r.code);
        // Starts at 1 because the code byte is already written. The rest of the record is zero.
        for (unsigned i = 1; i < size; ++i) m.meta.b.push_back(0);
        // References of these records may point at the end of the metatable.
        for (unsigned i = 0; i < meta::recordInfo(static_cast<uint8_t>(r.code)).fieldCount; ++i) {
            const meta::Field& f = meta::recordInfo(static_cast<uint8_t>(r.code)).fields[i];
            // Reference fields are counted from the record, which starts at 4. The target 4 + size
            // equals the length of the metatable: a six-byte INTEGER gets 10.
            if (f.kind == meta::FieldKind::Reference) meta::put16(m.meta.b.data() + 4, f.offset, 4 + size);
        }
        m.index = {0};
        ASSERT_EQ(load("rec", moduleFile(s, {m})), 0) << r.code;
        struct moddef* mod = env->modules;
        unsigned short off = 0;
        unsigned char bt = 99;
        EXPECT_EQ(ZELbasetype(&mod, &off, &bt), 0) << r.code;
        EXPECT_EQ(bt, r.basetype) << r.code;
        EXPECT_EQ(off, 4);
    }
}

TEST_F(Env, BaseTypeRejectsUnresolvedLocalReferenceAndCycles) {
    Symbols s;
    Module m;
    m.name = s.name("Loops");
    // 0: a value first, so that offset 0 holds no type head.
    m.meta.threeRef(39, s.name("v"), 8, 16);  // 0
    m.meta.intValue(1);                        // 8
    m.meta.typeHead(s.name("Unres"));          // 16
    m.meta.localRef(s.name("Nowhere"), 0);     // 20: not resolved by the compiler
    m.meta.typeHead(s.name("Cyc"));            // 26
    m.meta.localRef(s.name("Cyc"), 26);        // 30: refers to itself
    m.index = {26, 16, 0};                     // Cyc Unres v
    ASSERT_EQ(load("loops", moduleFile(s, {m})), 0);
    struct moddef* mod = env->modules;
    unsigned short off = 16;
    // Preset to a nonzero value so that the 0 expected after the failed walk is a real result.
    unsigned char bt = 9;
    EXPECT_EQ(ZELbasetype(&mod, &off, &bt), ZEL_BASETYPE_UNRESOLVED);
    EXPECT_EQ(off, 20);
    EXPECT_EQ(bt, 0);
    off = 26;
    // The path 26, 30, 26 never reaches a type, so the call has to end by itself and report that
    // there is none.
    EXPECT_EQ(ZELbasetype(&mod, &off, &bt), ZEL_BASETYPE_NONE);
    EXPECT_EQ(bt, 0);
    uint16_t target = 0;
    // A target of 0 counts as resolved only if the wanted kind of head is at offset 0. Here that
    // is a value head, so asking for a type head fails.
    EXPECT_FALSE(zel::localRefTarget(mod, 20, meta::TYPE_HEAD, &target));
    EXPECT_TRUE(zel::localRefTarget(mod, 20, meta::VALUE_HEAD, &target));  // offset 0 is a value head
    EXPECT_EQ(target, 0);
}

TEST_F(Env, DuplicateModulesAreRefused) {
    ASSERT_EQ(load("a", fileA()), 0);
    // The path differs but the module name is the same, so it is the name that counts.
    EXPECT_EQ(load("a2", fileA()), ZEL_LOAD_DUPLICATE);
    EXPECT_EQ(moduleCount(), 1);

    // A file of two modules whose second duplicates a loaded one keeps its
    // first module.
    Symbols s;
    Module c;
    c.name = s.name("ModC");
    // Built before moduleFile is called. ModC comes first and has an empty metatable, which the
    // loader accepts.
    std::vector<Module> mods{c, modA(s)};
    ASSERT_EQ(load("ca", moduleFile(s, mods)), ZEL_LOAD_DUPLICATE);
    EXPECT_EQ(moduleCount(), 2);
    EXPECT_NE(ZELfindmodule("ModC", head()), nullptr);

    struct moddef* a = ZELfindmodule("ModA", head());
    struct moddef copy = *a;
    // The copied link still points into the list. Clearing it makes the copy a separate definition
    // that differs from ModA only in its address.
    copy.next = nullptr;
    EXPECT_EQ(ZELaddmodule(&copy, head()), ZEL_LOAD_DUPLICATE);
    EXPECT_EQ(moduleCount(), 2);
}

TEST_F(Env, FilesWithoutModulesAndEndMarkers) {
    Symbols s;
    EXPECT_EQ(load("none", moduleFile(s, {})), 0);
    // The file ends right behind the symbol table, which is a valid end just like the marker.
    EXPECT_EQ(load("nomarker", moduleFile(s, {}, false)), 0);
    EXPECT_EQ(moduleCount(), 0);
    // The end marker stops the loader even when more bytes follow.
    Bytes f = moduleFile(s, {});
    Bytes more = fileB();
    // From position 33 on these are the symbol table and module record of fileB(). They would not
    // parse as a module here, so success shows that they are not read.
    f.insert(f.end(), more.begin() + 33 + 0, more.end());
    EXPECT_EQ(load("trailing", f), 0);
    EXPECT_EQ(moduleCount(), 0);
    // A file may end behind its last module without the marker.
    Symbols sb;
    EXPECT_EQ(load("bnomarker", moduleFile(sb, {modB(sb)}, false)), 0);
    EXPECT_EQ(moduleCount(), 1);
    // Both output pointers are optional. With neither given, the call only tells whether the list
    // has a module.
    EXPECT_EQ(ZELfirstmodule(nullptr, nullptr, head()), 0);
}

TEST_F(Env, FirstModuleOfEmptyList) {
    // The pointers start with a value that is not null and is never followed, so the test can see
    // that the call clears them.
    struct moddef* m = reinterpret_cast<struct moddef*>(1);
    char* name = reinterpret_cast<char*>(1);
    EXPECT_EQ(ZELfirstmodule(&m, &name, head()), ZEL_FIRST_EMPTY);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(name, nullptr);
}

TEST_F(Env, UnloadSharesSymbolTableAndClearsImports) {
    // One file with two modules sharing one symbol table, another importing.
    Symbols s;
    Module b = modB(s);
    Module c;
    c.name = s.name("ModC");
    // ModC now defines what ModA could not find elsewhere, so import 4 resolves in this test.
    c.meta.typeHead(s.name("Missing"));
    c.meta.simple(7, s.name("BOOLEAN"));
    c.index = {0};
    ASSERT_EQ(load("bc", moduleFile(s, {b, c})), 0);
    ASSERT_EQ(load("a", fileA()), 0);
    struct moddef* modB = ZELfindmodule("ModB", head());
    struct moddef* modC = ZELfindmodule("ModC", head());
    struct moddef* modA = ZELfindmodule("ModA", head());
    EXPECT_EQ(modB->symtbl, modC->symtbl);
    EXPECT_EQ(ZELresolveallimports(head()), ZEL_RESOLVE_UNRESOLVED);  // "lower" stays unresolved
    EXPECT_EQ(modA->imports[4].module, modC);

    // Unloading ModB keeps ModC's (shared) symbol table alive and clears
    // ModA's imports from ModB only.
    ASSERT_EQ(ZELunloadmodule(modB, head()), 0);
    EXPECT_EQ(moduleCount(), 2);
    // The name is read after ModB is gone, so it fails if the table both modules use was released
    // with it. From here on the pointer modB must not be followed.
    EXPECT_STREQ(modC->modname, "ModC");
    unsigned short off = 9;
    EXPECT_EQ(ZELfindtype(modC, "Missing", &off), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(modA->imports[i].module, nullptr) << i;
    EXPECT_EQ(modA->imports[4].module, modC);

    // The capture also checks the return code, and the date is replaced because it changes with
    // each run.
    std::string report = withoutDates(capture([&](FILE* f) { EXPECT_EQ(ZELPrintUnresolvedImports(f, head()), 0); }));
    std::string stars(80, '*');
    std::string header = stars + "\n" + zel::kBanner + "\nList of unresolved imported symbols generated on DATE\n\n" +
                         stars + "\n\n";
    // The report follows the list, in which ModA, loaded last, comes first. ModA has five imports
    // and lost four, while ModC has none and is reported as ok, so the totals are 5 and 4.
    std::string expected = header + "Checking module: ModA... \n--->ModB.Bint\n--->ModB.Hidden\n--->ModB.lower"
                                    "\n--->ModB.bval\n    4 unresolved references found\n\n" +
                           header + "Checking module: ModC... \t ok\n" +
                           "\n5 total imported symbols\n4 unresolved imported symbols\n";
    EXPECT_EQ(report, expected);

    // The definition is no longer in the list: -6, and nothing is released.
    struct moddef stray{};
    EXPECT_EQ(ZELunloadmodule(&stray, head()), ZEL_UNLOAD_NOT_LISTED);
    EXPECT_EQ(ZELunloadmodule(nullptr, head()), 0);
    ASSERT_EQ(ZELunloadmodule(modC, head()), 0);  // releases the symbol table
    // ModC was the last module ModA referred to. The entry is cleared so that no pointer to
    // released memory is left behind.
    EXPECT_EQ(modA->imports[4].module, nullptr);
}

TEST_F(Env, ReportOfEmptyListAndNullStream) {
    // The header belongs to each module, so an empty list yields just the two totals.
    EXPECT_EQ(capture([&](FILE* f) { ZELPrintUnresolvedImports(f, head()); }),
              "\n0 total imported symbols\n0 unresolved imported symbols\n");
    EXPECT_EQ(ZELPrintUnresolvedImports(nullptr, head()), ZEL_REPORT_NULL);
}

}  // namespace
