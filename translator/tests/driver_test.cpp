// Command line, opening order and messages, summary and final report.
#include <gtest/gtest.h>


#include "support.h"

namespace fs = std::filesystem;
using namespace zt;

namespace {

const std::string kBanner = "\nZELTABLE ASN.1 Table Translator - Kodrex version 1.00 - 4172-309\n\n";
// The usage text, written out in full in the golden file.
const std::string kUsage = readFile(fs::path(ZELTABLE_GOLDEN_DIR) / "usage.out");

// A small valid table file: one module with one INTEGER type.
const std::string kTable = std::string(kVersionLine) +
                           "symbol table len: 26\nsymbol table name: M\nGLOBAL-MODULE\nM\nT\nINTEGER\n"
                           "module: M\nnumber of elements: 2\n-2 type: T\n2 16\n3 18 2\n-1\n"
                           "types/values/tables: 1\n0\nimports: 0\nexports: 0\nModule: M\n14\nexplicit\n";

std::string summary(const std::string& table, const std::string& dat, const std::string& c, const std::string& h,
                    const std::string& test, const std::string& error) {
    return "\nTranslating " + table + " on <date>\n\n\nOptions:\n          table: " + table +
           "\n            dat: " + dat + "\n              c: " + c + "\n              h: " + h +
           "\n           test: " + test + "\n          error: " + error + "\n\n";
}

class Driver : public ::testing::Test {
protected:
    void SetUp() override { writeFile(dir_ / "t.tbl", kTable); }
    ScratchDir dir_;
};

TEST_F(Driver, UsageAndUnknownArguments) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{}, kBanner + kUsage},
        {{"?"}, kBanner + kUsage},
        {{"?anything"}, kBanner + kUsage},
        {{"/?"}, kBanner + kUsage},
        {{"-Tt.tbl", "/?"}, kBanner + kUsage},
        {{"/X"}, kBanner + "ZELT0404 Argument /X is unknown\n"},
        {{"/"}, kBanner + "ZELT0404 Argument / is unknown\n"},
        {{"t.tbl"}, kBanner + "ZELT0404 Argument t.tbl is unknown\n"},
        {{"/Tt.tbl", "/Qx"}, kBanner + "ZELT0404 Argument /Qx is unknown\n"},
    };
    for (const Case& c : cases) {
        RunResult r = runProgram(dir_.path(), c.args);
        EXPECT_EQ(r.rc, 4);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(Driver, SummaryAndReportOnSuccess) {
    RunResult r = runProgram(dir_.path(), {"/Tt.tbl", "/Dm.dat", "/Cm.c", "/Hm.h", "/Sm.tst"});
    EXPECT_EQ(r.rc, 0);
    // The date is the C library's 24 characters and newline: "Tue Dec 22 06:10:24 2026\n".
    size_t on = r.out.find("Translating t.tbl on ");
    ASSERT_NE(on, std::string::npos);
    std::string date = r.out.substr(on + 21, 26);
    EXPECT_EQ(date.size(), 26u);
    EXPECT_EQ(date.substr(24), "\n\n");
    EXPECT_EQ(date[3], ' ');
    EXPECT_EQ(date[13], ':');
    EXPECT_EQ(maskDate(r.out), kBanner + summary("t.tbl", "m.dat", "m.c", "m.h", "m.tst", "standard output") +
                                   "\nTable Translation ended\nReturn code 0\n");
    EXPECT_EQ(r.err, "");
    for (const char* f : {"m.dat", "m.c", "m.h", "m.tst"}) EXPECT_FALSE(readFile(dir_ / f).empty()) << f;
}

TEST_F(Driver, LowerCaseLettersDashesAndDefaults) {
    // Lower-case letters and '-' select the same options; /T alone keeps
    // standard input; the later of two options wins.
    RunResult r = runProgram(dir_.path(), {"-tnothere.tbl", "/T", "/dfirst.dat", "-Dm.dat", "/eerr.txt"}, "t.tbl");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(maskDate(readFile(dir_ / "err.txt")),
              summary("standard input", "m.dat", "none", "none", "none", "err.txt") +
                  "\nTable Translation ended\nReturn code 0\n");
    EXPECT_FALSE(fs::exists(dir_ / "first.dat"));
    EXPECT_EQ(readFile(dir_ / "m.dat").substr(0, 31), kVersionLine);
}

TEST_F(Driver, EveryOpeningFailureIsReported) {
    RunResult r = runProgram(dir_.path(), {"/Tmissing.tbl", "/Dno/m.dat", "/Cno/m.c", "/Hno/m.h", "/Sno/m.tst",
                                           "/Eerr.txt", "/Bno/debug"});
    EXPECT_EQ(r.rc, 4);
    // ZELT messages go to the error output in opening order; the debugging
    // output's message goes to standard output.
    EXPECT_EQ(readFile(dir_ / "err.txt"),
              "ZELT0406 Error opening C output data file, 'no/m.c'\n"
              "ZELT0407 Error opening C output header file, 'no/m.h'\n"
              "ZELT0408 Error opening table input file, 'missing.tbl'\n"
              "ZELT0409 Error opening dat output file, 'no/m.dat'\n"
              "ZELT0411 Error opening TEST TOOL output file, 'no/m.tst'\n");
    EXPECT_EQ(r.out, kBanner + "Error opening debug output file, 'no/debug', file\n");

    // The error output itself failing is reported on standard output, and
    // later messages fall back to standard output.
    r = runProgram(dir_.path(), {"/Eno/err.txt", "/T."});
    EXPECT_EQ(r.rc, 4);
    EXPECT_EQ(r.out, kBanner + "ZELT0405 Error opening error output file, 'no/err.txt'\n"
                               "ZELT0408 Error opening table input file, '.'\n");
}

TEST_F(Driver, HelpVersionAndEndOfOptions) {
    // --help and --version print their text alone and succeed, wherever they
    // stand before a "--".
    const std::string version = "ZELTABLE ASN.1 Table Translator - Kodrex version 1.00 - 4172-309\n";
    const std::pair<std::vector<std::string>, std::string> info[] = {
        {{"--help"}, kUsage}, {{"/Tt.tbl", "--version"}, version}, {{"--version", "--help"}, version}};
    for (const auto& [args, out] : info) {
        RunResult r = runProgram(dir_.path(), args);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.out, out);
    }
    // After "--" an argument names the table file, also an absolute path;
    // before it the same path is read as an option.
    const std::string absolute = (dir_ / "t.tbl").string();
    RunResult r = runProgram(dir_.path(), {"/Dm.dat", "--", absolute});
    EXPECT_EQ(r.rc, 0);
    EXPECT_NE(r.out.find("          table: " + absolute + "\n"), std::string::npos);
    EXPECT_EQ(readFile(dir_ / "m.dat").substr(0, 31), kVersionLine);
    r = runProgram(dir_.path(), {"--", "--help"});
    EXPECT_EQ(r.rc, 4);
    EXPECT_NE(r.out.find("ZELT0408 Error opening table input file, '--help'"), std::string::npos);
    r = runProgram(dir_.path(), {absolute});
    EXPECT_EQ(r.rc, 4);
    EXPECT_EQ(r.out.find("Translating"), std::string::npos);
}

TEST_F(Driver, DebuggingOutput) {
    RunResult r = runProgram(dir_.path(), {"/Tt.tbl", "/B"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(maskDate(r.out), kBanner + summary("t.tbl", "none", "none", "none", "none", "standard output") +
                                   "\nTable Translation ended\nReturn code 0\n");
    r = runProgram(dir_.path(), {"/Tt.tbl", "/Bdebug.txt"});
    EXPECT_EQ(r.rc, 0);
    ASSERT_TRUE(fs::exists(dir_ / "debug.txt"));
    EXPECT_EQ(fs::file_size(dir_ / "debug.txt"), 0u);
}

// gcc marks AddressSanitizer and ThreadSanitizer with __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZELT_TEST_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZELT_TEST_SANITIZER 1
#endif
#endif

TEST_F(Driver, MemoryExhausted) {
#if defined(ZELT_TEST_SANITIZER)
    GTEST_SKIP() << "address space limits do not work under the sanitizers";
#else
    // A table file larger than the address space the program may use.
    {
        std::ofstream big(dir_ / "big.tbl", std::ios::binary);
        big << kVersionLine << "symbol table len: 14\nsymbol table name: G\nGLOBAL-MODULE\n";
        std::string blanks(1 << 20, ' ');
        for (int i = 0; i < 64; ++i) big << blanks;
    }
    std::string cmd = "cd " + shellQuote(dir_.path().string()) + " && ulimit -v 50000 && " +
                      shellQuote(ZELTABLE_EXE) + " /Tbig.tbl >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(dir_ / "err.txt"), "Memory exhausted\n");
    EXPECT_EQ(readFile(dir_ / "out.txt").find("Table Translation"), std::string::npos);
#endif
}

TEST_F(Driver, TableErrorsEndWithoutReport) {
    struct Case {
        std::string table;
        int rc;
        std::string tail;  // what follows the option summary
    };
    const Case cases[] = {
        {"Kodrex version 1.00 - 4172-308\n", 4,
         "ZELT0401 Incorrect table file version. Expected 'Kodrex version 1.00 - 4172-309'. "
         "Found 'Kodrex version 1.00 - 4172-308'.\n"},
        {std::string(kVersionLine) + "symbol table len: 65536\n", 4,
         "ZELT0402 Symbol table is 65536 characters, the maximum allowed is 65535\n"},
        {kTable + "module: X\nnumber of elements: 1\n-2 type: T\n47\n-1\n", 1,
         "ZELT0410 Internal Error\n\nTable Translation failed\nReturn code 1\n"},
    };
    for (const Case& c : cases) {
        writeFile(dir_ / "bad.tbl", c.table);
        RunResult r = runProgram(dir_.path(), {"/Tbad.tbl", "/Ebad.err"});
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(maskDate(readFile(dir_ / "bad.err")),
                  summary("bad.tbl", "none", "none", "none", "none", "bad.err") + c.tail);
    }
}

}  // namespace
