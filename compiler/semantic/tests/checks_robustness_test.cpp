// Erroneous and recursive schemas: the checks terminate, stay bounded and
// report what is wrong, whatever the definitions refer to.
#include <gtest/gtest.h>

#include <string>

#include "compile_fixture.h"

namespace {

// Feeds recursive, deeply nested and malformed ASN.1 modules through the in-process compile helper
// and compares what comes back. The table rows pin the whole message listing, while the later
// tests build their sources in loops or use broken text and look at the return code, a message
// number or the resulting tree. A check that followed references without remembering where it had
// been would hang or overflow the stack here rather than fail an expectation, so finishing at all
// is part of what is tested. Nothing is shared between tests, since each source is compiled in a
// fresh Compilation.
struct RecursiveCase {
  const char* what;
  const char* body;
  // The complete expected text, compared for equality. An empty string marks a reference cycle
  // that is legal and must give no message.
  const char* listing;
  // Defaults to false so that plain ASN.1 rows can leave it out.
  bool zeld = false;
};

const RecursiveCase kRecursiveCases[] = {
    {"a tag around its own assignment", "A ::= [0] A",
     "   2   1 E4 ZELC0419 \"A\" is a recursive type assignment definition\n"},
    {"a selection inside the alternative it selects", "S ::= CHOICE { a a < S, b INTEGER }",
     "   2  18 E4 ZELC0451 Recursive CHOICE reference is illegal\n"},
    {"a selection nested deeper inside the alternative it selects", "S ::= CHOICE { a SEQUENCE { x a < S } }",
     "   2  31 E4 ZELC0451 Recursive CHOICE reference is illegal\n"},
    {"a selection of itself", "T ::= a < T",
     "   2   1 E4 ZELC0419 \"T\" is a recursive type assignment definition\n"},
    {"two alternatives referring to their own CHOICE", "C ::= CHOICE { a C, b C }",
     "   2  18 E4 ZELC0451 Recursive CHOICE reference is illegal\n"
     "   2  23 E4 ZELC0451 Recursive CHOICE reference is illegal\n"},
    {"CHOICEs through each other inside a SET",
     "C ::= CHOICE { a D, b INTEGER }\nD ::= CHOICE { c C, d BOOLEAN }\nS ::= SET { x C, y D }",
     "   3  18 E4 ZELC0451 Recursive CHOICE reference is illegal\n"
     "   2  18 E4 ZELC0451 Recursive CHOICE reference is illegal\n"},
    {"an OBJECT IDENTIFIER value that contains itself", "o OBJECT IDENTIFIER ::= { o 1 }",
     "   2   1 E4 ZELC0419 \"o\" is a recursive value assignment definition\n"
     "   2  27 E4 ZELC0442 OBJECT IDENTIFIER value reference \"o\" is invalid\n"
     "   2  25 E4 ZELC0443 Incompatible value for the associated type at line 2, column 3\n"},
    {"a tag number given by a recursive value", "v INTEGER ::= v\nT ::= [v] INTEGER",
     "   2   1 E4 ZELC0419 \"v\" is a recursive value assignment definition\n"
     "   3   7 E4 ZELC0439 Illegal tag\n"},
    {"a named number given by a value of its own type", "T ::= INTEGER { a(x) }\nx T ::= a",
     "   3   1 E4 ZELC0419 \"x\" is a recursive value assignment definition\n"
     "   2  19 E4 ZELC0455 This defined value for the named number must refer to a number\n"},
    {"a tag number given by a value of the tagged type", "T ::= [v] INTEGER\nv T ::= 3", ""},
    {"a single value of the constrained type", "T ::= INTEGER (v)\nv T ::= 3", ""},
    {"ANY DEFINED BY naming itself", "T ::= SEQUENCE { a ANY DEFINED BY a }",
     "   2  20 E4 ZELC0408 Component \"a\" referenced by ANY DEFINED BY must be a subtype of INTEGER or OBJECT "
     "IDENTIFIER\n"},
    {"a typed value of itself", "v ANY ::= ANY : v",
     "   2   1 E4 ZELC0419 \"v\" is a recursive value assignment definition\n"},
    {"nested choice values of a recursive CHOICE", "C ::= CHOICE { a C, b INTEGER }\nv C ::= a : a : a : b : 1",
     "   2  18 E4 ZELC0451 Recursive CHOICE reference is illegal\n"},
    {"ZELD: SEQUENCE OF a CHOICE that contains itself",
     "C ::= CHOICE { a [ZELTL 'C1'H] INTEGER, b C }\nA ::= SEQUENCE OF C",
     "   2  18 E4 ZELC0485 If Vortan ZEL Definitions are used all types cannot be EXPLICIT tagged\n"
     "   2  43 E4 ZELC0482 Illegal Tag Class \"none\" for the \"CHOICE\" alternative\n"
     "   2  43 E4 ZELC0451 Recursive CHOICE reference is illegal\n",
     true},
    {"ZELD: a segmented SEQUENCE that contains itself",
     "A ::= [ZELSEGISS 'C1C2C3'H, 100] SEQUENCE { a [ZELTL 'C4'H] INTEGER, n A OPTIONAL }",
     "   2  47 E4 ZELC0485 If Vortan ZEL Definitions are used all types cannot be EXPLICIT tagged\n"
     "   2   7 E4 ZELC0485 If Vortan ZEL Definitions are used all types cannot be EXPLICIT tagged\n"
     "   2  72 E4 ZELC0484 More than one level of segmentation, or segmentation inside defined length ZEL "
     "variable\n"
     "   2  34 E4 ZELC0484 More than one level of segmentation, or segmentation inside defined length ZEL "
     "variable\n",
     true},
};

TEST(RecursiveDefinitions, TerminateWithTheirMessages) {
  for (const RecursiveCase& c : kRecursiveCases) {
    SCOPED_TRACE(c.what);
    std::string source = std::string("M DEFINITIONS ::= BEGIN\n") + c.body + "\nEND\n";
    zeltest::Compiled out = zeltest::compileSource(source, c.zeld);
    // A non-fatal expectation, so one wrong row does not hide the results of the rows after it.
    EXPECT_EQ(out.listing, c.listing) << source;
  }
}

// CHOICEs that share their alternatives through references double the
// number of leaves per level; the distinct-tag descent stays bounded.
TEST(RecursiveDefinitions, SharedChoiceLevelsStayBounded) {
  // C0 has two leaves and each further level doubles them, so C40 unfolds to 2^41 leaves. A
  // descent that expanded every reference would not finish in practical time.
  std::string source = "M DEFINITIONS ::= BEGIN\nC0 ::= CHOICE { a [0] INTEGER, b [1] INTEGER }\n";
  for (int k = 1; k <= 40; ++k)
    source += "C" + std::to_string(k) + " ::= CHOICE { a C" + std::to_string(k - 1) + ", b C" +
              std::to_string(k - 1) + " }\n";
  // The SET makes the tag check descend from x through all levels, because an untagged CHOICE
  // contributes the tags of its alternatives; y repeats the [1] found at the bottom in C0.
  source += "S ::= SET { x C40, y [1] BOOLEAN }\nEND\n";
  zeltest::Compiled out = zeltest::compileSource(source);
  // Each level's two alternatives carry the same tags: reported at the first
  // leaf reached, once per node.
  EXPECT_NE(out.listing.find("ZELC0449"), std::string::npos);
  EXPECT_EQ(out.returnCode, 4);
}

// Nested types as deep as the parser takes them, and a long chain of values
// giving a tag number.
TEST(RecursiveDefinitions, DeepNestingAndLongValueChains) {
  // Both halves go into one module: T nests 20 SEQUENCEs with component tags [0] to [19], and U
  // takes its tag number from the far end of the value chain.
  std::string source = "M DEFINITIONS ::= BEGIN\nT ::= ";
  constexpr int kDepth = 20;
  for (int i = 0; i < kDepth; ++i) source += "SEQUENCE { a [" + std::to_string(i) + "] ";
  source += "INTEGER";
  for (int i = 0; i < kDepth; ++i) source += " }";
  source += "\nU ::= [v0] INTEGER\n";
  constexpr int kLinks = 5000;
  // Writes v0 ::= v1 up to v4999 ::= v5000, all forward references. The literal 9 comes after the
  // loop, so resolving [v0] takes 5000 steps.
  for (int i = 0; i < kLinks; ++i) source += "v" + std::to_string(i) + " INTEGER ::= v" + std::to_string(i + 1) + "\n";
  source += "v" + std::to_string(kLinks) + " INTEGER ::= 9\nEND\n";
  // Owned by the test because the tree is inspected after the compile; the overload without this
  // argument destroys its Compilation on return.
  Compilation comp;
  zeltest::Compiled out = zeltest::compileSource(comp, source);
  EXPECT_EQ(out.listing, "");
  TypeAssignment* u = findType(comp, internName(comp, "U"), findModule(comp, internName(comp, "M")));
  ASSERT_NE(u, nullptr);
  // The number 9 can only have come through the whole chain, which shows that a long chain is
  // followed to its end and not mistaken for a cycle.
  EXPECT_EQ(u->type->tagNumber, 9);
}

// Garbage around the checked constructs: parse errors leave partial trees
// that the checks must take as they are.
TEST(RecursiveDefinitions, PartialTreesAfterSyntaxErrors) {
  const char* sources[] = {
      "M DEFINITIONS ::= BEGIN\nT ::= SET { a [0] INTEGER, b [ }\nU ::= CHOICE { a T, b [0] }\nEND\n",
      "M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { a ANY DEFINED BY }\nv T ::= { a 1 \nEND\n",
      "M DEFINITIONS ::= BEGIN\nv OBJECT IDENTIFIER ::= { iso ( ) 1 }\nw REAL ::= { 1, , 2 }\nEND\n",
      "M DEFINITIONS ::= BEGIN\nT ::= a < \nS ::= CHOICE { }\nEND\n",
      ("M DEFINITIONS IMPLICIT TAGS ::= BEGIN\nA ::= [ZELTL] INTEGER\nB ::= [ZELSEGLL 'C1'H] OCTET STRING\n"
       "C ::= [ZELOccursWhenLKAHD] SEQUENCE {}\nD ::= [ZELUNKNLT 'C1'H, ] INTEGER\nEND\n"),
  };
  for (const char* s : sources) {
    SCOPED_TRACE(s);
    // ZELD is on for all the sources, so its additional checks also meet the partial trees of the
    // plain ASN.1 ones.
    zeltest::Compiled out = zeltest::compileSource(s, true);
    // Code 4 and some message are required, but not the wording, since what the parser recovers is
    // not the point here.
    EXPECT_EQ(out.returnCode, 4);
    EXPECT_NE(out.listing, "");
  }
}

}  // namespace
