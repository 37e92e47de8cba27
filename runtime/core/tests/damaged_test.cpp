// The loader against damaged, truncated and oversized module files: each is
// rejected with its code, and the modules loaded before stay usable.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include "core/internal.h"
#include "datbuilder.h"

using namespace zeltest;

namespace {

// A ModB whose metatable is changed by `edit` (the module record is rebuilt,
// so sizes stay consistent).
std::function<Bytes()> modBWith(std::function<void(Module&, Symbols&)> edit) {
    // The closure keeps its own copy of `edit`, because it runs later, when the caller's
    // temporaries are gone. Fresh Symbols on each run give ModB's names the same offsets as in
    // fileB().
    return [edit] {
        Symbols s;
        Module m = modB(s);
        edit(m, s);
        // Writing the file after the edit puts names that the edit interned into the symbol table
        // as well.
        return moduleFile(s, {m});
    };
}

// One row of the damage table. `make` builds the file only when the row is run, `expected` is the
// code the loader must return, and `what` labels a failing check.
struct Damage {
    const char* what;
    std::function<Bytes()> make;
    int expected;
    bool keepsModB = false;  // the damage lies behind a complete module record
};

std::vector<Damage> damages() {
    // The closures below copy these positions instead of referring to them, since they are called
    // after this function has returned.
    const LayoutB l = layoutB();
    auto edited = [](std::function<void(Bytes&)> f) {
        // Bytes are patched in place and nothing is recomputed, so the rest of the file still
        // describes an unchanged ModB and the patched field alone contradicts it.
        return [f] {
            Bytes b = fileB();
            f(b);
            return b;
        };
    };
    // Keeps the first n bytes. n must stay below the file's 181 bytes, because a larger n would
    // append zeros instead of cutting.
    auto cut = [](size_t n) {
        return [n] {
            Bytes b = fileB();
            b.resize(n);
            return b;
        };
    };
    // Many values sit right on a border. The metatable has 54 bytes: an end reference may equal
    // 54, so 55 is used, while an index entry must name a record, so 54 is already outside. Size
    // 65534 is the largest that is not the end marker 65535. Index entry 4 does start a record,
    // but an INTEGER rather than a head.
    return {
        {"empty file", cut(0), ZEL_LOAD_VERSION},
        {"version line without newline", cut(30), ZEL_LOAD_VERSION},
        {"wrong version", edited([](Bytes& b) { b[29] = '8'; }), ZEL_LOAD_VERSION},
        {"no symbol table length", cut(32), ZEL_LOAD_TRUNCATED},
        {"cut inside the symbol table", cut(l.symStart + 3), ZEL_LOAD_TRUNCATED},
        {"symbol table length beyond the file", edited([](Bytes& b) { put16At(b, 31, 60000); }), ZEL_LOAD_TRUNCATED},
        {"half a size field", cut(l.sizeAt + 1), ZEL_LOAD_TRUNCATED},
        {"cut inside the metatable", cut(l.metaAt + 10), ZEL_LOAD_TRUNCATED},
        {"cut before the index count", cut(l.mAt), ZEL_LOAD_TRUNCATED},
        {"cut inside the index", cut(l.indexAt + 3), ZEL_LOAD_TRUNCATED},
        {"index count beyond the file", edited([l](Bytes& b) { put16At(b, l.mAt, 40000); }), ZEL_LOAD_TRUNCATED},
        {"import count beyond the file", edited([l](Bytes& b) { put16At(b, l.kAt, 7); }), ZEL_LOAD_TRUNCATED},
        {"export count beyond the file", edited([l](Bytes& b) { put16At(b, l.eAt, 3000); }), ZEL_LOAD_TRUNCATED},
        {"cut before the module name", cut(l.nameAt), ZEL_LOAD_TRUNCATED},
        {"cut before the tagging byte", cut(l.tagAt), ZEL_LOAD_TRUNCATED},
        {"one byte after the module", edited([l](Bytes& b) { b.resize(l.end + 1); }), ZEL_LOAD_TRUNCATED, true},
        {"metatable size 32768", edited([l](Bytes& b) { put16At(b, l.sizeAt, 0x8000); }), ZEL_LOAD_OVERSIZE},
        {"metatable size 65534", edited([l](Bytes& b) { put16At(b, l.sizeAt, 0xFFFE); }), ZEL_LOAD_OVERSIZE},
        {"symbol table without final NUL", edited([l](Bytes& b) { b[l.sizeAt - 1] = 'x'; }), ZEL_LOAD_SYMTAB},
        {"module name outside the symbol table", edited([l](Bytes& b) { put16At(b, l.nameAt, l.symLen); }),
         ZEL_LOAD_NAME},
        {"export name outside", edited([l](Bytes& b) { put16At(b, l.exportsAt, 0xFFFF); }), ZEL_LOAD_NAME},
        {"record name outside", edited([l](Bytes& b) { put16At(b, l.metaAt + 2, l.symLen + 5); }), ZEL_LOAD_NAME},
        {"import name outside",
         [l] {
             // ModB has no import entries to patch, so the module is rebuilt with one. Interning
             // "ModA" lengthens the table from 67 to 72 bytes, and the symbol offset 67 + 100 =
             // 167 still lies outside it.
             Symbols s;
             Module m = modB(s);
             m.imports = {{s.name("ModA"), static_cast<uint16_t>(l.symLen + 100)}};
             return moduleFile(s, {m});
         },
         ZEL_LOAD_NAME},
        {"record code 46", edited([l](Bytes& b) { b[l.metaAt + 14] = 46; }), ZEL_LOAD_RECORD},
        {"record code 200", edited([l](Bytes& b) { b[l.metaAt] = 200; }), ZEL_LOAD_RECORD},
        {"last record runs past the end",
         modBWith([](Module& m, Symbols&) { m.meta.b.resize(m.meta.b.size() - 1); }), ZEL_LOAD_RECORD},
        {"variable record count past the end",
         modBWith([](Module& m, Symbols&) {
             // The record is appended at offset 54, behind NULL, and the size field written later
             // covers all 59 bytes. Only the claimed count therefore runs past the end.
             m.meta.code(36);  // HEX_STRING_VALUE claiming 9 bytes, 2 present
             m.meta.b.push_back(9);
             m.meta.b.push_back(0);
             m.meta.b.push_back(1);
             m.meta.b.push_back(2);
         }),
         ZEL_LOAD_RECORD},
        {"end reference past the metatable", edited([l](Bytes& b) { put16At(b, l.metaAt + 8, 55); }),
         ZEL_LOAD_REFERENCE},
        {"end reference inside a record", edited([l](Bytes& b) { put16At(b, l.metaAt + 8, 11); }),
         ZEL_LOAD_REFERENCE},
        {"value reference far outside", edited([l](Bytes& b) { put16At(b, l.metaAt + 22, 0xFFFF); }),
         ZEL_LOAD_REFERENCE},
        {"index entry outside", edited([l](Bytes& b) { put16At(b, l.indexAt, 54); }), ZEL_LOAD_INDEX},
        {"index entry not a head", edited([l](Bytes& b) { put16At(b, l.indexAt, 4); }), ZEL_LOAD_INDEX},
        {"index entry inside a record", edited([l](Bytes& b) { put16At(b, l.indexAt, 1); }), ZEL_LOAD_INDEX},
        {"export offset outside", edited([l](Bytes& b) { put16At(b, l.exportsAt + 2, 300); }), ZEL_LOAD_INDEX},
        {"export offset inside a record", edited([l](Bytes& b) { put16At(b, l.exportsAt + 2, 5); }), ZEL_LOAD_INDEX},
    };
}

class Damaged : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ZELinitEnvironment(&env), 0);
        // The process id keeps test processes running side by side apart. Within one process each
        // load overwrites the same file.
        path = "/tmp/zeldamaged_" + std::to_string(getpid()) + ".dat";
    }
    void TearDown() override {
        // The list head lives inside the environment, so the modules are unloaded before the
        // environment is freed.
        struct moddef* m = nullptr;
        while (ZELfirstmodule(&m, nullptr, &env->modules) == 0) ZELunloadmodule(m, &env->modules);
        ZELfreeEnvironment(env);
        std::remove(path.c_str());
    }
    // Returns the loader's code. The write is checked with EXPECT because a fatal ASSERT can only
    // be used in a function returning void.
    int load(const Bytes& b) {
        EXPECT_TRUE(writeFile(path, b));
        return ZELreaddatfile(path.c_str(), &env->modules);
    }
    zelenv* env = nullptr;
    std::string path;
};

TEST_F(Damaged, EachDamageHasItsCodeAndLeavesEarlierModules) {
    ASSERT_EQ(load(fileA()), 0);
    // ModA is the whole list at this point, so this pointer is also the value the list head must
    // return to after each row.
    struct moddef* a = env->modules;
    for (const Damage& d : damages()) {
        EXPECT_EQ(load(d.make()), d.expected) << d.what;
        // A module that was complete before the damage has been put in front of ModA. It is
        // unloaded again so that the next row starts from the same list.
        if (d.keepsModB) {
            ASSERT_NE(env->modules, a) << d.what;
            EXPECT_STREQ(env->modules->modname, "ModB") << d.what;
            ASSERT_EQ(ZELunloadmodule(env->modules, &env->modules), 0);
        }
        // Only ModA is in the list, untouched.
        EXPECT_EQ(env->modules, a) << d.what;
        EXPECT_EQ(a->next, nullptr) << d.what;
        // The lookup goes through ModA's index, metatable and names, so it also shows that a
        // failed load released none of them.
        unsigned short off = 0;
        EXPECT_EQ(ZELfindtype(a, "A7", &off), 0) << d.what;
        EXPECT_EQ(off, 122) << d.what;
    }
    // The undamaged file still loads after all that.
    EXPECT_EQ(load(fileB()), 0);
    // Loading ModB is not enough: ModA also imports from ModC, which is not loaded, and `lower`
    // does not resolve either.
    EXPECT_EQ(ZELresolveallimports(&env->modules), ZEL_RESOLVE_UNRESOLVED);
}

TEST_F(Damaged, EarlierModulesOfTheSameFileStay) {
    Symbols s;
    Module b = modB(s);
    Module bad;
    bad.name = s.name("Bad");
    // A sound type head fills offsets 0 to 3, so the walk over the records has to get past it
    // before it meets code 99 at offset 4.
    bad.meta.typeHead(s.name("T"));
    bad.meta.code(99);
    ASSERT_EQ(load(moduleFile(s, {b, bad})), ZEL_LOAD_RECORD);
    ASSERT_NE(env->modules, nullptr);
    // Both modules use the symbol table of one file, so rejecting the second must leave the first
    // one's name readable.
    EXPECT_STREQ(env->modules->modname, "ModB");
    EXPECT_EQ(env->modules->next, nullptr);
}

TEST_F(Damaged, EveryTruncationIsRejectedOrEndsAtAModule) {
    Symbols s;
    // moduleFile takes the symbols by reference and reads them in its body, after both modules
    // have been built, so the table it writes holds the names of both.
    Bytes full = moduleFile(s, {modA(s), modB(s)});
    // Module record boundaries: behind the symbol table and behind each module.
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
        int rc = load(cut);
        int modules = 0;
        for (struct moddef* m = env->modules; m != nullptr; m = m->next) ++modules;
        // Loading succeeds for a cut right behind the symbol table (no module), behind ModA (one)
        // or behind ModB with both marker bytes gone (two).
        if (rc == 0) {
            EXPECT_TRUE(modules == 0 || modules == 1 || modules == 2) << n;
        } else {
            // A truncated file may not be reported as bad content such as ZEL_LOAD_RECORD, which
            // would blame a metatable that was merely cut short.
            EXPECT_TRUE(rc == ZEL_LOAD_VERSION || rc == ZEL_LOAD_TRUNCATED || rc == ZEL_LOAD_SYMTAB) << n << " " << rc;
        }
        // The list is emptied in each round. Otherwise a longer prefix holding ModA again would be
        // refused as a duplicate.
        struct moddef* m = nullptr;
        while (ZELfirstmodule(&m, nullptr, &env->modules) == 0) ZELunloadmodule(m, &env->modules);
    }
    EXPECT_EQ(load(full), 0);
}

TEST(CheckModule, RejectsInconsistentDefinitions) {
    // A type head at 0 followed by a BOOLEAN record at 4. Both have name offset 0, which is
    // "GLOBAL-MODULE".
    mtok tbl[] = {2, 0, 0, 0, 7, 0, 0, 0};
    tbldex idx[] = {0};
    // "GLOBAL-MODULE" and its NUL take 14 bytes, so the module name "M" starts at 14. The
    // literal's own NUL brings sizeof to 16.
    char sym[] = "GLOBAL-MODULE\0M";
    struct moddef ok = {sym + 14, nullptr, sym, 0, tbl, 8, 1, idx, 0, nullptr, 0, nullptr, nullptr};
    EXPECT_EQ(zel::checkModule(&ok, sizeof sym), 0);
    // SIZE_MAX sets no practical limit on the table's length, so the name at 14 is accepted,
    // whereas a length of 10 puts it outside.
    EXPECT_EQ(zel::checkModule(&ok, SIZE_MAX), 0);
    EXPECT_EQ(zel::checkModule(&ok, 10), ZEL_LOAD_NAME);  // module name beyond the table
    EXPECT_EQ(zel::checkModule(nullptr, SIZE_MAX), ZEL_LOAD_BADMODULE);
    // Each variant starts again from the accepted definition, so exactly one field differs.
    struct moddef bad = ok;
    bad.numimps = 2;  // entries claimed, none given
    EXPECT_EQ(zel::checkModule(&bad, SIZE_MAX), ZEL_LOAD_BADMODULE);
    bad = ok;
    bad.numtypes = -1;
    EXPECT_EQ(zel::checkModule(&bad, SIZE_MAX), ZEL_LOAD_BADMODULE);
    bad = ok;
    // The type head uses bytes 0 to 3 and BOOLEAN needs 4 to 7, but a size of 7 leaves it three
    // bytes.
    bad.tblsize = 7;  // the BOOLEAN record no longer fits
    EXPECT_EQ(zel::checkModule(&bad, SIZE_MAX), ZEL_LOAD_RECORD);
    // ZELaddmodule answers with the same codes and leaves the list alone.
    struct moddef* head = nullptr;
    EXPECT_EQ(ZELaddmodule(&bad, &head), ZEL_LOAD_RECORD);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(ZELaddmodule(&ok, &head), 0);
    // The definition itself is linked in, not a copy, so it has to outlive its stay in the list.
    EXPECT_EQ(head, &ok);
    EXPECT_EQ(ZELunloadmodule(&ok, &head), 0);  // the application's data: unlinked only
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(tbl[0], 2);
}

}  // namespace
