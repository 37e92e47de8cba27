// Record sequences of single constructs, checked record for record in the
// table file: every name field is shown as the quoted name, every reference
// as the record index it holds.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "table_reader.h"

namespace {

// Compiles small modules and compares the records in the table file text with expected ones, after
// the table reader has split that text into modules and assignments. Record indexes count from 0
// within a module, so an expected number depends on everything written before it in the same
// module, not just on its own assignment. The parameterized rows cover single constructs in one
// module; the separate tests cover external references, shared types, end positions and
// alternatives copied between modules. A table exists only when the return code is 3 or lower,
// which is why the listing or return code is usually checked before the table is read.
struct RecordCase {
  const char* what;
  const char* body;  // assignments inside one module M
  // Selects which assignment's records are compared; the body may hold others that are needed only
  // as reference targets.
  const char* assignment;
  // One string per record, in file order. The head comes first, and the numbers inside keep their
  // module-wide values even when the assignment does not start at index 0.
  std::vector<std::string> records;
};

// In the first row the records have indexes 0 to 8: SEQUENCE points to its end at 8, and INTEGER
// points to 6, the CONSTRAINT after its two named numbers. Range records (27) hold flags, lower
// and upper bound. The flags add up: 1 lower excluded, 2 no lower bound, 4 upper excluded, 8 no
// upper bound, so (0<..<MAX) gives 1 + 4 + 8 = 13. An open bound is written as 0. In the row with
// "big", T starts at index 0 although the value is declared first. For OID 1 2 840, 1 * 40 + 2 =
// 42 and 840 = 6 * 128 + 72 gives 134 72.
const RecordCase kRecordCases[] = {
    {"INTEGER component with named numbers and a range; the INTEGER end reference designates the CONSTRAINT",
     "T ::= SEQUENCE { x INTEGER { a(1), b(2) } (1..2) }",
     "T",
     {"2 \"T\"", "11 \"SEQUENCE\" 0 8", "15 8", "3 \"x\" 6", "41 \"a\" 1", "41 \"b\" 2", "26 8", "27 0 1 2", "18"}},
    {"IMPLICIT BOOLEAN component: the tag record carries the component name, BOOLEAN keeps its keyword",
     "T ::= SEQUENCE { flag [0] IMPLICIT BOOLEAN }",
     "T",
     {"2 \"T\"", "11 \"SEQUENCE\" 0 5", "15 5", "0 \"flag\" 0 0 -1 0 5", "7 \"BOOLEAN\"", "18"}},
    {"SEQUENCE OF with SIZE: no CONSTRAINT record, the size group comes before the element",
     "T ::= SEQUENCE SIZE (1..4) OF INTEGER",
     "T",
     {"2 \"T\"", "12 \"SEQUENCE OF\" 5", "28 4", "27 0 1 4", "3 \"INTEGER\" 5"}},
    {"range MIN..10: flag 2 and lower bound 0",
     "T ::= INTEGER (MIN..10)",
     "T",
     {"2 \"T\"", "3 \"INTEGER\" 2", "26 4", "27 2 0 10"}},
    {"exclusive endpoints and MAX",
     "T ::= INTEGER (0<..<MAX)",
     "T",
     {"2 \"T\"", "3 \"INTEGER\" 2", "26 4", "27 13 0 0"}},
    // Bounds beyond the 32-bit fields: open on the outer side, the nearest
    // limit excluded on the inner side; the limits themselves are exact.
    {"upper bound 4294967295 (an unsigned 32-bit counter): no upper bound",
     "T ::= INTEGER (0..4294967295)",
     "T",
     {"2 \"T\"", "3 \"INTEGER\" 2", "26 4", "27 8 0 0"}},
    {"excluded upper bound beyond the range: open, not excluded",
     "T ::= INTEGER (1..<4294967296)",
     "T",
     {"2 \"T\"", "3 \"INTEGER\" 2", "26 4", "27 8 1 0"}},
    {"lower bound below the range: no lower bound",
     "T ::= INTEGER (-9223372036854775808..-1)",
     "T",
     {"2 \"T\"", "3 \"INTEGER\" 2", "26 4", "27 2 0 -1"}},
    {"lower bound above the range: 2147483647 excluded",
     "T ::= INTEGER (2147483648..4294967295)",
     "T",
     {"2 \"T\"", "3 \"INTEGER\" 2", "26 4", "27 9 2147483647 0"}},
    {"upper bound below the range: -2147483648 excluded",
     "T ::= INTEGER (MIN..-2147483649)",
     "T",
     {"2 \"T\"", "3 \"INTEGER\" 2", "26 4", "27 6 0 -2147483648"}},
    {"the 32-bit limits are kept as written",
     "T ::= INTEGER (-2147483648..2147483647)",
     "T",
     {"2 \"T\"", "3 \"INTEGER\" 2", "26 4", "27 0 -2147483648 2147483647"}},
    {"a bound through a value reference beyond the range",
     "big INTEGER ::= 4294967295 T ::= INTEGER (0..big)",
     "T",
     {"2 \"T\"", "3 \"INTEGER\" 2", "26 4", "27 8 0 0"}},
    {"hstring ABC: two octets AB C0 with 4 filler bits",
     "v OCTET STRING ::= 'ABC'H",
     "v",
     {"39 \"v\" 2 3", "10 \"OCTET STRING\"", "36 2 4 171 192"}},
    {"12-bit bstring: two octets, 4 unused bits",
     "v BIT STRING ::= '101010101010'B",
     "v",
     {"39 \"v\" 2 3", "9 \"BIT STRING\" 2", "37 2 4 170 160"}},
    {"OID 1 2 840: contents 2A 86 48",
     "v OBJECT IDENTIFIER ::= { 1 2 840 }",
     "v",
     {"39 \"v\" 2 3", "20 \"OBJECT IDENTIFIER\"", "33 3 42 134 72"}},
    {"named arcs iso member-body 840",
     "v OBJECT IDENTIFIER ::= { iso member-body 840 }",
     "v",
     {"39 \"v\" 2 3", "20 \"OBJECT IDENTIFIER\"", "33 3 42 134 72"}},
    {"empty SEQUENCE: head directly followed by its end",
     "T ::= SEQUENCE {}",
     "T",
     {"2 \"T\"", "11 \"SEQUENCE\" 0 2", "18"}},
    {"SEQUENCE containing its own type is a local reference to the TYPE_HEAD (index 0)",
     "A ::= SEQUENCE { next A OPTIONAL }",
     "A",
     {"2 \"A\"", "11 \"SEQUENCE\" 0 4", "16 4", "23 \"next\" 0", "18"}},
    {"SET counts its components; DEFAULT component keeps 0 in its first field",
     "T ::= SET { a [0] INTEGER DEFAULT 5, b [1] BOOLEAN }",
     "T",
     {"2 \"T\"", "13 \"SET\" 2 9", "17 0 6", "1 \"a\" 0 0 -1 0 5", "3 \"INTEGER\" 5", "32 5", "15 9",
      "1 \"b\" 0 1 -1 1 9", "7 \"BOOLEAN\"", "18"}},
    {"CHOICE alternatives; untagged explicit default tagging word",
     "T ::= CHOICE { a INTEGER, b [2] BOOLEAN }",
     "T",
     {"2 \"T\"", "4 \"CHOICE\" 7", "5 4", "3 \"a\" 4", "5 7", "1 \"b\" 0 2 -1 2 7", "7 \"BOOLEAN\"", "6"}},
    {"character string type keeps its keyword and UNIVERSAL number",
     "T ::= SEQUENCE { s IA5String, u UTCTime }",
     "T",
     {"2 \"T\"", "11 \"SEQUENCE\" 0 6", "15 4", "25 \"s\" 22", "15 6", "25 \"u\" 23", "18"}},
    {"value of a referenced value: a local reference to its VALUE_HEAD",
     "a INTEGER ::= 5 b INTEGER ::= a",
     "b",
     {"39 \"b\" 5 6", "3 \"INTEGER\" 5", "23 \"a\" 0"}},
    {"SET OF with a named-number INTEGER element",
     "T ::= SET OF INTEGER { one(1) }",
     "T",
     {"2 \"T\"", "14 \"SET OF\" 4", "3 \"INTEGER\" 4", "41 \"one\" 1"}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.what; }

class RecordSequence : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordSequence, MatchesRecordForRecord) {
  const RecordCase& c = GetParam();
  SCOPED_TRACE(c.what);
  std::string source = std::string("M DEFINITIONS ::= BEGIN\n") + c.body + "\nEND\n";
  zeltest::Compiled out = zeltest::compileSource(source);
  // Fatal, because a message may mean that no table was written, and the later failures would then
  // only obscure the cause.
  ASSERT_EQ(out.listing, "") << source;
  zeltest::ParsedTable table = zeltest::parseTableText(out.table);
  ASSERT_TRUE(table.ok) << table.error << "\n" << out.table;
  const zeltest::TableAssignmentRecords* a = table.find(c.assignment);
  ASSERT_NE(a, nullptr) << out.table;
  // Prints the whole table on a mismatch, since a shifted index is often explained by records
  // outside the compared assignment.
  EXPECT_EQ(a->records, c.records) << out.table;
}

INSTANTIATE_TEST_SUITE_P(Constructs, RecordSequence, ::testing::ValuesIn(kRecordCases));

// Records of external references: the module-dot-name texts for values and
// tables, the plain name for types; imported and qualified alike.
TEST(ExternalReferences, CarryModuleAndSymbolNames) {
  // Imports one type and one value by name and reaches another of each through "Other.", so both
  // routes to an external symbol are covered. Other itself is not defined in the source.
  const char* source =
      "M DEFINITIONS ::= BEGIN\n"
      "IMPORTS Far, far FROM Other;\n"
      "T ::= SEQUENCE { a Far, b Other.Near, c INTEGER (far) }\n"
      "v INTEGER ::= Other.near\n"
      "END\n";
  zeltest::Compiled out = zeltest::compileSource(source);
  // Accepts any code that still lets the table be written and shows the listing otherwise; an
  // empty listing is not demanded.
  ASSERT_LE(out.returnCode, 3) << out.listing;
  zeltest::ParsedTable table = zeltest::parseTableText(out.table);
  ASSERT_TRUE(table.ok) << table.error;
  const auto* t = table.find("T");
  ASSERT_NE(t, nullptr);
  // Index 3 is the reference of component a: head, SEQUENCE and the component record come before
  // it. The component name fills the first field, so the module and symbol follow separately.
  EXPECT_EQ(t->records[3], "24 \"a\" \"Other\" \"Far\"");
  EXPECT_EQ(t->records[5], "24 \"b\" \"Other\" \"Near\"");
  const auto* v = table.find("v");
  ASSERT_NE(v, nullptr);
  // The value is the last record of its assignment. It has no component name, so the first field
  // takes the qualified text instead.
  EXPECT_EQ(v->records.back(), "24 \"Other.near\" \"Other\" \"near\"");
  ASSERT_EQ(table.modules.size(), 1u);
  // IMPORTS symbols first, then every qualified reference in source order.
  std::vector<std::pair<std::string, std::string>> imports = {
      {"Other", "Far"}, {"Other", "far"}, {"Other", "Near"}, {"Other", "near"}};
  // Vector equality checks order as well as content, so the two qualified symbols must follow the
  // two from IMPORTS.
  EXPECT_EQ(table.modules[0].imports, imports);
}

// A type assignment referenced from many places: its records are written
// once, every reference is one LOCAL_REFERENCE aimed at its TYPE_HEAD.
TEST(LocalReferences, SharedTypeWrittenOnce) {
  // S is used in U before it is defined and again in W after it, so both forward and backward
  // references are checked.
  const char* source =
      "M DEFINITIONS ::= BEGIN\n"
      "U ::= SEQUENCE { a S, b S OPTIONAL }\n"
      "S ::= INTEGER\n"
      "W ::= S\n"
      "END\n";
  zeltest::Compiled out = zeltest::compileSource(source);
  ASSERT_EQ(out.listing, "");
  zeltest::ParsedTable table = zeltest::parseTableText(out.table);
  ASSERT_TRUE(table.ok) << table.error;
  const auto& m = table.modules.at(0);
  ASSERT_EQ(m.heads.size(), 3u);
  // U takes records 0 to 6, which puts the head of S at 7. Reading it from the table ties the
  // references to the real position.
  int sHead = m.heads[1];
  const auto* u = table.find("U");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->records[3], "23 \"a\" " + std::to_string(sHead));
  EXPECT_EQ(u->records[5], "23 \"b\" " + std::to_string(sHead));
  const auto* s = table.find("S");
  // S has two records, so the end reference of INTEGER is sHead + 2, which is where W begins.
  EXPECT_EQ(s->records, (std::vector<std::string>{"2 \"S\"", "3 \"INTEGER\" " + std::to_string(sHead + 2)}));
  const auto* w = table.find("W");
  EXPECT_EQ(w->records, (std::vector<std::string>{"2 \"W\"", "23 \"S\" " + std::to_string(sHead)}));
}

// A reference to the position after the last record holds the record count.
TEST(Numbering, EndReferenceAtModuleEndHoldsRecordCount) {
  zeltest::Compiled out = zeltest::compileSource("M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE OF BOOLEAN\nEND\n");
  zeltest::ParsedTable table = zeltest::parseTableText(out.table);
  ASSERT_TRUE(table.ok) << table.error;
  // Head, SEQUENCE OF and BOOLEAN take indexes 0 to 2, so the end reference 3 equals the count and
  // names no existing record.
  EXPECT_EQ(table.modules.at(0).elements, 3);
  EXPECT_EQ(table.find("T")->records.at(1), "12 \"SEQUENCE OF\" 3");
}


// A SELECTION or CHOICE_VALUE whose CHOICE lies in another module cannot
// designate that module's records (they are numbered per module): it
// designates a copy of the alternative's records in its own module, where
// references to the other module's assignments become external references
// with import lines of their own.
TEST(CrossModuleChoice, AlternativeCopiedIntoTheReferencingModule) {
  // P selects a structured alternative and cv gives a value for a simple one, so both kinds of
  // record that point at an alternative cross the module border.
  const char* source =
      "Base DEFINITIONS ::= BEGIN\n"
      "C ::= CHOICE { a T, b SEQUENCE { x INTEGER, y T OPTIONAL } }\n"
      "T ::= INTEGER\n"
      "END\n"
      "User DEFINITIONS ::= BEGIN\n"
      "IMPORTS C FROM Base;\n"
      "P ::= b < C\n"
      "cv C ::= a : 5\n"
      "END\n";
  zeltest::Compiled out = zeltest::compileSource(source);
  EXPECT_EQ(out.listing, "");
  EXPECT_EQ(out.returnCode, 0);
  zeltest::ParsedTable table = zeltest::parseTableText(out.table);
  ASSERT_TRUE(table.ok) << table.error << "\n" << out.table;
  ASSERT_EQ(table.modules.size(), 2u);
  // P takes records 0 to 8 and cv 9 to 13, copies included.
  EXPECT_EQ(table.modules[1].elements, 14) << out.table;
  const auto* p = table.find("P");
  ASSERT_NE(p, nullptr);
  // The selection at index 1 points to the copied alternative at 3 and to the end at 9. Inside the
  // copy the references are renumbered for User, and y, a local reference in Base, names Base and
  // T.
  EXPECT_EQ(p->records, (std::vector<std::string>{"2 \"P\"", "40 \"b\" 3 9", "24 \"C\" \"Base\" \"C\"",
                                                  "11 \"b\" 0 8", "15 6", "3 \"x\" 6", "16 8",
                                                  "24 \"y\" \"Base\" \"T\"", "18"}))
      << out.table;
  const auto* cv = table.find("cv");
  ASSERT_NE(cv, nullptr);
  // Record 11 is the choice value and points to 13, the copy of alternative a, which is placed
  // after the value 5 at index 12.
  EXPECT_EQ(cv->records, (std::vector<std::string>{"39 \"cv\" 11 14", "24 \"C\" \"Base\" \"C\"", "42 13", "32 5",
                                                   "24 \"a\" \"Base\" \"T\""}))
      << out.table;
  // T is listed twice, once for y in the copy under P and once for a in the copy under cv; these
  // lines are not merged.
  std::vector<std::pair<std::string, std::string>> imports = {{"Base", "C"}, {"Base", "T"}, {"Base", "T"}};
  EXPECT_EQ(table.modules[1].imports, imports);
  // The CHOICE's own module is unchanged.
  const auto* c = table.find("C");
  ASSERT_NE(c, nullptr);
  // In Base the alternative is still a local reference: C takes records 0 to 11, so the head of T
  // is at 12.
  EXPECT_EQ(c->records[3], "23 \"a\" 12") << out.table;
}

}  // namespace
