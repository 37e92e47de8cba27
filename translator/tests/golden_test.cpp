// Golden cases: every directory under golden/ holds a table file and the
// module file, C data file, C header, test-tool file, error output (date
// masked) and return code that zeltable must produce from it, compared whole.
// regenerate.sh rewrites them.
#include <gtest/gtest.h>

#include <algorithm>

#include "support.h"

namespace fs = std::filesystem;
using namespace zt;

namespace {

std::vector<std::string> goldenCases() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(ZELTABLE_GOLDEN_DIR))
        if (e.is_directory() && fs::exists(e.path() / "table.tbl")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputsMatchWhole) {
    fs::path src = fs::path(ZELTABLE_GOLDEN_DIR) / GetParam();
    ScratchDir dir;
    fs::copy_file(src / "table.tbl", dir / "table.tbl");
    RunResult r = runProgram(dir.path(), {"/Ttable.tbl", "/Dexpect.dat", "/Cexpect.c", "/Hexpect.h",
                                          "/Sexpect.tst", "/Eexpect.err"});
    EXPECT_EQ(std::to_string(r.rc) + "\n", readFile(src / "expect.rc"));
    EXPECT_EQ(r.err, "");
    for (const char* name : {"expect.dat", "expect.c", "expect.h", "expect.tst"})
        EXPECT_EQ(readFile(dir / name), readFile(src / name)) << GetParam() << "/" << name;
    EXPECT_EQ(maskDate(readFile(dir / "expect.err")), readFile(src / "expect.err"));
    EXPECT_EQ(r.out, "\nZELTABLE ASN.1 Table Translator - Kodrex version 1.00 - 4172-309\n\n");
}

// The generated C data file is valid C for the declared C types.
TEST_P(Golden, CDataFileCompiles) {
    fs::path src = fs::path(ZELTABLE_GOLDEN_DIR) / GetParam();
    ScratchDir dir;
    writeFile(dir / "unit.c", std::string("#include \"") + ZELTABLE_CTYPES_HEADER + "\"\n#include \"" +
                                  (src / "expect.c").string() + "\"\n");
    std::string cmd = std::string(ZELTABLE_CC) + " -std=c11 -Wall -Wextra -Werror -c -I" +
                      shellQuote(ZELTABLE_CTYPES_DIR) + " " + shellQuote((dir / "unit.c").string()) + " -o " +
                      shellQuote((dir / "unit.o").string()) + " 2>" + shellQuote((dir / "cc.txt").string());
    int status = std::system(cmd.c_str());
    EXPECT_EQ(status, 0) << readFile(dir / "cc.txt");
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(goldenCases()),
                         [](const auto& info) { return info.param; });

}  // namespace
