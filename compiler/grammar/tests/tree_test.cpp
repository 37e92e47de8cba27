// What the grammar's actions build: modules and the current module, types,
// tags and ZELD parameters, values and the brace-list rule, constraints.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "parse_fixture.h"

namespace {

// The lookup goes by name rather than through tree.globalModule, so tests that use it also depend
// on the global module being registered in the module list under exactly this name.
ModuleNode* global(Compilation& comp) { return findModule(comp, "GLOBAL-MODULE"); }

// Gives null when the module has no type assignment of that name, so a misspelt name and an
// assignment the parser dropped look the same. Tests check the first result for null before they
// read its fields; otherwise a failed parse would crash the test program instead of failing one
// test.
TypeNode* typeOf(ModuleNode* m, const char* name) {
  TypeAssignment* a = findType(m, name);
  return a ? a->type : nullptr;
}

// The counterpart of typeOf for value assignments. Types and values are looked up by separate
// functions, so asking here for a name that was assigned as a type does not find that type.
ValueNode* valueOf(ModuleNode* m, const char* name) {
  ValueAssignment* a = findValue(m, name);
  return a ? a->value : nullptr;
}

// The module count of 1 shows that the global module is itself an entry in the module list, so
// code that walks the list meets it along with the modules the source declares.
TEST(GrammarModules, AssignmentOutsideModulesGoesToGlobalModule) {
  ParseRun run("T ::= INTEGER\n");
  ASSERT_TRUE(run.messages().empty());
  ASSERT_EQ(listLength(run.comp.tree.modules), 1u);
  TypeNode* t = typeOf(global(run.comp), "T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind, kTypeInteger);
  EXPECT_EQ(run.comp.tree.globalModule, global(run.comp));
}

// Assignments stand before, inside and between the two modules, so each one shows which module was
// current when it was read. C is the decisive case: it must be found in the global module and must
// not be found in M, which would fail if END left M current.
TEST(GrammarModules, HeaderMakesModuleCurrentAndEndReturnsToGlobal) {
  ParseRun run(
      "A ::= NULL\n"
      "M { iso standard 8571 } DEFINITIONS IMPLICIT TAGS ::= BEGIN\n"
      "  B ::= [1] INTEGER\n"
      "END\n"
      "C ::= BOOLEAN\n"
      "N DEFINITIONS EXPLICIT TAGS ::= BEGIN D ::= NULL END\n");
  ASSERT_TRUE(run.messages().empty());
  ModuleNode* m = findModule(run.comp, "M");
  ModuleNode* n = findModule(run.comp, "N");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(n, nullptr);
  // The tagging default is kept per module: IMPLICIT TAGS in M gives 0 and EXPLICIT TAGS in N
  // gives 1, so the second header must not change what the first one stored.
  EXPECT_EQ(m->explicitTags, 0);
  EXPECT_EQ(n->explicitTags, 1);
  EXPECT_NE(findType(global(run.comp), "A"), nullptr);
  EXPECT_NE(findType(m, "B"), nullptr);
  EXPECT_NE(findType(global(run.comp), "C"), nullptr);
  EXPECT_EQ(findType(m, "C"), nullptr);
  EXPECT_NE(findType(n, "D"), nullptr);
  // The input ends right after N's END, so this also covers the return to the global module when
  // nothing follows.
  EXPECT_EQ(run.comp.tree.currentModule, global(run.comp));
  // The assigned identifier is kept: two adjacent names followed by a
  // number make an OBJECT IDENTIFIER value.
  ASSERT_NE(m->assignedOid, nullptr);
  EXPECT_EQ(m->assignedOid->kind, kValueObjectIdentifier);
  EXPECT_EQ(listLength(static_cast<ListCell*>(m->assignedOid->data)), 3u);
}

// Imports are stored as one clause per FROM, not one per symbol. The three symbols A, b and C
// therefore make two clauses: the first holds A and b for module N, the second holds C for module
// O. The identifier { 1 2 } after N belongs to the first clause and must not be taken for the
// start of another.
TEST(GrammarModules, ExportsAndImports) {
  ParseRun run(
      "M DEFINITIONS ::= BEGIN\n"
      "  EXPORTS T, v;\n"
      "  IMPORTS A, b FROM N { 1 2 } C FROM O;\n"
      "  T ::= A\n"
      "  v INTEGER ::= b\n"
      "END\n");
  ASSERT_TRUE(run.messages().empty());
  ModuleNode* m = findModule(run.comp, "M");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(listLength(m->exports), 2u);
  EXPECT_EQ(nameOf(item<ExportEntry>(m->exports, 1)->nameToken), "v");
  ASSERT_EQ(listLength(m->imports), 2u);
  auto* first = item<ImportClause>(m->imports, 0);
  auto* second = item<ImportClause>(m->imports, 1);
  EXPECT_EQ(nameOf(first->moduleToken), "N");
  EXPECT_EQ(listLength(first->symbols), 2u);
  EXPECT_EQ(nameOf(item<ImportSymbol>(first->symbols, 1)->token), "b");
  EXPECT_EQ(nameOf(second->moduleToken), "O");
}

// An empty table is still a recorded assignment, with a null row list. Code that reads tables has
// to tell "not found" (a null assignment) from "found without rows" (null rows).
TEST(GrammarModules, EmptyAnyTableHasNoRows) {
  ParseRun run("--% T ANY_TABLE ::= { } %--\n--% U ANY_TABLE ::= { 1 A, 2 M.B } %--\n");
  ASSERT_TRUE(run.messages().empty());
  TableAssignment* t = findTable(global(run.comp), "T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rows, nullptr);
  TableAssignment* u = findTable(global(run.comp), "U");
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(listLength(u->rows), 2u);
  auto* row = item<TableRow>(u->rows, 1);
  EXPECT_EQ(row->value->kind, kValueNumber);
  EXPECT_EQ(row->type->kind, kTypeDefined);
  // M.B is kept as a reference marked as qualified. Neither M nor B exists in this source and no
  // message appears, so parsing alone does not resolve the name.
  EXPECT_EQ(static_cast<Reference*>(row->type->detail)->qualified, 1);
}

// The three tags cover the ways a mode can be given. With no keyword the mode stays kTagAsWritten,
// so the tree records that nothing was written and does not put the module's tagging default in
// its place.
TEST(GrammarTypes, TaggedImplicitInteger) {
  ParseRun run("T ::= [APPLICATION 5] IMPLICIT INTEGER\nU ::= [7] BOOLEAN\nV ::= [PRIVATE n] EXPLICIT NULL\n");
  ASSERT_TRUE(run.messages().empty());
  TypeNode* t = typeOf(global(run.comp), "T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind, kTypeTagged);
  EXPECT_EQ(t->tagClass, kClassApplication);
  EXPECT_EQ(t->tagNumber, 5);
  auto* spec = static_cast<TagSpec*>(t->detail);
  EXPECT_EQ(spec->mode, kTagImplicit);
  ASSERT_NE(spec->inner, nullptr);
  EXPECT_EQ(spec->inner->kind, kTypeInteger);
  TypeNode* u = typeOf(global(run.comp), "U");
  EXPECT_EQ(u->tagClass, kClassContext);
  EXPECT_EQ(static_cast<TagSpec*>(u->detail)->mode, kTagAsWritten);
  TypeNode* v = typeOf(global(run.comp), "V");
  auto* vspec = static_cast<TagSpec*>(v->detail);
  EXPECT_EQ(v->tagClass, kClassPrivate);
  // The tag number is given by the name n, whose value parsing does not look up. The 0 here only
  // fills the field; a reader must test valueRef before using tagNumber, since 0 is also a number
  // a tag can really have.
  EXPECT_EQ(v->tagNumber, 0);
  EXPECT_EQ(vspec->mode, kTagExplicit);
  ASSERT_NE(vspec->valueRef, nullptr);
  EXPECT_EQ(vspec->valueRef->kind, kValueDefined);
}

// One tag as written and the fields its TagSpec must hold. The meaning of the two parameters
// changes with the tag class, so they have to be read together with tagClass.
struct TagParamCase {
  const char* tag;
  uint8_t tagClass;
  // -1 means that no usable number was stored. It occurs when none is written, as in [ZELUNKNLT],
  // and when the hex string has a length the class does not take: ZELSEGISS stores six digits but
  // gives -1 for four, and ZELSEGLL stores four or six but gives -1 for two.
  int32_t number;
  // True when a name stands where the number would be. The number is then 0, not -1, which keeps
  // "given by reference" distinct from "no number".
  bool valueRef;
  // For ZELTL, ZELLT, ZELUNIQUE and ZELUNKNLT this is the length of the hex string in whole bytes,
  // that is, its digits halved and rounded down: 'C1'H gives 1 and the five digits of 'C1D2E'H
  // give 2. For the ZELSEG and ZELOccurs classes it is the decimal number instead, such as 512 or
  // 64. Otherwise it is -1.
  int32_t param1;
  // Plain numbers are repeated here, so [3] gives 3 and [ZELFLEN 12] gives 12. ZELSEGLL and the
  // ZELOccurs classes put the byte length here, since param1 holds their decimal number: 'ABCDEF'H
  // gives 3. The value for an unusable string differs by class: -1 for ZELSEGLL 'AB'H, but 0 for
  // the nine digits after ZELOccursWhileLKAHD, which need 36 bits and cannot fit the 32-bit
  // number.
  int32_t param2;
};

const TagParamCase kTagParams[] = {
    {"[3]", kClassContext, 3, false, -1, 3},
    {"[ZELTL 'C1'H]", kClassZelTL, 0xC1, false, 1, 1},
    {"[ZELLT 'C1D2E'H, 3]", kClassZelLT, 0xC1D2E, false, 2, 3},
    {"[ZELTL ref]", kClassZelTL, 0, true, -1, -1},
    {"[ZELLT ref, 2]", kClassZelLT, 0, true, -1, 2},
    {"[ZELFLEN 12]", kClassZelFLen, 12, false, -1, 12},
    {"[ZELLENGTH 2]", kClassZelLength, 2, false, -1, 2},
    {"[ZELUNIQUE 'ABCD'H]", kClassZelUnique, 0xABCD, false, 2, -1},
    {"[ZELUNIQUE ref]", kClassZelUnique, 0, true, -1, -1},
    {"[ZELUNKNLT]", kClassZelUnknLT, -1, false, -1, -1},
    {"[ZELUNKNLT ref]", kClassZelUnknLT, 0, true, -1, -1},
    {"[ZELUNKNLT 'C1'H]", kClassZelUnknLT, 0xC1, false, 1, -1},
    {"[ZELUNKNLT 'C1'H, '7F'H]", kClassZelUnknLT, 0xC1, false, 1, 0x7F},
    {"[ZELUNKNLT 'C1'H, '123456789'H]", kClassZelUnknLT, 0xC1, false, 1, -1},
    {"[ZELSEGISS 'ABCDEF'H, 512]", kClassZelSegIss, 0xABCDEF, false, 512, -1},
    {"[ZELSEGISS 'ABCD'H, 512]", kClassZelSegIss, -1, false, 512, -1},
    {"[ZELSEGISS ref, 100]", kClassZelSegIss, 0, true, 100, -1},
    {"[ZELSEGLL 'ABCD'H, 64]", kClassZelSegLL, 0xABCD, false, 64, 2},
    {"[ZELSEGLL 'ABCDEF'H, 64]", kClassZelSegLL, 0xABCDEF, false, 64, 3},
    {"[ZELSEGLL 'AB'H, 64]", kClassZelSegLL, -1, false, 64, -1},
    {"[ZELSEGLL ref, 64]", kClassZelSegLL, 0, true, 64, -1},
    {"[ZELSEGLL 1024]", kClassZelSegLL, -1, false, 1024, 0},
    {"[ZELOccursUntilLKAHD 'FF'H, 4]", kClassZelOccursUntil, 0xFF, false, 4, 1},
    {"[ZELOccursWhenLKAHD '01020304'H, 0]", kClassZelOccursWhen, 0x01020304, false, 0, 4},
    {"[ZELOccursWhileLKAHD '010203040'H, 2]", kClassZelOccursWhile, -1, false, 2, 0},
    {"[ZELOccursWhileLKAHD ref, 9]", kClassZelOccursWhile, 0, true, 9, -1},
};

// Only the tree is compared, not the messages, so a row whose string yields -1 must still produce
// a complete tagged type. The class is checked in both the type node and its TagSpec, because the
// two copies have to agree.
TEST(GrammarTags, ZeldParametersAreStoredInTheTagSpec) {
  for (const TagParamCase& c : kTagParams) {
    SCOPED_TRACE(c.tag);
    ParseOptions options;
    // The option is set for every row, including the plain [3], which shows that ordinary tags
    // keep working when the ZELD notation is switched on.
    options.zeld = true;
    ParseRun run(std::string("T ::= ") + c.tag + " SEQUENCE { }\n", options);
    TypeNode* t = typeOf(global(run.comp), "T");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->kind, kTypeTagged);
    auto* spec = static_cast<TagSpec*>(t->detail);
    EXPECT_EQ(spec->tagClass, c.tagClass);
    EXPECT_EQ(t->tagClass, c.tagClass);
    EXPECT_EQ(spec->number, c.number);
    EXPECT_EQ(spec->valueRef != nullptr, c.valueRef);
    EXPECT_EQ(spec->param1, c.param1);
    EXPECT_EQ(spec->param2, c.param2);
    EXPECT_EQ(t->tagNumber, c.valueRef ? 0 : c.number);
  }
}

// A brace list and the result expected for it. The count depends on the reading chosen: { a 1 } is
// a value list with one item, because name and number form one named value, while { 1 2 } has two
// components, because two numbers without a comma cannot form a list.
struct BraceCase {
  const char* value;
  uint8_t kind;       // kValueList or kValueObjectIdentifier
  size_t items;       // list cells or OID components
};

// A list that could be a value list is one; only one that cannot be is an
// OBJECT IDENTIFIER value.
const BraceCase kBraces[] = {
    {"{ }", kValueList, 0},
    {"{ 1, 2 }", kValueList, 2},
    {"{ 1 }", kValueList, 1},
    {"{ a }", kValueList, 1},
    {"{ a 1 }", kValueList, 1},           // one named value
    {"{ iso standard }", kValueList, 1},  // one named value (a reference)
    {"{ a 1, b c }", kValueList, 2},
    {"{ M.a }", kValueList, 1},
    {"{ a { 1, 2 }, b TRUE }", kValueList, 2},
    {"{ a(1) 2 }", kValueObjectIdentifier, 2},
    {"{ a b(2) }", kValueObjectIdentifier, 2},
    {"{ a b c }", kValueObjectIdentifier, 3},
    {"{ a b 3 d(4) }", kValueObjectIdentifier, 4},
    {"{ 1 2 }", kValueObjectIdentifier, 2},
    {"{ 1 3 6 1 }", kValueObjectIdentifier, 4},
    {"{ M.a 3 }", kValueObjectIdentifier, 2},
    {"{ M.a b M.c }", kValueObjectIdentifier, 3},
    {"{ iso(1) member-body(2) 840 }", kValueObjectIdentifier, 3},
    {"{ a(M.b) c }", kValueObjectIdentifier, 2},
};

// Neither reading may produce a message, so the choice between them is silent and a wrong one
// shows up only in the kind or the count. Both kinds keep a cell list in data, which is why one
// cast serves every row.
TEST(GrammarValues, BraceListRule) {
  for (const BraceCase& c : kBraces) {
    SCOPED_TRACE(c.value);
    ParseRun run(std::string("v T ::= ") + c.value + "\n");
    EXPECT_TRUE(run.messages().empty());
    ValueNode* v = valueOf(global(run.comp), "v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, c.kind);
    EXPECT_EQ(listLength(static_cast<ListCell*>(v->data)), c.items);
  }
}

// The cells of an OBJECT IDENTIFIER value are read as OidComponent, those of a value list as
// ValueNode, so code must look at the value's kind before it picks the item type. Here the flags
// tell which fields of a component are filled.
TEST(GrammarValues, OidComponentsKeepTheirForms) {
  ParseRun run("v T ::= { iso b(2) 3 M.c d }\n");
  ASSERT_TRUE(run.messages().empty());
  ValueNode* v = valueOf(global(run.comp), "v");
  ASSERT_NE(v, nullptr);
  auto* list = static_cast<ListCell*>(v->data);
  ASSERT_EQ(listLength(list), 5u);
  auto* c0 = item<OidComponent>(list, 0);
  // A plain name is stored in two ways within this list: iso in front is a name without a
  // reference, whereas d at the end is a reference without a name. Code that handles plain names
  // has to accept both forms.
  EXPECT_TRUE(c0->hasName && !c0->hasNumber && !c0->hasValueRef);
  auto* c1 = item<OidComponent>(list, 1);
  EXPECT_TRUE(c1->hasName && c1->hasNumber);
  EXPECT_EQ(c1->numberToken.number, 2);
  auto* c2 = item<OidComponent>(list, 2);
  EXPECT_TRUE(!c2->hasName && c2->hasNumber);
  auto* c3 = item<OidComponent>(list, 3);
  EXPECT_TRUE(c3->hasValueRef);
  EXPECT_EQ(static_cast<Reference*>(c3->valueRef->data)->qualified, 1);
  auto* c4 = item<OidComponent>(list, 4);
  EXPECT_TRUE(c4->hasValueRef && !c4->hasName);
}

// T, M and other are not defined anywhere in the source, yet no message is expected: building the
// tree needs only the form of a value, not what its names stand for.
TEST(GrammarValues, EveryValueForm) {
  ParseRun run(
      "a T ::= TRUE\nb T ::= FALSE\nc T ::= -7\nd T ::= '0A1'H\ne T ::= '1010'B\n"
      "f T ::= NULL\ng T ::= \"text\"\nh T ::= MINUS-INFINITY\ni T ::= alt : 5\n"
      "j T ::= INTEGER : 5\nk T ::= other\nl T ::= M.other\nm T ::= { x 1, 2 }\n");
  ASSERT_TRUE(run.messages().empty());
  struct Expect { const char* name; uint8_t kind; };
  // What stands before the colon decides between two similar forms: the identifier in "alt : 5"
  // gives a choice value, the type in "INTEGER : 5" a typed value. A plain and a qualified
  // reference (k and l) share one kind.
  const Expect expected[] = {
      {"a", kValueTrue}, {"b", kValueFalse}, {"c", kValueNumber}, {"d", kValueHexString},
      {"e", kValueBitString}, {"f", kValueNull}, {"g", kValueCharacterString},
      {"h", kValueMinusInfinity}, {"i", kValueChoice}, {"j", kValueTyped},
      {"k", kValueDefined}, {"l", kValueDefined}, {"m", kValueList}};
  for (const Expect& e : expected) {
    ValueNode* v = valueOf(global(run.comp), e.name);
    ASSERT_NE(v, nullptr) << e.name;
    EXPECT_EQ(v->kind, e.kind) << e.name;
  }
  ValueNode* m = valueOf(global(run.comp), "m");
  auto* first = item<ValueNode>(static_cast<ListCell*>(m->data), 0);
  // Naming is recorded for each item, so one list can mix both forms: in { x 1, 2 } the first item
  // carries the name x and the second has none.
  EXPECT_EQ(first->named, 1);
  EXPECT_EQ(nameOf(first->nameToken), "x");
  EXPECT_EQ(item<ValueNode>(static_cast<ListCell*>(m->data), 1)->named, 0);
}

// Several pairs differ only in what follows the same keyword: SET OF A and SET { a A } must get
// different kinds, as must SEQUENCE OF A and the empty SEQUENCE { }.
TEST(GrammarTypes, EveryTypeKind) {
  ParseRun run(
      "A ::= BOOLEAN\nB ::= INTEGER { x(1), y(z) }\nC ::= ENUMERATED { a(0) }\n"
      "D ::= SET OF A\nE ::= SEQUENCE OF A\nF ::= SET { a A }\nG ::= SEQUENCE { }\n"
      "H ::= OCTET STRING\nI ::= BIT STRING { b(0) }\nJ ::= OBJECT IDENTIFIER\n"
      "K ::= CHOICE { a A, b B }\nL ::= NULL\nN ::= ANY DEFINED BY x\nO ::= REAL\n"
      "P ::= IA5String\nQ ::= c < K\nR ::= M.T\nS ::= EXTERNAL\nU ::= UTCTime\n");
  ASSERT_TRUE(run.messages().empty());
  struct Expect { const char* name; uint8_t kind; };
  const Expect expected[] = {
      {"A", kTypeBoolean}, {"B", kTypeInteger}, {"C", kTypeEnumerated}, {"D", kTypeSetOf},
      {"E", kTypeSequenceOf}, {"F", kTypeSet}, {"G", kTypeSequence}, {"H", kTypeOctetString},
      {"I", kTypeBitString}, {"J", kTypeObjectIdentifier}, {"K", kTypeChoice},
      {"L", kTypeNull}, {"N", kTypeAny}, {"O", kTypeReal}, {"P", kTypeCharacterString},
      {"Q", kTypeSelection}, {"R", kTypeDefined}, {"S", kTypeExternal},
      {"U", kTypeCharacterString}};
  for (const Expect& e : expected) {
    TypeNode* t = typeOf(global(run.comp), e.name);
    ASSERT_NE(t, nullptr) << e.name;
    EXPECT_EQ(t->kind, e.kind) << e.name;
  }
  // IA5String and UTCTime share the kind kTypeCharacterString, so only the tag number tells them
  // apart. 22 and 23 are their universal tag numbers in ASN.1.
  EXPECT_EQ(typeOf(global(run.comp), "P")->tagNumber, 22);
  EXPECT_EQ(typeOf(global(run.comp), "U")->tagNumber, 23);
  // What detail points to depends on the kind: a list of named numbers for this INTEGER, an
  // AnyDefinedBy record for N below. A cast that does not match the kind would read the wrong
  // record.
  auto* numbers = static_cast<ListCell*>(typeOf(global(run.comp), "B")->detail);
  ASSERT_EQ(listLength(numbers), 2u);
  // y(z) names its number through a reference, while x(1) holds it in numberToken. A reader has to
  // look at valueRef first to know which of the two applies.
  EXPECT_NE(item<NamedNumber>(numbers, 1)->valueRef, nullptr);
  EXPECT_EQ(item<NamedNumber>(numbers, 0)->numberToken.number, 1);
  auto* any = static_cast<AnyDefinedBy*>(typeOf(global(run.comp), "N")->detail);
  EXPECT_EQ(any->definedBy, 1);
  EXPECT_EQ(nameOf(any->identifierToken), "x");
}

// A component with nothing after its type is mandatory. DEFAULT sets the mode and also stores the
// value, here the number 3, so the mode tells a reader when defaultValue is to be used.
TEST(GrammarTypes, ComponentsAndModes) {
  ParseRun run("T ::= SEQUENCE { a INTEGER, b BOOLEAN OPTIONAL, c INTEGER DEFAULT 3 }\n");
  ASSERT_TRUE(run.messages().empty());
  auto* list = static_cast<ListCell*>(typeOf(global(run.comp), "T")->detail);
  ASSERT_EQ(listLength(list), 3u);
  EXPECT_EQ(item<NamedType>(list, 0)->mode, kMandatory);
  EXPECT_EQ(item<NamedType>(list, 1)->mode, kOptional);
  EXPECT_EQ(item<NamedType>(list, 2)->mode, kDefault);
  EXPECT_EQ(item<NamedType>(list, 2)->defaultValue->kind, kValueNumber);
}

// The place of SIZE decides what it limits. Before OF it goes to the collection's own size list,
// so T limits the number of elements; in U it follows INTEGER and is attached to the element type,
// leaving the collection's size null.
TEST(GrammarConstraints, SizeBeforeOfBecomesCollectionSize) {
  ParseRun run("T ::= SEQUENCE SIZE (1..10) OF INTEGER\nU ::= SET OF INTEGER (SIZE (1..8))\n");
  ASSERT_TRUE(run.messages().empty());
  auto* spec = static_cast<CollectionSpec*>(typeOf(global(run.comp), "T")->detail);
  ASSERT_EQ(listLength(spec->size), 1u);
  auto* size = item<ConstraintElement>(spec->size, 0);
  EXPECT_EQ(size->kind, kConstraintSize);
  // A size constraint is nested: the outer element only says SIZE, and its data is another
  // constraint list, which here holds the single range 1..10.
  EXPECT_EQ(listLength(static_cast<ListCell*>(size->data)), 1u);
  EXPECT_EQ(spec->element->kind, kTypeInteger);
  // A constraint after the element type belongs to the element.
  auto* u = static_cast<CollectionSpec*>(typeOf(global(run.comp), "U")->detail);
  EXPECT_EQ(u->size, nullptr);
  ASSERT_EQ(listLength(u->element->constraints), 1u);
  EXPECT_EQ(item<ConstraintElement>(u->element->constraints, 0)->kind, kConstraintSize);
}

// Alternatives form a flat list, so (1 | 3..5) gives two elements: a single value and a range. MIN
// and MAX have bound kinds of their own and are not turned into numbers.
TEST(GrammarConstraints, RangesAndAlternatives) {
  ParseRun run("A ::= INTEGER (MIN..<10)\nB ::= INTEGER (1 | 3..5)\nC ::= INTEGER (0<..MAX)\n");
  ASSERT_TRUE(run.messages().empty());
  ListCell* a = typeOf(global(run.comp), "A")->constraints;
  ASSERT_EQ(listLength(a), 1u);
  auto* range = item<ConstraintElement>(a, 0);
  ASSERT_EQ(range->kind, kConstraintRange);
  auto* pair = static_cast<RangePair*>(range->data);
  EXPECT_EQ(pair->lower->kind, kBoundMin);
  EXPECT_EQ(pair->upper->kind, kBoundValue);
  // The "<" belongs to the bound it touches: in MIN..<10 the upper bound is exclusive, in 0<..MAX
  // the lower one.
  EXPECT_EQ(pair->upper->exclusive, 1);
  // Columns count from 1: INTEGER fills 7 to 13, the parenthesis is at 15, MIN at 16 to 18 and the
  // two dots at 19 and 20. The bound's position is therefore its "<" and not the 10 that follows.
  EXPECT_EQ(pair->upper->pos.column, 21);  // the "<"
  ListCell* b = typeOf(global(run.comp), "B")->constraints;
  ASSERT_EQ(listLength(b), 2u);
  EXPECT_EQ(item<ConstraintElement>(b, 0)->kind, kConstraintSingle);
  EXPECT_EQ(item<ConstraintElement>(b, 1)->kind, kConstraintRange);
  auto* c =
      static_cast<RangePair*>(item<ConstraintElement>(typeOf(global(run.comp), "C")->constraints, 0)->data);
  EXPECT_EQ(c->lower->exclusive, 1);
  EXPECT_EQ(c->upper->kind, kBoundMax);
}

// These forms are accepted without a message but not stored. A type whose only constraint was
// dropped has a null list, just like a type written without one, so later code cannot tell from
// the tree that something was there.
TEST(GrammarConstraints, DroppedConstraintsLeaveNoRecord) {
  ParseRun run(
      "A ::= IA5String (FROM (\"abc\"))\nB ::= INTEGER (INCLUDES C)\n"
      "D ::= SEQUENCE OF INTEGER (WITH COMPONENT (1..4))\n"
      "E ::= F (WITH COMPONENTS { ..., a PRESENT, b (1) ABSENT, c })\n"
      "G ::= INTEGER (FROM (\"a\") | 5)\n");
  ASSERT_TRUE(run.messages().empty());
  for (const char* name : {"A", "B", "D", "E"}) {
    ASSERT_NE(typeOf(global(run.comp), name), nullptr) << name;
    EXPECT_EQ(typeOf(global(run.comp), name)->constraints, nullptr) << name;
  }
  // Dropping works per alternative, not per constraint: FROM leaves no record while the 5 beside
  // it stays, which gives one element for two alternatives.
  EXPECT_EQ(listLength(typeOf(global(run.comp), "G")->constraints), 1u);
}

}  // namespace

namespace {

// A type reference followed by neither "::=" nor a module header makes no
// module: the global module stays current and takes the next assignment.
TEST(GrammarModules, BrokenHeaderMakesNoModule) {
  // Both messages are compared in full and in order, so a change to wording, column widths or
  // sequence breaks this test. The first points at X in column 10, the second at column 11, just
  // behind it. Finding T afterwards shows that parsing recovers in time to take the assignment on
  // the next line.
  ParseRun run("Misspelt X FROM N;\nT ::= NULL\n");
  EXPECT_EQ(run.messages(), (std::vector<std::string>{
                                "   1  10 E4 ZELC0452 syntax error",
                                "   1  11 E4 ZELC0424 Expected an assignment"}));
  EXPECT_EQ(findModule(run.comp, "Misspelt"), nullptr);
  EXPECT_EQ(listLength(run.comp.tree.modules), 1u);
  EXPECT_NE(findType(findModule(run.comp, "GLOBAL-MODULE"), "T"), nullptr);
}

}  // namespace
