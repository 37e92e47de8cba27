// The driver as a program: usage text, argument messages, option summary,
// stream failures and whole listings (date normalised) against goldens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace {

const std::string kExe = ZELC_FRONT_EXE;
const std::string kData = ZELC_FRONT_DATA;
const std::string kBanner = "\nZELASN1 ASN.1 schema compiler, Kodrex version 1.00 - 4172-309\n";

// The scratch directory of this test process: builds and helpers that run
// the suite at the same time must not share its files.
std::string scratchDir() {
  std::string dir = ::testing::TempDir() + "/zelc_driver-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs the program in a scratch directory; returns the exit code.
int run(const std::string& args, std::string* out, const std::string& stdinFile = "/dev/null") {
  std::string dir = scratchDir();
  return runCommand("cd " + dir + " && " + kExe + " " + args + " < " + stdinFile + " 2>&1", out);
}

std::string scratch(const std::string& name) { return scratchDir() + "/" + name; }

std::string summary(const std::string& input, const std::string& table = "none",
                    const std::string& error = "standard output", int level = 3,
                    const char* script = "noscript", const char* zeld = "NOZELD") {
  return "\nCompiling " + input + " on <date>\n\n\nOptions:\n          table: " + table +
         "\n          error: " + error + "\n  warning level: " + std::to_string(level) +
         "\n script control: " + script + "\n ZELD extension: " + zeld + "\n\n" +
         "Line Col Lv Number   Message Text\n---- --- -- -------- -----------------\n";
}

const std::string kEmptyTrailer =
    "---- --- -- End of Messages -----\n\n0 Warnings\n0 Errors\nReturn code 0\n";

}  // namespace

TEST(Driver, UsageText) {
  std::string golden = readFile(kData + "/usage.out");
  ASSERT_FALSE(golden.empty());
  for (const char* args : {"?", "?anything", "/?", "-?", "/W2 /? /Tx.tbl"}) {
    std::string out;
    EXPECT_EQ(run(args, &out), 4) << args;
    EXPECT_EQ(out, kBanner + golden) << args;
  }
  EXPECT_FALSE(std::filesystem::exists(scratch("x.tbl")));  // stopped before opening streams
}

TEST(Driver, UnknownArguments) {
  struct Case {
    const char* args;
    const char* shown;
  } cases[] = {{"/SCRIPTS", "/SCRIPTS"}, {"-scripts", "-SCRIPTS"}, {"/x", "/x"},
               {"/nozeldx", "/NOZELDX"}, {"/Zeld2", "/ZELD2"},     {"/", "/"},
               {"-q5", "-q5"}};
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(run(c.args, &out), 4) << c.args;
    EXPECT_EQ(out, kBanner + "Argument " + c.shown + " is unknown\n") << c.args;
  }
}

TEST(Driver, HelpVersionAndEndOfOptions) {
  std::string usage = readFile(kData + "/usage.out");
  const std::string version = "ZELASN1 ASN.1 schema compiler, Kodrex version 1.00 - 4172-309\n";
  struct Case {
    const char* args;
    std::string out;
  } info[] = {{"--help", usage}, {"/W2 --version x.asn", version}, {"--help --version", usage}};
  for (const Case& c : info) {
    std::string out;
    EXPECT_EQ(run(c.args, &out), 0) << c.args;
    EXPECT_EQ(out, c.out) << c.args;
  }

  // After "--" every argument is an input path: an absolute one, one that
  // looks like an option, "--help".
  std::string schema = scratch("abs.asn");
  writeFile(schema, "");
  std::string out;
  EXPECT_EQ(run("/W2 -- " + schema, &out), 0);
  EXPECT_EQ(normaliseDate(out), kBanner + summary(schema, "none", "standard output", 2) + kEmptyTrailer);
  EXPECT_EQ(run("-- --help", &out), 4);
  EXPECT_EQ(out, kBanner + "\n Unable to open input file \"--help\"\n");
  // Before "--" the absolute path is read as an option (its second
  // character picks the letter), never as the input.
  run(schema, &out);
  EXPECT_EQ(out.find("Compiling " + schema), std::string::npos);
}

TEST(Driver, SecondInputFileWinsWithAWarning) {
  std::string first = scratch("first.asn"), second = scratch("second.asn");
  writeFile(first, "");
  writeFile(second, "");
  std::string out, err;
  std::string dir = scratchDir();
  int rc = runCommand("cd " + dir + " && " + kExe + " first.asn -- " + second + " 2>&1 >/dev/null", &err);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(err, "zelasn1: warning: two input files given; \"first.asn\" is not read, \"" + second + "\" is\n");
  EXPECT_EQ(run("first.asn second.asn", &out), 0);
  EXPECT_NE(out.find("\nCompiling second.asn on "), std::string::npos);
  EXPECT_NE(out.find("warning: two input files given"), std::string::npos);
}

TEST(Driver, EmptyInputListing) {
  std::string out;
  EXPECT_EQ(run("", &out), 0);
  EXPECT_EQ(normaliseDate(out), kBanner + summary("standard input") + kEmptyTrailer);
}

TEST(Driver, OptionSummaryReflectsOptions) {
  struct Case {
    const char* args;
    int level;
    const char* script;
    const char* zeld;
    const char* message;
  } cases[] = {
      {"/w9", 3, "noscript", "NOZELD", "/W parameter must be between 1 and 4, defaulting to 3\n"},
      {"/Wx", 3, "noscript", "NOZELD", "/W parameter must be between 1 and 4, defaulting to 3\n"},
      {"/W0", 3, "noscript", "NOZELD", "/W parameter must be between 1 and 4, defaulting to 3\n"},
      {"\"/W  2\"", 2, "noscript", "NOZELD", ""},
      {"-w+1", 1, "noscript", "NOZELD", ""},
      {"/script -Script /SCRIPT /W4", 4, "script", "NOZELD", ""},
      {"/SCRIPT /noscript", 3, "noscript", "NOZELD", ""},
      {"/zeld", 3, "noscript", "ZELD", ""},
      {"/ZELD -NOZELD", 3, "noscript", "NOZELD", ""},
  };
  for (const Case& c : cases) {
    std::string args = c.args;
    std::string out;
    EXPECT_EQ(run(args, &out), 0) << c.args;
    EXPECT_EQ(normaliseDate(out), kBanner + c.message +
                                      summary("standard input", "none", "standard output", c.level,
                                              c.script, c.zeld) +
                                      kEmptyTrailer)
        << c.args;
  }
}

TEST(Driver, FileNamesKeepTheirCaseAndFollowTheLetter) {
  std::filesystem::remove(scratch("ABLE.TBL"));
  writeFile(scratch("in.asn"), "A ::= B\n");
  writeFile(scratch("Old.Tbl"), "stale contents");
  std::string out;
  // /TABLE.TBL names ABLE.TBL; two bare arguments: the second is the input
  // (with a warning on standard error, which is unbuffered and comes first).
  EXPECT_EQ(run("nothere.asn in.asn /TABLE.TBL /ELst.Txt", &out), 0);
  EXPECT_EQ(out, "zelasn1: warning: two input files given; \"nothere.asn\" is not read, \"in.asn\" is\n" +
                     kBanner);
  EXPECT_TRUE(std::filesystem::exists(scratch("ABLE.TBL")));
  EXPECT_EQ(normaliseDate(readFile(scratch("Lst.Txt"))),
            summary("in.asn", "ABLE.TBL", "Lst.Txt") + kEmptyTrailer);
  // An existing table file is emptied even when no table is written.
  EXPECT_EQ(run("in.asn /TOld.Tbl /E", &out), 0);
  EXPECT_EQ(readFile(scratch("Old.Tbl")), "");
  EXPECT_EQ(normaliseDate(out), kBanner + summary("in.asn", "Old.Tbl") + kEmptyTrailer);
  // /T alone writes no table; /D alone debugs to standard output.
  EXPECT_EQ(run("in.asn /T /D", &out), 0);
  EXPECT_EQ(normaliseDate(out), kBanner + summary("in.asn") + kEmptyTrailer);
}

TEST(Driver, StreamFailuresAreAllReported) {
  std::string out;
  EXPECT_EQ(run("missing.asn /E/no/such/dir/l.txt /T/no/such/dir/t.tbl /D/no/such/dir/d.txt", &out), 4);
  EXPECT_EQ(out, kBanner +
                     "\n Unable to open input file \"missing.asn\"\n"
                     "Error opening error output file, '/no/such/dir/l.txt'\n"
                     "Error opening table output file, '/no/such/dir/t.tbl', file\n"
                     "Error opening debug output file, '/no/such/dir/d.txt', file\n");
}

// Whole listings of lexical fixtures: data/NAME.asn with the options in
// the first line's comment gives data/NAME.lst.
class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, WholeListing) {
  std::string name = GetParam();
  std::string expected = readFile(kData + "/" + name + ".lst");
  ASSERT_FALSE(expected.empty());
  // A path starting with '/' would read as an option: the source is copied
  // next to the program's working directory and named relatively.
  writeFile(scratch(name + ".asn"), readFile(kData + "/" + name + ".asn"));
  std::string options = readFile(kData + "/" + name + ".opt");
  while (!options.empty() && options.back() == '\n') options.pop_back();
  std::string out;
  int code = run(options + " " + name + ".asn", &out);
  EXPECT_EQ(normaliseDate(out), expected);
  // Without a trailer the run was ended early with exit code 4.
  size_t rc = expected.rfind("Return code ");
  EXPECT_EQ(code, rc == std::string::npos ? 4 : std::stoi(expected.substr(rc + 12)));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Golden, ::testing::Values("lexical", "script", "overlong"));

// Memory exhaustion: with the address space capped, a schema of three
// million distinct names cannot be held; the program says so on standard
// error and exits with 1. (The sanitizers reserve address space of their
// own, so the cap cannot be applied there.)
// gcc marks AddressSanitizer and ThreadSanitizer with __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZELC_TEST_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZELC_TEST_SANITIZER 1
#endif
#endif
#if !defined(ZELC_TEST_SANITIZER)
TEST(Driver, MemoryExhaustedExitsWithOne) {
  std::string text;
  text.reserve(27000000);
  char name[16];
  for (int i = 0; i < 3000000; ++i) {
    std::snprintf(name, sizeof name, "a%07d\n", i);
    text += name;
  }
  writeFile(scratch("many.asn"), text);
  std::string out;
  int code = runCommand("cd " + scratchDir() + " && (ulimit -v 60000; " + kExe +
                            " many.asn 2>&1 >/dev/null)",
                        &out);
  std::filesystem::remove(scratch("many.asn"));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "Memory exhausted\n");
}
#endif
