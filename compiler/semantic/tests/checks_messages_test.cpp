// Messages of the type, value and ZELD checks: each case compiles one module
// and compares the whole message listing (positions, arguments, order).
#include <gtest/gtest.h>

#include <string>

#include "compile_fixture.h"

namespace {

// Rows are filled by brace initialisation, so the order of the members is the order of the values
// in the tables below. Members with a default stand last so that plain rows can stop after the
// listing. A row that sets the warning level has to spell out the tag flag first, as in "false,
// 2"; a lone 2 would land in implicitTags, where a braced 2 does not convert to bool and fails to
// compile. A member put between existing ones shifts the later values of each row that relies on
// position.
struct ListingCase {
  // Goes to the failure trace and not into the module, so its wording can change without touching
  // an expected position. It is the label that tells rows apart when one fails, since the rows of
  // a table share one TEST. Some labels lean on the row before them, such as "the same component
  // in a SET", so keep such pairs together when moving rows.
  const char* what;
  // Layout is part of the test, because messages cite positions. Columns count from 1: in "T ::=
  // [1] IMPLICIT ANY" the T is column 1, "::=" fills 3 to 5 and the bracket is column 7, which is
  // what the listing cites. In a component line such as "  b [0] BOOLEAN" the two leading spaces
  // put b in column 3 and its tag in column 5. Adding a space or a line break to a body therefore
  // means recounting the listing. The last line needs no newline of its own, as moduleSource adds
  // it.
  const char* body;     // assignments of module M, starting on line 2
  const char* listing;  // the whole message listing, exactly
  bool implicitTags = false;
  // Decides which warnings reach the listing. At the default of 3 the rows see W3 and E4 messages
  // but no W2 ones, so a row that expects a W2 line, such as ZELC0201 for something not supported
  // at runtime, asks for 2. The default also keeps rows short: the SET value "{ a 1 }" given
  // through a reference in kValueCases would add such a warning at level 2, and at 3 the listing
  // holds just the error that the row is about.
  int warningLevel = 3;
};

// Both headers take exactly one line, so a body keeps its line numbers whichever tag default is
// chosen: line n of the body is line n + 1 of the module. A header split over two lines would put
// every non-empty listing out by one. The name M matters too, because ZELC0403 quotes the module
// in its text. As the source holds this one module, a qualified name such as Far.x refers to
// something outside the input, which is how rows reach the "not supported at runtime" messages.
std::string moduleSource(const ListingCase& c) {
  // The conditional yields a plain character pointer, so it is wrapped in std::string to make the
  // following + join text; adding two pointers would not compile. Leaving the tag default out of
  // the header, as the second form does, means EXPLICIT TAGS in ASN.1. The newline before END
  // closes the last line of the body, so that END stands on a line of its own and does not run
  // into the final token.
  return std::string(c.implicitTags ? "M DEFINITIONS IMPLICIT TAGS ::= BEGIN\n" : "M DEFINITIONS ::= BEGIN\n") +
         c.body + "\nEND\n";
}

// Runs one row from source text to verdict: build the module, compile it, compare the listing as a
// whole. Since the full text is compared, an additional message, a missing one, a changed position
// or a different order each fail the row, and a new check that speaks up on an existing body shows
// here as well. The ZELD switch is a parameter and not a field because it is the same for a whole
// table: off for kTypeCases and kValueCases, on for kZeldCases.
void expectListing(const ListingCase& c, bool zeld) {
  // A failure below is reported at the same source line for each row, so the label is what
  // identifies the row. The trace is tied to the enclosing scope: it has to be set before the
  // compilation and in this function, so that it covers the call and the comparison and is gone
  // before the next row starts. Moved into a helper that returns, it would end before the
  // comparison.
  SCOPED_TRACE(c.what);
  // Kept in a variable because it is used twice, once as input to the compiler and once as the
  // text printed on a mismatch. Printing the assembled module and not just the body lets a reader
  // count the lines of a reported position directly, header included.
  const std::string source = moduleSource(c);
  // The row's own warning level is passed on here, while the tag default has already gone into the
  // source text through the header. Each row is compiled as a module of its own, which is why rows
  // can reuse names like T, v and A without clashing. Of the result only the listing is examined;
  // these tests say nothing about the table file or an exit code.
  zeltest::Compiled out = zeltest::compileSource(source, zeld, c.warningLevel);
  // EXPECT and not ASSERT, so a mismatch is recorded and the loop in the calling test goes on to
  // the remaining rows; one run then shows every row that a change has affected. The expected side
  // is a plain character pointer, so the text is compared by content only as long as the listing
  // on the other side is a string object. The streamed source is printed on failure alone.
  EXPECT_EQ(out.listing, c.listing) << source;
}

// ---------------------------------------------------------------------------
// Tagging, distinct tags, identifiers, named numbers, ANY DEFINED BY,
// selection types, subtypes
// ---------------------------------------------------------------------------

const ListingCase kTypeCases[] = {
    {"explicit module: [1] CHOICE is explicit without a warning",
     "T ::= SEQUENCE { a [1] CHOICE { x INTEGER, y BOOLEAN } }", ""},
    {"IMPLICIT TAGS: [1] CHOICE is made explicit",
     "T ::= SEQUENCE { a [1] CHOICE { x INTEGER, y BOOLEAN } }",
     "   2  20 W3 ZELC0304 This tag is made EXPLICIT because it tags a CHOICE type\n", true},
    {"IMPLICIT TAGS: [1] ANY is made explicit",
     "T ::= SEQUENCE { a [1] ANY }",
     "   2  20 W3 ZELC0304 This tag is made EXPLICIT because it tags an ANY type\n", true},
    {"IMPLICIT TAGS: a CHOICE through a reference is made explicit",
     "C ::= CHOICE { x INTEGER }\nT ::= [1] C",
     "   3   7 W3 ZELC0304 This tag is made EXPLICIT because it tags a CHOICE type\n", true},
    {"IMPLICIT TAGS: a tagged CHOICE may be tagged implicitly (only the inner tag is forced)",
     "T ::= SEQUENCE { a [1] [2] CHOICE { x INTEGER } }",
     "   2  24 W3 ZELC0304 This tag is made EXPLICIT because it tags a CHOICE type\n", true},
    {"[1] IMPLICIT CHOICE is illegal",
     "T ::= SEQUENCE { a [1] IMPLICIT CHOICE { x INTEGER, y BOOLEAN } }",
     "   2  20 E4 ZELC0444 Implicitly tagging a CHOICE or ANY is illegal\n"},
    {"[1] IMPLICIT ANY is illegal", "T ::= [1] IMPLICIT ANY",
     "   2   7 E4 ZELC0444 Implicitly tagging a CHOICE or ANY is illegal\n"},
    {"SET: equal context tags",
     "T ::= SET {\n  a [0] INTEGER,\n  b [0] BOOLEAN }",
     "   4   5 E4 ZELC0449 This tag must be distinct from the tag at line 3, column 5\n"},
    {"SET: two untagged INTEGERs carry UNIVERSAL 2",
     "T ::= SET {\n  a INTEGER,\n  b INTEGER }",
     "   4   5 E4 ZELC0449 This tag must be distinct from the tag at line 3, column 5\n"},
    {"SET: each type is reported once, the next pair of equal tags again",
     "T ::= SET {\n  a INTEGER,\n  b INTEGER,\n  c INTEGER,\n  d INTEGER }",
     "   4   5 E4 ZELC0449 This tag must be distinct from the tag at line 3, column 5\n"
     "   6   5 E4 ZELC0449 This tag must be distinct from the tag at line 5, column 5\n"},
    // Untagged SEQUENCE and SEQUENCE OF carry UNIVERSAL 16, SET and SET OF
    // UNIVERSAL 17, as their encodings do.
    {"SET: two untagged SEQUENCEs carry UNIVERSAL 16",
     "T ::= SET {\n  a SEQUENCE { x INTEGER },\n  b SEQUENCE { y INTEGER } }",
     "   4   5 E4 ZELC0449 This tag must be distinct from the tag at line 3, column 5\n"},
    {"CHOICE: SEQUENCE OF and SEQUENCE share UNIVERSAL 16",
     "T ::= CHOICE {\n  a SEQUENCE OF INTEGER,\n  b SEQUENCE { y INTEGER } }",
     "   4   5 E4 ZELC0449 This tag must be distinct from the tag at line 3, column 5\n"},
    {"CHOICE: SET and SET OF through references share UNIVERSAL 17",
     "A ::= SET { x INTEGER }\nB ::= SET OF BOOLEAN\nT ::= CHOICE {\n  a A,\n  b B }",
     "   6   5 E4 ZELC0449 This tag must be distinct from the tag at line 5, column 5\n"},
    {"SEQUENCE: an OPTIONAL SEQUENCE OF before a mandatory SEQUENCE",
     "T ::= SEQUENCE {\n  a SEQUENCE OF INTEGER OPTIONAL,\n  b SEQUENCE { y INTEGER } }",
     "   3   5 E4 ZELC0449 This tag must be distinct from the tag at line 4, column 5\n"},
    {"SET: UNIVERSAL 16 written as a tag meets an untagged SEQUENCE",
     "T ::= SET {\n  a [UNIVERSAL 16] IMPLICIT OCTET STRING,\n  b SEQUENCE { y INTEGER } }",
     "   4   5 E4 ZELC0449 This tag must be distinct from the tag at line 3, column 5\n"},
    {"CHOICE: an untagged CHOICE contributes its SEQUENCE alternative",
     "C ::= CHOICE { x INTEGER, y SEQUENCE { z INTEGER } }\nT ::= CHOICE {\n  a C,\n  b SEQUENCE OF INTEGER }",
     "   5   5 E4 ZELC0449 This tag must be distinct from the tag at line 2, column 29\n"},
    {"SET: SEQUENCE and SET differ, and a tagged SEQUENCE has its own tag",
     "T ::= SET {\n  a SEQUENCE { x INTEGER },\n  b SET { y INTEGER },\n  c [0] SEQUENCE { z INTEGER },\n"
     "  d SET OF INTEGER OPTIONAL }",
     "   6   5 E4 ZELC0449 This tag must be distinct from the tag at line 4, column 5\n"},
    {"SET: tags through references",
     "A ::= [0] INTEGER\nB ::= [0] BOOLEAN\nT ::= SET {\n  a A,\n  b B }",
     "   6   5 E4 ZELC0449 This tag must be distinct from the tag at line 5, column 5\n"},
    {"SET: an untagged CHOICE contributes the tags of its alternatives",
     "C ::= CHOICE { x [1] INTEGER, y [2] INTEGER }\nT ::= SET {\n  a [2] BOOLEAN,\n  b C }",
     "   2  33 E4 ZELC0449 This tag must be distinct from the tag at line 4, column 5\n"},
    {"SEQUENCE: an OPTIONAL component against the next mandatory one",
     "T ::= SEQUENCE {\n  a [0] INTEGER OPTIONAL,\n  b [0] INTEGER }",
     "   3   5 E4 ZELC0449 This tag must be distinct from the tag at line 4, column 5\n"},
    {"SEQUENCE: mandatory components may share a tag",
     "T ::= SEQUENCE {\n  a [0] INTEGER,\n  b [0] INTEGER }", ""},
    {"SEQUENCE: the comparison stops after the first mandatory component",
     "T ::= SEQUENCE {\n  a [0] INTEGER OPTIONAL,\n  b [1] INTEGER DEFAULT 1,\n  c [2] INTEGER,\n"
     "  d [0] INTEGER,\n  e [1] INTEGER }",
     ""},
    {"SEQUENCE: a DEFAULT component against the following ones",
     "T ::= SEQUENCE {\n  a [0] INTEGER DEFAULT 1,\n  b [1] INTEGER OPTIONAL,\n  c [0] INTEGER }",
     "   3   5 E4 ZELC0449 This tag must be distinct from the tag at line 5, column 5\n"},
    {"CHOICE: an ANY alternative is reported once",
     "T ::= CHOICE {\n  a ANY,\n  b INTEGER,\n  c BOOLEAN }",
     "   3   5 E4 ZELC0450 ANY cannot be used where distinct tags are necessary\n"},
    {"CHOICE: equal alternatives",
     "T ::= CHOICE {\n  a INTEGER,\n  b INTEGER }",
     "   4   5 E4 ZELC0449 This tag must be distinct from the tag at line 3, column 5\n"},
    {"CHOICE: an alternative referring to the CHOICE itself",
     "C ::= CHOICE {\n  a INTEGER,\n  b C }",
     "   4   5 E4 ZELC0451 Recursive CHOICE reference is illegal\n"},
    {"CHOICE: two CHOICEs referring to each other",
     "C ::= CHOICE {\n  a [0] INTEGER,\n  b D }\nD ::= CHOICE {\n  c [1] INTEGER,\n  d C }",
     "   7   5 E4 ZELC0451 Recursive CHOICE reference is illegal\n"
     "   4   5 E4 ZELC0451 Recursive CHOICE reference is illegal\n"},
    {"identifiers: a missing one warns, a repeated one is an error",
     "T ::= SEQUENCE {\n  INTEGER,\n  a BOOLEAN,\n  a NULL }",
     "   3   3 W3 ZELC0308 This NamedType should have an identifier\n"
     "   5   3 E4 ZELC0446 \"a\" is already used in line 4, column 3\n"},
    {"identifiers: every earlier use is cited",
     "T ::= CHOICE {\n  a [0] INTEGER,\n  a [1] INTEGER,\n  a [2] INTEGER }",
     "   4   3 E4 ZELC0446 \"a\" is already used in line 3, column 3\n"
     "   5   3 E4 ZELC0446 \"a\" is already used in line 3, column 3\n"
     "   5   3 E4 ZELC0446 \"a\" is already used in line 4, column 3\n"},
    {"named numbers: a repeated name", "T ::= INTEGER { a(1), a(2) }",
     "   2  23 E4 ZELC0446 \"a\" is already used in line 2, column 17\n"},
    {"named numbers: a repeated value", "T ::= INTEGER { a(1), b(1) }",
     "   2  23 E4 ZELC0456 Named number \"b\" has the same value as \"a\"\n"},
    {"named numbers: name and value both repeated, in that order", "T ::= ENUMERATED { a(1), a(1) }",
     "   2  26 E4 ZELC0446 \"a\" is already used in line 2, column 20\n"
     "   2  26 E4 ZELC0456 Named number \"a\" has the same value as \"a\"\n"},
    {"named numbers: a value given by a reference", "v INTEGER ::= 1\nT ::= INTEGER { a(v), b(1) }",
     "   3  23 E4 ZELC0456 Named number \"b\" has the same value as \"a\"\n"},
    {"named numbers: a reference that is no number", "v BOOLEAN ::= TRUE\nT ::= INTEGER { a(v) }",
     "   3  19 E4 ZELC0455 This defined value for the named number must refer to a number\n"},
    {"named bits: a reference that is no number", "v BOOLEAN ::= TRUE\nT ::= BIT STRING { a(v) }",
     "   3  22 E4 ZELC0455 This defined value for the named bit must refer to a number\n"},
    {"named bits: negative bits are unknown for the value comparison", "T ::= BIT STRING { x(-1), y(-1) }",
     "   2  20 E4 ZELC0430 Named bit value must be greater than or equal to zero\n"
     "   2  27 E4 ZELC0430 Named bit value must be greater than or equal to zero\n"},
    {"named bits: a repeated bit", "T ::= BIT STRING { x(1), y(1) }",
     "   2  26 E4 ZELC0456 Named bit \"y\" has the same value as \"x\"\n"},
    {"ANY DEFINED BY: the defining component must not be OPTIONAL (and the ANY follows an OPTIONAL one)",
     "T ::= SEQUENCE {\n  id INTEGER OPTIONAL,\n  val ANY DEFINED BY id }",
     "   3   6 E4 ZELC0407 Component \"id\" referenced by ANY DEFINED BY must not be OPTIONAL\n"
     "   4   7 E4 ZELC0450 ANY cannot be used where distinct tags are necessary\n"},
    {"ANY DEFINED BY: the defining component must not have a DEFAULT",
     "T ::= SET {\n  id [0] INTEGER DEFAULT 3,\n  val [1] ANY DEFINED BY id }",
     "   3   6 E4 ZELC0407 Component \"id\" referenced by ANY DEFINED BY must not be OPTIONAL\n"},
    {"ANY DEFINED BY: the defining component must be an INTEGER or an OBJECT IDENTIFIER",
     "T ::= SEQUENCE {\n  id BOOLEAN,\n  val ANY DEFINED BY id }",
     "   3   6 E4 ZELC0408 Component \"id\" referenced by ANY DEFINED BY must be a subtype of INTEGER or "
     "OBJECT IDENTIFIER\n"},
    {"ANY DEFINED BY: the defining component may follow, and be a CHOICE or a reference",
     "K ::= INTEGER\nT ::= SEQUENCE {\n  val ANY DEFINED BY id,\n  id K,\n  w ANY DEFINED BY c,\n"
     "  c CHOICE { i INTEGER, o OBJECT IDENTIFIER } }",
     ""},
    {"ANY DEFINED BY: no such component", "T ::= SEQUENCE {\n  val ANY DEFINED BY nothere }",
     "   3   7 E4 ZELC0406 ANY DEFINED BY reference \"nothere\" is undefined\n"},
    {"ANY DEFINED BY outside a SEQUENCE or SET", "T ::= ANY DEFINED BY x",
     "   2   7 E4 ZELC0409 ANY DEFINED BY may only be used in a SEQUENCE or SET\n"},
    {"ANY DEFINED BY as a CHOICE alternative", "T ::= CHOICE { a ANY DEFINED BY x }",
     "   2  18 E4 ZELC0409 ANY DEFINED BY may only be used in a SEQUENCE or SET\n"},
    {"selection: the type is not a CHOICE", "S ::= SEQUENCE { b INTEGER }\nT ::= b < S",
     "   3   7 E4 ZELC0447 The type referenced in the SelectionType is not a CHOICE\n"},
    {"selection: a tagged CHOICE", "S ::= [0] CHOICE { b INTEGER }\nT ::= b < S",
     "   3   7 E4 ZELC0447 The type referenced in the SelectionType is not a CHOICE\n"},
    {"selection: no such alternative", "S ::= CHOICE { b INTEGER }\nT ::= z < S",
     "   3   7 E4 ZELC0448 CHOICE alternative \"z\" is not found\n"},
    {"selection: legal", "S ::= CHOICE { b INTEGER, c BOOLEAN }\nT ::= SEQUENCE { x c < S }", ""},
    {"subtypes: a value range on BOOLEAN", "T ::= BOOLEAN (1..2)",
     "   2  16 E4 ZELC0404 Value range subtype not legal for parent type\n"},
    {"subtypes: a size constraint on INTEGER", "T ::= INTEGER (SIZE (1..4))",
     "   2  16 E4 ZELC0405 Size constraint subtype not legal for parent type\n"},
    {"subtypes: a size bound that is no number is reported against the SIZE element",
     "T ::= OCTET STRING (SIZE (TRUE))",
     "   2  27 E4 ZELC0443 Incompatible value for the associated type at line 2, column 21\n"},
    {"subtypes: a parent outside the input takes ranges and sizes", "T ::= Far.T (1..4 | SIZE (2))", ""},
    {"subtypes: size constraint on OCTET STRING, range on INTEGER", "T ::= OCTET STRING (SIZE (1..4))\n"
     "U ::= INTEGER (1..4)", ""},
    {"tag number by a value reference", "v INTEGER ::= 5\nT ::= [v] INTEGER", ""},
    {"tag number by a value that is no number", "v BOOLEAN ::= TRUE\nT ::= [v] INTEGER",
     "   3   7 E4 ZELC0439 Illegal tag\n"},
    {"tag number by a value outside the input", "T ::= [Far.v] INTEGER",
     "   2   8 W2 ZELC0201 This tag number not supported at runtime\n", false, 2},
    {"distinct tags compare evaluated tag numbers: different values",
     "v1 INTEGER ::= 1\nv2 INTEGER ::= 2\nT ::= SET {\n  a [v1] INTEGER,\n  b [v2] INTEGER }", ""},
    {"distinct tags compare evaluated tag numbers: equal values",
     "v1 INTEGER ::= 1\nv2 INTEGER ::= 1\nT ::= SET {\n  a [v1] INTEGER,\n  b [v2] INTEGER }",
     "   6   5 E4 ZELC0449 This tag must be distinct from the tag at line 5, column 5\n"},
    {"distinct tags compare evaluated tag numbers through references",
     "T ::= SET {\n  a A,\n  b B }\nA ::= [v1] INTEGER\nB ::= [v2] INTEGER\nv1 INTEGER ::= 1\nv2 INTEGER ::= 2", ""},
};

TEST(TypeChecks, ListingOfEachCase) {
  // ZELD stays off because the bodies use bare types such as INTEGER freely; with it on, an
  // untagged INTEGER is itself an error (ZELC0476, see the first row of kZeldCases) and would add
  // lines to listings about something else. The loop lives in one TEST, so a test filter selects
  // the whole table and not a single row.
  for (const ListingCase& c : kTypeCases) expectListing(c, false);
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

const ListingCase kValueCases[] = {
    {"INTEGER value naming a named number", "v INTEGER { one(1) } ::= one", ""},
    {"INTEGER value naming a named number whose value lies outside the input",
     "T ::= INTEGER { a(Far.x) }\nv T ::= a",
     "   2  19 W2 ZELC0201 This named number reference is not supported at runtime\n", false, 2},
    {"values of types outside the input", "v Far.T ::= x\nw Far.T ::= c : 1\ny Far.T ::= { 1, 2 }\nz Far.T ::= 5",
     "   3  13 W2 ZELC0201 CHOICE value in another module not supported at runtime\n"
     "   4  13 W2 ZELC0201 This value not supported at runtime\n",
     false, 2},
    {"brace lists of SET, SET OF, BIT STRING and EXTERNAL values",
     "a SET { x INTEGER } ::= { x 1 }\nb SET OF INTEGER ::= { 1 }\nc BIT STRING ::= { 1 }\nd EXTERNAL ::= { 1 }",
     "   2  25 W2 ZELC0201 This SET value not supported at runtime\n"
     "   3  22 W2 ZELC0201 This SET OF value not supported at runtime\n"
     "   4  18 W2 ZELC0201 This BIT STRING value not supported at runtime\n"
     "   5  16 W2 ZELC0201 This EXTERNAL value not supported at runtime\n",
     false, 2},
    {"INTEGER value that is no number", "v INTEGER ::= TRUE",
     "   2  15 E4 ZELC0443 Incompatible value for the associated type at line 2, column 3\n"},
    {"REAL 0 is accepted", "r REAL ::= 0", ""},
    {"REAL 1 is incompatible", "r REAL ::= 1",
     "   2  12 E4 ZELC0443 Incompatible value for the associated type at line 2, column 3\n"},
    {"REAL base other than 2 or 10", "r REAL ::= { 1, 3, 0 }",
     "   2  17 E4 ZELC0433 Numeric REAL value base must be 2 or 10\n"},
    {"REAL without exponent", "r REAL ::= { 1, 10 }",
     "   2  12 E4 ZELC0460 Illegal numeric real value - missing exponent\n"},
    {"REAL without base", "r REAL ::= { 1 }", "   2  12 E4 ZELC0461 Illegal numeric real value - missing base\n"},
    {"REAL empty list", "r REAL ::= { }", "   2  12 E4 ZELC0462 Illegal numeric real value - missing mantissa\n"},
    {"REAL list: every failing element is reported", "r REAL ::= { TRUE, 2, FALSE, 4 }",
     "   2  14 E4 ZELC0463 Illegal numeric real value - the mantissa must be a signed number\n"
     "   2  23 E4 ZELC0464 Illegal numeric real value - the exponent must be a signed number\n"
     "   2  30 E4 ZELC0459 Illegal numeric real value - extra component(s)\n"},
    {"REAL list that passes is not supported at run time", "r REAL ::= { 1, 10, -3 }",
     "   2  12 W2 ZELC0201 This REAL value not supported at runtime\n", false, 2},
    {"REAL infinity", "r REAL ::= PLUS-INFINITY",
     "   2  12 W2 ZELC0201 real value not supported at runtime\n"
     "   2  12 W2 ZELC0201 This REAL value not supported at runtime\n",
     false, 2},
    {"SET value by references: a SET value is accepted, an INTEGER value is not",
     "S ::= SET { a INTEGER }\nt S ::= u\nu S ::= { a 1 }\nx S ::= w\nw INTEGER ::= 1",
     "   5   9 E4 ZELC0443 Incompatible value for the associated type at line 2, column 7\n"},
    {"brace-list values of constructed types are not supported at run time",
     "S ::= SEQUENCE { a INTEGER }\ns S ::= { a 1 }\nq SEQUENCE OF INTEGER ::= { 1, 2 }",
     "   3   9 W2 ZELC0201 This SEQUENCE value not supported at runtime\n"
     "   4  27 W2 ZELC0201 This SEQUENCE OF value not supported at runtime\n",
     false, 2},
    {"EXTERNAL value given as a number", "e EXTERNAL ::= 5",
     "   2  16 E4 ZELC0443 Incompatible value for the associated type at line 2, column 3\n"},
    {"OBJECT IDENTIFIER { 1 } is a brace list without a named value", "v OBJECT IDENTIFIER ::= { 1 }",
     "   2  25 E4 ZELC0443 Incompatible value for the associated type at line 2, column 3\n"},
    {"OBJECT IDENTIFIER of two prefixes and no arc",
     "a OBJECT IDENTIFIER ::= { 1 2 }\nb OBJECT IDENTIFIER ::= { 1 3 }\nc OBJECT IDENTIFIER ::= { a b }",
     "   4  29 E4 ZELC0441 OBJECT IDENTIFIER value conversion error -- compiler limitation\n"
     "   4  25 E4 ZELC0443 Incompatible value for the associated type at line 4, column 3\n"},
    {"OBJECT IDENTIFIER arc given by an INTEGER value", "v OBJECT IDENTIFIER ::= { 1 x }\nx INTEGER ::= 2", ""},
    {"OBJECT IDENTIFIER component not defined", "v OBJECT IDENTIFIER ::= { iso nothere 1 }",
     "   2  31 E4 ZELC0403 OBJECT IDENTIFIER component \"nothere\" referenced but not defined in module \"M\"\n"
     "   2  25 E4 ZELC0443 Incompatible value for the associated type at line 2, column 3\n"},
    {"OBJECT IDENTIFIER component of the wrong type", "b BOOLEAN ::= TRUE\nv OBJECT IDENTIFIER ::= { iso b 1 }",
     "   3  31 E4 ZELC0442 OBJECT IDENTIFIER value reference \"b\" is invalid\n"
     "   3  25 E4 ZELC0443 Incompatible value for the associated type at line 3, column 3\n"},
    // Names in an object identifier value label different arcs: they may
    // repeat, while identifiers of components (above) may not.
    {"UniversalString is an OCTET STRING: a character string value is incompatible",
     "v UniversalString ::= \"abc\"\nw UTF8String ::= 'C3A9'H",
     "   2  23 E4 ZELC0443 Incompatible value for the associated type at line 2, column 3\n"
     "   3  18 E4 ZELC0443 Incompatible value for the associated type at line 3, column 3\n"},
    {"OBJECT IDENTIFIER component names may repeat", "v OBJECT IDENTIFIER ::= { iso(1) standard iso(1) }", ""},
    {"OBJECT IDENTIFIER component names of PKCS #10's module identifier",
     "v OBJECT IDENTIFIER ::= { iso(1) member-body(2) us(840) rsadsi(113549) pkcs(1) pkcs-10(10)\n"
     "  modules(1) pkcs-10(1) }\nw OBJECT IDENTIFIER ::= { v pkcs-10(3) pkcs-10(4) }", ""},
    {"OBJECT IDENTIFIER component outside the input",
     "v OBJECT IDENTIFIER ::= { Far.x 1 }",
     "   2  27 W2 ZELC0201 This OBJECT IDENTIFIER component not supported at runtime\n", false, 2},
    {"choice value naming no alternative", "C ::= CHOICE { a INTEGER }\nv C ::= b : 5",
     "   3   9 E4 ZELC0453 This alternative is not found in the CHOICE type at line 2, column 7\n"},
    {"choice value of the wrong inner type", "C ::= CHOICE { a INTEGER }\nv C ::= a : TRUE",
     "   3  13 E4 ZELC0443 Incompatible value for the associated type at line 2, column 18\n"},
    {"choice value given as a reference is incompatible", "C ::= CHOICE { a INTEGER }\nv C ::= w\nw C ::= a : 1",
     "   3   9 E4 ZELC0443 Incompatible value for the associated type at line 2, column 7\n"},
    {"ENUMERATED value: an item is accepted, a number is not",
     "E ::= ENUMERATED { red(0), blue(1) }\nv E ::= blue\nw E ::= 1",
     "   4   9 E4 ZELC0443 Incompatible value for the associated type at line 2, column 7\n"},
    {"character string value of another string type",
     "a IA5String ::= \"x\"\nb PrintableString ::= a\nc IA5String ::= a",
     "   3  23 E4 ZELC0443 Incompatible value for the associated type at line 3, column 3\n"},
    {"DEFAULT value of the wrong type", "T ::= SEQUENCE { a INTEGER DEFAULT TRUE }",
     "   2  36 E4 ZELC0443 Incompatible value for the associated type at line 2, column 20\n"},
    {"single-value constraint of the wrong type", "T ::= INTEGER (TRUE)",
     "   2  16 E4 ZELC0443 Incompatible value for the associated type at line 2, column 7\n"},
    {"typed value as an ANY value", "v ANY ::= INTEGER : 5\nw ANY ::= BOOLEAN : 5",
     "   3  21 E4 ZELC0443 Incompatible value for the associated type at line 3, column 11\n"},
};

TEST(ValueChecks, ListingOfEachCase) {
  // Rows for the REAL brace list depend on the place of each element: mantissa, base, exponent,
  // then anything extra. In "{ TRUE, 2, FALSE, 4 }" the first, third and fourth elements each get
  // a message, at columns 14, 23 and 30, while the base 2 is accepted. "{ 1, 10 }" lacks the
  // exponent and is reported at the brace. "{ 1, 10, -3 }" passes these checks, and what remains
  // is the W2 runtime warning, which is why that row lowers the warning level.
  for (const ListingCase& c : kValueCases) expectListing(c, false);
}

// ---------------------------------------------------------------------------
// ZELD checks (/ZELD; IMPLICIT TAGS unless the case says otherwise)
// ---------------------------------------------------------------------------

const ListingCase kZeldCases[] = {
    {"an untagged INTEGER must carry a ZELD class", "A ::= INTEGER",
     "   2   7 E4 ZELC0476 If Vortan ZEL Definitions are used primitive ASN.1 type \"INTEGER\" must be tagged "
     "with a ZELD Tag Class\n",
     true},
    {"an untagged BOOLEAN may stay untagged", "A ::= BOOLEAN", "", true},
    {"ZELTL with a one-octet identifier", "A ::= [ZELTL 'C1'H] INTEGER", "", true},
    {"ZELTL identifier of five octets", "A ::= [ZELTL 'C1C2C3C4C5'H] INTEGER",
     "   2   7 E4 ZELC0470 Illegal ZEL variable IDENTIFIER length: min '1', max '4'\n", true},
    {"ZELTL identifier above 7FFFFFFF", "A ::= [ZELTL '80000000'H] INTEGER",
     "   2   7 E4 ZELC0487 Illegal ZEL variable IDENTIFIER value: min '00'H, max '7FFFFFFF'H\n", true},
    {"ZELUNIQUE is no class for INTEGER", "A ::= [ZELUNIQUE 'C1'H] INTEGER",
     "   2   7 E4 ZELC0477 Illegal ZELD Tag Class for the ASN.1 type \"INTEGER\"\n", true},
    {"ZELUNIQUE value of five octets", "A ::= [ZELUNIQUE 'C1C2C3C4C5'H] BOOLEAN",
     "   2   7 E4 ZELC0471 Illegal ZELUNIQUE value length, maximum length is '4'\n", true},
    {"an ASN.1 class", "A ::= [APPLICATION 1] INTEGER",
     "   2   7 E4 ZELC0468 \"APPLICATION\" Illegal Tag Class for Vortan Zoned Element Layout Definitions "
     "Encoding\n"
     "   2   7 E4 ZELC0477 Illegal ZELD Tag Class for the ASN.1 type \"INTEGER\"\n",
     true},
    {"an ASN.1 class in an explicit module is also an explicit tag", "A ::= [APPLICATION 1] INTEGER",
     "   2   7 E4 ZELC0485 If Vortan ZEL Definitions are used all types cannot be EXPLICIT tagged\n"
     "   2   7 E4 ZELC0468 \"APPLICATION\" Illegal Tag Class for Vortan Zoned Element Layout Definitions "
     "Encoding\n"
     "   2   7 E4 ZELC0477 Illegal ZELD Tag Class for the ASN.1 type \"INTEGER\"\n"},
    {"ZELUNKNLT without identifier on a primitive type", "A ::= [ZELUNKNLT] OCTET STRING",
     "   2   7 E4 ZELC0481 Illegal Tag Class \"ZELUNKNLT\" for types requiring explicit IDENTIFIER or LENGTH\n",
     true},
    {"ZELSEGLL segment length below 2", "A ::= [ZELSEGLL 'C1C2'H, 1] OCTET STRING",
     "   2   7 E4 ZELC0472 Illegal segment length: min '2', max '32767'\n", true},
    {"ZELSEGISS segment length above 65535", "A ::= [ZELSEGISS 'C1C2C3'H, 70000] OCTET STRING",
     "   2   7 E4 ZELC0472 Illegal segment length: min '5', max '65535'\n", true},
    {"ZELSEGISS prefix given by a two-octet value", "p OCTET STRING ::= 'C1C2'H\nA ::= [ZELSEGISS p, 100] OCTET STRING",
     "   3   7 E4 ZELC0473 Illegal segment prefix length, correct length is '3'\n", true},
    {"ZELSEGLL prefix given by a one-octet value", "p OCTET STRING ::= 'C1'H\nA ::= [ZELSEGLL p, 100] OCTET STRING",
     "   3   7 E4 ZELC0473 Illegal segment prefix length, correct length is '2'\n", true},
    {"look-ahead offset above 255",
     "A ::= [ZELOccursWhenLKAHD 'C1'H, 300] SEQUENCE { b [ZELTL 'C2'H] INTEGER }",
     "   2   7 E4 ZELC0479 ZELD Lookahead offset outside the range: min '0', max '255'\n", true},
    {"look-ahead test value of five octets given by a value",
     "p OCTET STRING ::= 'C1C2C3C4C5'H\nA ::= [ZELOccursWhenLKAHD p, 0] SEQUENCE { b [ZELTL 'C2'H] INTEGER }",
     "   3   7 E4 ZELC0486 Illegal look-ahead test-value length, maximum length is '4'\n", true},
    {"ZELLENGTH class number given by an hstring value, and above 4",
     "p OCTET STRING ::= 'C1'H\nA ::= [ZELLENGTH p] INTEGER",
     "   3   7 E4 ZELC0474 Illegal ZELLENGTH Class Number\n"
     "   3   7 E4 ZELC0475 Illegal ZELLENGTH Class Number, maximum value is '4'\n",
     true},
    {"ZELFLEN class number given by an hstring value", "p OCTET STRING ::= 'C1'H\nA ::= [ZELFLEN p] INTEGER",
     "   3   7 E4 ZELC0474 Illegal ZELFLEN Class Number\n", true},
    {"SEQUENCE OF element tagged ZELLENGTH", "A ::= SEQUENCE OF [ZELLENGTH 1] INTEGER",
     "   2  19 E4 ZELC0480 Illegal Tag Class \"ZELLENGTH\" for the \"SEQUENCE OF\" element\n", true},
    {"SEQUENCE OF element ZELUNKNLT without identifier", "A ::= SEQUENCE OF [ZELUNKNLT] OCTET STRING",
     "   2  19 E4 ZELC0481 Illegal Tag Class \"ZELUNKNLT\" for types requiring explicit IDENTIFIER or LENGTH\n"
     "   2  19 E4 ZELC0478 The \"ZELUNKNLT\" Tag Class requires the ZEL IDENTIFIER value if it tags a "
     "\"SEQUENCE OF\" element\n",
     true},
    {"tagged SEQUENCE OF: its element rule runs unless the class is Until or While",
     "A ::= [ZELLT 'C1'H] SET OF [ZELFLEN 2] INTEGER\n"
     "B ::= [ZELOccursWhileLKAHD 'C2'H, 0] SEQUENCE OF [ZELFLEN 2] INTEGER",
     "   2  28 E4 ZELC0480 Illegal Tag Class \"ZELFLEN\" for the \"SET OF\" element\n", true},
    {"look-ahead OPTIONAL component in a SEQUENCE",
     "A ::= SEQUENCE {\n  a [ZELTL 'C1'H] INTEGER,\n"
     "  b [ZELOccursWhenLKAHD 'C2'H, 0] SEQUENCE { c [ZELTL 'C3'H] INTEGER } OPTIONAL }",
     "", true},
    {"the same component in a SET",
     "A ::= SET {\n  a [ZELTL 'C1'H] INTEGER,\n"
     "  b [ZELOccursWhenLKAHD 'C2'H, 0] SEQUENCE { c [ZELTL 'C3'H] INTEGER } OPTIONAL }",
     "   4   5 E4 ZELC0480 Illegal Tag Class \"ZELOccursWhenLKAHD\" for the \"SET\" element\n", true},
    {"CHOICE alternatives", "A ::= CHOICE {\n  a [ZELTL 'C1'H] INTEGER,\n  b [ZELLENGTH 1] INTEGER,\n"
     "  c [ZELSEGLL 100] OCTET STRING }",
     "   4   5 E4 ZELC0482 Illegal Tag Class \"ZELLENGTH\" for the \"CHOICE\" alternative\n"
     "   5   5 E4 ZELC0483 The \"ZELSEGLL\" Tag Class requires the Class Number if it tags a \"CHOICE\" "
     "alternative\n",
     true},
    {"SEQUENCE OF a CHOICE: the element rule runs on its alternatives up to the first failure",
     "C ::= CHOICE { a [ZELTL 'C1'H] INTEGER, b [ZELFLEN 2] INTEGER, c [ZELLENGTH 1] INTEGER }\n"
     "A ::= SEQUENCE OF C",
     "   2  43 E4 ZELC0482 Illegal Tag Class \"ZELFLEN\" for the \"CHOICE\" alternative\n"
     "   2  66 E4 ZELC0482 Illegal Tag Class \"ZELLENGTH\" for the \"CHOICE\" alternative\n"
     "   3  19 E4 ZELC0480 Illegal Tag Class \"ZELFLEN\" for the \"SEQUENCE OF\" element\n",
     true},
    {"SEQUENCE OF an untagged INTEGER type",
     "I ::= INTEGER\nA ::= SEQUENCE OF I",
     "   2   7 E4 ZELC0476 If Vortan ZEL Definitions are used primitive ASN.1 type \"INTEGER\" must be tagged "
     "with a ZELD Tag Class\n"
     "   3  19 E4 ZELC0476 If Vortan ZEL Definitions are used primitive ASN.1 type \"INTEGER\" must be tagged "
     "with a ZELD Tag Class\n"
     "   3  19 E4 ZELC0480 Illegal Tag Class \"UNIVERSAL\" for the \"SEQUENCE OF\" element\n",
     true},
    {"segmentation inside a defined-length variable is reported at the component and at the SEQUENCE",
     "A ::= [ZELLT 'C1'H] SEQUENCE {\n  a [ZELSEGLL 'C2C3'H, 100] OCTET STRING }",
     "   3   5 E4 ZELC0484 More than one level of segmentation, or segmentation inside defined length ZEL "
     "variable\n"
     "   2  21 E4 ZELC0484 More than one level of segmentation, or segmentation inside defined length ZEL "
     "variable\n",
     true},
    {"segmentation of a referenced type counts, nesting inside it is reported by its own assignment",
     "S ::= [ZELSEGISS 'C1C2C3'H, 100] OCTET STRING\nA ::= [ZELTL 'C4'H] SEQUENCE {\n  a S }",
     "   4   5 E4 ZELC0484 More than one level of segmentation, or segmentation inside defined length ZEL "
     "variable\n"
     "   3  21 E4 ZELC0484 More than one level of segmentation, or segmentation inside defined length ZEL "
     "variable\n",
     true},
    {"one level of segmentation is legal", "A ::= SEQUENCE {\n  a [ZELSEGLL 'C2C3'H, 100] OCTET STRING }", "",
     true},
    {"recursive SEQUENCE through references", "A ::= SEQUENCE {\n  a [ZELTL 'C1'H] INTEGER,\n  n A OPTIONAL }",
     "   4   5 E4 ZELC0480 Illegal Tag Class \"none\" for the \"SEQUENCE\" element\n", true},
};

// Limits in these rows count octets, two hexadecimal digits each: 'C1C2C3C4C5'H is five octets and
// exceeds the maximum of four for a ZELTL identifier. Length and value are separate rules, as
// '80000000'H has a legal four octets but is above 7FFFFFFF. One cause can be listed at two
// places: segmentation inside a defined-length SEQUENCE is reported at the component's tag, 3:5,
// and then at 2:21, which is the word SEQUENCE behind the tag and not the tag at column 7.
TEST(ZeldChecks, ListingOfEachCase) {
  for (const ListingCase& c : kZeldCases) expectListing(c, true);
}

}  // namespace
