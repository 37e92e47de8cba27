// zeltdats dialogues: prompts, load results, resolution and exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

#include "common/records.h"
#include "datbuilder.h"
#include "tool_test_support.h"
#include "zeled.h"

using namespace zeltest;
using zeltooltest::kStars;

namespace {

using Outcome = zeltooltest::CommandOutput;

// Every test starts from the same two module files on disk and runs the real zeltdats program on
// them. The process id in the names keeps test programs that run side by side from overwriting
// each other's files.
class Tdats : public ::testing::Test {
protected:
    void SetUp() override {
        // `dir` is a prefix of file names, not a directory: process 123 writes
        // /tmp/zeltdats_123_a.dat. Nothing has to be created before the files are written.
        dir = "/tmp/zeltdats_" + std::to_string(getpid());
        a = dir + "_a.dat";
        b = dir + "_b.dat";
        ASSERT_TRUE(writeFile(a, fileA()));
        ASSERT_TRUE(writeFile(b, fileB()));
    }
    // The input file exists only when the test called run(), so the results of remove are not
    // looked at.
    void TearDown() override {
        std::remove(a.c_str());
        std::remove(b.c_str());
        std::remove((dir + "_in").c_str());
    }
    // Runs zeltdats with `input` on standard input and `args`.
    Outcome run(const std::string& input, const std::string& args = "") {
        // Each run overwrites the same input file. It must be closed before the command starts,
        // because the data may still sit in the stdio buffer until then.
        std::string in = dir + "_in";
        FILE* f = std::fopen(in.c_str(), "wb");
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
        return zeltooltest::runCommand(std::string(ZELTDATS_PATH) + " " + args + " < " + in);
    }
    // The output after the header block, with the header checked.
    static std::string body(const std::string& out) { return out.substr(zeltooltest::bannerEnd(out, "ZELTDATS")); }
    std::string dir, a, b;
};

// The argument is "?" and not --help because body() expects the banner, which --help leaves out.
TEST_F(Tdats, HelpEndsAtOnce) {
    Outcome r = run("", "?");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(body(r.out),
              "\n1.Type ZELTDATS to invoke the program\n2.Enter the .DAT files you want to test\n"
              "3.Enter nothing to end the program\n\n");
}

// With no module loaded there is no import to resolve, so the empty line leads straight to "OK!".
TEST_F(Tdats, EmptyFirstLineResolvesNothing) {
    Outcome r = run("\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(body(r.out), "Enter dat file names\nFile: OK!\n");
}

// fileA() has imports that cannot be resolved from this file alone, so status 0 also proves that
// resolution did not run. The second prompt is the one that meets the end of input. Nothing echoes
// the typed newline, so the prompts stand side by side.
TEST_F(Tdats, EndOfInputEndsWithoutResolving) {
    Outcome r = run(a + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(body(r.out), "Enter dat file names\nFile: File: ");
}

// A module that imports two types of ModB, both resolvable.
Bytes clientFile() {
    Symbols s;
    Module m;
    m.name = s.name("Client");
    uint16_t modB = s.name("ModB");
    m.meta.typeHead(s.name("C1"));
    m.meta.extRef(s.name("Bint"), modB, s.name("Bint"));
    m.meta.typeHead(s.name("C2"));
    m.meta.extRef(s.name("Hidden"), modB, s.name("Hidden"));
    // The index holds the metatable offsets of the two type heads. The first head and its
    // reference fill octets 0 to 11, so the second head starts at 12; a change to the records
    // before it must change this number too.
    m.index = {0, 12};
    m.imports = {{modB, s.name("Bint")}, {modB, s.name("Hidden")}};
    return moduleFile(s, {m});
}

// The same client file is run once without and once with the module it imports from. Loading the
// client first is fine, since imports are resolved only after the empty line.
TEST_F(Tdats, ImportsFromASecondFile) {
    std::string client = dir + "_client.dat";
    ASSERT_TRUE(writeFile(client, clientFile()));
    Outcome alone = run(client + "\n\n");
    Outcome both = run(client + "\n?\n" + b + "\n\n");
    // Removed before the first assertion, so a failing ASSERT below cannot leave the file behind.
    std::remove(client.c_str());

    EXPECT_EQ(alone.status, 16);
    std::string out = body(alone.out);
    // The list carries the time of the run, so only the text before it and the text after it are
    // compared exactly.
    std::string first = "Enter dat file names\nFile: File: Resolveallimports return code: -2\n" + kStars + "\n";
    EXPECT_EQ(out.compare(0, first.size(), first), 0) << out;
    EXPECT_NE(out.find("\nList of unresolved imported symbols generated on "), std::string::npos);
    std::string list = kStars + "\n\nChecking module: Client... \n--->ModB.Bint\n--->ModB.Hidden\n"
                       "    2 unresolved references found\n\n\n2 total imported symbols\n2 unresolved imported symbols\n";
    // Without this check a short output would make the unsigned subtraction below wrap around, and
    // substr would throw instead of the test reporting a failure.
    ASSERT_GE(out.size(), list.size());
    EXPECT_EQ(out.substr(out.size() - list.size()), list);

    EXPECT_EQ(both.status, 0);
    // The "?" between the two file names prints the short help and asks again; it neither loads
    // anything nor ends the dialogue.
    EXPECT_EQ(body(both.out),
              "Enter dat file names\nFile: File: \nEnter the .DAT files you want to test\n"
              "Enter nothing to end the program\nFile: File: OK!\n");
}

// Both fixture files are loaded and 3 of their 5 imports resolve; the 2 left over are enough for
// status 16.
TEST_F(Tdats, UnresolvableFixtureEndsWithStatus16) {
    Outcome r = run(a + "\n" + b + "\n\n");
    EXPECT_EQ(r.status, 16);
    std::string out = body(r.out);
    // Modules are reported most recent first: ModB resolves, ModA keeps the
    // lower-case type name and the import from a module never loaded.
    EXPECT_NE(out.find("Checking module: ModB... \t ok\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Checking module: ModA... \n--->ModB.lower\n--->ModC.Missing\n"
                       "    2 unresolved references found\n"),
              std::string::npos)
        << out;
    EXPECT_LT(out.find("ModB... "), out.find("ModA... "));
    EXPECT_NE(out.find("\n5 total imported symbols\n2 unresolved imported symbols\n"), std::string::npos);
}

// Six lines are entered and only the first loads. The others fail one by one, the dialogue goes on
// after each, and the status stays 0 because it depends on resolution alone.
TEST_F(Tdats, LoadFailuresAreReportedAndSkipped) {
    std::string missing = dir + "_missing.dat";
    std::string wrong = dir + "_wrong.dat";
    std::string damaged = dir + "_damaged.dat";
    Bytes w = fileB();
    w[3] = 'x';
    ASSERT_TRUE(writeFile(wrong, w));
    Bytes d = fileB();
    d.erase(d.end() - 5, d.end());  // cut short (erase: gcc 12 -O3 misreads resize here)
    ASSERT_TRUE(writeFile(damaged, d));
    // The second entry of the same file gives the duplicate name. The last name has 300
    // characters, more than the 255 that are kept, so it is refused before the loader is called
    // and has no return code.
    Outcome r = run(b + "\n" + b + "\n" + missing + "\n" + wrong + "\n" + damaged + "\n" + std::string(300, 'x') + "\n\n");
    std::remove(wrong.c_str());
    std::remove(damaged.c_str());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(body(r.out), "Enter dat file names\nFile: File: Cannot read " + b +
                               "; return code = -1: Duplicate module name\nFile: Cannot read " + missing +
                               "; return code = -3: Open error\nFile: Cannot read " + wrong +
                               "; return code = -4: Wrong version\nFile: Cannot read " + damaged +
                               "; return code = -8: File ends inside an item\n"
                               "File: File name longer than 255 characters ignored\nFile: OK!\n");
}

// Each damage the loader finds is named in the report line.
TEST_F(Tdats, DamagedFilesAreReportedWithTheirDamage) {
    const LayoutB l = layoutB();
    // The end reference of fileB()'s first INTEGER, which follows the type head Bint.
    namespace meta = zel::meta;
    // Counted from the start of the metatable: the head at offset 0 is skipped, then the offset of
    // the field inside the INTEGER record is added. The case below adds the table's own position
    // in the file.
    constexpr size_t kIntegerEnd = meta::after<meta::TYPE_HEAD>(0) + meta::kRecords[meta::INTEGER].fields[1].offset;
    struct Case {
        std::function<void(Bytes&)> damage;
        int code;
        const char* text;
    };
    // Each row makes one change that must lead to exactly its code. The name case writes symLen
    // itself: valid offsets run from 0 to symLen - 1, so this is the first one outside the table.
    const Case cases[] = {
        {[](Bytes& f) { f.resize(f.size() - 5); }, ZEL_LOAD_TRUNCATED, "File ends inside an item"},
        {[l](Bytes& f) { put16At(f, l.sizeAt, 0x8000); }, ZEL_LOAD_OVERSIZE, "Metatable size out of range"},
        {[l](Bytes& f) { f[l.sizeAt - 1] = 'x'; }, ZEL_LOAD_SYMTAB, "Symbol table not terminated"},
        {[l](Bytes& f) { put16At(f, l.nameAt, static_cast<unsigned>(l.symLen)); }, ZEL_LOAD_NAME,
         "Name outside the symbol table"},
        {[l](Bytes& f) { f[l.metaAt] = 200; }, ZEL_LOAD_RECORD, "Damaged metatable record"},
        {[l](Bytes& f) { put16At(f, l.metaAt + kIntegerEnd, 55); }, ZEL_LOAD_REFERENCE, "Metatable reference to no record"},
        {[l](Bytes& f) { put16At(f, l.indexAt, 4); }, ZEL_LOAD_INDEX, "Index or export entry to no record"},
    };
    std::string input, expected = "Enter dat file names\n";
    std::vector<std::string> files;
    for (const Case& c : cases) {
        // A fresh copy for each case, so damages do not add up.
        Bytes f = fileB();
        c.damage(f);
        // The code is negated to give a plain number: -8 becomes _damage8.dat. The codes differ,
        // so the names do too.
        files.push_back(dir + "_damage" + std::to_string(-c.code) + ".dat");
        ASSERT_TRUE(writeFile(files.back(), f));
        input += files.back() + "\n";
        expected += "File: Cannot read " + files.back() + "; return code = " + std::to_string(c.code) + ": " +
                    c.text + "\n";
    }
    // The last file name already ends its line, so this newline is the empty line that starts the
    // resolution.
    Outcome r = run(input + "\n");
    for (const std::string& f : files) std::remove(f.c_str());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(body(r.out), expected + "File: OK!\n");
}

}  // namespace
