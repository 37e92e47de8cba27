// What the checks leave in the records: the three parameter fields of tag
// records (completed and checked under /ZELD), evaluated tag numbers, value
// replacements and OBJECT IDENTIFIER contents, and the ANY table keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/metatable.h"
#include "compile_fixture.h"
#include "table_reader.h"

namespace {

// ---------------------------------------------------------------------------
// Tag records, read from the tree (so that rejected parameters can be seen
// too: a rejected schema writes no table file)
// ---------------------------------------------------------------------------

struct TagCase {
  // Label put in the failure trace, since the rows run in one loop inside a single test.
  const char* what;
  // Passed to compileSource as its zeld argument. The rows with false show which steps happen
  // without it: a tag number given by a value is still evaluated, while the parameters keep what
  // the parser stored.
  bool zeld;
  // May hold several assignments separated by newlines. One of them must define A with a tagged
  // type, because the test looks up A and expects kTypeTagged.
  const char* body;  // module M with IMPLICIT TAGS; the tag is the type of A
  // Expected signed 32-bit fields at byte offsets 8, 12 and 16 of the tag record. -1 means that
  // the field was not given, or that the check rejected the number and reset it.
  int32_t number, param1, param2;
  // Kept apart from number because the checks must update two places, the record and the tree
  // node. In each row the two agree, also after a reset to -1.
  int32_t treeNumber;  // the tagged node's number after the checks
  // False asks for some message without saying which one; the record fields are compared in both
  // cases.
  bool clean;          // no error expected
};

// Identifier octets are read with the most significant first: [ZELTL 'C1C2'H, 1] gives number
// 0xC1C2 = 49602, param1 = 2 for the octet count and param2 = 1 as written. Without the second
// number, param2 repeats the count. The ZELSEGLL and look-ahead rows place things differently:
// param1 is the number after the octets and param2 the octet count, so 'E1E2'H, 512 gives 512 and
// 2. A rejected identifier resets the number but leaves the other fields: five octets give -1, 5,
// 5.
const TagCase kTagCases[] = {
    {"ZELTL one octet", true, "A ::= [ZELTL 'C1'H] INTEGER", 193, 1, 1, 193, true},
    {"ZELTL with a second number", true, "A ::= [ZELTL 'C1C2'H, 1] INTEGER", 0xC1C2, 2, 1, 0xC1C2, true},
    {"ZELTL of five octets is reset", true, "A ::= [ZELTL 'C1C2C3C4C5'H] INTEGER", -1, 5, 5, -1, false},
    {"ZELLT identifier by a value: both lengths from the value", true,
     "id OCTET STRING ::= 'C1C2'H\nA ::= [ZELLT id] INTEGER", 0xC1C2, 2, 2, 0xC1C2, true},
    {"ZELLT identifier by a value with a second number", true,
     "id OCTET STRING ::= 'C1C2'H\nA ::= [ZELLT id, 3] INTEGER", 0xC1C2, 2, 3, 0xC1C2, true},
    {"ZELLT identifier by an INTEGER value has no length", true,
     "id INTEGER ::= 5\nA ::= [ZELLT id] INTEGER", -1, -1, -1, -1, false},
    {"ZELUNKNLT without parameters", true, "A ::= [ZELUNKNLT] SEQUENCE { b [ZELTL 'C1'H] INTEGER }", -1, -1,
     -1, -1, true},
    {"ZELUNKNLT with two hstrings", true, "A ::= [ZELUNKNLT 'B1'H, '7F'H] OCTET STRING", 0xB1, 1, 0x7F, 0xB1,
     true},
    {"ZELUNKNLT by a value", true, "id OCTET STRING ::= 'C1C2'H\nA ::= [ZELUNKNLT id] OCTET STRING", 0xC1C2, 2,
     -1, 0xC1C2, true},
    {"ZELUNIQUE", true, "A ::= [ZELUNIQUE 'D5'H] NULL", 0xD5, 1, -1, 0xD5, true},
    {"ZELUNIQUE by a value", true, "id OCTET STRING ::= 'C1C2'H\nA ::= [ZELUNIQUE id] NULL", 0xC1C2, 2, -1,
     0xC1C2, true},
    {"ZELSEGISS", true, "A ::= [ZELSEGISS 'F1F2F3'H, 1024] OCTET STRING", 0xF1F2F3, 1024, -1, 0xF1F2F3, true},
    {"ZELSEGISS by a three-octet value", true,
     "p OCTET STRING ::= 'F1F2F3'H\nA ::= [ZELSEGISS p, 100] OCTET STRING", 0xF1F2F3, 100, -1, 0xF1F2F3, true},
    {"ZELSEGISS by a two-octet value is reset", true,
     "p OCTET STRING ::= 'F1F2'H\nA ::= [ZELSEGISS p, 100] OCTET STRING", -1, 100, -1, -1, false},
    {"ZELSEGLL", true, "A ::= [ZELSEGLL 'E1E2'H, 512] OCTET STRING", 0xE1E2, 512, 2, 0xE1E2, true},
    {"ZELSEGLL by a value: the prefix length from the value", true,
     "p OCTET STRING ::= 'E3E4'H\nA ::= [ZELSEGLL p, 64] OCTET STRING", 0xE3E4, 64, 2, 0xE3E4, true},
    {"ZELSEGLL by a three-octet value", true,
     "p OCTET STRING ::= 'E3E4E5'H\nA ::= [ZELSEGLL p, 64] OCTET STRING", 0xE3E4E5, 64, 3, 0xE3E4E5, true},
    {"ZELSEGLL without prefix", true, "A ::= [ZELSEGLL 256] OCTET STRING", -1, 256, 0, -1, true},
    {"look-ahead", true, "A ::= [ZELOccursWhenLKAHD 'FF'H, 0] SEQUENCE { b [ZELTL 'C1'H] INTEGER }", 0xFF, 0,
     1, 0xFF, true},
    {"look-ahead by a value", true,
     "m OCTET STRING ::= 'EE'H\nA ::= [ZELOccursUntilLKAHD m, 3] SEQUENCE OF [ZELTL 'C1'H] INTEGER", 0xEE, 3,
     1, 0xEE, true},
    {"look-ahead test value above 7FFFFFFF given by a value is reset", true,
     "m OCTET STRING ::= '80000000'H\nA ::= [ZELOccursUntilLKAHD m, 3] SEQUENCE OF [ZELTL 'C1'H] INTEGER", -1,
     3, 4, -1, false},
    {"ZELFLEN", true, "A ::= [ZELFLEN 3] PrintableString", 3, -1, 3, 3, true},
    {"ZELLENGTH by an INTEGER value", true, "n INTEGER ::= 3\nA ::= [ZELLENGTH n] OCTET STRING", 3, -1, -1, 3,
     true},
    {"without /ZELD the parameters stay as parsed", false, "A ::= [APPLICATION 5] IMPLICIT INTEGER", 5, -1, 5,
     5, true},
    {"without /ZELD a tag number by a value is evaluated", false, "v INTEGER ::= 7\nA ::= [v] INTEGER", 7, -1,
     -1, 7, true},
    {"a tag number that is no number is 0", false, "v BOOLEAN ::= TRUE\nA ::= [v] INTEGER", 0, -1, -1, 0, false},
};

// Goes from the assignment A to its tagged type, from there to the first fragment, and reads the
// record that this fragment points to. The ASSERT checks along the way guard each pointer before
// it is used; a failing one ends the whole test, so the later rows are then not run.
TEST(TagRecords, ParametersAfterTheChecks) {
  for (const TagCase& c : kTagCases) {
    SCOPED_TRACE(c.what);
    std::string source = std::string("M DEFINITIONS IMPLICIT TAGS ::= BEGIN\n") + c.body + "\nEND\n";
    // Declared here and passed in, so that the tree is still there to be searched after
    // compileSource returns. A new one for each row keeps the definitions of A, id and p from
    // meeting those of other rows.
    Compilation comp;
    zeltest::Compiled out = zeltest::compileSource(comp, source, c.zeld);
    // An empty listing means no message of any kind, so a warning fails a clean row too. EXPECT is
    // used rather than ASSERT so that the record is still compared after a mismatch here.
    if (c.clean)
      EXPECT_EQ(out.listing, "") << source;
    else
      EXPECT_NE(out.listing, "") << source;
    ModuleNode* m = findModule(comp, internName(comp, "M"));
    ASSERT_NE(m, nullptr);
    TypeAssignment* a = findType(comp, internName(comp, "A"), m);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->type->kind, kTypeTagged);
    FragmentItem* tag = a->type->fragments;
    ASSERT_NE(tag, nullptr);
    ASSERT_NE(tag->record, nullptr);
    // The offsets below hold for tag records, so the record code in byte 0 is checked before they
    // are read.
    ASSERT_TRUE(zel::meta::isTagRecord(tag->record[0]));
    // The fields are read through get32 and compared as signed numbers, which is why -1 can stand
    // for an empty field in the table above.
    EXPECT_EQ(zel::meta::get32(tag->record, 8), c.number);
    EXPECT_EQ(zel::meta::get32(tag->record, 12), c.param1);
    EXPECT_EQ(zel::meta::get32(tag->record, 16), c.param2);
    EXPECT_EQ(a->type->tagNumber, c.treeNumber);
  }
}

// The tagging decision shows in the record code and the tagging word.
TEST(TagRecords, ExplicitOrImplicit) {
  // Each row pairs a module default with a tag notation. A CHOICE without a keyword becomes
  // EXPLICIT even under IMPLICIT TAGS, but a written IMPLICIT is kept in the record. The word
  // tells the source of the decision as well: [1] INTEGER under IMPLICIT TAGS gives "DEFAULT
  // IMPLICIT", while a written keyword gives plain "IMPLICIT".
  struct Case {
    const char* header;
    const char* type;
    // Expected byte 0 of the record, which has just the two outcomes EXPLICIT_TAG and
    // IMPLICIT_TAG.
    uint8_t code;
    const char* word;
  } cases[] = {
      {"M DEFINITIONS ::= BEGIN\n", "[1] CHOICE { x INTEGER }", zel::meta::EXPLICIT_TAG, "EXPLICIT"},
      {"M DEFINITIONS IMPLICIT TAGS ::= BEGIN\n", "[1] CHOICE { x INTEGER }", zel::meta::EXPLICIT_TAG, "EXPLICIT"},
      {"M DEFINITIONS IMPLICIT TAGS ::= BEGIN\n", "[1] IMPLICIT CHOICE { x INTEGER }", zel::meta::IMPLICIT_TAG,
       "IMPLICIT"},
      {"M DEFINITIONS IMPLICIT TAGS ::= BEGIN\n", "[1] INTEGER", zel::meta::IMPLICIT_TAG, "DEFAULT IMPLICIT"},
      {"M DEFINITIONS IMPLICIT TAGS ::= BEGIN\n", "[1] EXPLICIT INTEGER", zel::meta::EXPLICIT_TAG, "EXPLICIT"},
      {"M DEFINITIONS ::= BEGIN\n", "[1] IMPLICIT INTEGER", zel::meta::IMPLICIT_TAG, "IMPLICIT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.header) + c.type);
    Compilation comp;
    // The result is dropped, so this test says nothing about messages; it looks only at the
    // records left in comp.
    zeltest::compileSource(comp, std::string(c.header) + "A ::= " + c.type + "\nEND\n");
    TypeAssignment* a = findType(comp, internName(comp, "A"), findModule(comp, internName(comp, "M")));
    ASSERT_NE(a, nullptr);
    FragmentItem* tag = a->type->fragments;
    // Covers both a type without fragments and a fragment without a record, before byte 0 is read.
    ASSERT_TRUE(tag && tag->record);
    EXPECT_EQ(tag->record[0], c.code);
    // The record holds the word as a 16-bit symbol offset at byte 2, not as text. The expected
    // offset therefore has to be asked of the same Compilation.
    EXPECT_EQ(zel::meta::get16(tag->record, 2), symbolOffset(comp, c.word));
  }
}

// ---------------------------------------------------------------------------
// Value records in the table file
// ---------------------------------------------------------------------------

struct RecordCase {
  // Names the row in the failure trace.
  const char* what;
  // A std::string rather than a literal pointer, because some rows build their text with arcs() or
  // a repeated character.
  std::string body;
  // Name of the one assignment whose records are compared; the others in the body are there to be
  // referred to.
  const char* assignment;
  // The complete list in file order, one string for each record, so a missing or additional record
  // fails as well as a changed one.
  std::vector<std::string> records;
};

// Both ends are included and each number has a space in front, so the result can be appended
// directly: arcs(3, 5) is " 3 4 5". When from is greater than to, the result is empty.
std::string arcs(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += " " + std::to_string(i);
  return s;
}

// Position numbers in these records count from zero over the records of the table, with types
// ahead of values, and name the place just past a part. For "v" alone, record 0 is the 39 record,
// its type ends before 2 and its value before 3, hence "39 \"v\" 2 3". Adding an assignment to a
// body can therefore shift the numbers expected here. In a 33 record the first number counts the
// octets that follow. The first two arcs share an octet, 40 * 1 + 2 = 42, and larger arcs use base
// 128: 840 = 6 * 128 + 72 becomes 134 72.
const RecordCase kRecordCases[] = {
    {"an INTEGER value naming a named number", "v INTEGER { one(1) } ::= one", "v",
     {"39 \"v\" 3 4", "3 \"INTEGER\" 3", "41 \"one\" 1", "41 \"one\" 1"}},
    {"named arcs iso standard 10", "v OBJECT IDENTIFIER ::= { iso standard 10 }", "v",
     {"39 \"v\" 2 3", "20 \"OBJECT IDENTIFIER\"", "33 2 40 10"}},
    {"the brace list { iso 3 } is the arcs 1 and 3", "v OBJECT IDENTIFIER ::= { iso 3 }", "v",
     {"39 \"v\" 2 3", "20 \"OBJECT IDENTIFIER\"", "33 1 43"}},
    {"an object identifier prefix is copied, the arcs after it are not combined",
     "a OBJECT IDENTIFIER ::= { 1 2 }\nn INTEGER ::= 5\nv OBJECT IDENTIFIER ::= { a n 6 }", "v",
     {"39 \"v\" 8 9", "20 \"OBJECT IDENTIFIER\"", "33 3 42 5 6"}},
    {"a prefix given as a brace list { a 5 }",
     "a OBJECT IDENTIFIER ::= { 1 2 }\nv OBJECT IDENTIFIER ::= { a 5 }", "v",
     {"39 \"v\" 5 6", "20 \"OBJECT IDENTIFIER\"", "33 2 42 5"}},
    {"repeated arc names label their own arcs (PKCS #10's module identifier)",
     "v OBJECT IDENTIFIER ::= { iso(1) member-body(2) us(840) rsadsi(113549) pkcs(1) pkcs-10(10) modules(1) "
     "pkcs-10(1) }",
     "v", {"39 \"v\" 2 3", "20 \"OBJECT IDENTIFIER\"", "33 10 42 134 72 134 247 13 1 10 1 1"}},
    {"an arc given by an INTEGER value", "n INTEGER ::= 7\nv OBJECT IDENTIFIER ::= { iso n 1 }", "v",
     {"39 \"v\" 5 6", "20 \"OBJECT IDENTIFIER\"", "33 2 47 1"}},
    {"only the first 50 components are taken", "v OBJECT IDENTIFIER ::= {" + arcs(1, 60) + " }", "v",
     {"39 \"v\" 2 3", "20 \"OBJECT IDENTIFIER\"", "33 49 42" + arcs(3, 50)}},
    {"single value given by a reference is replaced by its number", "v INTEGER ::= 3\nT ::= INTEGER (v)", "T",
     {"2 \"T\"", "3 \"INTEGER\" 2", "26 4", "32 3"}},
    {"single value of OBJECT IDENTIFIER given by a reference is a copy of its OID_VALUE",
     "o OBJECT IDENTIFIER ::= { 1 2 }\nT ::= OBJECT IDENTIFIER (o)", "T",
     {"2 \"T\"", "20 \"OBJECT IDENTIFIER\"", "26 4", "33 1 42"}},
    {"a character string of 300 characters: the length byte stops at 255, the name field holds it all",
     "v IA5String ::= \"" + std::string(300, 's') + "\"", "v",
     {"39 \"v\" 2 3", "25 \"IA5String\" 22", "38 255 \"" + std::string(300, 's') + "\""}},
    {"a value assignment keeps its reference", "v INTEGER ::= 3\nw INTEGER ::= v", "w",
     {"39 \"w\" 5 6", "3 \"INTEGER\" 5", "23 \"v\" 0"}},
    {"a tag number given by a value", "v INTEGER ::= 7\nT ::= [v] INTEGER", "T",
     {"2 \"T\"", "1 \"EXPLICIT\" 0 7 -1 -1 3", "3 \"INTEGER\" 3"}},
    {"ANY table keys given by references become their numbers",
     "T1 ::= INTEGER\nT2 ::= BOOLEAN\nk INTEGER ::= 2\n--% Tbl ANY_TABLE ::= { 1 T1, k T2 } %--", "Tbl",
     {"30 \"Tbl\" 14", "31 11", "32 1", "23 \"T1\" 0", "31 14", "32 2", "23 \"T2\" 2"}},
    {"ANY table key of an OBJECT IDENTIFIER value",
     "T1 ::= INTEGER\no OBJECT IDENTIFIER ::= { 1 2 }\n--% Tbl ANY_TABLE ::= { o T1, { 1 3 } T1 } %--", "Tbl",
     {"30 \"Tbl\" 12", "31 9", "33 1 42", "23 \"T1\" 0", "31 12", "33 1 43", "23 \"T1\" 0"}},
};

// Compiles `c.body` as module M (after `before`, when given) and compares
// the records of `c.assignment`.
void expectRecords(const RecordCase& c, const std::string& before = "") {
  // The ASSERT checks below leave just this helper, so the caller's loop goes on with the next
  // row.
  SCOPED_TRACE(c.what);
  // The text in before is a complete module of its own placed ahead of M. M has no tagging default
  // in its header, which is why the tag in the row for [v] INTEGER comes out as EXPLICIT.
  std::string source = before + "M DEFINITIONS ::= BEGIN\n" + c.body + "\nEND\n";
  zeltest::Compiled out = zeltest::compileSource(source);
  // Must come before the parse: a source with errors writes no table, and the listing explains the
  // failure better than a parse error would.
  ASSERT_EQ(out.listing, "") << source;
  zeltest::ParsedTable table = zeltest::parseTableText(out.table);
  ASSERT_TRUE(table.ok) << table.error;
  const zeltest::TableAssignmentRecords* a = table.find(c.assignment);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->records, c.records) << out.table;
}

// Runs the rows with M as the only module in the input.
TEST(ValueRecords, MatchRecordForRecord) {
  for (const RecordCase& c : kRecordCases) expectRecords(c);
}

// ---------------------------------------------------------------------------
// UTF8String, BMPString and UniversalString without a definition
// ---------------------------------------------------------------------------

const RecordCase kLaterStringCases[] = {
    {"UTF8String and BMPString are character string types of UNIVERSAL 12 and 30",
     "T ::= SEQUENCE { u UTF8String (SIZE (1..200)), b BMPString }", "T",
     {"2 \"T\"", "11 \"SEQUENCE\" 0 9", "15 7", "25 \"u\" 12", "26 7", "28 7", "27 0 1 200", "15 9",
      "25 \"b\" 30", "18"}},
    {"UniversalString is [UNIVERSAL 28] IMPLICIT OCTET STRING, its constraint on the OCTET STRING",
     "T ::= UniversalString (SIZE (1..5))", "T",
     {"2 \"T\"", "0 \"IMPLICIT\" 1 28 -1 28 6", "10 \"OCTET STRING\"", "26 6", "28 6", "27 0 1 5"}},
    {"a value of UTF8String", "v UTF8String ::= \"hello\"", "v",
     {"39 \"v\" 2 3", "25 \"UTF8String\" 12", "38 5 \"hello\""}},
    {"a module that defines the name keeps its own definition",
     "UTF8String ::= [UNIVERSAL 12] IMPLICIT OCTET STRING\nT ::= SEQUENCE { u UTF8String }", "T",
     {"2 \"T\"", "11 \"SEQUENCE\" 0 7", "15 7", "23 \"u\" 0", "18"}},
    {"an imported name is the imported type", "IMPORTS BMPString FROM Far;\nT ::= BMPString", "T",
     {"2 \"T\"", "24 \"BMPString\" \"Far\" \"BMPString\""}},
    {"a qualified reference names the other module's type", "T ::= Far.UniversalString", "T",
     {"2 \"T\"", "24 \"UniversalString\" \"Far\" \"UniversalString\""}},
};

// The rows cover the built-in meaning and the ways a module can replace it: its own definition, an
// import and a qualified reference. The additional call puts a definition of UTF8String in module
// N and still expects the built-in record 25 with number 12 in M.
TEST(LaterStringTypes, KnownUnlessTheModuleDefinesOrImportsThem) {
  for (const RecordCase& c : kLaterStringCases) expectRecords(c);
  // A definition in another module of the input does not reach M.
  expectRecords({"defined by another module only", "T ::= UTF8String", "T", {"2 \"T\"", "25 \"UTF8String\" 12"}},
                "N DEFINITIONS ::= BEGIN\nUTF8String ::= OCTET STRING\nEND\n");
}

// UniversalString gives exactly the table file of the 1988 notation written
// out in its place, components, constraints and values included.
TEST(LaterStringTypes, UniversalStringAsIfWrittenOut) {
  // Uses the type as a constrained component, as the element of SET OF and as the type of a value,
  // so that the substitution is tried in each of these places.
  const std::string body =
      "T ::= SEQUENCE { a UniversalString (SIZE (1..4)), b SET OF UniversalString }\n"
      "v UniversalString ::= '00000041'H\n";
  const std::string builtIn = "M DEFINITIONS IMPLICIT TAGS ::= BEGIN\n" + body + "END\n";
  std::string written = builtIn;
  // Ends because the replacement text does not contain the name searched for. 15 is the length of
  // "UniversalString", so a different name here needs a different count.
  for (size_t at; (at = written.find("UniversalString")) != std::string::npos;)
    written.replace(at, 15, "[UNIVERSAL 28] IMPLICIT OCTET STRING");
  zeltest::Compiled a = zeltest::compileSource(builtIn);
  zeltest::Compiled b = zeltest::compileSource(written);
  EXPECT_EQ(a.listing, "");
  EXPECT_EQ(b.listing, "");
  // Without this check two empty tables would compare equal and the test would pass with nothing
  // compared.
  ASSERT_FALSE(a.table.empty());
  EXPECT_EQ(a.table, b.table);
}

// An ANY DEFINED BY names the defining component and checks every key of its
// table against that component's type.
TEST(AnyDefinedBy, TableKeysCheckedAgainstTheDefiningType) {
  // Key 1 is a literal and key k a reference to an INTEGER value; both suit id, which is an
  // INTEGER, so no message is expected.
  const char* legal =
      "M DEFINITIONS ::= BEGIN\n"
      "T1 ::= INTEGER\nT2 ::= BOOLEAN\nk INTEGER ::= 2\n"
      "--% Tbl ANY_TABLE ::= { 1 T1, k T2 } %--\n"
      "S ::= SEQUENCE { id INTEGER, val ANY DEFINED BY id --% ANY_TABLE_REF(Tbl) %-- }\n"
      "END\n";
  zeltest::Compiled out = zeltest::compileSource(legal);
  ASSERT_EQ(out.listing, "");
  zeltest::ParsedTable table = zeltest::parseTableText(out.table);
  ASSERT_TRUE(table.ok) << table.error;
  const zeltest::TableAssignmentRecords* s = table.find("S");
  ASSERT_NE(s, nullptr);
  bool named = false;
  // rfind with position 0 tests for a prefix. The closing quote and the space belong to it, so a
  // longer component name cannot match, while the rest of the record is left open.
  for (const std::string& r : s->records) named = named || r.rfind("29 \"val\" ", 0) == 0;
  EXPECT_TRUE(named) << out.table;

  // The same table form, but id is now an OBJECT IDENTIFIER, which the INTEGER key 1 does not fit.
  const char* wrongKey =
      "M DEFINITIONS ::= BEGIN\n"
      "T1 ::= INTEGER\n"
      "--% Tbl ANY_TABLE ::= { 1 T1 } %--\n"
      "S ::= SEQUENCE { id OBJECT IDENTIFIER, val ANY DEFINED BY id --% ANY_TABLE_REF(Tbl) %-- }\n"
      "END\n";
  out = zeltest::compileSource(wrongKey);
  EXPECT_EQ(out.listing, "   3  25 E4 ZELC0443 Incompatible value for the associated type at line 4, column 21\n");

  // The key a : 1 is a choice value. No type in this source refers to Tbl, so the message comes
  // from the table itself.
  const char* choiceKey =
      "M DEFINITIONS ::= BEGIN\n"
      "T1 ::= INTEGER\n"
      "--% Tbl ANY_TABLE ::= { a : 1 T1 } %--\n"
      "END\n";
  out = zeltest::compileSource(choiceKey, false, 2);
  // A W2 message, unlike the E4 for a key of the wrong type. Column 25 is the start of the key.
  EXPECT_EQ(out.listing, "   3  25 W2 ZELC0201 This choice value is not supported at runtime\n");
}

}  // namespace

namespace {

// The OID_VALUE record holds at most 150 contents octets.
TEST(ObjectIdentifierLimits, HundredFiftyOctets) {
  // Builds { 1 2, 29 large arcs, last }, so that the last arc alone decides whether the value
  // fits. 2147483647 has 31 bits, which at seven bits an octet takes five octets: 135 255 255 255
  // 127.
  auto source = [](const char* last) {
    std::string body = "v OBJECT IDENTIFIER ::= { 1 2";
    for (int i = 0; i < 29; ++i) body += " 2147483647";  // five octets each
    body += std::string(" ") + last + " }";
    return body;
  };
  // 1 + 29 * 5 + 4 = 150 octets.
  std::string fits = source("2097152");
  zeltest::Compiled out = zeltest::compileSource("M DEFINITIONS ::= BEGIN\n" + fits + "\nEND\n");
  ASSERT_EQ(out.listing, "");
  zeltest::ParsedTable table = zeltest::parseTableText(out.table);
  ASSERT_TRUE(table.ok) << table.error;
  const zeltest::TableAssignmentRecords* v = table.find("v");
  ASSERT_NE(v, nullptr);
  // The assignment, its type and its value; this also makes the index 2 below valid.
  ASSERT_EQ(v->records.size(), 3u);
  // Checks the start of the value record: 150 octets, 42 for the arcs 1 and 2, then the first
  // large arc.
  EXPECT_EQ(v->records[2].rfind("33 150 42 135 255 255 255 127 ", 0), 0u) << v->records[2];
  // The compared text is 14 characters long and holds the four octets of 2097152. Together with
  // the count of 150 it shows that the value was not cut off at the end.
  EXPECT_EQ(v->records[2].substr(v->records[2].size() - 14), " 129 128 128 0");

  // One octet more: reported at the last component.
  std::string over = source("268435456");
  out = zeltest::compileSource("M DEFINITIONS ::= BEGIN\n" + over + "\nEND\n");
  // The text ends in " }", so size() - 3 is the last digit of the last arc. The search goes back
  // from there to the space before the arc; adding 1 reaches its first digit and another 1 turns
  // the zero-based index into a column. Here the space is at 348, giving column 350.
  const std::string column = std::to_string(over.rfind(' ', over.size() - 3) + 2);
  // Pads the column to three places as the listing does. The subtraction is unsigned, so the
  // column must not have more than three digits. The second message follows from the first and
  // stands at the opening brace, column 25.
  EXPECT_EQ(out.listing, "   2 " + std::string(3 - column.size(), ' ') + column +
                             " E4 ZELC0441 OBJECT IDENTIFIER value conversion error -- compiler limitation\n"
                             "   2  25 E4 ZELC0443 Incompatible value for the associated type at line 2, column 3\n");
}

// The ZELD example schemas compile under /ZELD without any message.
TEST(ZeldExamples, CompileClean) {
  // File names relative to ZEL_EXAMPLES_DIR; another example is covered by adding its name here.
  const char* names[] = {"record-layout-zeld.asn", "zeld-payment-records.asn"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string path = std::string(ZEL_EXAMPLES_DIR) + "/" + name;
    // Binary mode hands the compiler the bytes as they are in the file, without line end
    // translation.
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    std::string text;
    char buffer[4096];
    // Appends just the n bytes that were read, so a short last block adds nothing left over from
    // the block before. The loop ends at the first read that returns 0.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    zeltest::Compiled out = zeltest::compileSource(text, true, 1);
    // Checked together with the table below: no message alone would not show that any output was
    // written.
    EXPECT_EQ(out.listing, "");
    EXPECT_FALSE(out.table.empty());
  }
}

}  // namespace
