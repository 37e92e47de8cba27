// Syntax tree constructors, the name table and the symbol string table.
//
// The name table and the symbol string table are hash tables that grow with
// the input, so interning a name or registering a symbol costs O(1)
// amortised; the duplicate rule for assignments uses per-module hash indexes
// keyed by the interned name pointer for the same reason.
#include "front/tree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "front/arena.h"
#include "front/compilation.h"
#include "front/diag.h"
#include "front/lexer.h"
#include "front/records.h"

using namespace frontrec;

TreeState& treeState() { return currentCompilation().tree; }

namespace {

struct SymbolTable {
  std::vector<const char*> names;
  std::vector<uint16_t> offsets;
  std::unordered_map<std::string_view, uint16_t> index;
  uint16_t nextOffset = 0;
  uint32_t total = 0;
};

// Earlier definitions of one module, by interned name (first one wins).
struct ModuleIndex {
  std::unordered_map<const char*, SourcePos> imports;
  std::unordered_map<const char*, SourcePos> types;
  std::unordered_map<const char*, SourcePos> tables;
  std::unordered_map<const char*, SourcePos> values;
  const ListCell* importsIndexed = nullptr;  // module->imports when last indexed
  const ListCell* importsTail = nullptr;     // last clause cell indexed
};

// The tables of one compilation's tree.
struct TreeTables : CompilationPart {
  std::unordered_set<std::string_view> names;  // interned; each view points at its arena copy
  SymbolTable symbols;
  std::unordered_map<const ModuleNode*, ModuleIndex> moduleIndexes;
};

TreeTables& treeTables() { return currentCompilation().part<TreeTables>(PartId::kTree); }
std::unordered_set<std::string_view>& nameTable() { return treeTables().names; }
SymbolTable& symbols() { return treeTables().symbols; }
std::unordered_map<const ModuleNode*, ModuleIndex>& moduleIndexes() { return treeTables().moduleIndexes; }

void indexImportClause(ModuleIndex& index, const ImportClause* clause) {
  if (!clause) return;
  for (const ListCell* s = clause->symbols; s; s = s->next) {
    const auto* symbol = static_cast<const ImportSymbol*>(s->item);
    if (symbol && symbol->token.text) index.imports.emplace(symbol->token.text, symbol->token.pos);
  }
}

// The index of `module`, with its imported symbols brought up to date.
ModuleIndex& indexOf(const ModuleNode* module) {
  ModuleIndex& index = moduleIndexes()[module];
  const ListCell* head = module->imports;
  if (head != index.importsIndexed) {
    index.imports.clear();
    index.importsIndexed = head;
    index.importsTail = nullptr;
    for (const ListCell* c = head; c; c = c->next) {
      indexImportClause(index, static_cast<const ImportClause*>(c->item));
      index.importsTail = c;
    }
  } else if (index.importsTail && index.importsTail->next) {
    for (const ListCell* c = index.importsTail->next; c; c = c->next) {
      indexImportClause(index, static_cast<const ImportClause*>(c->item));
      index.importsTail = c;
    }
  }
  return index;
}

const SourcePos* lookup(const std::unordered_map<const char*, SourcePos>& map, const char* name) {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// ZELC0401 at the new name with the earlier definition's line and column.
void reportDuplicate(const TokenValue& nameToken, SourcePos earlier) {
  char line[16], column[16];
  std::snprintf(line, sizeof line, "%d", earlier.line);
  std::snprintf(column, sizeof column, "%d", earlier.column);
  reportMessageAt(ZELC0401, nameToken.pos, nameToken.text, line, column);
}

// Looks the new name up in the given maps, in order; when an earlier
// definition is found, reports ZELC0401 and answers true.
bool definedEarlier(const TokenValue& nameToken,
                    std::initializer_list<const std::unordered_map<const char*, SourcePos>*> maps) {
  for (const auto* map : maps)
    if (const SourcePos* earlier = lookup(*map, nameToken.text)) {
      reportDuplicate(nameToken, *earlier);
      return true;
    }
  return false;
}

}  // namespace

void resetTree() {
  TreeTables& t = treeTables();
  t.names.clear();
  t.symbols = SymbolTable();
  t.moduleIndexes.clear();
  treeState() = {nullptr, nullptr, nullptr, nullptr};
}

// ---------------------------------------------------------------------------
// Names and symbols
// ---------------------------------------------------------------------------

const char* internName(const char* text, size_t length) {
  std::string_view key(text, length);
  auto& table = nameTable();
  auto it = table.find(key);
  if (it != table.end()) return it->data();
  char* copy = arenaCopy(text, length);
  table.emplace(copy, length);
  return copy;
}

const char* internName(const char* text) { return internName(text, std::strlen(text)); }

uint16_t symbolOffset(const char* name) {
  SymbolTable& s = symbols();
  size_t length = std::strlen(name);
  auto it = s.index.find(std::string_view(name, length));
  if (it != s.index.end()) return it->second;
  const char* copy = arenaCopy(name, length);
  uint16_t offset = s.nextOffset;
  s.names.push_back(copy);
  s.offsets.push_back(offset);
  s.index.emplace(std::string_view(copy, length), offset);
  s.nextOffset = static_cast<uint16_t>(offset + length + 1);
  s.total += static_cast<uint32_t>(length + 1);
  return offset;
}

size_t symbolCount() { return symbols().names.size(); }
const char* symbolName(size_t index) { return symbols().names.at(index); }
uint16_t symbolOffsetAt(size_t index) { return symbols().offsets.at(index); }
uint32_t symbolTotalLength() { return symbols().total; }

// ---------------------------------------------------------------------------
// Lists, fragments, patches
// ---------------------------------------------------------------------------

ListCell* newCell(void* item) {
  auto* cell = arenaNew<ListCell>();
  cell->item = item;
  cell->last = cell;
  return cell;
}

namespace {
// The true last element of a chain starting at `first`, using its cached
// tail when that is still the end of the chain.
template <class Node>
Node* tailOf(Node* first) {
  Node* tail = first->last ? first->last : first;
  while (tail->next) tail = tail->next;
  return tail;
}

// Appends the chain starting at `item` to the chain at `*head`; the head's
// `last` keeps the tail so that the next append does not walk the chain.
template <typename Node>
Node* appendChain(Node** head, Node* item) {
  if (!head) {
    std::fprintf(stderr, "Assertion failed: head != NULL, file zelcsmtl, line 360\n");
    std::abort();
  }
  if (!item) return *head;
  Node* itemTail = tailOf(item);
  if (!*head) {
    *head = item;
  } else {
    tailOf(*head)->next = item;
  }
  (*head)->last = itemTail;
  return *head;
}
}  // namespace

ListCell* appendCell(ListCell** head, ListCell* cell) { return appendChain(head, cell); }

FragmentItem* newFragment(uint8_t code, uint8_t* record) {
  auto* item = arenaNew<FragmentItem>();
  item->record = record;
  item->recordCode = record ? code : kPositionMarker;
  if (record) record[0] = code;
  item->last = item;
  return item;
}

uint8_t* newRecordBytes(uint8_t code, size_t size) {
  auto* bytes = static_cast<uint8_t*>(arenaAlloc(size ? size : 1));
  bytes[0] = code;
  return bytes;
}

FragmentItem* appendFragment(FragmentItem** chain, FragmentItem* item) { return appendChain(chain, item); }

void addPatch(ModuleNode* module, uint8_t* field, FragmentItem* target) {
  if (!module) return;
  auto* patch = arenaNew<PatchEntry>();
  patch->field = field;
  patch->target = target;
  appendCell(&module->patches, newCell(patch));
}

uint32_t hexToNumber(const char* text) {
  static const char digits[] = "0123456789ABCDEF";
  uint32_t value = 0;
  for (int i = 0; i < 8 && text && text[i]; ++i) {
    const char* p = std::strchr(digits, text[i]);
    uint32_t digit = p ? static_cast<uint32_t>(p - digits) : 0;
    value = (value << 4) | digit;
  }
  return value;
}

void initIntegerType(ModuleNode* module, TypeNode* node) {
  if (!node) return;
  std::memset(static_cast<void*>(node), 0, sizeof *node);
  node->module = module;
  node->kind = kTypeInteger;
  node->tagClass = kClassUniversal;
  node->tagNumber = 2;
  node->resolvedType = node;
  node->checkState = 2;
  node->tagState = 2;
}

// ---------------------------------------------------------------------------
// Modules and assignments
// ---------------------------------------------------------------------------

ModuleNode* newModule(const TokenValue& nameToken, ValueNode* assignedOid) {
  auto* module = arenaNew<ModuleNode>();
  module->nameToken = nameToken;
  module->assignedOid = assignedOid;
  module->explicitTags = 1;
  if (nameToken.text) symbolOffset(nameToken.text);
  appendCell(&treeState().modules, newCell(module));
  treeState().currentModule = module;
  return module;
}

ModuleNode* newGlobalModule() {
  TokenValue name{};
  name.code = TK_TYPEREFERENCE;
  name.text = internName("GLOBAL-MODULE");
  ModuleNode* module = newModule(name, nullptr);
  treeState().globalModule = module;
  return module;
}

namespace {
ModuleNode* assignmentModule() {
  if (!treeState().currentModule) newGlobalModule();
  return treeState().currentModule;
}

FragmentItem* headFragment(uint8_t code, size_t size, const char* name) {
  uint8_t* bytes = newRecordBytes(code, size);
  putField16(bytes + 2, symbolOffset(name ? name : ""));
  return newFragment(code, bytes);
}
}  // namespace

TypeAssignment* newTypeAssignment(const TokenValue& nameToken, TypeNode* type) {
  ModuleNode* module = assignmentModule();
  ModuleIndex& index = indexOf(module);
  const char* name = nameToken.text;
  if (definedEarlier(nameToken, {&index.imports, &index.types, &index.tables})) return nullptr;
  if (!type) return nullptr;
  auto* assignment = arenaNew<TypeAssignment>();
  assignment->nameToken = nameToken;
  assignment->type = type;
  assignment->fragments = headFragment(TYPE_HEAD, TYPE_HEAD_SIZE, name);
  appendCell(&module->types, newCell(assignment));
  index.types.emplace(name, nameToken.pos);
  return assignment;
}

ValueAssignment* newValueAssignment(const TokenValue& nameToken, TypeNode* type, ValueNode* value) {
  ModuleNode* module = assignmentModule();
  ModuleIndex& index = indexOf(module);
  const char* name = nameToken.text;
  if (definedEarlier(nameToken, {&index.imports, &index.values})) return nullptr;
  if (!type || !value) return nullptr;
  auto* assignment = arenaNew<ValueAssignment>();
  assignment->nameToken = nameToken;
  assignment->type = type;
  assignment->value = value;
  assignment->fragments = headFragment(VALUE_HEAD, VALUE_HEAD_SIZE, name);
  appendCell(&module->values, newCell(assignment));
  index.values.emplace(name, nameToken.pos);
  return assignment;
}

TableAssignment* newTableAssignment(const TokenValue& nameToken, ListCell* rows) {
  ModuleNode* module = assignmentModule();
  ModuleIndex& index = indexOf(module);
  const char* name = nameToken.text;
  if (definedEarlier(nameToken, {&index.imports, &index.types, &index.tables})) return nullptr;
  auto* assignment = arenaNew<TableAssignment>();
  assignment->nameToken = nameToken;
  assignment->rows = rows;
  assignment->fragments = headFragment(TABLE_HEAD, TABLE_HEAD_SIZE, name);
  appendCell(&module->tables, newCell(assignment));
  index.tables.emplace(name, nameToken.pos);
  return assignment;
}

ListCell* newExportEntry(const TokenValue& token) {
  auto* entry = arenaNew<ExportEntry>();
  entry->nameToken = token;
  return newCell(entry);
}

ListCell* newImportSymbol(const TokenValue& token) {
  auto* symbol = arenaNew<ImportSymbol>();
  symbol->token = token;
  return newCell(symbol);
}

ListCell* newImportClause(ListCell* symbols, const TokenValue& moduleToken) {
  if (!symbols) return nullptr;
  auto* clause = arenaNew<ImportClause>();
  clause->moduleToken = moduleToken;
  clause->symbols = symbols;
  return newCell(clause);
}

Reference* newReference(const TokenValue* moduleToken, const TokenValue& nameToken) {
  auto* ref = arenaNew<Reference>();
  ref->nameToken = nameToken;
  if (moduleToken) {
    ref->qualified = 1;
    ref->moduleToken = *moduleToken;
    appendCell(&assignmentModule()->externalRefs, newCell(ref));
  }
  return ref;
}

// ---------------------------------------------------------------------------
// Type nodes
// ---------------------------------------------------------------------------

TypeNode* newTypeNode(ModuleNode* module, SourcePos pos, uint8_t kind) {
  auto* node = arenaNew<TypeNode>();
  node->pos = pos;
  node->module = module;
  node->kind = kind;
  node->tagClass = kClassNone;
  return node;
}

void setTag(TypeNode* node, uint8_t tagClass, int32_t number, TypeNode* resolvedType) {
  if (!node) return;
  node->tagClass = tagClass;
  node->tagNumber = number;
  node->resolvedType = resolvedType;
}

void setDetail(TypeNode* node, void* detail) {
  if (node) node->detail = detail;
}

TypeNode* newBuiltinType(const TokenValue& keywordToken, uint8_t kind, void* detail) {
  TypeNode* node = newTypeNode(assignmentModule(), keywordToken.pos, kind);
  node->detail = detail;
  int universal = -1;
  switch (kind) {
    case kTypeInteger: universal = 2; break;
    case kTypeBoolean: universal = 1; break;
    case kTypeEnumerated: universal = 10; break;
    case kTypeOctetString: universal = 4; break;
    case kTypeBitString: universal = 3; break;
    case kTypeObjectIdentifier: universal = 6; break;
    case kTypeNull: universal = 5; break;
    case kTypeReal: universal = 9; break;
    case kTypeExternal: universal = 8; break;
    case kTypeChoice:
    case kTypeAny: setTag(node, kClassNone, 0, node); break;
    default: break;
  }
  if (universal >= 0) setTag(node, kClassUniversal, universal, node);
  return node;
}

namespace {
// Whether `name` is one of the string types that later modules use without
// defining them (UTF8String, BMPString, UniversalString).
bool isLaterStringTypeName(const char* name) {
  return name && (std::strcmp(name, "UTF8String") == 0 || std::strcmp(name, "BMPString") == 0 ||
                  std::strcmp(name, "UniversalString") == 0);
}
}  // namespace

TypeNode* newDefinedType(const TokenValue* moduleToken, const TokenValue& nameToken) {
  Reference* ref = newReference(moduleToken, nameToken);
  TypeNode* node =
      newTypeNode(assignmentModule(), moduleToken ? moduleToken->pos : nameToken.pos, kTypeDefined);
  node->detail = ref;
  if (!moduleToken && isLaterStringTypeName(nameToken.text))
    appendCell(&treeState().laterStringTypes, newCell(node));
  return node;
}

TypeNode* newTaggedType(const TokenValue& openBracketToken, uint8_t tagClass, TagSpec* spec) {
  if (!spec) return nullptr;
  spec->tagClass = tagClass;
  TypeNode* node = newTypeNode(assignmentModule(), openBracketToken.pos, kTypeTagged);
  node->detail = spec;
  return node;
}

TypeNode* attachTagged(uint8_t mode, TypeNode* taggedNode, TypeNode* innerType) {
  if (!taggedNode || !innerType) return nullptr;
  auto* spec = static_cast<TagSpec*>(taggedNode->detail);
  if (!spec) return nullptr;
  spec->mode = mode;
  spec->inner = innerType;
  setTag(taggedNode, spec->tagClass, spec->valueRef ? 0 : spec->number, taggedNode);
  return taggedNode;
}

TypeNode* newSelectionType(const TokenValue& identifierToken, TypeNode* type) {
  if (!type) return nullptr;
  auto* spec = arenaNew<SelectionSpec>();
  spec->identifier = identifierToken.text;
  spec->type = type;
  TypeNode* node = newTypeNode(assignmentModule(), identifierToken.pos, kTypeSelection);
  node->detail = spec;
  return node;
}

TypeNode* newAnyType(const TokenValue& anyToken, const TokenValue* identifierToken,
                     Reference* tableRef) {
  auto* spec = arenaNew<AnyDefinedBy>();
  if (identifierToken) {
    spec->identifierToken = *identifierToken;
    spec->definedBy = 1;
  }
  spec->tableRef = tableRef;
  return newBuiltinType(anyToken, kTypeAny, spec);
}

TypeNode* newCollectionType(const TokenValue& keywordToken, uint8_t kind, TypeNode* element,
                            ListCell* size) {
  if (!element) return nullptr;
  auto* spec = arenaNew<CollectionSpec>();
  spec->element = element;
  spec->size = size;
  return newBuiltinType(keywordToken, kind, spec);
}

TypeNode* newStructuredType(const TokenValue& keywordToken, uint8_t kind, ListCell* components) {
  return newBuiltinType(keywordToken, kind, components);
}

TypeNode* newChoiceType(const TokenValue& keywordToken, ListCell* alternatives) {
  if (!alternatives) return nullptr;
  return newBuiltinType(keywordToken, kTypeChoice, alternatives);
}

TypeNode* newCharacterStringType(const TokenValue& keywordToken, int32_t universalNumber) {
  TypeNode* node = newTypeNode(assignmentModule(), keywordToken.pos, kTypeCharacterString);
  node->detail = const_cast<char*>(keywordToken.text);
  setTag(node, kClassUniversal, universalNumber, node);
  return node;
}

TypeNode* newExternalType(const TokenValue& keywordToken, Reference* tableRef) {
  return newBuiltinType(keywordToken, kTypeExternal, tableRef);
}

TypeNode* constrainType(TypeNode* type, ListCell* constraints) {
  if (type && constraints) appendCell(&type->constraints, constraints);
  return type;
}

// ---------------------------------------------------------------------------
// Components, alternatives, named numbers
// ---------------------------------------------------------------------------

NamedType* newNamedType(const TokenValue* identifierToken, TypeNode* type) {
  if (!type) return nullptr;
  auto* named = arenaNew<NamedType>();
  if (identifierToken) {
    named->named = 1;
    named->nameToken = *identifierToken;
  }
  named->type = type;
  return named;
}

ListCell* makeComponent(NamedType* namedType, uint8_t mode, ValueNode* defaultValue) {
  if (!namedType) return nullptr;
  if (mode == kDefault && !defaultValue) return nullptr;
  namedType->mode = mode;
  namedType->defaultValue = mode == kDefault ? defaultValue : nullptr;
  return newCell(namedType);
}

ListCell* newAlternative(const TokenValue* identifierToken, TypeNode* type) {
  if (!type) return nullptr;
  auto* alternative = arenaNew<Alternative>();
  if (identifierToken) {
    alternative->named = 1;
    alternative->nameToken = *identifierToken;
  }
  alternative->type = type;
  return newCell(alternative);
}

ListCell* newNamedNumberValue(const TokenValue* numberToken, ValueNode* valueRef) {
  if (!numberToken && !valueRef) return nullptr;
  auto* number = arenaNew<NamedNumber>();
  if (numberToken) number->numberToken = *numberToken;
  number->valueRef = valueRef;
  return newCell(number);
}

ListCell* nameNamedNumber(const TokenValue& identifierToken, ListCell* cell) {
  if (!cell || !cell->item) return nullptr;
  static_cast<NamedNumber*>(cell->item)->nameToken = identifierToken;
  return cell;
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

ValueNode* newValueNode(ModuleNode* module, SourcePos pos, uint8_t kind, void* data) {
  auto* value = arenaNew<ValueNode>();
  value->pos = pos;
  value->module = module;
  value->kind = kind;
  value->data = data;
  return value;
}

ValueNode* nameValue(const TokenValue& identifierToken, ValueNode* value) {
  if (!value) return nullptr;
  value->named = 1;
  value->nameToken = identifierToken;
  return value;
}

namespace {
ValueNode* valueAt(SourcePos pos, uint8_t kind, void* data) {
  return newValueNode(assignmentModule(), pos, kind, data);
}

FragmentItem* simpleRecord(uint8_t code, size_t size) {
  return newFragment(code, newRecordBytes(code, size));
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Largest number of octets a count byte can describe.
constexpr size_t kMaxStringOctets = 255;

// The string builder: HEX_STRING_VALUE or BINARY_STRING_VALUE for `digits`.
FragmentItem* makeStringRecord(const TokenValue& token, uint8_t kind, const char* digits) {
  size_t n = digits ? std::strlen(digits) : 0;
  if (kind == kValueHexString) {
    if (n > 2 * kMaxStringOctets) n = 2 * kMaxStringOctets;
    size_t octets = (n + 1) / 2;
    uint8_t* bytes = newRecordBytes(HEX_STRING_VALUE, 3 + octets);
    bytes[1] = static_cast<uint8_t>(octets);
    bytes[2] = (n % 2) ? 4 : 0;
    for (size_t i = 0; i < n; ++i) {
      int d = hexDigitValue(digits[i]);
      bytes[3 + i / 2] |= static_cast<uint8_t>((i % 2) ? d : d << 4);
    }
    return newFragment(HEX_STRING_VALUE, bytes);
  }
  if (kind == kValueBitString) {
    if (n > 8 * kMaxStringOctets) n = 8 * kMaxStringOctets;
    size_t octets = (n + 7) / 8;
    uint8_t* bytes = newRecordBytes(BINARY_STRING_VALUE, 3 + octets);
    bytes[1] = static_cast<uint8_t>(octets);
    bytes[2] = static_cast<uint8_t>(8 * octets - n);
    for (size_t i = 0; i < n; ++i)
      if (digits[i] == '1') bytes[3 + i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
    return newFragment(BINARY_STRING_VALUE, bytes);
  }
  reportMessageAt(ZELC0402, token.pos, "mkstrv:1", "", "");
  return newFragment(kPositionMarker, nullptr);
}
}  // namespace

ValueNode* newDefinedValue(const TokenValue* moduleToken, const TokenValue& nameToken) {
  Reference* ref = newReference(moduleToken, nameToken);
  return valueAt(moduleToken ? moduleToken->pos : nameToken.pos, kValueDefined, ref);
}

ValueNode* newBooleanValue(const TokenValue& keywordToken) {
  bool isTrue = keywordToken.code == TK_TRUE;
  ValueNode* value = valueAt(keywordToken.pos, isTrue ? kValueTrue : kValueFalse, nullptr);
  value->fragment = simpleRecord(BOOLEAN_VALUE, BOOLEAN_VALUE_SIZE);
  value->fragment->record[1] = isTrue ? 1 : 0;
  return value;
}

ValueNode* newNumberValue(const TokenValue& numberToken) {
  // The value, then the side of the 32-bit range its digits lie beyond.
  auto* area = static_cast<int32_t*>(arenaAlloc(2 * sizeof(int32_t)));
  area[0] = numberToken.number;
  area[1] = numberToken.beyond;
  ValueNode* value = valueAt(numberToken.pos, kValueNumber, area);
  value->fragment = simpleRecord(INTEGER_VALUE, INTEGER_VALUE_SIZE);
  putField32(value->fragment->record + 4, numberToken.number);
  return value;
}

ValueNode* newStringValue(const TokenValue& token, uint8_t kind, const char* digits) {
  ValueNode* value = valueAt(token.pos, kind, const_cast<char*>(digits ? digits : ""));
  value->fragment = makeStringRecord(token, kind, digits);
  return value;
}

ValueNode* newNullValue(const TokenValue& keywordToken) {
  ValueNode* value = valueAt(keywordToken.pos, kValueNull, nullptr);
  value->fragment = simpleRecord(NULL_VALUE, NULL_VALUE_SIZE);
  return value;
}

ValueNode* newOidValue(const TokenValue& openBraceToken, ListCell* components) {
  if (!components) return nullptr;
  return valueAt(openBraceToken.pos, kValueObjectIdentifier, components);
}

ValueNode* newInfinityValue(const TokenValue& keywordToken, uint8_t kind) {
  ValueNode* value = valueAt(keywordToken.pos, kind, nullptr);
  value->fragment = simpleRecord(UNSUPPORTED_VALUE, UNSUPPORTED_VALUE_SIZE);
  reportMessageAt(ZELC0201, keywordToken.pos, "real value");
  return value;
}

ValueNode* newCharacterStringValue(const TokenValue& stringToken) {
  const char* text = stringToken.text ? stringToken.text : "";
  ValueNode* value = valueAt(stringToken.pos, kValueCharacterString, const_cast<char*>(text));
  value->fragment = simpleRecord(CHARACTER_STRING_VALUE, CHARACTER_STRING_VALUE_SIZE);
  // The length byte holds lengths up to 255; a longer string records 255
  // there, and its whole text is carried by the name field.
  value->fragment->record[1] = static_cast<uint8_t>(std::min<size_t>(std::strlen(text), 255));
  putField16(value->fragment->record + 2, symbolOffset(text));
  return value;
}

ValueNode* newChoiceValue(const TokenValue& identifierToken, ValueNode* inner) {
  if (!inner) return nullptr;
  auto* pair = arenaNew<ChoiceValue>();
  pair->nameToken = identifierToken;
  pair->value = inner;
  ValueNode* value = valueAt(identifierToken.pos, kValueChoice, pair);
  value->fragment = simpleRecord(CHOICE_VALUE, CHOICE_VALUE_SIZE);
  return value;
}

ValueNode* newTypedValue(TypeNode* type, ValueNode* inner) {
  if (!type || !inner) return nullptr;
  auto* pair = arenaNew<TypedValue>();
  pair->type = type;
  pair->value = inner;
  ValueNode* value = valueAt(type->pos, kValueTyped, pair);
  value->fragment = simpleRecord(TYPED_VALUE, TYPED_VALUE_SIZE);
  return value;
}

ValueNode* newListValue(const TokenValue& openBraceToken, ListCell* values) {
  return valueAt(openBraceToken.pos, kValueList, values);
}

ListCell* newTableRow(ValueNode* value, TypeNode* type) {
  if (!value || !type) return nullptr;
  auto* row = arenaNew<TableRow>();
  row->value = value;
  row->type = type;
  return newCell(row);
}

ListCell* newOidComponent(const TokenValue* nameToken, const TokenValue* numberToken,
                          ValueNode* valueRef) {
  if (!nameToken && !numberToken && !valueRef) return nullptr;
  auto* component = arenaNew<OidComponent>();
  if (nameToken) {
    component->hasName = 1;
    component->nameToken = *nameToken;
  }
  if (numberToken) {
    component->hasNumber = 1;
    component->numberToken = *numberToken;
  }
  if (valueRef) {
    component->hasValueRef = 1;
    component->valueRef = valueRef;
  }
  component->pos = nameToken ? nameToken->pos : valueRef ? valueRef->pos : numberToken->pos;
  return newCell(component);
}

// ---------------------------------------------------------------------------
// Constraints and tag specs
// ---------------------------------------------------------------------------

namespace {
ListCell* constraintCell(SourcePos pos, uint8_t kind, void* data) {
  auto* element = arenaNew<ConstraintElement>();
  element->pos = pos;
  element->kind = kind;
  element->data = data;
  return newCell(element);
}
}  // namespace

ListCell* newSingleValue(ValueNode* value) {
  if (!value) return nullptr;
  return constraintCell(value->pos, kConstraintSingle, value);
}

RangeBound* newRangeBound(uint8_t kind, ValueNode* value, const TokenValue* token) {
  if (kind == kBoundValue && !value) return nullptr;
  auto* bound = arenaNew<RangeBound>();
  bound->kind = kind;
  bound->value = kind == kBoundValue ? value : nullptr;
  if (value)
    bound->pos = value->pos;
  else if (token)
    bound->pos = token->pos;
  return bound;
}

ListCell* newValueRange(RangeBound* lower, RangeBound* upper) {
  if (!lower || !upper) return nullptr;
  auto* pair = arenaNew<RangePair>();
  pair->lower = lower;
  pair->upper = upper;
  return constraintCell(lower->pos, kConstraintRange, pair);
}

ListCell* newSizeConstraint(const TokenValue& sizeToken, ListCell* constraints) {
  if (!constraints) return nullptr;
  return constraintCell(sizeToken.pos, kConstraintSize, constraints);
}

TagSpec* newTagSpec(int32_t number, ValueNode* valueRef, int32_t param1, int32_t param2) {
  auto* spec = arenaNew<TagSpec>();
  spec->number = number;
  spec->valueRef = valueRef;
  spec->param1 = param1;
  spec->param2 = param2;
  return spec;
}
