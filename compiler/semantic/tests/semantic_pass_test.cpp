// Module-level messages of the semantic pass: where they stand, with which
// arguments, and what is not reported.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "compile_fixture.h"
#include "table_reader.h"

namespace {

// Sources go through compileSource, and the tests judge what comes out: the listing, the return
// code and the table text. The parameterized test takes its rows from kMessageCases and ties the
// three together, since a listing with an error must go with return code 4 and an empty table.
// Other tests generate large sources in loops, or read the table back with parseTableText to look
// at single records. The lookup test passes in its own Compilation so that it can query the
// symbols after the compilation has finished.
struct MessageCase {
  const char* what;
  const char* source;
  const char* listing;  // the whole message listing, exactly
};

// Some rows fix which of several places gets the message. A duplicate module is reported at the
// earlier one, a duplicate import at the later one and once for every earlier entry: X at columns
// 9, 12 and 21 gives three messages, two of them at column 21. Z is neither exported nor defined
// and gets two messages, while Y is defined and gets one. A cycle of types is reported at each
// assignment, but the cycle of values a and b is reported at a alone.
const MessageCase kMessageCases[] = {
    {"duplicate module: reported at the first module, citing the second",
     "M DEFINITIONS ::= BEGIN END\n"
     "M DEFINITIONS ::= BEGIN END\n",
     "   1   1 E4 ZELC0401 \"M\" has a duplicate definition at line 2, column 1\n"},
    {"imports: not exported, not defined; a module outside the input is silent",
     "A DEFINITIONS ::= BEGIN\n"
     "EXPORTS X;\n"
     "X ::= INTEGER\n"
     "Y ::= BOOLEAN\n"
     "END\n"
     "B DEFINITIONS ::= BEGIN\n"
     "IMPORTS X, Y, Z FROM A q FROM Nowhere;\n"
     "END\n",
     "   7  12 E4 ZELC0457 Imported symbol \"Y\" must be exported from module \"A\"\n"
     "   7  15 E4 ZELC0457 Imported symbol \"Z\" must be exported from module \"A\"\n"
     "   7  15 E4 ZELC0403 Imported symbol \"Z\" referenced but not defined in module \"A\"\n"},
    {"an absent EXPORTS clause exports everything",
     "A DEFINITIONS ::= BEGIN\n"
     "Y ::= BOOLEAN\n"
     "END\n"
     "B DEFINITIONS ::= BEGIN\n"
     "IMPORTS Y FROM A;\n"
     "T ::= Y\n"
     "END\n",
     ""},
    {"duplicate imported symbol, also across clauses",
     "B DEFINITIONS ::= BEGIN\n"
     "IMPORTS X, X FROM A X FROM C;\n"
     "END\n",
     "   2  12 E4 ZELC0401 \"X\" has a duplicate definition at line 2, column 9\n"
     "   2  21 E4 ZELC0401 \"X\" has a duplicate definition at line 2, column 9\n"
     "   2  21 E4 ZELC0401 \"X\" has a duplicate definition at line 2, column 12\n"},
    {"exports: duplicate entry and undefined symbol",
     "A DEFINITIONS ::= BEGIN\n"
     "EXPORTS X, X, W;\n"
     "X ::= INTEGER\n"
     "END\n",
     "   2  12 E4 ZELC0401 \"X\" has a duplicate definition at line 2, column 9\n"
     "   2  15 E4 ZELC0403 Exported symbol \"W\" referenced but not defined in module \"A\"\n"},
    {"mutually recursive type assignments: each reported once",
     "M DEFINITIONS ::= BEGIN\n"
     "A ::= B\n"
     "B ::= A\n"
     "END\n",
     "   2   1 E4 ZELC0419 \"A\" is a recursive type assignment definition\n"
     "   3   1 E4 ZELC0419 \"B\" is a recursive type assignment definition\n"},
    {"module identifier with a repeated arc name, as PKCS #9 and #10 write theirs",
     "PKCS-10 { iso(1) member-body(2) us(840) rsadsi(113549) pkcs(1) pkcs-10(10) modules(1) pkcs-10(1) }\n"
     "DEFINITIONS IMPLICIT TAGS ::= BEGIN\n"
     "Version ::= INTEGER\n"
     "END\n",
     ""},
    {"type assignment whose reference does not resolve",
     "M DEFINITIONS ::= BEGIN\n"
     "A ::= Nope\n"
     "END\n",
     "   2   7 E4 ZELC0403 Type reference \"Nope\" referenced but not defined in module \"M\"\n"},
    {"a type of a module outside the input is accepted",
     "M DEFINITIONS ::= BEGIN\n"
     "A ::= Far.Away\n"
     "B ::= SEQUENCE { x Far.Away }\n"
     "END\n",
     ""},
    {"qualified reference to a module in the input that lacks the name",
     "N DEFINITIONS ::= BEGIN\n"
     "S ::= INTEGER\n"
     "END\n"
     "M DEFINITIONS ::= BEGIN\n"
     "B ::= SEQUENCE { x N.Missing }\n"
     "END\n",
     "   5  20 E4 ZELC0403 Defined type \"Missing\" referenced but not defined in module \"N\"\n"},
    {"a failed value assignment reached again",
     "M DEFINITIONS ::= BEGIN\n"
     "a INTEGER ::= TRUE\n"
     "b INTEGER ::= a\n"
     "END\n",
     "   2  15 E4 ZELC0443 Incompatible value for the associated type at line 2, column 3\n"
     "   2   1 E4 ZELC0402 Internal error: chkvass:1  \n"},
    {"recursive value assignments",
     "M DEFINITIONS ::= BEGIN\n"
     "a INTEGER ::= b\n"
     "b INTEGER ::= a\n"
     "END\n",
     "   2   1 E4 ZELC0419 \"a\" is a recursive value assignment definition\n"},
};

// GoogleTest finds this overload through the namespace of MessageCase and uses it to print the
// parameter; without it the parameter would be shown as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.what; }

// The fixture holds no state; it exists to bind the parameter type to the test.
class ModuleMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ModuleMessages, ListingIsExact) {
  const MessageCase& c = GetParam();
  SCOPED_TRACE(c.what);
  zeltest::Compiled out = zeltest::compileSource(c.source);
  EXPECT_EQ(out.listing, c.listing) << c.source;
  // The expected severity is derived from the row itself, so a row needs no separate return code.
  // The spaces keep the search to the severity column.
  bool errors = std::string(c.listing).find(" E4 ") != std::string::npos;
  // Zero is right for the other rows because none of them expects a warning; a listed level 3
  // warning would make the return code 3.
  EXPECT_EQ(out.returnCode, errors ? 4 : 0);
  // The table file is written exactly when no error was reported.
  EXPECT_EQ(out.table.empty(), errors);
}

// Each row becomes a test of its own, numbered by its index in the array, so inserting a row
// renumbers the ones behind it.
INSTANTIATE_TEST_SUITE_P(Pass, ModuleMessages, ::testing::ValuesIn(kMessageCases));

// The reported column 3 is the opening brace of the value, not the module name at column 1.
TEST(ModuleOid, InvalidAssignedIdentifierIsReportedAtTheValue) {
  zeltest::Compiled out = zeltest::compileSource("M { 1 } DEFINITIONS ::= BEGIN END\n");
  EXPECT_NE(out.listing.find("   1   3 E4 ZELC0458 Illegal assigned object identifier reference for module \"M\"\n"),
            std::string::npos)
      << out.listing;
  // The counterpart that must pass: iso and standard are written without numbers and still draw no
  // message.
  zeltest::Compiled good = zeltest::compileSource("M { iso standard 8571 } DEFINITIONS ::= BEGIN END\n");
  EXPECT_EQ(good.listing, "");
}

// Positions are kept in 32 bits: a schema of 70,000 lines with errors near
// its end lists their true lines. Numbers that fit the columns keep the
// layout; wider ones widen the line.
TEST(Positions, LinesBeyondSixteenBits) {
  std::string source = "M DEFINITIONS ::= BEGIN\n  Early ::= Nope\n";  // lines 1, 2
  int line = 3;
  for (; line < 40002; ++line) source += "t" + std::to_string(line) + " INTEGER ::= " + std::to_string(line) + "\n";
  source += "Dup ::= INTEGER\n";  // line 40002
  for (++line; line < 69998; ++line) source += "T" + std::to_string(line) + " ::= BOOLEAN\n";
  source += "Dup ::= BOOLEAN\n";                        // line 69998
  source += "Far ::= SEQUENCE { a Missing }\n";         // line 69999
  // The 1200 spaces put the stray character at column 1201, one digit more than the column field
  // has room for.
  source += std::string(1200, ' ') + "$\nEND\n";      // line 70000, column 1201
  zeltest::Compiled out = zeltest::compileSource(source);
  EXPECT_EQ(out.listing,
            "69998   1 E4 ZELC0401 \"Dup\" has a duplicate definition at line 40002, column 1\n"
            "70000 1201 E4 ZELC0418 Skipping unrecognized character '$'\n"
            "   2  13 E4 ZELC0403 Type reference \"Nope\" referenced but not defined in module \"M\"\n"
            "69999  22 E4 ZELC0403 Defined type \"Missing\" referenced but not defined in module \"M\"\n");
}

// A value chain used where a number is needed evaluates to its end.
TEST(ValueChains, NumberThroughThreeAssignments) {
  zeltest::Compiled out = zeltest::compileSource(
      "M DEFINITIONS ::= BEGIN\n"
      "T ::= INTEGER (a)\n"
      "a INTEGER ::= b\n"
      "b INTEGER ::= c\n"
      "c INTEGER ::= 5\n"
      "END\n");
  // An error would leave the table empty, so parsing it would only hide the real cause.
  ASSERT_EQ(out.listing, "");
  zeltest::ParsedTable table = zeltest::parseTableText(out.table);
  ASSERT_TRUE(table.ok) << table.error;
  ASSERT_NE(table.find("T"), nullptr);
  // The last record carries 5, reached from a through b and c, and no name of the chain appears in
  // the records of T.
  EXPECT_EQ(table.find("T")->records,
            (std::vector<std::string>{"2 \"T\"", "3 \"INTEGER\" 2", "26 4", "32 5"}));
}

// Type and value lookups go through the imports: a value imported from a
// module in the input resolves to that module's assignment.
TEST(Lookups, FindSymbolFollowsModulesByIdentity) {
  // The Compilation belongs to the test because findSymbol, findType and findValue work on it
  // after compileSource returns, and the names have to be interned in the same one.
  Compilation comp;
  zeltest::Compiled out = zeltest::compileSource(comp,
                                                 "A DEFINITIONS ::= BEGIN\n"
                                                 "X ::= INTEGER\n"
                                                 "x INTEGER ::= 3\n"
                                                 "END\n");
  ASSERT_EQ(out.listing, "");
  const char* a = internName(comp, "A");
  const char* xType = internName(comp, "X");
  const char* xValue = internName(comp, "x");
  // The module found here is passed on to findType below, hence the ASSERT that follows.
  SymbolLookup t = findSymbol(comp, a, xType);
  ASSERT_NE(t.module, nullptr);
  EXPECT_EQ(t.kind, kSymbolType);
  // Comparing pointers shows that both lookups reach the same assignment node, not just one of
  // equal content. The kind checked before it tells which type the cast must name.
  EXPECT_EQ(static_cast<TypeAssignment*>(t.assignment), findType(comp, xType, t.module));
  SymbolLookup v = findSymbol(comp, a, xValue);
  EXPECT_EQ(v.kind, kSymbolValue);
  EXPECT_EQ(static_cast<ValueAssignment*>(v.assignment), findValue(comp, xValue, v.module));
  // Two kinds of miss must stay distinguishable: an unknown module leaves both pointers null,
  // while a known module without the name returns the module and a null assignment.
  SymbolLookup none = findSymbol(comp, internName(comp, "Nowhere"), xType);
  EXPECT_EQ(none.module, nullptr);
  EXPECT_EQ(none.assignment, nullptr);
  SymbolLookup missing = findSymbol(comp, a, internName(comp, "Y"));
  EXPECT_NE(missing.module, nullptr);
  EXPECT_EQ(missing.assignment, nullptr);
}

}  // namespace

namespace {

// Long forward chains of type and value references are followed to their
// end without exhausting the stack, and every link is checked once.
TEST(Chains, LongForwardReferenceChainsCompile) {
  constexpr int kLinks = 50000;
  std::string source = "M DEFINITIONS ::= BEGIN\n";
  constexpr int kValueLinks = 1000;
  // Each type refers to the one on the next line, so resolving T0 leads through all 50000 links
  // before it reaches BOOLEAN.
  for (int i = 0; i < kLinks; ++i) source += "T" + std::to_string(i) + " ::= T" + std::to_string(i + 1) + "\n";
  source += "T" + std::to_string(kLinks) + " ::= BOOLEAN\n";
  for (int i = 0; i < kValueLinks; ++i)
    source += "v" + std::to_string(i) + " INTEGER ::= v" + std::to_string(i + 1) + "\n";
  source += "v" + std::to_string(kValueLinks) + " INTEGER ::= 1\nEND\n";
  zeltest::Compiled out = zeltest::compileSource(source);
  EXPECT_EQ(out.listing, "");  // ZELC0202 (the names pass 65535 bytes) is below level 3
  ASSERT_FALSE(out.table.empty());
  zeltest::ParsedTable t = zeltest::parseTableText(out.table);
  ASSERT_TRUE(t.ok) << t.error;
  ASSERT_EQ(t.modules.size(), 1u);
  const auto& m = t.modules[0];
  // 50001 types and 1001 values make 51002 assignments; each chain has one more assignment than
  // links.
  ASSERT_EQ(m.assignments.size(), static_cast<size_t>(kLinks + 1 + kValueLinks + 1));
  // Every link is one TYPE_HEAD and one LOCAL_REFERENCE to the next head.
  EXPECT_EQ(m.assignments[0].records.size(), 2u);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(m.assignments[0].records[1].rfind("23 ", 0), 0u);
  // Records are counted from 0 across the module: T0 takes 0 and 1, so the head of T1 is record 2.
  EXPECT_EQ(m.assignments[0].records[1].substr(m.assignments[0].records[1].size() - 2), " 2");
  // The types fill indexes 0 to 50000, which puts v0 at 50001.
  EXPECT_EQ(m.assignments[kLinks + 1].records.size(), 3u);  // v0: VALUE_HEAD, INTEGER, reference
}

// A long cycle of type references is reported once per assignment.
TEST(Chains, LongReferenceCycleReportsEveryAssignment) {
  constexpr int kLinks = 5000;
  std::string source = "M DEFINITIONS ::= BEGIN\n";
  // The modulo closes the cycle: T4999 refers back to T0.
  for (int i = 0; i < kLinks; ++i)
    source += "T" + std::to_string(i) + " ::= T" + std::to_string((i + 1) % kLinks) + "\n";
  source += "END\n";
  zeltest::Compiled out = zeltest::compileSource(source);
  size_t lines = 0;
  // Counting the message code avoids spelling out 5000 lines. The search resumes one character
  // after each hit, so no hit is counted twice.
  for (size_t p = out.listing.find("ZELC0419"); p != std::string::npos; p = out.listing.find("ZELC0419", p + 1))
    ++lines;
  EXPECT_EQ(lines, static_cast<size_t>(kLinks));
  EXPECT_EQ(out.returnCode, 4);
}

}  // namespace
