// Message catalogue, the warning filter, counts and the listing pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "front/diag.h"
#include "front/lexer.h"
#include "front/settings.h"
#include "test_support.h"

// The expected numbers are listed in catalogue order, errors first, then level 3, then level 2: 88
// + 9 + 2 = 99 entries. A message inserted out of place shifts all later entries and fails here.
TEST(Catalogue, NinetyNineRecordsInOrderWithMatchingLevels) {
  // ZELC0401..0488, ZELC0301..0309, ZELC0201, ZELC0202.
  std::vector<int> expected;
  for (int n = 401; n <= 488; ++n) expected.push_back(n);
  for (int n = 301; n <= 309; ++n) expected.push_back(n);
  expected.push_back(201);
  expected.push_back(202);
  ASSERT_EQ(expected.size(), static_cast<size_t>(kCatalogueSize));
  for (int i = 0; i < kCatalogueSize; ++i) {
    const Message& m = messageCatalogue[i];
    char prefix[16];
    // Padding to four digits turns 401 into "ZELC0401 ", which is the nine characters compared
    // below, blank included.
    std::snprintf(prefix, sizeof prefix, "ZELC%04d ", expected[i]);
    EXPECT_EQ(std::strncmp(m.text, prefix, 9), 0) << m.text;
    // The level is the hundreds digit of the number: 488 / 100 = 4, 309 / 100 = 3, 201 / 100 = 2.
    EXPECT_EQ(m.level, expected[i] / 100) << m.text;
    size_t n = std::strlen(m.text);
    // The prefix and the final line end take ten characters, so more than ten means there is some
    // text between them.
    ASSERT_GT(n, 10u);
    EXPECT_EQ(m.text[n - 1], '\n') << m.text;
    // Compares addresses: the lookup must return the catalogue's own record, not merely an equal
    // one.
    EXPECT_EQ(findMessage(expected[i]), &m);
  }
  // The neighbours of the 401..488 range, zero and a negative number must give null rather than a
  // nearby record.
  EXPECT_EQ(findMessage(400), nullptr);
  EXPECT_EQ(findMessage(489), nullptr);
  EXPECT_EQ(findMessage(0), nullptr);
  EXPECT_EQ(findMessage(-5), nullptr);
}

TEST(Catalogue, SampleTextsAreExact) {
  EXPECT_STREQ(findMessage(ZELC0401)->text,
               "ZELC0401 \"%s\" has a duplicate definition at line %s, column %s\n");
  EXPECT_STREQ(findMessage(ZELC0466)->text, "ZELC0466 Only one %s clause is allowed per module \n");
  EXPECT_STREQ(findMessage(ZELC0303)->text,
               "ZELC0303 Not in a syntactic extension - \"%%--\" is out of context\n");
  EXPECT_STREQ(findMessage(ZELC0202)->text,
               "ZELC0202 Total length of symbols is %s; the maximum is %s\n");
}

// The line number is right-aligned in four places and the column in three, then comes E or W with
// the level. The two empty arguments of ZELC0402 still leave the blanks of its format, hence
// "lexmain" followed by two blanks. Three errors and one warning give return code 4.
TEST(Report, ListingLineLayout) {
  FrontRun run;
  reportMessage(run.comp, ZELC0418, 12, 5, "$");
  reportMessageAt(run.comp, ZELC0303, SourcePos{1234, 999});
  reportMessage(run.comp, ZELC0401, 7, 1, "T", "3", "1");
  reportMessage(run.comp, ZELC0402, 1, 2, "lexmain", "", "");
  EXPECT_EQ(run.listing(),
            "  12   5 E4 ZELC0418 Skipping unrecognized character '$'\n"
            "1234 999 W3 ZELC0303 Not in a syntactic extension - \"%--\" is out of context\n"
            "   7   1 E4 ZELC0401 \"T\" has a duplicate definition at line 3, column 1\n"
            "   1   2 E4 ZELC0402 Internal error: lexmain  \n");
  EXPECT_EQ(errorCount(run.comp), 3);
  EXPECT_EQ(warningCount(run.comp), 1);
  EXPECT_EQ(returnCode(run.comp), 4);
}

TEST(Report, NegativePositionsKeepTheirSign) {
  FrontRun run;
  // The sign takes one of the padding places, so the columns of the listing stay aligned.
  reportMessageAt(run.comp, ZELC0424, SourcePos{-1, -2});
  EXPECT_EQ(run.listing(), "  -1  -2 E4 ZELC0424 Expected an assignment\n");
}

// Warning filter: which of a level-2 warning, a level-3 warning and an
// error are shown (and counted) at each warning level.
struct FilterCase {
  int warningLevel;
  int warnings;    // shown and counted
  int returnCode;  // after a level-2 and a level-3 warning
};

class WarningFilter : public ::testing::TestWithParam<FilterCase> {};

// The return code follows the highest level that was shown, not the highest that was reported. At
// level 3 the ZELC0201 warning is dropped and ZELC0305 remains, giving one warning and code 3; at
// level 4 both are dropped and the code stays 0.
TEST_P(WarningFilter, HidesWarningsBelowTheLevel) {
  const FilterCase& c = GetParam();
  FrontRun run("", false, c.warningLevel);
  reportMessage(run.comp, ZELC0201, 1, 1, "real value");
  reportMessage(run.comp, ZELC0305, 2, 1);
  EXPECT_EQ(warningCount(run.comp), c.warnings);
  EXPECT_EQ(returnCode(run.comp), c.returnCode);
  std::string listing = run.listing();
  EXPECT_EQ(listing.find("ZELC0201") != std::string::npos, c.warningLevel <= 2);
  EXPECT_EQ(listing.find("ZELC0305") != std::string::npos, c.warningLevel <= 3);
  reportMessage(run.comp, ZELC0411, 3, 1);  // errors always show
  EXPECT_EQ(errorCount(run.comp), 1);
  EXPECT_EQ(returnCode(run.comp), 4);
  EXPECT_NE(run.listing().find("E4 ZELC0411"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Levels, WarningFilter,
                         ::testing::Values(FilterCase{1, 2, 3}, FilterCase{2, 2, 3},
                                           FilterCase{3, 1, 3}, FilterCase{4, 0, 0}));

TEST(Report, SyntaxErrorAtLastToken) {
  FrontRun run("  foo bar");
  nextToken(run.comp);
  nextToken(run.comp);  // bar at 1:7
  // The position is the start of the token delivered last: two blanks, "foo" in columns 3 to 5, a
  // blank, so "bar" starts at 7.
  reportSyntaxError(run.comp, "syntax error");
  EXPECT_EQ(run.listing(), "   1   7 E4 ZELC0452 syntax error\n");
}

TEST(Trailer, SingularOnlyForExactlyOne) {
  struct Case {
    int warnings, errors, code;
    const char* text;
  } cases[] = {
      {0, 0, 0, "\n0 Warnings\n0 Errors\nReturn code 0\n"},
      {1, 1, 4, "\n1 Warning\n1 Error\nReturn code 4\n"},
      {2, 0, 3, "\n2 Warnings\n0 Errors\nReturn code 3\n"},
      {0, 12, 4, "\n0 Warnings\n12 Errors\nReturn code 4\n"},
  };
  for (const Case& c : cases) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    printListingTrailer(out, c.warnings, c.errors, c.code);
    // The memory stream sets buffer and size reliably only once it is flushed or closed, so it is
    // closed before they are read; the buffer then belongs to the caller, who frees it.
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, size), std::string("---- --- -- End of Messages -----\n") + c.text);
    std::free(buffer);
  }
}
