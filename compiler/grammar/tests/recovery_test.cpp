// Golden listings for the grammar's messages and its error recovery: each
// case is a source and the exact message lines the parse must report, in
// order, plus what the tree must still hold afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse_fixture.h"

namespace {

// One row of the table: the source to parse and what must hold afterwards. Rows are initialised by
// position, so the order of the fields matters, and a row that stops after notMade leaves result
// at 0.
struct RecoveryCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  // Adjacent string literals join into one text, so the "\n" escapes decide the line numbers that
  // the expected messages carry.
  const char* source;
  // Turns on the ZELD rules, which reject some types and values that are accepted otherwise: `T
  // ::= REAL` draws ZELC0467 with it and no message without it.
  bool zeld;
  std::vector<std::string> listing;
  // Type assignments that must exist afterwards ("Module.Name" or a plain
  // name for GLOBAL-MODULE), and ones that must not.
  std::vector<std::string> made;
  // Both lists can name type assignments only, since lookupType searches nothing else. A name in
  // neither list is not checked, as with the value v in IllegalValueAssignment.
  std::vector<std::string> notMade;
  // An error that the parser recovers from still gives 0. IllegalElementAfterComma needs 1 because
  // recovery discards tokens until the input runs out.
  int result = 0;
};

// Looks up the module, then the type in it. Null means that either is missing, so a `made` entry
// also proves that its module exists, while a `notMade` entry holds as well when the module does
// not.
TypeAssignment* lookupType(Compilation& comp, const std::string& qualified) {
  // Splits at the first dot: "M.A" gives module "M" and name "A", while "G" has no dot and is
  // sought in GLOBAL-MODULE. The prefix is part of the check: IllegalModuleDefinition expects G in
  // M, not in the global module.
  size_t dot = qualified.find('.');
  std::string module = dot == std::string::npos ? "GLOBAL-MODULE" : qualified.substr(0, dot);
  std::string name = dot == std::string::npos ? qualified : qualified.substr(dot + 1);
  return findType(findModule(comp, module.c_str()), name.c_str());
}

// Columns count from 1. In the first row IMPORT is no keyword and reads as a type reference, so X
// in column 8 is the token that fails. The skip then drops N along with its ";" and stops at B
// because "::=" follows; both tokens are pushed back and M.B is made. In ZeldParameterMessages the
// parameters break length or value limits: '80000000'H is one above the largest identifier value,
// and the five octets of '0102030405'H exceed the maximum of four, yet all five types are still
// made.
const RecoveryCase kCases[] = {
    {"MisspeltKeywordSkipsToNextAssignment",
     "M DEFINITIONS ::= BEGIN\n"
     "A ::= INTEGER\n"
     "IMPORT X FROM N;\n"
     "B ::= BOOLEAN\n"
     "END\n",
     false,
     {"   3   8 E4 ZELC0452 syntax error",
      "   3   9 E4 ZELC0424 Expected an assignment"},
     {"M.A", "M.B"},
     {}},
    {"MisspeltKeywordResumesAtEnd",
     "M DEFINITIONS ::= BEGIN\n"
     "A ::= INTEGER\n"
     "IMPORT X FROM N;\n"
     "END\n"
     "G ::= NULL\n",
     false,
     {"   3   8 E4 ZELC0452 syntax error",
      "   3   9 E4 ZELC0424 Expected an assignment"},
     {"M.A", "G"},
     {}},
    {"BitWithoutString",
     "T ::= BIT\nU ::= INTEGER\n",
     false,
     {"   1   7 E4 ZELC0421 Expected \"STRING\" following \"BIT\""},
     {"U"},
     {"T"}},
    {"OctetWithoutString",
     "T ::= SEQUENCE { a OCTET }\nU ::= INTEGER\n",
     false,
     {"   1  20 E4 ZELC0421 Expected \"STRING\" following \"OCTET\""},
     {"T", "U"},
     {}},
    {"NamedNumberWithTypeReference",
     "T ::= INTEGER { One(1) }\nU ::= INTEGER\n",
     false,
     {"   1  20 E4 ZELC0452 syntax error",
      "   1  17 E4 ZELC0428 \"One\" must begin with a lowercase letter"},
     {"T", "U"},
     {}},
    {"IllegalNamedNumber",
     "T ::= INTEGER { one 1 }\nU ::= INTEGER\n",
     false,
     {"   1  21 E4 ZELC0452 syntax error",
      "   1  17 E4 ZELC0427 \"one\" is an illegal named number"},
     {"T", "U"},
     {}},
    // The INTEGER error production resets the error counter, so the next
    // error is reported again at once.
    {"IntegerListErrorResetsCounter",
     "T ::= INTEGER { 5 }\nU ::= INTEGER ) V ::= NULL\n",
     false,
     // The offending "5" is still the look-ahead, so it is reported again.
     {"   1  17 E4 ZELC0452 syntax error",
      "   1   7 E4 ZELC0426 Illegal INTEGER named number list",
      "   1  17 E4 ZELC0452 syntax error",
      "   1  18 E4 ZELC0424 Expected an assignment",
      "   2  15 E4 ZELC0452 syntax error",
      "   2  15 E4 ZELC0424 Expected an assignment"},
     {"U", "V"},
     {"T"}},
    {"EnumeratedError",
     "T ::= ENUMERATED 5\nU ::= NULL\n",
     false,
     {"   1  18 E4 ZELC0452 syntax error",
      "   1   7 E4 ZELC0426 Illegal ENUMERATED named number list",
      "   1  18 E4 ZELC0452 syntax error",
      "   1  19 E4 ZELC0424 Expected an assignment"},
     {"U"},
     {"T"}},
    {"NamedBitListError",
     "T ::= BIT STRING { 1 }\n",
     false,
     {"   1  20 E4 ZELC0452 syntax error", "   1   7 E4 ZELC0429 Illegal named bit list"},
     {},
     {"T"}},
    {"IllegalTypeAssignment",
     "T ::= 5\nU ::= NULL\n",
     false,
     {"   1   7 E4 ZELC0452 syntax error",
      "   1   1 E4 ZELC0425 \"T\" is an illegal type assignment"},
     {"U"},
     {"T"}},
    {"IllegalValueAssignment",
     "v INTEGER ::= ]\nU ::= NULL\n",
     false,
     {"   1  15 E4 ZELC0452 syntax error",
      "   1   1 E4 ZELC0425 \"v\" is an illegal value assignment"},
     {"U"},
     {}},
    {"IllegalTableAssignment",
     "T ANY_TABLE { }\nU ::= NULL\n",
     false,
     {"   1   6 W3 ZELC0306 Special character only allowed in syntactic extension",
      "   1  13 E4 ZELC0452 syntax error",
      "   1   1 E4 ZELC0438 \"T\" is an illegal ANY_TABLE assignment"},
     {"U"},
     {}},
    {"IllegalElementAfterComma",
     "T ::= SEQUENCE { a INTEGER, 5 }\nU ::= NULL\n",
     false,
     {"   1  29 E4 ZELC0452 syntax error", "   1  27 E4 ZELC0432 Illegal element after comma"},
     // The skip stops at "U ::="; the SEQUENCE then waits for its "}", so
     // the tokens up to the end are discarded and T keeps its first element.
     {},
     {"U"},
     1},
    {"IllegalSubtype",
     "T ::= INTEGER ( ]\nU ::= NULL\n",
     false,
     {"   1  17 E4 ZELC0452 syntax error", "   1  15 E4 ZELC0434 Illegal subtype specification"},
     {"T", "U"},
     {}},
    {"IllegalAnyDefinedBy",
     "T ::= SEQUENCE { a ANY DEFINED 5 }\n",
     false,
     {"   1  32 E4 ZELC0452 syntax error", "   1  20 E4 ZELC0410 Illegal ANY DEFINED BY syntax"},
     {"T"},
     {}},
    {"IllegalAnyTableRef",
     "--% T ::= SEQUENCE { k INTEGER, a ANY DEFINED BY k ANY_TABLE_REF 5 } %--\n",
     false,
     {"   1  66 E4 ZELC0452 syntax error", "   1  52 E4 ZELC0436 Illegal ANY_TABLE_REF"},
     {"T"},
     {}},
    {"MissingTagBeforeImplicit",
     "T ::= IMPLICIT INTEGER\nU ::= NULL\n",
     false,
     {"   1  16 E4 ZELC0452 syntax error",
      "   1   7 E4 ZELC0454 Missing or illegal tag before \"IMPLICIT\""},
     {"U"},
     {"T"}},
    {"IllegalTag",
     "T ::= [FOO 1] INTEGER\n",
     false,
     {"   1  12 E4 ZELC0452 syntax error", "   1   7 E4 ZELC0439 Illegal tag"},
     {},
     {"T"},
     1},
    // Without /ZELD a ZELD class raises a syntax error without a message.
    {"ZeldClassWithoutZeld",
     "T ::= [ZELLT 'C1'H] INTEGER\n",
     false,
     {"   1   7 E4 ZELC0439 Illegal tag"},
     {},
     {"T"},
     1},
    {"IllegalModuleDefinition",
     "M DEFINITIONS BEGIN\nEND\nG ::= NULL\n",
     false,
     {"   1  15 E4 ZELC0452 syntax error", "   1   3 E4 ZELC0422 Illegal module definition"},
     // The failed module stays current, so G goes into M.
     {"M.G"},
     {}},
    {"IllegalExportsList",
     "M DEFINITIONS ::= BEGIN\nEXPORTS 5;\nA ::= NULL\nEND\n",
     false,
     {"   2   1 E4 ZELC0423 Illegal EXPORTS symbol list, skipping to ';'",
      "   2   9 E4 ZELC0452 syntax error"},
     {"M.A"},
     {}},
    {"IllegalImportsList",
     "M DEFINITIONS ::= BEGIN\nIMPORTS 5;\nA ::= NULL\nEND\n",
     false,
     {"   2   1 E4 ZELC0423 Illegal IMPORTS symbol list, skipping to ';'",
      "   2   9 E4 ZELC0452 syntax error"},
     {"M.A"},
     {}},
    {"TwoImportsClauses",
     "M DEFINITIONS ::= BEGIN\n"
     "IMPORTS A FROM N;\n"
     "IMPORTS B FROM O;\n"
     "EXPORTS C;\n"
     "C ::= NULL\n"
     "END\n",
     false,
     {"   3   1 E4 ZELC0466 Only one IMPORTS clause is allowed per module ",
      "   4   1 E4 ZELC0465 The EXPORT clause must precede the IMPORTS clause"},
     {"M.C"},
     {}},
    {"TwoExportsClauses",
     "M DEFINITIONS ::= BEGIN\nEXPORTS A;\nEXPORTS B;\nA ::= NULL\nEND\n",
     false,
     {"   3   1 E4 ZELC0466 Only one EXPORTS clause is allowed per module "},
     {"M.A"},
     {}},
    // Empty lists leave the module's list null, so a second clause is fine.
    {"EmptyClausesRepeat",
     "M DEFINITIONS ::= BEGIN\nIMPORTS ;\nIMPORTS A FROM N;\nEXPORTS ;\nEXPORTS B;\nB ::= NULL\nEND\n",
     false,
     {"   4   1 E4 ZELC0465 The EXPORT clause must precede the IMPORTS clause",
      "   5   1 E4 ZELC0465 The EXPORT clause must precede the IMPORTS clause"},
     {"M.B"},
     {}},
    // After an error the look-ahead that fails again is dropped and the
    // parser stays where it is: the stray END below draws no second
    // ZELC0424, and U is still made.
    {"FailedLookaheadIsDroppedInPlace",
     "5 END U ::= INTEGER\n",
     false,
     {"   1   1 E4 ZELC0452 syntax error", "   1   2 E4 ZELC0424 Expected an assignment"},
     {"U"},
     {}},
    {"SkipDropsTypeReferenceAndFollowingToken",
     "5 A b C ::= NULL\n",
     false,
     {"   1   1 E4 ZELC0452 syntax error", "   1   2 E4 ZELC0424 Expected an assignment"},
     {"C"},
     {"A"}},
    {"SkipReexaminesFollowingTypeReference",
     "5 A C ::= NULL\n",
     false,
     {"   1   1 E4 ZELC0452 syntax error", "   1   2 E4 ZELC0424 Expected an assignment"},
     {"C"},
     {}},
    {"ZeldRejectsReal",
     "T ::= REAL\nv INTEGER ::= PLUS-INFINITY\n",
     true,
     {"   1   7 E4 ZELC0467 \"REAL\" Type not valid for Vortan Zoned Element Layout Definitions Encoding",
      "   2  15 E4 ZELC0469 'REAL' Illegal Value for Vortan Zoned Element Layout Definitions Encoding"},
     {"T"},
     {}},
    // With /ZELD a failed BIT STRING or ANY is still rejected, and so is a
    // typed value whose type failed: at the failed type's keyword.
    {"ZeldRejectsFailedTypesAtTheirKeyword",
     "T ::= BIT\nU ::= SEQUENCE { a ANY DEFINED 5 }\nv X ::= OCTET : 5\n",
     true,
     {"   1   7 E4 ZELC0421 Expected \"STRING\" following \"BIT\"",
      "   1   7 E4 ZELC0467 \"BIT STRING\" Type not valid for Vortan Zoned Element Layout Definitions Encoding",
      "   2  32 E4 ZELC0452 syntax error",
      "   2  20 E4 ZELC0410 Illegal ANY DEFINED BY syntax",
      "   2  20 E4 ZELC0467 \"ANY\" Type not valid for Vortan Zoned Element Layout Definitions Encoding",
      "   3   9 E4 ZELC0421 Expected \"STRING\" following \"OCTET\"",
      "   3   9 E4 ZELC0469 'ANY' Illegal Value for Vortan Zoned Element Layout Definitions Encoding"},
     {"U"},
     {"T"}},
    {"ZeldRejectsOtherTypes",
     "A ::= BIT STRING\nB ::= OBJECT IDENTIFIER\nC ::= ANY\nD ::= a < E\n",
     true,
     {"   1   7 E4 ZELC0467 \"BIT STRING\" Type not valid for Vortan Zoned Element Layout Definitions Encoding",
      "   2   7 E4 ZELC0467 \"OBJECT IDENTIFIER\" Type not valid for Vortan Zoned Element Layout Definitions Encoding",
      "   3   7 E4 ZELC0467 \"ANY\" Type not valid for Vortan Zoned Element Layout Definitions Encoding",
      "   4   7 E4 ZELC0467 \"SELECTION\" Type not valid for Vortan Zoned Element Layout Definitions Encoding"},
     {"A", "B", "C", "D"},
     {}},
    {"ZeldRejectsValues",
     "a X ::= '01'B\nb X ::= INTEGER : 1\nc X ::= { 1 2 }\n",
     true,
     {"   1   9 E4 ZELC0469 'BIT STRING' Illegal Value for Vortan Zoned Element Layout Definitions Encoding",
      "   2   9 E4 ZELC0469 'ANY' Illegal Value for Vortan Zoned Element Layout Definitions Encoding",
      "   3   9 E4 ZELC0469 'OBJECT IDENTIFIER' Illegal Value for Vortan Zoned Element Layout Definitions Encoding"},
     {},
     {}},
    {"WithoutZeldTheseAreAccepted",
     "T ::= REAL\nA ::= BIT STRING\nb X ::= { 1 2 }\n",
     false,
     {},
     {"T", "A"},
     {}},
    {"ZeldParameterMessages",
     "A ::= [ZELUNKNLT 'C1'H, '123456789'H] INTEGER\n"
     "B ::= [ZELUNKNLT 'C1'H, '80000000'H] INTEGER\n"
     "C ::= [ZELSEGISS 'ABCD'H, 512] OCTET STRING\n"
     "D ::= [ZELSEGLL 'ABCDEF01'H, 9] OCTET STRING\n"
     "E ::= [ZELOccursWhenLKAHD '0102030405'H, 1] SEQUENCE { }\n",
     true,
     {"   1  25 E4 ZELC0470 Illegal ZEL variable IDENTIFIER length: min '1', max '4'",
      "   2  25 E4 ZELC0487 Illegal ZEL variable IDENTIFIER value: min '00'H, max '7FFFFFFF'H",
      "   3  18 E4 ZELC0473 Illegal segment prefix length, correct length is '3'",
      "   4  17 E4 ZELC0473 Illegal segment prefix length, correct length is '2'",
      "   5  27 E4 ZELC0486 Illegal look-ahead test-value length, maximum length is '4'"},
     {"A", "B", "C", "D", "E"},
     {}},
    {"ComponentsOfWarning",
     "T ::= SEQUENCE { a INTEGER, COMPONENTS OF U }\nv INTEGER ::= PLUS-INFINITY\n",
     false,
     {},
     {"T"},
     {}},
};

// Adds nothing to the base class but the parameter type. A new object is made for each row, so
// rows share no fixture state.
class RecoveryTest : public testing::TestWithParam<RecoveryCase> {};

// Runs once per row. The checks are EXPECT, not ASSERT, so a wrong listing still lets the result
// and the tree be checked, and one run shows all the differences of a row.
TEST_P(RecoveryTest, ListingAndTree) {
  const RecoveryCase& c = GetParam();
  // The warning level keeps its default of 3. The W3 message of IllegalTableAssignment is
  // therefore listed, while the W2 warnings that ComponentsOfWarning provokes are not, which is
  // why that row expects an empty listing.
  ParseOptions options;
  options.zeld = c.zeld;
  // The constructor does the whole parse, so the listing, the result and the tree are complete
  // from here on. The tree is reached through run.comp, so the lookups have to happen while run is
  // alive.
  ParseRun run(c.source, options);
  EXPECT_EQ(run.messages(), c.listing);
  EXPECT_EQ(run.result(), c.result);
  // The name is added to the failure text because a comparison with null would not tell which
  // entry of the list failed.
  for (const std::string& name : c.made) EXPECT_NE(lookupType(run.comp, name), nullptr) << name;
  for (const std::string& name : c.notMade) EXPECT_EQ(lookupType(run.comp, name), nullptr) << name;
}

// Each row runs as Grammar/RecoveryTest.ListingAndTree/ followed by its own name instead of an
// index, so a test filter can pick one row, and inserting a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Grammar, RecoveryTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RecoveryCase>& info) {
                           // The name generator has to yield a std::string, hence the conversion
                           // from the row's character pointer.
                           return std::string(info.param.name);
                         });

// Level-2 warnings of the grammar show with /W2.
TEST(GrammarWarnings, ComponentsOfAndInfinityWithW2) {
  // A message is listed when its level reaches this setting, so 2 lets through the W2 warnings
  // that 3 holds back. The source is the same as in ComponentsOfWarning, which expects silence.
  ParseOptions options;
  options.warningLevel = 2;
  ParseRun run("T ::= SEQUENCE { a INTEGER, COMPONENTS OF U }\nv INTEGER ::= PLUS-INFINITY\n",
               options);
  EXPECT_EQ(run.messages(),
            (std::vector<std::string>{
                "   1  29 W2 ZELC0201 COMPONENTS OF is not supported at runtime",
                "   2  15 W2 ZELC0201 real value not supported at runtime"}));
  // The source has no module header, so T is filed under GLOBAL-MODULE. The null check that
  // follows must stay an ASSERT, because t is dereferenced after it.
  TypeAssignment* t = findType(findModule(run.comp, "GLOBAL-MODULE"), "T");
  ASSERT_NE(t, nullptr);
  // For a SEQUENCE, detail holds the element list. Its length is 1 because `a INTEGER` is an
  // element, while the COMPONENTS OF clause adds none.
  EXPECT_EQ(listLength(static_cast<ListCell*>(t->type->detail)), 1u);
}

// Nesting deeper than the parser stack allows stops the parse.
TEST(GrammarStack, OverflowStopsTheParse) {
  std::string source = "T ::= ";
  // An outer SEQUENCE OF cannot be reduced until its element type is complete, so all open levels
  // stay on the stack. Even at one entry a level, 200 levels pass the limit of 150 before INTEGER
  // is read.
  for (int i = 0; i < 200; ++i) source += "SEQUENCE OF ";
  // U is a valid assignment after the deep one; it shows whether the parser went on after the
  // overflow.
  source += "INTEGER\nU ::= NULL\n";
  ParseRun run(source);
  std::vector<std::string> lines = run.messages();
  // One message and no more: an overflow ends the parse without trying to recover. This is an
  // ASSERT because lines[0] is read next.
  ASSERT_EQ(lines.size(), 1u);
  // The text is matched without its position, since the column depends on how many entries each
  // level takes. LimitIsExactlyHundredFiftyEntries checks the column for a nesting whose entries
  // are counted.
  EXPECT_NE(lines[0].find("E4 ZELC0452 YACC stack overflow; increase YYMAXDEPTH above 150"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(run.result(), 1);
  // The parse stopped inside the type of T, so the second line was not turned into an assignment.
  // A syntax error with normal recovery would have kept U.
  EXPECT_EQ(findType(findModule(run.comp, "GLOBAL-MODULE"), "U"), nullptr);
}

// The counterpart of the overflow test: 40 levels, even at three entries each, take 120 and leave
// room below 150 for the few entries under them.
TEST(GrammarStack, ModerateNestingFits) {
  std::string source = "T ::= ";
  for (int i = 0; i < 40; ++i) source += "SEQUENCE OF ";
  source += "INTEGER\n";
  ParseRun run(source);
  EXPECT_TRUE(run.messages().empty());
  EXPECT_EQ(run.result(), 0);
  EXPECT_NE(findType(findModule(run.comp, "GLOBAL-MODULE"), "T"), nullptr);
}

// The stack may hold exactly 150 entries. With n nested tags the deepest
// point is the "]" of the innermost tag: 5 entries for the start state, the
// global module, the body, "T" and "::=", then n - 1 tags and "[", class,
// number and "]" of the last one: n + 8 entries.
TEST(GrammarStack, LimitIsExactlyHundredFiftyEntries) {
  // Each tag adds exactly four characters, "[1] " with its blank, after the six of "T ::= ". The
  // column expected for the overflow relies on these widths.
  auto nestedTags = [](int n) {
    std::string source = "T ::= ";
    for (int i = 0; i < n; ++i) source += "[1] ";
    return source + "INTEGER\n";
  };
  {
    // 142 + 8 = 150 entries: the stack is exactly full at the innermost "]", and this must still
    // be accepted, because only a push beyond the limit stops the parse.
    ParseRun run(nestedTags(142));
    EXPECT_TRUE(run.messages().empty());
    EXPECT_EQ(run.result(), 0);
  }
  {
    // One more tag needs 143 + 8 = 151 entries, so the last push has no room.
    ParseRun run(nestedTags(143));
    ASSERT_EQ(run.messages().size(), 1u);
    // Column 577 is the "]" of the last tag: 6 characters and 142 tags of 4 make 574, so its "["
    // is in column 575, "1" in 576 and "]" in 577. The full comparison thus pins which push fails,
    // and changing the limit or the entries a tag takes would move the column.
    EXPECT_EQ(run.messages()[0],
              "   1 577 E4 ZELC0452 YACC stack overflow; increase YYMAXDEPTH above 150");
    EXPECT_EQ(run.result(), 1);
  }
}

}  // namespace
