// X.208 value and type forms beyond the colon notation: each new form must
// give exactly the table file of the form the compiler already knew (the
// character strings of a FROM constraint are symbols either way), and
// the readings it could be confused with must stay as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "compile_fixture.h"

using namespace zeltest;

namespace {

struct SameTable {
  const char* what;
  const char* newForm;
  const char* knownForm;
};

const char kChoice[] = "C ::= CHOICE { n INTEGER, s IA5String, q SEQUENCE { x INTEGER } }\n";

const SameTable kSameTables[] = {
    {"CHOICE value without colon: number", "v C ::= n 5", "v C ::= n : 5"},
    {"CHOICE value without colon: string", "v C ::= s \"abc\"", "v C ::= s : \"abc\""},
    {"CHOICE value without colon: brace list", "v C ::= q { x 1 }", "v C ::= q : { x 1 }"},
    {"CHOICE value without colon inside a SEQUENCE value",
     "S ::= SEQUENCE { a C, b INTEGER }\nv S ::= { a s \"x\", b 3 }",
     "S ::= SEQUENCE { a C, b INTEGER }\nv S ::= { a s : \"x\", b 3 }"},
    {"ANY value without colon", "v ANY ::= INTEGER 5", "v ANY ::= INTEGER : 5"},
    {"ANY value without colon, string type", "v ANY ::= IA5String \"q\"", "v ANY ::= IA5String : \"q\""},
    {"object identifier value: a reference and two more components",
     "base-arc OBJECT IDENTIFIER ::= { 1 2 840 }\nv OBJECT IDENTIFIER ::= { base-arc 113549 1 }",
     "base-arc OBJECT IDENTIFIER ::= { 1 2 840 }\nv OBJECT IDENTIFIER ::= { 1 2 840 113549 1 }"},
    {"object identifier value: a single reference in braces",
     "id OBJECT IDENTIFIER ::= { 1 3 6 1 5 5 7 48 1 }\nv OBJECT IDENTIFIER ::= { id }",
     "id OBJECT IDENTIFIER ::= { 1 3 6 1 5 5 7 48 1 }\nv OBJECT IDENTIFIER ::= { 1 3 6 1 5 5 7 48 1 }"},
    {"constraints in series: the later one adds no records",
     "T ::= IA5String (SIZE (1..8)) (FROM (\"a\" | \"b\"))",
     "T ::= IA5String (SIZE (1..8) | FROM (\"a\" | \"b\"))"},
    {"constraints in series: the first that keeps elements is the type's",
     "T ::= IA5String (FROM (\"a\")) (SIZE (1..8))", "T ::= IA5String (FROM (\"a\") | SIZE (1..8))"},
};

TEST(X208Forms, NewFormsGiveTheTablesOfTheKnownOnes) {
  for (const SameTable& c : kSameTables) {
    SCOPED_TRACE(c.what);
    Compiled fresh = compileSource(std::string(kChoice) + c.newForm + "\n");
    Compiled known = compileSource(std::string(kChoice) + c.knownForm + "\n");
    EXPECT_EQ(fresh.listing, known.listing);
    ASSERT_FALSE(known.table.empty()) << known.listing;
    EXPECT_EQ(fresh.table, known.table);
  }
}

struct ListingCase {
  const char* what;
  const char* source;
  std::string listing;
};

// The listing line of catalogue message `number` at line `line`, column
// `column`: the text comes from the catalogue, which the golden listings
// check word for word.
std::string listed(int line, int column, int number) {
  char head[32];
  std::snprintf(head, sizeof head, "%4d %3d E%d ", line, column, findMessage(number)->level);
  return head + std::string(findMessage(number)->text);
}

const ListingCase kListings[] = {
    // A name after a value still begins the next assignment.
    {"a value reference followed by the next value assignment",
     "a INTEGER ::= 1\nv INTEGER ::= a\nw INTEGER ::= 3\nx INTEGER ::= w", ""},
    // { name name number } stays an object identifier value.
    {"two names and a number in braces", "v OBJECT IDENTIFIER ::= { iso standard 8571 }", ""},
    {"every constraint of a series is checked against the type", "T ::= BOOLEAN (TRUE) (1..2)",
     "   1  23 E4 ZELC0404 Value range subtype not legal for parent type\n"},
    {"a series on a tagged type constrains the inner type", "T ::= [0] INTEGER (1..5) (2..3)", ""},
    // Recovery reaches the error production of the series' first "(".
    {"an error in a later constraint of a series", "T ::= INTEGER (1..5) (2..\nU ::= INTEGER",
     "   2   3 E4 ZELC0452 syntax error\n" + listed(1, 15, ZELC0434)},
};

TEST(X208Forms, Listings) {
  for (const ListingCase& c : kListings) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(compileSource(c.source).listing, c.listing);
  }
}

}  // namespace
