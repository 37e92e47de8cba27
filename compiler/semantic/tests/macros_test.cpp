// X.208 macro definitions and macro instances: listings of the whole
// compiler over small modules, and what reaches the table file.
#include <gtest/gtest.h>

#include <string>

#include "compile_fixture.h"

using namespace zeltest;

namespace {

// Each row of kCases pairs a module source with the exact message text expected for it; one loop
// hands the source to compileSource and compares the listing that comes back. A row that imports
// from SMI is compiled with kSmi in front of it, so its expected line numbers count from the start
// of the joined text. The second test compiles one module and searches its table text for single
// lines, which leaves the rest of the table layout to other tests.
struct MacroCase {
  const char* what;
  const char* source;
  // Compared for equality, so an empty string demands that no message reaches the listing. A
  // reworded message, a moved column or an extra line fails the row.
  const char* listing;
};

const char kSmi[] =
    "SMI DEFINITIONS ::= BEGIN\n"
    "EXPORTS M, x;\n"
    "M MACRO ::= BEGIN\n"
    "  TYPE NOTATION ::= \"A\" value(VALUE INTEGER) | < empty > | Undefined\n"
    "  VALUE NOTATION ::= value(VALUE OBJECT IDENTIFIER)\n"
    "END\n"
    "x OBJECT IDENTIFIER ::= { 1 3 }\n"
    "END\n";

// Several rows work as contrasts and should be changed together. A macro's END also closes an open
// module when at most a comment follows it: in "M MACRO ::= BEGIN TYPE NOTATION ::= Foo END" that
// END starts at column 18 + 22 + 1 = 41, where the warning stands. With another module after it,
// or with an ordinary assignment as the last thing in the module, the lacking END is a syntax
// error. The global module needs no END, so its row is silent.
const MacroCase kCases[] = {
    {"a macro body's END does not end the module; names inside it need no definition",
     "A DEFINITIONS ::= BEGIN\nM MACRO ::= BEGIN TYPE NOTATION ::= Foo VALUE NOTATION ::= Bar END\n"
     "T ::= INTEGER\nEND\nU ::= A.T",
     ""},
    {"'>' and '|' of the macro notation inside a body",
     "A DEFINITIONS ::= BEGIN\nM MACRO ::= BEGIN TYPE NOTATION ::= < VALUE x > | \"END\" END\nT ::= INTEGER\nEND",
     ""},
    {"'>' outside a macro body stays an unrecognized character", "T ::= INTEGER >",
     "   1  15 E4 ZELC0418 Skipping unrecognized character '>'\n"},
    {"a macro defined twice is a duplicate definition",
     "A DEFINITIONS ::= BEGIN\nM MACRO ::= BEGIN END\nM MACRO ::= BEGIN END\nEND",
     "   3   1 E4 ZELC0401 \"M\" has a duplicate definition at line 2, column 1\n"},
    {"a macro named like an imported symbol is a duplicate definition",
     "A DEFINITIONS ::= BEGIN\nIMPORTS M FROM B;\nM MACRO ::= BEGIN END\nEND",
     "   3   1 E4 ZELC0401 \"M\" has a duplicate definition at line 2, column 9\n"},
    {"macros are exported and imported like other names; an instance of another macro",
     "B DEFINITIONS ::= BEGIN\nIMPORTS M, x FROM SMI;\ny M A 5 ::= { x 4 }\nEND\n",
     "  11   3 W3 ZELC0320 The instance of macro \"M\" is not interpreted; its clauses are skipped\n"},
    {"an instance of another macro with a number value",
     "B DEFINITIONS ::= BEGIN\nIMPORTS M FROM SMI;\ny M A 5 ::= 7\nEND\n",
     "  11   3 W3 ZELC0320 The instance of macro \"M\" is not interpreted; its clauses are skipped\n"},
    {"an instance of another macro with a value that is neither number nor object identifier",
     "B DEFINITIONS ::= BEGIN\nIMPORTS M FROM SMI;\ny M ::= TRUE\nEND\n",
     "  11   3 W3 ZELC0320 The instance of macro \"M\" is not interpreted; its clauses are skipped\n"
     "  11   9 W3 ZELC0321 The value of the instance of macro \"M\" is neither a number nor an object "
     "identifier value; the assignment is skipped\n"},
    {"a type instance of another macro becomes ANY",
     "B DEFINITIONS ::= BEGIN\nIMPORTS M FROM SMI;\nT ::= M A 5 (1) { b }\nU ::= INTEGER\nEND\n",
     "  11   7 W3 ZELC0320 The instance of macro \"M\" is not interpreted; its clauses are skipped\n"},
    {"a macro not exported is reported like any other name",
     "B DEFINITIONS ::= BEGIN\nIMPORTS N FROM SMI;\nEND\n",
     "  10   9 E4 ZELC0457 Imported symbol \"N\" must be exported from module \"SMI\"\n"
     "  10   9 E4 ZELC0403 Imported symbol \"N\" referenced but not defined in module \"SMI\"\n"},
    {"SMI macros from modules outside the input: OBJECT-TYPE checks its SYNTAX type",
     "B DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE FROM RFC-1212 TRAP-TYPE FROM RFC-1215;\n"
     "o OBJECT-TYPE SYNTAX Missing ACCESS read-only STATUS mandatory DESCRIPTION \"d\" ::= { 1 3 6 }\n"
     "t TRAP-TYPE ENTERPRISE o VARIABLES { o } ::= 6\nEND\n",
     "   3  22 E4 ZELC0403 Type reference \"Missing\" referenced but not defined in module \"B\"\n"},
    {"an OBJECT-TYPE instance without SYNTAX",
     "B DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE FROM RFC-1212;\no OBJECT-TYPE ACCESS read-only ::= { 1 3 }\nEND\n",
     "   3   3 E4 ZELC0490 The instance of macro \"OBJECT-TYPE\" has no SYNTAX clause\n"},
    {"TEXTUAL-CONVENTION takes its SYNTAX type, BITS is an OCTET STRING",
     "B DEFINITIONS ::= BEGIN\nIMPORTS TEXTUAL-CONVENTION FROM SNMPv2-TC;\n"
     "T ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"d\" SYNTAX BITS { a(0), b(1) }\n"
     "v T ::= '00'H\nEND\n",
     ""},
    {"a name imported from a module that is not an SMI module is no macro",
     "B DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE FROM Other;\nv OBJECT-TYPE ::= 5\nEND\n", ""},
    // An input that ends right after a macro's END, inside an open module.
    {"the input ends right after a macro's END: the END also ends the module",
     "A DEFINITIONS ::= BEGIN\nEXPORTS T;\nT ::= INTEGER\nM MACRO ::= BEGIN TYPE NOTATION ::= Foo END  -- c\n",
     "   4  41 W3 ZELC0322 The input ends after the END of macro \"M\"; module \"A\" has no END of its own and "
     "ends there\n"},
    {"the input ends after a macro's END in a later module, which imports from an earlier one",
     "A DEFINITIONS ::= BEGIN\nEXPORTS T;\nT ::= INTEGER\nM MACRO ::= BEGIN END\nEND\n"
     "B DEFINITIONS ::= BEGIN\nIMPORTS T FROM A;\nM MACRO ::= BEGIN END",
     "   8  19 W3 ZELC0322 The input ends after the END of macro \"M\"; module \"B\" has no END of its own and "
     "ends there\n"},
    {"a module missing its END after an assignment, not a macro, is a syntax error",
     "A DEFINITIONS ::= BEGIN\nM MACRO ::= BEGIN END\nT ::= INTEGER\n",
     "   4   1 E4 ZELC0452 syntax error\n   4   1 E4 ZELC0424 Expected an assignment\n"},
    {"a macro's END followed by more than the end of input is no module END",
     "A DEFINITIONS ::= BEGIN\nM MACRO ::= BEGIN END\nB DEFINITIONS ::= BEGIN END\n",
     "   3   3 E4 ZELC0452 syntax error\n   3  14 E4 ZELC0424 Expected an assignment\n"},
    {"a macro body open at the end of input", "A DEFINITIONS ::= BEGIN\nM MACRO ::= BEGIN TYPE NOTATION\n",
     "   3   1 E4 ZELC0452 syntax error\n   3   1 E4 ZELC0424 Expected an assignment\n"},
    {"a macro of the global module at the end of input", "T ::= INTEGER\nM MACRO ::= BEGIN END\n", ""},
    // SMI macro instances whose macro the module neither defines nor imports.
    {"TRAP-TYPE neither defined nor imported takes its SMI meaning",
     "B DEFINITIONS ::= BEGIN\nEXPORTS t;\nt TRAP-TYPE ENTERPRISE e DESCRIPTION \"d\" ::= 6\n"
     "e OBJECT IDENTIFIER ::= { 1 3 }\nu INTEGER ::= t\nEND\n",
     "   3   3 W3 ZELC0323 Macro \"TRAP-TYPE\" is neither defined nor imported; its instance has the meaning "
     "the SNMP SMI gives it\n"},
    {"OBJECT-TYPE neither defined nor imported: its SYNTAX type is checked",
     "B DEFINITIONS ::= BEGIN\no OBJECT-TYPE SYNTAX Missing ACCESS read-only ::= { 1 3 6 }\nEND\n",
     "   2   3 W3 ZELC0323 Macro \"OBJECT-TYPE\" is neither defined nor imported; its instance has the meaning "
     "the SNMP SMI gives it\n"
     "   2  22 E4 ZELC0403 Type reference \"Missing\" referenced but not defined in module \"B\"\n"},
    {"TEXTUAL-CONVENTION neither defined nor imported takes its SYNTAX type",
     "B DEFINITIONS ::= BEGIN\nT ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"d\" SYNTAX INTEGER (0..7)\n"
     "v T ::= 3\nEND\n",
     "   2   7 W3 ZELC0323 Macro \"TEXTUAL-CONVENTION\" is neither defined nor imported; its instance has the "
     "meaning the SNMP SMI gives it\n"},
    {"a type named like an SMI macro, not followed by a clause, is the type",
     "B DEFINITIONS ::= BEGIN\nv OBJECT-TYPE ::= 5\nT ::= OBJECT-TYPE\nSTATUS ::= INTEGER\n"
     "OBJECT-TYPE ::= INTEGER\nEND\n",
     ""},
};

TEST(Macros, ListingOfEachCase) {
  for (const MacroCase& c : kCases) {
    // All rows share one expectation, so the description has to be attached to a failure to tell
    // which row it came from.
    SCOPED_TRACE(c.what);
    // A copy is needed because the row holds a plain character pointer and kSmi may have to go in
    // front. The test below is a plain text search: "FROM SMI" matches, while "FROM SNMPv2-TC" and
    // "FROM RFC-1212" do not, so those cases keep their own line numbers.
    std::string source = c.source;
    // Cases that import from SMI compile it first (its 8 lines come first).
    if (source.find("FROM SMI") != std::string::npos) source = std::string(kSmi) + source;
    // EXPECT rather than ASSERT lets the loop go on to the remaining rows after a mismatch.
    EXPECT_EQ(compileSource(source).listing, c.listing);
  }
}

// A macro instance defines an ordinary value in the table file; the
// macro's own imports and exports leave no lines there.
TEST(Macros, InstancesInTheTableFile) {
  // The description of 500 characters sits in a clause other than SYNTAX, and the checks below
  // expect neither a message about it nor any effect on the definitions of T and o.
  Compiled c = compileSource(
      "B DEFINITIONS ::= BEGIN\nEXPORTS o, T;\nIMPORTS OBJECT-TYPE FROM RFC-1212 TEXTUAL-CONVENTION FROM SNMPv2-TC;\n"
      "T ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"" + std::string(500, 'd') +
      "\" SYNTAX INTEGER (0..7)\n"
      "o OBJECT-TYPE SYNTAX T ACCESS read-only STATUS mandatory ::= { 1 3 6 1 }\nEND\n");
  // Both macros are imported from their SMI modules, so neither the warning for an uninterpreted
  // instance nor the one for a macro that is not imported may appear.
  EXPECT_EQ(c.listing, "");
  EXPECT_NE(c.table.find("-2 value: o\n"), std::string::npos);
  // The last three numbers are { 1 3 6 1 } in the packed form of BER: the first two arcs merge
  // into 1 * 40 + 3 = 43, and 6 and 1 follow as they are.
  EXPECT_NE(c.table.find("33 3 43 6 1\n"), std::string::npos) << c.table;
  EXPECT_NE(c.table.find("-2 type: T\n"), std::string::npos);
  // The IMPORTS clause names two symbols, yet the count is zero because both are macros.
  EXPECT_NE(c.table.find("imports: 0\n"), std::string::npos);
  // The two exports are o and T. The newline in the searched text makes the count exact; without
  // it a count such as 20 would match too.
  EXPECT_NE(c.table.find("exports: 2\n"), std::string::npos);
}

}  // namespace
