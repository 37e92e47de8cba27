// Syntax tree: name table, symbol string table, lists, fragments, the
// duplicate rule, value records and the type constructors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "front/diag.h"
#include "front/lexer.h"
#include "front/tree.h"
#include "test_support.h"

namespace {

// Builds a token by hand in place of one from the lexer. A null `text` stays null; other text is
// interned, so tokens with equal names share one pointer. Fields not set here are zero from the
// value initialisation.
TokenValue token(Compilation& comp, int code, const char* text, int line, int column) {
  TokenValue t{};
  t.code = code;
  t.text = text ? internName(comp, text) : nullptr;
  t.pos = SourcePos{line, column};
  return t;
}

// Text stays null and only `number` carries the value, which may be negative, as LiteralRecords
// needs.
TokenValue numberToken(Compilation& comp, int32_t value, int line = 1, int column = 1) {
  TokenValue t = token(comp, TK_NUMBER, nullptr, line, column);
  t.number = value;
  return t;
}

// Hex dump of the first `size` bytes of the item's record, such as "22 01". The record must be
// non-null and at least `size` bytes long, since nothing here checks it. A byte takes at most four
// characters with its space and NUL, well within the buffer.
std::string bytes(const FragmentItem* item, size_t size) {
  std::string out;
  char buffer[8];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(buffer, sizeof buffer, i ? " %02X" : "%02X", item->record[i]);
    out += buffer;
  }
  return out;
}

// Flattens a list into its item pointers, so one comparison checks both contents and order. A null
// list gives an empty vector.
std::vector<void*> items(const ListCell* list) {
  std::vector<void*> out;
  for (; list; list = list->next) out.push_back(list->item);
  return out;
}

}  // namespace

// Comparing addresses can replace comparing text only if equal names are stored once per
// compilation, so the checks here are on pointers.
TEST(Names, InterningGivesOneSharedCopy) {
  FrontRun run;
  char buffer[] = "Alpha";
  const char* a = internName(run.comp, buffer);
  buffer[0] = 'X';  // the table keeps its own copy
  EXPECT_STREQ(a, "Alpha");
  EXPECT_EQ(internName(run.comp, "Alpha"), a);
  // The length argument cuts the name after 5 characters, leaving "Alpha".
  EXPECT_EQ(internName(run.comp, "Alpha-beta", 5), a);
  EXPECT_NE(internName(run.comp, "alpha"), a);
  EXPECT_EQ(internName(run.comp, ""), internName(run.comp, ""));
}

// Each name takes its length plus a NUL: GLOBAL-MODULE fills 0 to 13, AB starts at 14, C at 17,
// the empty name at 19 and D at 20, which ends the table at 22. Asking for a known name adds
// nothing, so the second AB leaves the count at five.
TEST(Symbols, OffsetsInRegistrationOrderAndRunningTotal) {
  FrontRun run;
  newGlobalModule(run.comp);
  EXPECT_EQ(symbolOffset(run.comp, "GLOBAL-MODULE"), 0);
  EXPECT_EQ(symbolOffset(run.comp, "AB"), 14);
  EXPECT_EQ(symbolOffset(run.comp, "C"), 17);
  char copy[] = "AB";  // compared by content, not by pointer
  EXPECT_EQ(symbolOffset(run.comp, copy), 14);
  EXPECT_EQ(symbolOffset(run.comp, ""), 19);
  EXPECT_EQ(symbolOffset(run.comp, "D"), 20);
  EXPECT_EQ(symbolCount(run.comp), 5u);
  EXPECT_STREQ(symbolName(run.comp, 1), "AB");
  EXPECT_EQ(symbolOffsetAt(run.comp, 4), 20);
  EXPECT_EQ(symbolTotalLength(run.comp), 22u);
}

// Offsets are 16 bits wide while the total is not. N00006553 starts at 65530, and the next name,
// at 65540, is given offset 4. No global module is made here, so the first name starts at 0.
TEST(Symbols, OffsetsWrapAt16BitsWhileTheTotalKeepsCounting) {
  FrontRun run;
  // 7000 names of 9 characters plus NUL: 70000 bytes in all.
  uint32_t expected = 0;
  for (int i = 0; i < 7000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%08d", i);
    EXPECT_EQ(symbolOffset(run.comp, name), static_cast<uint16_t>(expected)) << i;
    expected += 10;
  }
  EXPECT_EQ(symbolTotalLength(run.comp), 70000u);
  // An existing name is still found by its content after the wrap: 69990 - 65536 gives 4454.
  EXPECT_EQ(symbolOffset(run.comp, "N00006999"), static_cast<uint16_t>(69990));
}

// Appending has to work for a single cell, a whole chain and null, and must reach the true end
// even when a linked chain has grown since.
TEST(Lists, AppendKeepsOrderForCellsAndChains) {
  FrontRun run;
  int v[8];
  ListCell* a = nullptr;
  // Null appended to an empty list leaves it empty.
  EXPECT_EQ(appendCell(&a, nullptr), nullptr);
  appendCell(&a, newCell(run.comp, &v[0]));
  appendCell(&a, newCell(run.comp, &v[1]));
  ListCell* b = newCell(run.comp, &v[2]);
  appendCell(&b, newCell(run.comp, &v[3]));
  EXPECT_EQ(appendCell(&a, b), a);  // a chain is linked, not copied
  appendCell(&b, newCell(run.comp, &v[4]));  // grows through the inner head: a's tail is stale now
  // Linking at a remembered tail of v[3] would cut off v[4], so the append has to end up behind
  // the real last cell.
  appendCell(&a, newCell(run.comp, &v[5]));
  EXPECT_EQ(items(a), (std::vector<void*>{&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}));
  ListCell* empty = nullptr;
  EXPECT_EQ(appendCell(&a, empty), a);
}

// Besides order, the size makes slow appends show: walking from the head every time would follow
// about 20 billion links for 200000 cells.
TEST(Lists, ManyAppendsStayInOrder) {
  FrontRun run;
  ListCell* list = nullptr;
  // Static because 800 KB of 4-byte ints is a lot to put on the stack.
  static int values[200000];
  for (int& x : values) appendCell(&list, newCell(run.comp, &x));
  int i = 0;
  // ASSERT stops at the first mismatch instead of reporting every later cell as well.
  for (ListCell* c = list; c; c = c->next, ++i) ASSERT_EQ(c->item, &values[i]);
  EXPECT_EQ(i, 200000);
}

TEST(ListsDeathTest, NullHeadPointerIsAnAssertion) {
  // The threadsafe style starts the test binary afresh for the death test instead of carrying on
  // straight after a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is matched against what the dying process writes to stderr, so the file name and
  // line number in the assertion message are part of the expected behaviour.
  EXPECT_DEATH(appendCell(nullptr, nullptr), "head != NULL, file zelcsmtl, line 360");
}

// Appending the head of a chain brings its followers along: 44 hangs behind 35 before 35 joins the
// main chain, and 6 must then land behind 44.
TEST(Fragments, ChainsAppendInOrder) {
  FrontRun run;
  FragmentItem* chain = nullptr;
  FragmentItem* a = newFragment(run.comp, 2, newRecordBytes(run.comp, 2, 4));
  // A marker holds a place in the chain without any record bytes; its code shows up as 46 in the
  // list below.
  FragmentItem* marker = newFragment(run.comp, kPositionMarker, nullptr);
  FragmentItem* inner = newFragment(run.comp, 35, newRecordBytes(run.comp, 35, 1));
  appendFragment(&inner, newFragment(run.comp, 44, newRecordBytes(run.comp, 44, 1)));
  appendFragment(&chain, a);
  appendFragment(&chain, marker);
  appendFragment(&chain, inner);
  appendFragment(&chain, newFragment(run.comp, 6, newRecordBytes(run.comp, 6, 1)));
  std::vector<int> codes;
  for (FragmentItem* f = chain; f; f = f->next) codes.push_back(f->recordCode);
  EXPECT_EQ(codes, (std::vector<int>{2, 46, 35, 44, 6}));
  EXPECT_EQ(marker->record, nullptr);
  ModuleNode* m = newGlobalModule(run.comp);
  // Both patches name the same record address. Neither replaces the other, and they stay in the
  // order they were added.
  addPatch(run.comp, m, a->record + 2, marker);
  addPatch(run.comp, m, a->record + 2, inner);
  ASSERT_EQ(items(m->patches).size(), 2u);
  EXPECT_EQ(static_cast<PatchEntry*>(m->patches->next->item)->target, inner);
}

// Digits past the eighth are ignored, so 123456789 reads as 0x12345678. Shorter input is not
// padded on the right: A is 10, and empty text gives 0.
TEST(HexToNumber, FirstEightDigitsBigEndian) {
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {{"7FFFFFFF", 2147483647u}, {"123456789", 0x12345678u}, {"", 0},
               {"A", 10},                 {"FFFFFFFF", 0xFFFFFFFFu}, {"00C1", 0xC1}};
  for (const Case& c : cases) EXPECT_EQ(hexToNumber(c.text), c.value) << c.text;
}

// The record is the kind, the byte count, the number of unused bits in the last byte, then the
// data packed from the high bit down. ABC is 12 bits, so it takes 2 bytes with 4 bits unused: AB
// C0. An empty string keeps the three header bytes with both counts 0.
TEST(Values, StringPacking) {
  struct Case {
    uint8_t kind;
    const char* digits;
    const char* record;
  } cases[] = {
      {kValueHexString, "ABC", "24 02 04 AB C0"},
      {kValueHexString, "AB", "24 01 00 AB"},
      {kValueHexString, "", "24 00 00"},
      {kValueBitString, "1010", "25 01 04 A0"},
      {kValueBitString, "", "25 00 00"},
      {kValueBitString, "10101010", "25 01 00 AA"},
      {kValueBitString, "110011001100", "25 02 04 CC C0"},
      {kValueBitString, "1", "25 01 07 80"},
  };
  for (const Case& c : cases) {
    // A new run for each case ties the empty-listing check to that case alone.
    FrontRun run;
    newGlobalModule(run.comp);
    // The token is an HSTRING even for the bit strings; the packing follows the kind argument.
    ValueNode* v = newStringValue(run.comp, token(run.comp, TK_HSTRING, nullptr, 1, 1), c.kind, c.digits);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, c.kind);
    EXPECT_STREQ(static_cast<const char*>(v->data), c.digits);
    // Three header bytes plus the data byte count held in the record itself, so ABC gives 3 + 2 =
    // 5.
    size_t size = 3 + v->fragment->record[1];
    EXPECT_EQ(bytes(v->fragment, size), c.record) << c.digits;
    EXPECT_EQ(run.listing(), "");
  }
}

TEST(Values, StringBuilderRejectsOtherKinds) {
  FrontRun run;
  newGlobalModule(run.comp);
  ValueNode* v =
      newStringValue(run.comp, token(run.comp, TK_CSTRING, nullptr, 4, 9), kValueCharacterString, "x");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->fragment->recordCode, kPositionMarker);
  EXPECT_EQ(v->fragment->record, nullptr);
  EXPECT_EQ(run.listing(), "   4   9 E4 ZELC0402 Internal error: mkstrv:1  \n");
}

TEST(Values, LiteralRecords) {
  FrontRun run;
  newGlobalModule(run.comp);
  ValueNode* n = newNumberValue(run.comp, numberToken(run.comp, -2));
  EXPECT_EQ(*static_cast<int32_t*>(n->data), -2);
  // Code 0x20, three zero bytes, then the value as four bytes with the low byte first: -2 is FE FF
  // FF FF.
  EXPECT_EQ(bytes(n->fragment, 8), "20 00 00 00 FE FF FF FF");
  EXPECT_EQ(bytes(newBooleanValue(run.comp, token(run.comp, TK_TRUE, nullptr, 1, 1))->fragment, 2), "22 01");
  // TRUE and FALSE share record code 0x22 and differ in the second byte.
  ValueNode* f = newBooleanValue(run.comp, token(run.comp, TK_FALSE, nullptr, 1, 1));
  EXPECT_EQ(f->kind, kValueFalse);
  EXPECT_EQ(bytes(f->fragment, 2), "22 00");
  EXPECT_EQ(bytes(newNullValue(run.comp, token(run.comp, TK_NULL, nullptr, 1, 1))->fragment, 1), "23");
  TokenValue s = token(run.comp, TK_CSTRING, nullptr, 1, 1);
  s.text = "hello";
  ValueNode* c = newCharacterStringValue(run.comp, s);
  // The record holds the length, 5, and not the characters: bytes 2 and 3 give the text's offset
  // in the symbol table, low byte first.
  EXPECT_EQ(c->fragment->record[1], 5);
  uint16_t offset = static_cast<uint16_t>(c->fragment->record[2] | c->fragment->record[3] << 8);
  EXPECT_EQ(offset, symbolOffset(run.comp, "hello"));
  // Without an inner value no choice value is made, so a failure further down passes upward as
  // null.
  EXPECT_EQ(newChoiceValue(run.comp, token(run.comp, TK_LCIDENT, "a", 1, 1), nullptr), nullptr);
  ValueNode* choice = newChoiceValue(run.comp, token(run.comp, TK_LCIDENT, "a", 1, 1), n);
  EXPECT_EQ(choice->fragment->recordCode, 42);
  EXPECT_EQ(static_cast<ChoiceValue*>(choice->data)->value, n);
}

// The value is built the same way at both levels, with record code 44; only the warning depends on
// the level, printed at 2 and left out at 3.
TEST(Values, RealSpecialsWarnAtLevelTwo) {
  for (int level : {2, 3}) {
    FrontRun run("", false, level);
    newGlobalModule(run.comp);
    ValueNode* v =
        newInfinityValue(run.comp, token(run.comp, TK_PLUS_INFINITY, nullptr, 6, 3), kValuePlusInfinity);
    EXPECT_EQ(v->kind, kValuePlusInfinity);
    EXPECT_EQ(v->fragment->recordCode, 44);
    EXPECT_EQ(run.listing(),
              level == 2 ? "   6   3 W2 ZELC0201 real value not supported at runtime\n" : "");
  }
}

// The global module comes first in the module list, and its name takes offsets 0 to 13 in the
// symbol table, which puts M at 14.
TEST(Modules, GlobalModuleFirstThenSourceOrder) {
  FrontRun run;
  ModuleNode* g = newGlobalModule(run.comp);
  EXPECT_STREQ(g->nameToken.text, "GLOBAL-MODULE");
  EXPECT_EQ(g->nameToken.code, TK_TYPEREFERENCE);
  EXPECT_EQ(g->nameToken.pos.line, 0);
  EXPECT_EQ(run.comp.tree.globalModule, g);
  ModuleNode* m = newModule(run.comp, token(run.comp, TK_TYPEREFERENCE, "M", 2, 1), nullptr);
  EXPECT_EQ(m->explicitTags, 1);
  // Making a module also makes it the current one, so the assignments that follow are filed under
  // it.
  EXPECT_EQ(run.comp.tree.currentModule, m);
  EXPECT_EQ(items(run.comp.tree.modules), (std::vector<void*>{g, m}));
  EXPECT_EQ(symbolOffset(run.comp, "M"), 14);
}

// Names clash within one module in two groups: types and tables share one, values have their own,
// and imported names count in both. A clash returns null and reports where the earlier definition
// stands.
TEST(Assignments, DuplicateRule) {
  FrontRun run;
  newGlobalModule(run.comp);
  ModuleNode* m = newModule(run.comp, token(run.comp, TK_TYPEREFERENCE, "M", 1, 1), nullptr);
  // IMPORTS X FROM Other;
  m->imports =
      newImportClause(run.comp, newImportSymbol(run.comp, token(run.comp, TK_TYPEREFERENCE, "X", 2, 9)),
                      token(run.comp, TK_TYPEREFERENCE, "Other", 2, 16));
  // Makes a new INTEGER type on each call, so no two assignments share a type node.
  auto integer = [&] {
    return newBuiltinType(run.comp, token(run.comp, TK_INTEGER, nullptr, 1, 1), kTypeInteger, nullptr);
  };
  TypeAssignment* t = newTypeAssignment(run.comp, token(run.comp, TK_TYPEREFERENCE, "T", 3, 1), integer());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->fragments->recordCode, 2);
  // The name's symbol offset sits in bytes 2 and 3 of the record, low byte first.
  EXPECT_EQ(t->fragments->record[2] | t->fragments->record[3] << 8, symbolOffset(run.comp, "T"));
  // An ANY_TABLE of the same name clashes; a value of that name does not.
  EXPECT_EQ(newTableAssignment(run.comp, token(run.comp, TK_TYPEREFERENCE, "T", 5, 1), nullptr), nullptr);
  // One value node serves both attempts below, so the second can fail on its name alone.
  ValueNode* one = newNumberValue(run.comp, numberToken(run.comp, 1));
  EXPECT_NE(newValueAssignment(run.comp, token(run.comp, TK_LCIDENT, "T", 6, 1), integer(), one), nullptr);
  EXPECT_EQ(newValueAssignment(run.comp, token(run.comp, TK_LCIDENT, "T", 7, 2), integer(), one), nullptr);
  // Imported names clash with types and values.
  EXPECT_EQ(newTypeAssignment(run.comp, token(run.comp, TK_TYPEREFERENCE, "X", 8, 1), integer()), nullptr);
  // A failed assignment is not made and hides nothing.
  EXPECT_EQ(newTypeAssignment(run.comp, token(run.comp, TK_TYPEREFERENCE, "U", 9, 1), nullptr), nullptr);
  EXPECT_NE(newTypeAssignment(run.comp, token(run.comp, TK_TYPEREFERENCE, "U", 10, 1), integer()), nullptr);
  // A duplicate is reported even when its type failed.
  EXPECT_EQ(newTypeAssignment(run.comp, token(run.comp, TK_TYPEREFERENCE, "U", 11, 4), nullptr), nullptr);
  // A table with no rows is made.
  TableAssignment* table =
      newTableAssignment(run.comp, token(run.comp, TK_TYPEREFERENCE, "Tab", 12, 1), nullptr);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->fragments->recordCode, 30);
  // Another module may reuse every name.
  newModule(run.comp, token(run.comp, TK_TYPEREFERENCE, "N", 13, 1), nullptr);
  EXPECT_NE(newTypeAssignment(run.comp, token(run.comp, TK_TYPEREFERENCE, "T", 14, 1), integer()), nullptr);
  EXPECT_EQ(run.listing(),
            "   5   1 E4 ZELC0401 \"T\" has a duplicate definition at line 3, column 1\n"
            "   7   2 E4 ZELC0401 \"T\" has a duplicate definition at line 6, column 1\n"
            "   8   1 E4 ZELC0401 \"X\" has a duplicate definition at line 2, column 9\n"
            "  11   4 E4 ZELC0401 \"U\" has a duplicate definition at line 10, column 1\n");
  // T and U are the types, T the value and Tab the table; rejected assignments leave nothing
  // behind in the lists.
  EXPECT_EQ(items(m->types).size(), 2u);
  EXPECT_EQ(items(m->values).size(), 1u);
  EXPECT_EQ(items(m->tables).size(), 1u);
}

// Assignments are filed under whatever currentModule points to, so setting it back to the global
// module by hand stands in for the end of M.
TEST(Assignments, OutsideAModuleGoToTheGlobalModule) {
  FrontRun run;
  ModuleNode* g = newGlobalModule(run.comp);
  newModule(run.comp, token(run.comp, TK_TYPEREFERENCE, "M", 1, 1), nullptr);
  run.comp.tree.currentModule = g;  // after END
  newTypeAssignment(
      run.comp, token(run.comp, TK_TYPEREFERENCE, "T", 3, 1),
      newBuiltinType(run.comp, token(run.comp, TK_BOOLEAN, nullptr, 3, 6), kTypeBoolean, nullptr));
  EXPECT_EQ(items(g->types).size(), 1u);
}

// Kinds with a tag number of their own get class 1, such as 1 and 2 for INTEGER; the others get
// class 15 and number 0. The last four kinds also differ in not starting out as their own resolved
// type, which CHOICE and ANY do.
TEST(Types, BuiltinTagsByKind) {
  FrontRun run;
  newGlobalModule(run.comp);
  struct Case {
    uint8_t kind;
    int tagClass, number;
    bool resolvedSelf;
  } cases[] = {
      {kTypeInteger, 1, 2, true},   {kTypeBoolean, 1, 1, true},      {kTypeEnumerated, 1, 10, true},
      {kTypeOctetString, 1, 4, true}, {kTypeBitString, 1, 3, true},  {kTypeObjectIdentifier, 1, 6, true},
      {kTypeNull, 1, 5, true},      {kTypeReal, 1, 9, true},         {kTypeExternal, 1, 8, true},
      {kTypeChoice, 15, 0, true},   {kTypeAny, 15, 0, true},         {kTypeSequence, 15, 0, false},
      {kTypeSet, 15, 0, false},     {kTypeSequenceOf, 15, 0, false}, {kTypeSetOf, 15, 0, false},
  };
  for (const Case& c : cases) {
    // The token is INTEGER for every case, so kind and tag must come from the kind argument; the
    // token supplies the position.
    TypeNode* t = newBuiltinType(run.comp, token(run.comp, TK_INTEGER, nullptr, 2, 7), c.kind, nullptr);
    EXPECT_EQ(t->kind, c.kind);
    EXPECT_EQ(t->tagClass, c.tagClass) << int(c.kind);
    EXPECT_EQ(t->tagNumber, c.number) << int(c.kind);
    EXPECT_EQ(t->resolvedType == t, c.resolvedSelf) << int(c.kind);
    EXPECT_EQ(t->pos.line, 2);
    EXPECT_EQ(t->pos.column, 7);
  }
  TypeNode* ia5 = newCharacterStringType(run.comp, token(run.comp, TK_IA5String, "IA5String", 1, 1), 22);
  EXPECT_EQ(ia5->kind, kTypeCharacterString);
  // The detail is the interned name itself, so comparing pointers is enough.
  EXPECT_EQ(ia5->detail, internName(run.comp, "IA5String"));
  EXPECT_EQ(ia5->tagNumber, 22);
}

// A tagged type takes two steps: newTaggedType makes the outer node from the class and tag, then
// attachTagged joins it to the inner type with a mode and returns that same outer node.
TEST(Types, TaggedTypes) {
  FrontRun run;
  newGlobalModule(run.comp);
  TypeNode* inner =
      newBuiltinType(run.comp, token(run.comp, TK_INTEGER, nullptr, 1, 20), kTypeInteger, nullptr);
  TypeNode* tagged = newTaggedType(run.comp, token(run.comp, TK_LBRACKET, nullptr, 1, 1), kClassApplication,
                                   newTagSpec(run.comp, 5, nullptr, -1, 5));
  EXPECT_EQ(attachTagged(kTagImplicit, tagged, inner), tagged);
  auto* spec = static_cast<TagSpec*>(tagged->detail);
  EXPECT_EQ(tagged->kind, kTypeTagged);
  EXPECT_EQ(tagged->tagClass, kClassApplication);
  EXPECT_EQ(tagged->tagNumber, 5);
  EXPECT_EQ(tagged->resolvedType, tagged);
  EXPECT_EQ(spec->mode, kTagImplicit);
  EXPECT_EQ(spec->inner, inner);
  // A tag number given as a defined value: number 0, the value in valueRef.
  ValueNode* ref = newDefinedValue(run.comp, nullptr, token(run.comp, TK_LCIDENT, "n", 2, 3));
  TypeNode* byRef = newTaggedType(run.comp, token(run.comp, TK_LBRACKET, nullptr, 2, 1), kClassContext,
                                  newTagSpec(run.comp, 0, ref, -1, -1));
  attachTagged(kTagAsWritten, byRef, inner);
  EXPECT_EQ(byRef->tagNumber, 0);
  EXPECT_EQ(byRef->tagClass, kClassContext);
  // A missing inner type turns the result into null although the outer node exists; a missing tag
  // spec already fails in newTaggedType.
  EXPECT_EQ(attachTagged(0, byRef, nullptr), nullptr);
  EXPECT_EQ(newTaggedType(run.comp, token(run.comp, TK_LBRACKET, nullptr, 2, 1), 0, nullptr), nullptr);
}

TEST(Types, ReferencesAndMissingParts) {
  FrontRun run;
  ModuleNode* g = newGlobalModule(run.comp);
  TokenValue mod = token(run.comp, TK_TYPEREFERENCE, "Other", 4, 2);
  TypeNode* qualified = newDefinedType(run.comp, &mod, token(run.comp, TK_TYPEREFERENCE, "T", 4, 8));
  // A qualified reference is placed at its module name, column 2, and a plain one at the type
  // name, column 8.
  EXPECT_EQ(qualified->pos.column, 2);
  auto* ref = static_cast<Reference*>(qualified->detail);
  EXPECT_EQ(ref->qualified, 1);
  EXPECT_STREQ(ref->moduleToken.text, "Other");
  TypeNode* plain = newDefinedType(run.comp, nullptr, token(run.comp, TK_TYPEREFERENCE, "T", 5, 8));
  EXPECT_EQ(plain->pos.column, 8);
  // The qualified reference is listed with the module, while the plain T is left out.
  EXPECT_EQ(items(g->externalRefs), (std::vector<void*>{ref}));
  TokenValue kw = token(run.comp, TK_SEQUENCE, nullptr, 1, 1);
  // A missing element type, selected type or alternative list gives null, whereas a SEQUENCE
  // without components is valid and gives a node.
  EXPECT_EQ(newCollectionType(run.comp, kw, kTypeSequenceOf, nullptr, nullptr), nullptr);
  EXPECT_EQ(newSelectionType(run.comp, token(run.comp, TK_LCIDENT, "a", 1, 1), nullptr), nullptr);
  EXPECT_EQ(newChoiceType(run.comp, kw, nullptr), nullptr);
  EXPECT_NE(newStructuredType(run.comp, kw, kTypeSequence, nullptr), nullptr);  // empty braces
  NamedType* named = newNamedType(run.comp, nullptr, plain);
  // A type without a name token still makes a component; `named` is 0 to tell the two forms apart.
  EXPECT_EQ(named->named, 0);
  // DEFAULT needs a value and fails without one; OPTIONAL takes none, so the same null is fine
  // there.
  EXPECT_EQ(makeComponent(run.comp, named, kDefault, nullptr), nullptr);
  ListCell* component = makeComponent(run.comp, named, kOptional, nullptr);
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(static_cast<NamedType*>(component->item)->mode, kOptional);
  EXPECT_EQ(newNamedType(run.comp, nullptr, nullptr), nullptr);
  EXPECT_EQ(newAlternative(run.comp, nullptr, nullptr), nullptr);
}

TEST(Constraints, RangesSingleValuesAndSize) {
  FrontRun run;
  newGlobalModule(run.comp);
  // (MIN..<10)
  TokenValue min = token(run.comp, TK_MIN, nullptr, 1, 2);
  // MIN has no value node, so its token is passed to give the bound a position. A value bound, as
  // for `upper`, is given the value and no token.
  RangeBound* lower = newRangeBound(run.comp, kBoundMin, nullptr, &min);
  RangeBound* upper = newRangeBound(run.comp, kBoundValue,
                                    newNumberValue(run.comp, numberToken(run.comp, 10, 1, 8)), nullptr);
  // The < in front of 10 is recorded on the bound after it is made, and the range must carry it
  // through.
  upper->exclusive = 1;
  ListCell* range = newValueRange(run.comp, lower, upper);
  ASSERT_NE(range, nullptr);
  auto* element = static_cast<ConstraintElement*>(range->item);
  EXPECT_EQ(element->kind, kConstraintRange);
  // The range takes its position from the lower bound, here the MIN token at column 2.
  EXPECT_EQ(element->pos.column, 2);
  auto* pair = static_cast<RangePair*>(element->data);
  EXPECT_EQ(pair->lower->kind, kBoundMin);
  EXPECT_EQ(pair->upper->exclusive, 1);
  // A value bound without a value and a range without its upper bound are both refused with null.
  EXPECT_EQ(newRangeBound(run.comp, kBoundValue, nullptr, nullptr), nullptr);
  EXPECT_EQ(newValueRange(run.comp, lower, nullptr), nullptr);
  // (1 | 3..5) on an INTEGER type.
  ListCell* list = newSingleValue(run.comp, newNumberValue(run.comp, numberToken(run.comp, 1)));
  // newValueRange returns a list cell, so it can be linked straight behind the single value to
  // give the two alternatives of the constraint.
  appendCell(
      &list,
      newValueRange(
          run.comp,
          newRangeBound(run.comp, kBoundValue, newNumberValue(run.comp, numberToken(run.comp, 3)), nullptr),
          newRangeBound(run.comp, kBoundValue, newNumberValue(run.comp, numberToken(run.comp, 5)), nullptr)));
  TypeNode* t = constrainType(
      newBuiltinType(run.comp, token(run.comp, TK_INTEGER, nullptr, 1, 1), kTypeInteger, nullptr), list);
  ASSERT_EQ(items(t->constraints).size(), 2u);
  EXPECT_EQ(static_cast<ConstraintElement*>(t->constraints->item)->kind, kConstraintSingle);
  // SIZE wraps the list it is given in one element of its own kind.
  ListCell* size = newSizeConstraint(run.comp, token(run.comp, TK_SIZE, nullptr, 1, 1), list);
  EXPECT_EQ(static_cast<ConstraintElement*>(size->item)->kind, kConstraintSize);
  EXPECT_EQ(newSizeConstraint(run.comp, token(run.comp, TK_SIZE, nullptr, 1, 1), nullptr), nullptr);
  // A type that failed earlier stays null when a constraint is applied to it.
  EXPECT_EQ(constrainType(nullptr, list), nullptr);
}

// A name (column 3) or a value reference (column 12) takes precedence over the number, whose
// column 7 is used when it stands alone.
TEST(ObjectIdentifiers, ComponentPositions) {
  FrontRun run;
  newGlobalModule(run.comp);
  TokenValue name = token(run.comp, TK_LCIDENT, "iso", 1, 3);
  TokenValue number = numberToken(run.comp, 1, 1, 7);
  auto* both = static_cast<OidComponent*>(newOidComponent(run.comp, &name, &number, nullptr)->item);
  EXPECT_EQ(both->pos.column, 3);
  // The sum counts the parts present: the name and the number, with no value reference.
  EXPECT_EQ(both->hasName + both->hasNumber + both->hasValueRef, 2);
  ValueNode* ref = newDefinedValue(run.comp, nullptr, token(run.comp, TK_LCIDENT, "x", 1, 12));
  auto* byRef = static_cast<OidComponent*>(newOidComponent(run.comp, nullptr, &number, ref)->item);
  EXPECT_EQ(byRef->pos.column, 12);
  auto* numberOnly = static_cast<OidComponent*>(newOidComponent(run.comp, nullptr, &number, nullptr)->item);
  EXPECT_EQ(numberOnly->pos.column, 7);
  // A component needs at least one of its three parts, and the value built from components needs
  // at least one component.
  EXPECT_EQ(newOidComponent(run.comp, nullptr, nullptr, nullptr), nullptr);
  ValueNode* oid = newOidValue(run.comp, token(run.comp, TK_LBRACE, nullptr, 1, 1),
                               newOidComponent(run.comp, &name, nullptr, nullptr));
  EXPECT_EQ(oid->kind, kValueObjectIdentifier);
  EXPECT_EQ(newOidValue(run.comp, token(run.comp, TK_LBRACE, nullptr, 1, 1), nullptr), nullptr);
}
