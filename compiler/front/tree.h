// Syntax tree and symbol tables of zelasn1 -- the interface that the grammar,
// the semantic pass, the fragment generator and the table-file writer build
// on. Every record lives in the compiler arena (front/arena.h), starts
// zero-filled and is never freed; pointers between records are plain,
// non-owning references.
//
// Lists are chains of ListCell; fragment chains are chains of FragmentItem.
// Both keep a tail pointer in their first element so that appending costs
// O(1) amortised (see appendCell / appendFragment).
//
// Names are interned (internName): two names are equal exactly when their
// `const char*` pointers are equal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/constants.h"

class Compilation;

// ---------------------------------------------------------------------------
// Positions and token values
// ---------------------------------------------------------------------------

// A source position: line counting from 1, column from 1 (0 for "nowhere").
// Both are 32-bit, so that positions in large schemas are kept exactly.
struct SourcePos {
  int32_t line;
  int32_t column;
};

// The parser's semantic value, and the way every name is carried into the
// tree. `code` is pointer-sized: for a token it holds the token code (see
// front/lexer.h); for a phrase built by the parser it may hold a pointer to
// the record that represents it, or a small number (a tag class code, ...).
// `text` is the interned name for identifiers, type references and
// keep-text keywords, or an arena copy of the characters between the quotes
// for bit, hexadecimal and character strings. `number` is the signed 32-bit
// value of a number token (code 308); `beyond` tells for a number token
// whose digits lie outside that range on which side they do (1 above, -1
// below; `number` then holds the nearest limit), and is 0 otherwise.
struct TokenValue {
  intptr_t code;
  SourcePos pos;
  const char* text;
  int32_t number;
  int8_t beyond;

  template <class T>
  T* as() const { return reinterpret_cast<T*>(code); }
  void setPtr(const void* p) { code = reinterpret_cast<intptr_t>(p); }
};

// ---------------------------------------------------------------------------
// Lists and fragments
// ---------------------------------------------------------------------------

// One cell of a list. An empty list is a null head. `last` is kept only in a
// list's first cell (the tail of the chain that starts there); cells in the
// middle of a list may carry stale values, and appendCell repairs a stale
// tail by walking forward, so the chain through `next` is always the truth.
struct ListCell {
  void* item;
  ListCell* next;
  ListCell* last;
};

// Record code of a position marker (a fragment item without record bytes).
constexpr uint8_t kPositionMarker = 46;

// One metatable record under construction: `record` points to the record's
// bytes (first byte = record code), or is null for a position marker.
// `recordIndex` is assigned by the table-file writer. `last` is the tail of
// the chain starting here (kept in the first item of a chain).
struct FragmentItem {
  uint8_t* record;
  FragmentItem* next;
  uint16_t recordIndex;
  uint8_t recordCode;
  FragmentItem* last;
};

// An open 16-bit reference field inside some record's bytes, and the
// fragment item whose record index it receives when records are numbered.
struct PatchEntry {
  uint8_t* field;
  FragmentItem* target;
};

// ---------------------------------------------------------------------------
// Kind codes
// ---------------------------------------------------------------------------

// Type kinds (TypeNode::kind).
enum TypeKind : uint8_t {
  kTypeInteger = 0,
  kTypeBoolean = 1,
  kTypeEnumerated = 2,
  kTypeSetOf = 3,
  kTypeSequenceOf = 4,
  kTypeSet = 5,
  kTypeSequence = 6,
  kTypeOctetString = 7,
  kTypeBitString = 8,
  kTypeObjectIdentifier = 9,
  kTypeChoice = 10,
  kTypeNull = 11,
  kTypeAny = 12,
  kTypeReal = 13,
  kTypeCharacterString = 14,  // character string and useful types
  kTypeSelection = 15,
  kTypeDefined = 16,
  kTypeTagged = 17,
  kTypeExternal = 18,
};

// Tag class codes (type nodes, tag specs, tag records): the shared codes of
// common/constants.h under the compiler's names.
enum TagClassCode : uint8_t {
  kClassContext = zel::meta::CLASS_CONTEXT_SPECIFIC,
  kClassUniversal = zel::meta::CLASS_UNIVERSAL,
  kClassApplication = zel::meta::CLASS_APPLICATION,
  kClassPrivate = zel::meta::CLASS_PRIVATE,
  kClassZelTL = zel::meta::CLASS_ZELTL,
  kClassZelLT = zel::meta::CLASS_ZELLT,
  kClassZelSegIss = zel::meta::CLASS_ZELSEGISS,
  kClassZelSegLL = zel::meta::CLASS_ZELSEGLL,
  kClassZelLength = zel::meta::CLASS_ZELLENGTH,
  kClassZelUnique = zel::meta::CLASS_ZELUNIQUE,
  kClassZelFLen = zel::meta::CLASS_ZELFLEN,
  kClassZelOccursUntil = zel::meta::CLASS_ZELOccursUntilLKAHD,
  kClassZelOccursWhen = zel::meta::CLASS_ZELOccursWhenLKAHD,
  kClassZelOccursWhile = zel::meta::CLASS_ZELOccursWhileLKAHD,
  kClassZelUnknLT = zel::meta::CLASS_ZELUNKNLT,
  kClassNone = zel::meta::CLASS_NONE,
};

// Tagging mode of a tag spec.
enum TagMode : uint8_t { kTagAsWritten = 0, kTagImplicit = 1, kTagExplicit = 2 };

// Component mode (NamedType::mode).
enum ComponentMode : uint8_t { kMandatory = 0, kOptional = 1, kDefault = 2 };

// Value kinds (ValueNode::kind).
enum ValueKind : uint8_t {
  kValueDefined = 0,
  kValueTrue = 1,
  kValueFalse = 2,
  kValueNumber = 3,
  kValueHexString = 4,
  kValueBitString = 5,
  kValueNull = 6,
  kValueObjectIdentifier = 7,
  kValuePlusInfinity = 8,
  kValueMinusInfinity = 9,
  kValueCharacterString = 10,
  kValueChoice = 11,
  kValueTyped = 12,
  kValueList = 13,
};

// Constraint element kinds and range bound kinds.
enum ConstraintKind : uint8_t { kConstraintRange = 0, kConstraintSingle = 1, kConstraintSize = 2 };
enum BoundKind : uint8_t { kBoundMin = 0, kBoundMax = 1, kBoundValue = 2 };

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

struct TypeNode;
struct ValueNode;

struct ModuleNode {
  TokenValue nameToken;    // code 307, position, interned module name
  ValueNode* assignedOid;  // OBJECT IDENTIFIER value or brace list, or null
  ListCell* patches;       // PatchEntry*
  ListCell* types;         // TypeAssignment*, source order
  ListCell* values;        // ValueAssignment*
  ListCell* tables;        // TableAssignment*
  ListCell* imports;       // ImportClause*; null when none / empty
  ListCell* exports;       // ExportEntry*; null when none / empty
  ListCell* externalRefs;  // Reference* of every Module.name written inside
  int32_t assignmentCount;
  int32_t recordCount;
  uint8_t explicitTags;    // 1 EXPLICIT TAGS (default), 0 IMPLICIT TAGS
};

struct TypeAssignment {
  TokenValue nameToken;
  TypeNode* type;
  FragmentItem* fragments;  // starts with TYPE_HEAD
  uint8_t checkState;
  uint8_t recursionReported;
};

struct ValueAssignment {
  TokenValue nameToken;
  TypeNode* type;
  ValueNode* value;
  FragmentItem* fragments;  // starts with VALUE_HEAD
  uint8_t checkState;
  uint8_t recursionReported;
};

struct TableAssignment {
  TokenValue nameToken;
  ListCell* rows;           // TableRow*
  FragmentItem* fragments;  // starts with TABLE_HEAD
  uint8_t checkState;
  uint8_t recursionReported;
};

struct TableRow {
  ValueNode* value;
  TypeNode* type;  // a defined-type node
};

struct ExportEntry {
  TokenValue nameToken;
  uint8_t kind;       // 0 value, 1 type, 2 ANY_TABLE (set by the semantic pass)
  void* definition;   // the exported assignment (set by the semantic pass)
};

struct ImportClause {
  TokenValue moduleToken;
  ListCell* symbols;  // ImportSymbol*
};

struct ImportSymbol {
  TokenValue token;  // type reference or identifier
};

struct Reference {
  uint8_t qualified;       // 1 when written Module.name
  TokenValue moduleToken;  // only when qualified
  TokenValue nameToken;
};

struct TypeNode {
  SourcePos pos;
  ModuleNode* module;
  ListCell* constraints;    // ConstraintElement*, or null
  void* detail;             // kind-specific, see TypeKind
  FragmentItem* fragments;
  TypeNode* resolvedType;
  TypeNode* referenced;
  uint8_t kind;
  int32_t tagNumber;
  uint8_t tagClass;         // kClassNone when made
  uint8_t checkState;
  uint8_t tagState;
  uint8_t visited;
  uint8_t errorReported;
};

struct TagSpec {
  int32_t number;       // -1 when absent or rejected; 0 with valueRef
  uint8_t tagClass;
  uint8_t mode;         // TagMode
  ValueNode* valueRef;
  TypeNode* inner;
  int32_t param1;       // -1 when absent
  int32_t param2;       // -1 when absent
};

struct CollectionSpec {
  TypeNode* element;
  ListCell* size;  // one-element constraint list holding a SIZE constraint, or null
};

struct NamedType {
  uint8_t mode;  // ComponentMode
  uint8_t named;
  TokenValue nameToken;
  TypeNode* type;
  ValueNode* defaultValue;
};

struct Alternative {
  TokenValue nameToken;
  TypeNode* type;
  uint8_t named;
};

struct SelectionSpec {
  const char* identifier;  // interned
  TypeNode* type;
  TypeNode* alternative;   // filled by the semantic pass
};

struct AnyDefinedBy {
  TokenValue identifierToken;
  Reference* tableRef;
  uint8_t definedBy;  // 0 for a plain ANY
};

struct NamedNumber {
  TokenValue nameToken;
  TokenValue numberToken;  // code 308, value in `number`; all zero with valueRef
  ValueNode* valueRef;
};

struct ValueNode {
  SourcePos pos;
  ModuleNode* module;
  void* data;               // kind-specific, see ValueKind
  FragmentItem* fragment;
  uint8_t checkState;
  uint8_t kind;
  uint8_t named;
  TokenValue nameToken;
};

struct ChoiceValue {
  TokenValue nameToken;
  ValueNode* value;
};

struct TypedValue {
  TypeNode* type;
  ValueNode* value;
};

struct OidComponent {
  SourcePos pos;
  uint8_t hasName;
  uint8_t hasNumber;
  uint8_t hasValueRef;
  TokenValue nameToken;
  TokenValue numberToken;
  ValueNode* valueRef;
};

struct ConstraintElement {
  SourcePos pos;
  uint8_t kind;  // ConstraintKind
  void* data;    // RangePair*, ValueNode* or ListCell* (nested constraints)
};

struct RangeBound {
  SourcePos pos;
  uint8_t kind;       // BoundKind
  uint8_t exclusive;
  ValueNode* value;   // for kBoundValue
};

struct RangePair {
  RangeBound* lower;
  RangeBound* upper;
};

// ---------------------------------------------------------------------------
// Global tree state
// ---------------------------------------------------------------------------

struct TreeState {
  ListCell* modules;           // ModuleNode*, creation order, global first
  ModuleNode* currentModule;   // where new assignments go
  ModuleNode* globalModule;
  // TypeNode* of every unqualified defined type named UTF8String, BMPString
  // or UniversalString, in source order (the semantic pass gives those that
  // their module neither defines nor imports their built-in meaning).
  ListCell* laterStringTypes;
};

// Empties the name table, the symbol string table, the module list and the
// duplicate indexes (run state reset before parsing; tests call it too).
void resetTree(Compilation& comp);

// ---------------------------------------------------------------------------
// Names, symbols, lists, fragments
// ---------------------------------------------------------------------------

// The shared copy of `text` (pointer identity = equality).
const char* internName(Compilation& comp, const char* text);
const char* internName(Compilation& comp, const char* text, size_t length);

// The 16-bit symbol offset of `name` (compared by content), registering it
// at the end of the symbol string table when new.
uint16_t symbolOffset(Compilation& comp, const char* name);
// The symbol string table in registration order.
size_t symbolCount(Compilation& comp);
const char* symbolName(Compilation& comp, size_t index);
uint16_t symbolOffsetAt(Compilation& comp, size_t index);
// Running total of length + 1 over all registered names (compared with
// 65535 by the table writer).
uint32_t symbolTotalLength(Compilation& comp);

ListCell* newCell(Compilation& comp, void* item);
// Appends `cell` (a single cell or the head of a chain) to the list at
// *head and returns the list's first cell. A null `cell` leaves the list
// unchanged. A null `head` is a programming error (assertion).
ListCell* appendCell(ListCell** head, ListCell* cell);

// A fragment item with record code `code` and record bytes `record` (null
// for a position marker; then `code` should be kPositionMarker).
FragmentItem* newFragment(Compilation& comp, uint8_t code, uint8_t* record);
// Zero-filled arena bytes for a record of `size` bytes whose first byte is
// `code`.
uint8_t* newRecordBytes(Compilation& comp, uint8_t code, size_t size);
// Appends `item` (a single item or a chain) to the chain at *chain; returns
// the chain's first item.
FragmentItem* appendFragment(FragmentItem** chain, FragmentItem* item);
// Appends a patch entry {field, target} to module->patches.
void addPatch(Compilation& comp, ModuleNode* module, uint8_t* field, FragmentItem* target);

// Value of up to the first eight characters of a hexadecimal digit text,
// big-endian unsigned 32-bit; digit value = index in "0123456789ABCDEF".
uint32_t hexToNumber(const char* text);

// Turns `node` into a finished INTEGER type of `module` (kind 0,
// UNIVERSAL 2, resolved to itself, checkState and tagState 2).
void initIntegerType(ModuleNode* module, TypeNode* node);

// ---------------------------------------------------------------------------
// Constructors called by the parser's actions. A null sub-record where one
// is required makes the constructor return null.
// ---------------------------------------------------------------------------

ModuleNode* newModule(Compilation& comp, const TokenValue& nameToken, ValueNode* assignedOid);
ModuleNode* newGlobalModule(Compilation& comp);

// Assignments: report ZELC0401 for a duplicate in the current module,
// otherwise make the record with its head fragment and append it to the
// current module. Return the record or null.
TypeAssignment* newTypeAssignment(Compilation& comp, const TokenValue& nameToken, TypeNode* type);
ValueAssignment* newValueAssignment(Compilation& comp, const TokenValue& nameToken, TypeNode* type,
                                    ValueNode* value);
TableAssignment* newTableAssignment(Compilation& comp, const TokenValue& nameToken, ListCell* rows);

ListCell* newExportEntry(Compilation& comp, const TokenValue& token);   // cell of ExportEntry
ListCell* newImportSymbol(Compilation& comp, const TokenValue& token);  // cell of ImportSymbol
// cell of ImportClause
ListCell* newImportClause(Compilation& comp, ListCell* symbols, const TokenValue& moduleToken);

// moduleToken may be null (unqualified). A qualified reference is appended
// to the current module's externalRefs.
Reference* newReference(Compilation& comp, const TokenValue* moduleToken, const TokenValue& nameToken);

// Type nodes.
TypeNode* newTypeNode(Compilation& comp, ModuleNode* module, SourcePos pos, uint8_t kind);
void setTag(TypeNode* node, uint8_t tagClass, int32_t number, TypeNode* resolvedType);
void setDetail(TypeNode* node, void* detail);
// Convenience for the simple built-in types (INTEGER, BOOLEAN, ENUMERATED,
// OCTET STRING, BIT STRING, OBJECT IDENTIFIER, NULL, REAL, SET, SEQUENCE,
// SET OF, SEQUENCE OF, CHOICE, ANY, EXTERNAL): a node of `kind` in the
// current module at the keyword's position, with `detail` and the tag the
// parser sets for that kind (UNIVERSAL n resolved to itself, class 15
// number 0 for CHOICE and ANY, none for the constructed kinds).
TypeNode* newBuiltinType(Compilation& comp, const TokenValue& keywordToken, uint8_t kind, void* detail);
TypeNode* newDefinedType(Compilation& comp, const TokenValue* moduleToken, const TokenValue& nameToken);
TypeNode* newTaggedType(Compilation& comp, const TokenValue& openBracketToken, uint8_t tagClass,
                        TagSpec* spec);
TypeNode* attachTagged(uint8_t mode, TypeNode* taggedNode, TypeNode* innerType);
TypeNode* newSelectionType(Compilation& comp, const TokenValue& identifierToken, TypeNode* type);
TypeNode* newAnyType(Compilation& comp, const TokenValue& anyToken, const TokenValue* identifierToken,
                     Reference* tableRef);
TypeNode* newCollectionType(Compilation& comp, const TokenValue& keywordToken, uint8_t kind,
                            TypeNode* element, ListCell* size);
TypeNode* newStructuredType(Compilation& comp, const TokenValue& keywordToken, uint8_t kind,
                            ListCell* components);
TypeNode* newChoiceType(Compilation& comp, const TokenValue& keywordToken, ListCell* alternatives);
TypeNode* newCharacterStringType(Compilation& comp, const TokenValue& keywordToken, int32_t universalNumber);
TypeNode* newExternalType(Compilation& comp, const TokenValue& keywordToken, Reference* tableRef);
TypeNode* constrainType(TypeNode* type, ListCell* constraints);

// Components, alternatives, named numbers.
NamedType* newNamedType(Compilation& comp, const TokenValue* identifierToken, TypeNode* type);
ListCell* makeComponent(Compilation& comp, NamedType* namedType, uint8_t mode, ValueNode* defaultValue);
ListCell* newAlternative(Compilation& comp, const TokenValue* identifierToken, TypeNode* type);
ListCell* newNamedNumberValue(Compilation& comp, const TokenValue* numberToken, ValueNode* valueRef);
ListCell* nameNamedNumber(const TokenValue& identifierToken, ListCell* cell);

// Values.
ValueNode* newValueNode(Compilation& comp, ModuleNode* module, SourcePos pos, uint8_t kind, void* data);
ValueNode* nameValue(const TokenValue& identifierToken, ValueNode* value);
ValueNode* newDefinedValue(Compilation& comp, const TokenValue* moduleToken, const TokenValue& nameToken);
ValueNode* newBooleanValue(Compilation& comp, const TokenValue& keywordToken);  // TRUE or FALSE token
ValueNode* newNumberValue(Compilation& comp, const TokenValue& numberToken);
ValueNode* newStringValue(Compilation& comp, const TokenValue& token, uint8_t kind, const char* digits);
ValueNode* newNullValue(Compilation& comp, const TokenValue& keywordToken);
ValueNode* newOidValue(Compilation& comp, const TokenValue& openBraceToken, ListCell* components);
ValueNode* newInfinityValue(Compilation& comp, const TokenValue& keywordToken, uint8_t kind);
ValueNode* newCharacterStringValue(Compilation& comp, const TokenValue& stringToken);
ValueNode* newChoiceValue(Compilation& comp, const TokenValue& identifierToken, ValueNode* value);
ValueNode* newTypedValue(Compilation& comp, TypeNode* type, ValueNode* value);
ValueNode* newListValue(Compilation& comp, const TokenValue& openBraceToken, ListCell* values);
ListCell* newTableRow(Compilation& comp, ValueNode* value, TypeNode* type);  // cell of TableRow
ListCell* newOidComponent(Compilation& comp, const TokenValue* nameToken, const TokenValue* numberToken,
                          ValueNode* valueRef);  // cell of OidComponent

// Constraints. newRangeBound returns the bound itself (the range's ends are
// combined by newValueRange); the others return a cell of ConstraintElement.
ListCell* newSingleValue(Compilation& comp, ValueNode* value);
RangeBound* newRangeBound(Compilation& comp, uint8_t kind, ValueNode* value, const TokenValue* token);
ListCell* newValueRange(Compilation& comp, RangeBound* lower, RangeBound* upper);
ListCell* newSizeConstraint(Compilation& comp, const TokenValue& sizeToken, ListCell* constraints);

TagSpec* newTagSpec(Compilation& comp, int32_t number, ValueNode* valueRef, int32_t param1, int32_t param2);
