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
#include "common/records.h"

using namespace frontrec;
namespace meta = zel::meta;

namespace {

// Names registered for output, in order of first registration. names and offsets run in parallel,
// so entry i of one belongs to entry i of the other, while index finds an offset by spelling.
// Offsets place the strings end to end with one extra byte per string: "AB" then "C" get offsets 0
// and 3, leaving nextOffset and total at 5.
struct SymbolTable {
  std::vector<const char*> names;
  std::vector<uint16_t> offsets;
  std::unordered_map<std::string_view, uint16_t> index;
  uint16_t nextOffset = 0;
  // The same running sum as nextOffset but in 32 bits, so it stays exact beyond what a uint16_t
  // can hold.
  uint32_t total = 0;
};

// Earlier definitions of one module, by interned name (first one wins).
struct ModuleIndex {
  // These maps hash the pointer, not the characters. A name is recognised again only if its token
  // text came from internName of the same compilation; an equal spelling at another address would
  // count as a different name.
  std::unordered_map<const char*, SourcePos> imports;
  std::unordered_map<const char*, SourcePos> types;
  std::unordered_map<const char*, SourcePos> tables;
  std::unordered_map<const char*, SourcePos> values;
  // This pair lets indexOf tell a replaced import list, whose head differs, from one that has
  // merely grown at its end.
  const ListCell* importsIndexed = nullptr;  // module->imports when last indexed
  const ListCell* importsTail = nullptr;     // last clause cell indexed
};

// The tables of one compilation's tree.
struct TreeTables : CompilationPart {
  std::unordered_set<std::string_view> names;  // interned; each view points at its arena copy
  SymbolTable symbols;
  // Entries appear on first use through indexOf. std::unordered_map keeps references to its
  // elements valid when it rehashes, so the ModuleIndex& held by an assignment constructor
  // survives the indexing of further modules.
  std::unordered_map<const ModuleNode*, ModuleIndex> moduleIndexes;
};

TreeTables& treeTables(Compilation& comp) { return comp.part<TreeTables>(PartId::kTree); }
std::unordered_set<std::string_view>& nameTable(Compilation& comp) { return treeTables(comp).names; }
SymbolTable& symbols(Compilation& comp) { return treeTables(comp).symbols; }
std::unordered_map<const ModuleNode*, ModuleIndex>& moduleIndexes(Compilation& comp) {
  return treeTables(comp).moduleIndexes;
}

// Adds the symbols of one clause to the import map. emplace leaves an existing key alone, so a
// symbol imported twice keeps the position of its first import. A null clause and symbols without
// text are passed over.
void indexImportClause(ModuleIndex& index, const ImportClause* clause) {
  if (!clause) return;
  for (const ListCell* s = clause->symbols; s; s = s->next) {
    const auto* symbol = static_cast<const ImportSymbol*>(s->item);
    if (symbol && symbol->token.text) index.imports.emplace(symbol->token.text, symbol->token.pos);
  }
}

// The index of `module`, with its imported symbols brought up to date.
ModuleIndex& indexOf(Compilation& comp, const ModuleNode* module) {
  // operator[] creates an empty index the first time a module is asked for.
  ModuleIndex& index = moduleIndexes(comp)[module];
  const ListCell* head = module->imports;
  // A different head means the list is new, so the import map is rebuilt from scratch. types,
  // tables and values are not touched here, because the assignment constructors fill them. A
  // module without imports has a null head that equals the initial importsIndexed, and nothing is
  // done.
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

// Returns a pointer into the map, or null if the name is absent. Such a pointer is good until its
// entry is erased or the map is cleared.
const SourcePos* lookup(const std::unordered_map<const char*, SourcePos>& map, const char* name) {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// ZELC0401 at the new name with the earlier definition's line and column.
void reportDuplicate(Compilation& comp, const TokenValue& nameToken, SourcePos earlier) {
  // The longest 32-bit value, -2147483648, needs 11 characters and a terminator, so 16 bytes hold
  // either number.
  char line[16], column[16];
  std::snprintf(line, sizeof line, "%d", earlier.line);
  std::snprintf(column, sizeof column, "%d", earlier.column);
  reportMessageAt(comp, ZELC0401, nameToken.pos, nameToken.text, line, column);
}

// Looks the new name up in the given maps, in order; when an earlier
// definition is found, reports ZELC0401 and answers true.
bool definedEarlier(Compilation& comp, const TokenValue& nameToken,
                    std::initializer_list<const std::unordered_map<const char*, SourcePos>*> maps) {
  // The order of the maps decides which earlier position is quoted. The callers put imports first,
  // and the search stops at the first hit, so one new name yields one message even if several maps
  // contain it.
  for (const auto* map : maps)
    if (const SourcePos* earlier = lookup(*map, nameToken.text)) {
      reportDuplicate(comp, nameToken, *earlier);
      return true;
    }
  return false;
}

}  // namespace

// Returns the compilation's tree to its empty state. The containers hold views and pointers into
// arena memory, so they have to be emptied before that memory is reused. The nodes themselves are
// not freed here.
void resetTree(Compilation& comp) {
  TreeTables& t = treeTables(comp);
  t.names.clear();
  // Assigning a fresh table also restarts the offsets at 0; clearing the containers alone would
  // leave nextOffset and total at their old values.
  t.symbols = SymbolTable();
  // The keys are module addresses. An entry left behind could be taken for the index of a later
  // module placed at the same address.
  t.moduleIndexes.clear();
  comp.tree = {nullptr, nullptr, nullptr, nullptr};
}

// ---------------------------------------------------------------------------
// Names and symbols
// ---------------------------------------------------------------------------

const char* internName(Compilation& comp, const char* text, size_t length) {
  // Equal text gives back the same pointer for as long as the table is not reset, and this is what
  // lets the module indexes compare names by address. The lookup uses a view of the caller's
  // buffer, so a known name costs no arena memory.
  std::string_view key(text, length);
  auto& table = nameTable(comp);
  auto it = table.find(key);
  if (it != table.end()) return it->data();
  char* copy = arenaCopy(comp, text, length);
  // The stored key must view the arena copy and not the caller's text, which may change or go away
  // after the call.
  table.emplace(copy, length);
  return copy;
}

const char* internName(Compilation& comp, const char* text) {
  return internName(comp, text, std::strlen(text));
}

// Registers a string on first sight and returns its offset; later calls with the same spelling
// return that same offset. The name must not be null, since strlen reads it.
uint16_t symbolOffset(Compilation& comp, const char* name) {
  SymbolTable& s = symbols(comp);
  size_t length = std::strlen(name);
  auto it = s.index.find(std::string_view(name, length));
  if (it != s.index.end()) return it->second;
  const char* copy = arenaCopy(comp, name, length);
  uint16_t offset = s.nextOffset;
  s.names.push_back(copy);
  s.offsets.push_back(offset);
  // The key views the arena copy, so the index does not depend on the caller's buffer.
  s.index.emplace(std::string_view(copy, length), offset);
  // If "GLOBAL-MODULE", with 13 characters, is the first string registered, it gets offset 0 and
  // the next new string gets 14.
  s.nextOffset = static_cast<uint16_t>(offset + length + 1);
  s.total += static_cast<uint32_t>(length + 1);
  return offset;
}

// The count bounds the index taken by symbolName and symbolOffsetAt. Both use at(), so an index
// equal to or above it throws std::out_of_range.
size_t symbolCount(Compilation& comp) { return symbols(comp).names.size(); }
const char* symbolName(Compilation& comp, size_t index) { return symbols(comp).names.at(index); }
uint16_t symbolOffsetAt(Compilation& comp, size_t index) { return symbols(comp).offsets.at(index); }
uint32_t symbolTotalLength(Compilation& comp) { return symbols(comp).total; }

// ---------------------------------------------------------------------------
// Lists, fragments, patches
// ---------------------------------------------------------------------------

ListCell* newCell(Compilation& comp, void* item) {
  auto* cell = arenaNew<ListCell>(comp);
  cell->item = item;
  cell->last = cell;
  return cell;
}

namespace {
// The true last element of a chain starting at `first`, using its cached
// tail when that is still the end of the chain.
template <class Node>
Node* tailOf(Node* first) {
  // The cached tail is kept current on the head alone. After a, b and c are appended one by one,
  // a.last is c but b.last is still b, so a search that starts at b has to walk on from there.
  Node* tail = first->last ? first->last : first;
  while (tail->next) tail = tail->next;
  return tail;
}

// Appends the chain starting at `item` to the chain at `*head`; the head's
// `last` keeps the tail so that the next append does not walk the chain.
template <typename Node>
Node* appendChain(Node** head, Node* item) {
  // A null head pointer is a programming error and ends the process. A null *head is different: it
  // is simply an empty chain.
  if (!head) {
    std::fprintf(stderr, "Assertion failed: head != NULL, file zelcsmtl, line 360\n");
    std::abort();
  }
  // Appending nothing is allowed and leaves the chain as it was, so the null result of a
  // constructor that refused its input can be passed straight in.
  if (!item) return *head;
  // item may itself be a chain. Appending c-d to a-b links b to c and sets a.last to d. It must
  // not already belong to this chain: linking a cell behind itself would make a loop that tailOf
  // never leaves.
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

// Returns the head of the chain, not the cell just added, and hands the cell over without copying
// it.
ListCell* appendCell(ListCell** head, ListCell* cell) { return appendChain(head, cell); }

// Wraps a record in a chain element that appendFragment can link. The element points at the
// record's bytes and does not copy them.
FragmentItem* newFragment(Compilation& comp, uint8_t code, uint8_t* record) {
  auto* item = arenaNew<FragmentItem>(comp);
  item->record = record;
  // Without a record the given code is dropped and the element becomes a position marker, which
  // has a place in the chain but no bytes.
  item->recordCode = record ? code : kPositionMarker;
  // Stamping the code here keeps record[0] equal to recordCode however the bytes were obtained.
  if (record) record[0] = code;
  item->last = item;
  return item;
}

uint8_t* newRecordBytes(Compilation& comp, uint8_t code, size_t size) {
  // At least one byte is requested because the code is written to bytes[0] even when size is 0.
  auto* bytes = static_cast<uint8_t*>(arenaAlloc(comp, size ? size : 1));
  bytes[0] = code;
  return bytes;
}

FragmentItem* appendFragment(FragmentItem** chain, FragmentItem* item) { return appendChain(chain, item); }

// Notes that a field inside a record refers to a fragment. Nothing is written to the field here;
// the pair is queued on the module, so both addresses must stay valid until the patches are used.
// A null module drops the request silently.
void addPatch(Compilation& comp, ModuleNode* module, uint8_t* field, FragmentItem* target) {
  if (!module) return;
  auto* patch = arenaNew<PatchEntry>(comp);
  patch->field = field;
  patch->target = target;
  appendCell(&module->patches, newCell(comp, patch));
}

uint32_t hexToNumber(const char* text) {
  static const char digits[] = "0123456789ABCDEF";
  uint32_t value = 0;
  // Reads at most eight digits, which fill the 32 bits exactly, and ignores what follows. Null
  // text gives 0. The test of text[i] also keeps the terminator away from strchr, which would
  // otherwise find it at the end of digits.
  for (int i = 0; i < 8 && text && text[i]; ++i) {
    const char* p = std::strchr(digits, text[i]);
    // A character outside 0-9 and A-F, lower case included, counts as digit 0 but still shifts the
    // value: "1F" gives 31, while "1f" gives 16.
    uint32_t digit = p ? static_cast<uint32_t>(p - digits) : 0;
    value = (value << 4) | digit;
  }
  return value;
}

// Turns storage supplied by the caller into an integer type node that is already tagged and
// resolves to itself. The whole node is zeroed first, so earlier contents, constraints included,
// are lost.
void initIntegerType(ModuleNode* module, TypeNode* node) {
  if (!node) return;
  std::memset(static_cast<void*>(node), 0, sizeof *node);
  node->module = module;
  node->kind = kTypeInteger;
  node->tagClass = kClassUniversal;
  node->tagNumber = meta::UNIVERSAL_INTEGER;
  node->resolvedType = node;
  node->checkState = 2;
  node->tagState = 2;
}

// ---------------------------------------------------------------------------
// Modules and assignments
// ---------------------------------------------------------------------------

ModuleNode* newModule(Compilation& comp, const TokenValue& nameToken, ValueNode* assignedOid) {
  // Creates a module, appends it to the tree and makes it current. From then on, assignments,
  // nodes and qualified references attach to it until another module is created.
  auto* module = arenaNew<ModuleNode>(comp);
  module->nameToken = nameToken;
  module->assignedOid = assignedOid;
  module->explicitTags = 1;
  // Called for its effect: the module's name enters the symbol table ahead of names first
  // registered by its assignments. The check is needed because symbolOffset cannot take a null
  // name.
  if (nameToken.text) symbolOffset(comp, nameToken.text);
  appendCell(&comp.tree.modules, newCell(comp, module));
  comp.tree.currentModule = module;
  return module;
}

// Makes the module that receives definitions when no other module is current. It has no source
// position and no object identifier, and its name is interned like a name from the input.
ModuleNode* newGlobalModule(Compilation& comp) {
  TokenValue name{};
  name.code = TK_TYPEREFERENCE;
  name.text = internName(comp, "GLOBAL-MODULE");
  ModuleNode* module = newModule(comp, name, nullptr);
  comp.tree.globalModule = module;
  return module;
}

namespace {
// Gives the module that new nodes belong to and creates the global one on demand. newGlobalModule
// goes through newModule, which sets currentModule, so the result is not null.
ModuleNode* assignmentModule(Compilation& comp) {
  if (!comp.tree.currentModule) newGlobalModule(comp);
  return comp.tree.currentModule;
}

// Builds the head record of an assignment as a chain of one fragment, with the name's symbol
// offset already stored in it. A null name is replaced first because symbolOffset measures its
// argument with strlen.
FragmentItem* headFragment(Compilation& comp, uint8_t code, size_t size, const char* name) {
  uint8_t* bytes = newRecordBytes(comp, code, size);
  meta::setNameOf(bytes, symbolOffset(comp, name ? name : ""));
  return newFragment(comp, code, bytes);
}
}  // namespace

TypeAssignment* newTypeAssignment(Compilation& comp, const TokenValue& nameToken, TypeNode* type) {
  ModuleNode* module = assignmentModule(comp);
  ModuleIndex& index = indexOf(comp, module);
  const char* name = nameToken.text;
  // Types and tables share one set of names, together with the imports, so a type may not reuse a
  // table's name. Values are not consulted: a type and a value may be called the same.
  if (definedEarlier(comp, nameToken, {&index.imports, &index.types, &index.tables})) return nullptr;
  // This comes after the duplicate test, so a repeated name is reported even if its type could not
  // be built. Nothing has been entered in the index yet, so a failed definition does not make a
  // later one of the same name a duplicate.
  if (!type) return nullptr;
  auto* assignment = arenaNew<TypeAssignment>(comp);
  assignment->nameToken = nameToken;
  assignment->type = type;
  assignment->fragments = headFragment(comp, TYPE_HEAD, TYPE_HEAD_SIZE, name);
  appendCell(&module->types, newCell(comp, assignment));
  // Entered once the assignment is complete; the next definition with this name will quote this
  // position.
  index.types.emplace(name, nameToken.pos);
  return assignment;
}

ValueAssignment* newValueAssignment(Compilation& comp, const TokenValue& nameToken, TypeNode* type,
                                    ValueNode* value) {
  ModuleNode* module = assignmentModule(comp);
  ModuleIndex& index = indexOf(comp, module);
  const char* name = nameToken.text;
  // A value name competes with imports and other values, but not with types or tables.
  if (definedEarlier(comp, nameToken, {&index.imports, &index.values})) return nullptr;
  // Both parts are required. As with types, the name stays out of the index if either is missing.
  if (!type || !value) return nullptr;
  auto* assignment = arenaNew<ValueAssignment>(comp);
  assignment->nameToken = nameToken;
  assignment->type = type;
  assignment->value = value;
  assignment->fragments = headFragment(comp, VALUE_HEAD, VALUE_HEAD_SIZE, name);
  appendCell(&module->values, newCell(comp, assignment));
  index.values.emplace(name, nameToken.pos);
  return assignment;
}

TableAssignment* newTableAssignment(Compilation& comp, const TokenValue& nameToken, ListCell* rows) {
  ModuleNode* module = assignmentModule(comp);
  ModuleIndex& index = indexOf(comp, module);
  const char* name = nameToken.text;
  // Mirrors the test in newTypeAssignment, so the clash between a type and a table is found
  // whichever comes first. Null rows are accepted, which allows an empty table.
  if (definedEarlier(comp, nameToken, {&index.imports, &index.types, &index.tables})) return nullptr;
  auto* assignment = arenaNew<TableAssignment>(comp);
  assignment->nameToken = nameToken;
  assignment->rows = rows;
  assignment->fragments = headFragment(comp, TABLE_HEAD, TABLE_HEAD_SIZE, name);
  appendCell(&module->tables, newCell(comp, assignment));
  index.tables.emplace(name, nameToken.pos);
  return assignment;
}

// Returns a chain of one, so the caller can join entries with appendCell.
ListCell* newExportEntry(Compilation& comp, const TokenValue& token) {
  auto* entry = arenaNew<ExportEntry>(comp);
  entry->nameToken = token;
  return newCell(comp, entry);
}

ListCell* newImportSymbol(Compilation& comp, const TokenValue& token) {
  auto* symbol = arenaNew<ImportSymbol>(comp);
  symbol->token = token;
  return newCell(comp, symbol);
}

ListCell* newImportClause(Compilation& comp, ListCell* symbols, const TokenValue& moduleToken) {
  // A clause without symbols is not created; the null result can be appended without effect.
  if (!symbols) return nullptr;
  auto* clause = arenaNew<ImportClause>(comp);
  clause->moduleToken = moduleToken;
  // The clause takes over the chain as it is, without copying the cells.
  clause->symbols = symbols;
  return newCell(comp, clause);
}

// Builds a reference by name without looking the name up.
Reference* newReference(Compilation& comp, const TokenValue* moduleToken, const TokenValue& nameToken) {
  auto* ref = arenaNew<Reference>(comp);
  ref->nameToken = nameToken;
  if (moduleToken) {
    ref->qualified = 1;
    ref->moduleToken = *moduleToken;
    // Qualified references are also listed on the current module. The list and the node that uses
    // the reference share one Reference object, so a change made through either is seen by both.
    appendCell(&assignmentModule(comp)->externalRefs, newCell(comp, ref));
  }
  return ref;
}

// ---------------------------------------------------------------------------
// Type nodes
// ---------------------------------------------------------------------------

TypeNode* newTypeNode(Compilation& comp, ModuleNode* module, SourcePos pos, uint8_t kind) {
  auto* node = arenaNew<TypeNode>(comp);
  node->pos = pos;
  node->module = module;
  node->kind = kind;
  node->tagClass = kClassNone;
  return node;
}

// Sets the tag and the resolved type together. Passing the node itself as resolvedType marks it as
// its own resolution.
void setTag(TypeNode* node, uint8_t tagClass, int32_t number, TypeNode* resolvedType) {
  if (!node) return;
  node->tagClass = tagClass;
  node->tagNumber = number;
  node->resolvedType = resolvedType;
}

void setDetail(TypeNode* node, void* detail) {
  if (node) node->detail = detail;
}

TypeNode* newBuiltinType(Compilation& comp, const TokenValue& keywordToken, uint8_t kind, void* detail) {
  TypeNode* node = newTypeNode(comp, assignmentModule(comp), keywordToken.pos, kind);
  node->detail = detail;
  // The value -1 means that no universal tag applies, and the test below uses the sign to tell
  // this from a real number.
  int universal = -1;
  switch (kind) {
    case kTypeInteger: universal = meta::UNIVERSAL_INTEGER; break;
    case kTypeBoolean: universal = meta::UNIVERSAL_BOOLEAN; break;
    case kTypeEnumerated: universal = meta::UNIVERSAL_ENUMERATED; break;
    case kTypeOctetString: universal = meta::UNIVERSAL_OCTET_STRING; break;
    case kTypeBitString: universal = meta::UNIVERSAL_BIT_STRING; break;
    case kTypeObjectIdentifier: universal = meta::UNIVERSAL_OBJECT_IDENTIFIER; break;
    case kTypeNull: universal = meta::UNIVERSAL_NULL; break;
    case kTypeReal: universal = meta::UNIVERSAL_REAL; break;
    case kTypeExternal: universal = meta::UNIVERSAL_EXTERNAL; break;
    // These have no tag of their own, yet they still resolve to themselves, which sets them apart
    // from the default case.
    case kTypeChoice:
    case kTypeAny: setTag(node, kClassNone, 0, node); break;
    // Other kinds keep the kClassNone given by newTypeNode, and resolvedType is left unset here.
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

// Builds a type that is known by name. The Reference goes into detail, and the node is placed at
// the module name if there is one, so its position is where the written reference begins.
TypeNode* newDefinedType(Compilation& comp, const TokenValue* moduleToken, const TokenValue& nameToken) {
  Reference* ref = newReference(comp, moduleToken, nameToken);
  TypeNode* node =
      newTypeNode(comp, assignmentModule(comp), moduleToken ? moduleToken->pos : nameToken.pos, kTypeDefined);
  node->detail = ref;
  // A qualified name says which module it comes from, so just the unqualified ones are collected.
  // The node gets a cell of its own here, independent of other lists.
  if (!moduleToken && isLaterStringTypeName(nameToken.text))
    appendCell(&comp.tree.laterStringTypes, newCell(comp, node));
  return node;
}

// First of two steps: records the class and the position of the bracket. The node has no tag until
// attachTagged supplies the mode and the inner type.
TypeNode* newTaggedType(Compilation& comp, const TokenValue& openBracketToken, uint8_t tagClass,
                        TagSpec* spec) {
  if (!spec) return nullptr;
  spec->tagClass = tagClass;
  TypeNode* node = newTypeNode(comp, assignmentModule(comp), openBracketToken.pos, kTypeTagged);
  node->detail = spec;
  return node;
}

TypeNode* attachTagged(uint8_t mode, TypeNode* taggedNode, TypeNode* innerType) {
  if (!taggedNode || !innerType) return nullptr;
  // The cast relies on taggedNode coming from newTaggedType, because detail holds other types for
  // other kinds.
  auto* spec = static_cast<TagSpec*>(taggedNode->detail);
  if (!spec) return nullptr;
  spec->mode = mode;
  spec->inner = innerType;
  // If the number is given by a value reference, 0 is entered as the tag number and the reference
  // stays in spec->valueRef. The node resolves to itself and not to the inner type, so its own tag
  // remains visible.
  setTag(taggedNode, spec->tagClass, spec->valueRef ? 0 : spec->number, taggedNode);
  return taggedNode;
}

// Keeps the text of the identifier in the spec; its position survives as the position of the node.
TypeNode* newSelectionType(Compilation& comp, const TokenValue& identifierToken, TypeNode* type) {
  if (!type) return nullptr;
  auto* spec = arenaNew<SelectionSpec>(comp);
  spec->identifier = identifierToken.text;
  spec->type = type;
  TypeNode* node = newTypeNode(comp, assignmentModule(comp), identifierToken.pos, kTypeSelection);
  node->detail = spec;
  return node;
}

// The spec is allocated even without an identifier, so readers can test definedBy instead of
// checking detail for null. tableRef may be null.
TypeNode* newAnyType(Compilation& comp, const TokenValue& anyToken, const TokenValue* identifierToken,
                     Reference* tableRef) {
  auto* spec = arenaNew<AnyDefinedBy>(comp);
  if (identifierToken) {
    spec->identifierToken = *identifierToken;
    spec->definedBy = 1;
  }
  spec->tableRef = tableRef;
  return newBuiltinType(comp, anyToken, kTypeAny, spec);
}

// An element type is required, whereas a null size simply means that no size was given.
TypeNode* newCollectionType(Compilation& comp, const TokenValue& keywordToken, uint8_t kind,
                            TypeNode* element, ListCell* size) {
  if (!element) return nullptr;
  auto* spec = arenaNew<CollectionSpec>(comp);
  spec->element = element;
  spec->size = size;
  return newBuiltinType(comp, keywordToken, kind, spec);
}

// Null components are accepted and stand for an empty type, unlike newChoiceType, which needs at
// least one alternative.
TypeNode* newStructuredType(Compilation& comp, const TokenValue& keywordToken, uint8_t kind,
                            ListCell* components) {
  return newBuiltinType(comp, keywordToken, kind, components);
}

TypeNode* newChoiceType(Compilation& comp, const TokenValue& keywordToken, ListCell* alternatives) {
  if (!alternatives) return nullptr;
  return newBuiltinType(comp, keywordToken, kTypeChoice, alternatives);
}

// One kind covers the various character string types, so the caller passes the universal number
// and detail keeps the keyword text to tell them apart. The const_cast merely fits the text into a
// void pointer; it must not be written through.
TypeNode* newCharacterStringType(Compilation& comp, const TokenValue& keywordToken, int32_t universalNumber) {
  TypeNode* node = newTypeNode(comp, assignmentModule(comp), keywordToken.pos, kTypeCharacterString);
  node->detail = const_cast<char*>(keywordToken.text);
  setTag(node, kClassUniversal, universalNumber, node);
  return node;
}

TypeNode* newExternalType(Compilation& comp, const TokenValue& keywordToken, Reference* tableRef) {
  return newBuiltinType(comp, keywordToken, kTypeExternal, tableRef);
}

// Adds to constraints already present, in call order, so it can be applied repeatedly. The type is
// returned unchanged if there is nothing to add, and null passes through.
TypeNode* constrainType(TypeNode* type, ListCell* constraints) {
  if (type && constraints) appendCell(&type->constraints, constraints);
  return type;
}

// ---------------------------------------------------------------------------
// Components, alternatives, named numbers
// ---------------------------------------------------------------------------

namespace {

// A component (NamedType) or an alternative holding `type`, named by
// `identifierToken` when there is one.
template <class T>
T* newNamedItem(Compilation& comp, const TokenValue* identifierToken, TypeNode* type) {
  auto* item = arenaNew<T>(comp);
  if (identifierToken) {
    item->named = 1;
    item->nameToken = *identifierToken;
  }
  item->type = type;
  return item;
}

}  // namespace

NamedType* newNamedType(Compilation& comp, const TokenValue* identifierToken, TypeNode* type) {
  if (!type) return nullptr;
  return newNamedItem<NamedType>(comp, identifierToken, type);
}

// Completes a named type in place and wraps it in a cell. A kDefault component without a value is
// refused; in other modes a value that was passed is dropped, so defaultValue is set exactly when
// the mode is kDefault.
ListCell* makeComponent(Compilation& comp, NamedType* namedType, uint8_t mode, ValueNode* defaultValue) {
  if (!namedType) return nullptr;
  if (mode == kDefault && !defaultValue) return nullptr;
  namedType->mode = mode;
  namedType->defaultValue = mode == kDefault ? defaultValue : nullptr;
  return newCell(comp, namedType);
}

ListCell* newAlternative(Compilation& comp, const TokenValue* identifierToken, TypeNode* type) {
  if (!type) return nullptr;
  return newCell(comp, newNamedItem<Alternative>(comp, identifierToken, type));
}

// Holds a literal number or a reference to a value, and at least one must be given. The name is
// added afterwards by nameNamedNumber.
ListCell* newNamedNumberValue(Compilation& comp, const TokenValue* numberToken, ValueNode* valueRef) {
  if (!numberToken && !valueRef) return nullptr;
  auto* number = arenaNew<NamedNumber>(comp);
  if (numberToken) number->numberToken = *numberToken;
  number->valueRef = valueRef;
  return newCell(comp, number);
}

// Expects a cell made by newNamedNumberValue, since the item is cast without a check. It names the
// first cell alone, not the rest of a chain.
ListCell* nameNamedNumber(const TokenValue& identifierToken, ListCell* cell) {
  if (!cell || !cell->item) return nullptr;
  static_cast<NamedNumber*>(cell->item)->nameToken = identifierToken;
  return cell;
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

ValueNode* newValueNode(Compilation& comp, ModuleNode* module, SourcePos pos, uint8_t kind, void* data) {
  auto* value = arenaNew<ValueNode>(comp);
  value->pos = pos;
  value->module = module;
  value->kind = kind;
  value->data = data;
  return value;
}

// Changes the value in place, so other holders of the same node see the name too.
ValueNode* nameValue(const TokenValue& identifierToken, ValueNode* value) {
  if (!value) return nullptr;
  value->named = 1;
  value->nameToken = identifierToken;
  return value;
}

namespace {
ValueNode* valueAt(Compilation& comp, SourcePos pos, uint8_t kind, void* data) {
  return newValueNode(comp, assignmentModule(comp), pos, kind, data);
}

FragmentItem* simpleRecord(Compilation& comp, uint8_t code, size_t size) {
  return newFragment(comp, code, newRecordBytes(comp, code, size));
}

// Like hexToNumber, treats a character that is not an upper-case hex digit as 0.
int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Largest number of octets a count byte can describe.
constexpr size_t kMaxStringOctets = 255;

// The string builder: HEX_STRING_VALUE or BINARY_STRING_VALUE for `digits`.
FragmentItem* makeStringRecord(Compilation& comp, const TokenValue& token, uint8_t kind, const char* digits) {
  size_t n = digits ? std::strlen(digits) : 0;
  if (kind == kValueHexString) {
    // Keeps the octet count within its byte: 600 digits are cut to 510, which make 255 octets, and
    // the rest is dropped.
    if (n > 2 * kMaxStringOctets) n = 2 * kMaxStringOctets;
    size_t octets = (n + 1) / 2;
    constexpr size_t data = meta::dataAt<HEX_STRING_VALUE>();
    uint8_t* bytes = newRecordBytes(comp, HEX_STRING_VALUE, data + octets);
    meta::setCountOf(bytes, static_cast<uint8_t>(octets));
    // An odd number of digits leaves the low half of the last octet unused. "ABC" becomes the
    // octets AB C0 with 4 unused bits.
    meta::stringValue::setUnusedBits(bytes, (n % 2) ? 4 : 0);
    for (size_t i = 0; i < n; ++i) {
      int d = hexDigitValue(digits[i]);
      // Even positions fill the high half and odd ones the low half. Combining with |= needs data
      // bytes that start at zero, which has to come from the arena allocation.
      bytes[data + i / 2] |= static_cast<uint8_t>((i % 2) ? d : d << 4);
    }
    return newFragment(comp, HEX_STRING_VALUE, bytes);
  }
  if (kind == kValueBitString) {
    if (n > 8 * kMaxStringOctets) n = 8 * kMaxStringOctets;
    size_t octets = (n + 7) / 8;
    constexpr size_t data = meta::dataAt<BINARY_STRING_VALUE>();
    uint8_t* bytes = newRecordBytes(comp, BINARY_STRING_VALUE, data + octets);
    meta::setCountOf(bytes, static_cast<uint8_t>(octets));
    // The unused bits pad the last octet. "10110" has 5 digits, so it takes 1 octet, B0, with 3
    // bits unused; 9 digits take 2 octets with 7 unused.
    meta::stringValue::setUnusedBits(bytes, static_cast<uint8_t>(8 * octets - n));
    for (size_t i = 0; i < n; ++i)
      if (digits[i] == '1') bytes[data + i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
    return newFragment(comp, BINARY_STRING_VALUE, bytes);
  }
  // Another kind is reported and answered with a position marker, so the caller still gets a
  // fragment, though its record is null.
  reportMessageAt(comp, ZELC0402, token.pos, "mkstrv:1", "", "");
  return newFragment(comp, kPositionMarker, nullptr);
}
}  // namespace

// No fragment is made, because the value behind the name is not known here. The position follows
// the same rule as in newDefinedType.
ValueNode* newDefinedValue(Compilation& comp, const TokenValue* moduleToken, const TokenValue& nameToken) {
  Reference* ref = newReference(comp, moduleToken, nameToken);
  return valueAt(comp, moduleToken ? moduleToken->pos : nameToken.pos, kValueDefined, ref);
}

ValueNode* newBooleanValue(Compilation& comp, const TokenValue& keywordToken) {
  // The token code alone decides; a token other than TK_TRUE gives false.
  bool isTrue = keywordToken.code == TK_TRUE;
  ValueNode* value = valueAt(comp, keywordToken.pos, isTrue ? kValueTrue : kValueFalse, nullptr);
  value->fragment = simpleRecord(comp, BOOLEAN_VALUE, BOOLEAN_VALUE_SIZE);
  meta::booleanValue::setValue(value->fragment->record, isTrue ? 1 : 0);
  return value;
}

ValueNode* newNumberValue(Compilation& comp, const TokenValue& numberToken) {
  // The value, then the side of the 32-bit range its digits lie beyond.
  auto* area = static_cast<int32_t*>(arenaAlloc(comp, 2 * sizeof(int32_t)));
  area[0] = numberToken.number;
  area[1] = numberToken.beyond;
  ValueNode* value = valueAt(comp, numberToken.pos, kValueNumber, area);
  value->fragment = simpleRecord(comp, INTEGER_VALUE, INTEGER_VALUE_SIZE);
  // The record receives the number alone. Whether the digits went beyond the 32-bit range can be
  // learned only from the second element of data.
  meta::integerValue::setValue(value->fragment->record, numberToken.number);
  return value;
}

ValueNode* newStringValue(Compilation& comp, const TokenValue& token, uint8_t kind, const char* digits) {
  // data points at the caller's digits, not a copy, so they must live as long as the tree. They
  // are also kept in full there, while the record may hold a shortened string.
  ValueNode* value = valueAt(comp, token.pos, kind, const_cast<char*>(digits ? digits : ""));
  value->fragment = makeStringRecord(comp, token, kind, digits);
  return value;
}

ValueNode* newNullValue(Compilation& comp, const TokenValue& keywordToken) {
  ValueNode* value = valueAt(comp, keywordToken.pos, kValueNull, nullptr);
  value->fragment = simpleRecord(comp, NULL_VALUE, NULL_VALUE_SIZE);
  return value;
}

// Stores the component chain and makes no record, so fragment is not set for this kind.
ValueNode* newOidValue(Compilation& comp, const TokenValue& openBraceToken, ListCell* components) {
  if (!components) return nullptr;
  return valueAt(comp, openBraceToken.pos, kValueObjectIdentifier, components);
}

ValueNode* newInfinityValue(Compilation& comp, const TokenValue& keywordToken, uint8_t kind) {
  ValueNode* value = valueAt(comp, keywordToken.pos, kind, nullptr);
  // A record is still attached although the value is reported as unsupported, so callers get a
  // complete node and can carry on.
  value->fragment = simpleRecord(comp, UNSUPPORTED_VALUE, UNSUPPORTED_VALUE_SIZE);
  reportMessageAt(comp, ZELC0201, keywordToken.pos, "real value");
  return value;
}

ValueNode* newCharacterStringValue(Compilation& comp, const TokenValue& stringToken) {
  const char* text = stringToken.text ? stringToken.text : "";
  ValueNode* value = valueAt(comp, stringToken.pos, kValueCharacterString, const_cast<char*>(text));
  value->fragment = simpleRecord(comp, CHARACTER_STRING_VALUE, CHARACTER_STRING_VALUE_SIZE);
  // The length byte holds lengths up to 255; a longer string records 255
  // there, and its whole text is carried by the name field.
  meta::characterStringValue::setLength(value->fragment->record,
                                        static_cast<uint8_t>(std::min<size_t>(std::strlen(text), 255)));
  // The text goes into the same table as the names, so a string spelled like a registered name
  // shares its offset.
  meta::characterStringValue::setText(value->fragment->record, symbolOffset(comp, text));
  return value;
}

// The pair goes into data, while the record describes the choice itself. The inner value keeps its
// own fragment, and the two are not linked here.
ValueNode* newChoiceValue(Compilation& comp, const TokenValue& identifierToken, ValueNode* inner) {
  if (!inner) return nullptr;
  auto* pair = arenaNew<ChoiceValue>(comp);
  pair->nameToken = identifierToken;
  pair->value = inner;
  ValueNode* value = valueAt(comp, identifierToken.pos, kValueChoice, pair);
  value->fragment = simpleRecord(comp, CHOICE_VALUE, CHOICE_VALUE_SIZE);
  return value;
}

// Built like newChoiceValue, with a type in place of the identifier. The position is that of the
// type, where the construct begins.
ValueNode* newTypedValue(Compilation& comp, TypeNode* type, ValueNode* inner) {
  if (!type || !inner) return nullptr;
  auto* pair = arenaNew<TypedValue>(comp);
  pair->type = type;
  pair->value = inner;
  ValueNode* value = valueAt(comp, type->pos, kValueTyped, pair);
  value->fragment = simpleRecord(comp, TYPED_VALUE, TYPED_VALUE_SIZE);
  return value;
}

// A null chain is accepted and means an empty list. As with object identifiers, no fragment is
// made.
ValueNode* newListValue(Compilation& comp, const TokenValue& openBraceToken, ListCell* values) {
  return valueAt(comp, openBraceToken.pos, kValueList, values);
}

ListCell* newTableRow(Compilation& comp, ValueNode* value, TypeNode* type) {
  if (!value || !type) return nullptr;
  auto* row = arenaNew<TableRow>(comp);
  row->value = value;
  row->type = type;
  return newCell(comp, row);
}

// Accepts a name, a number, a value reference or a mix of them, such as iso(1) with name and
// number, and the has flags tell which were given.
ListCell* newOidComponent(Compilation& comp, const TokenValue* nameToken, const TokenValue* numberToken,
                          ValueNode* valueRef) {
  if (!nameToken && !numberToken && !valueRef) return nullptr;
  auto* component = arenaNew<OidComponent>(comp);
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
  // The first part present in the order name, reference, number gives the position. Reading
  // numberToken last cannot meet a null pointer, because the test at the top rejects a component
  // with none of the three.
  component->pos = nameToken ? nameToken->pos : valueRef ? valueRef->pos : numberToken->pos;
  return newCell(comp, component);
}

// ---------------------------------------------------------------------------
// Constraints and tag specs
// ---------------------------------------------------------------------------

namespace {
// As with values, kind tells what data points to: a ValueNode for a single value, a RangePair for
// a range, a cell chain for a size.
ListCell* constraintCell(Compilation& comp, SourcePos pos, uint8_t kind, void* data) {
  auto* element = arenaNew<ConstraintElement>(comp);
  element->pos = pos;
  element->kind = kind;
  element->data = data;
  return newCell(comp, element);
}
}  // namespace

ListCell* newSingleValue(Compilation& comp, ValueNode* value) {
  if (!value) return nullptr;
  return constraintCell(comp, value->pos, kConstraintSingle, value);
}

RangeBound* newRangeBound(Compilation& comp, uint8_t kind, ValueNode* value, const TokenValue* token) {
  // A bound of kind kBoundValue must have its value. For other kinds a value may be passed, but it
  // serves just for its position and is not stored.
  if (kind == kBoundValue && !value) return nullptr;
  auto* bound = arenaNew<RangeBound>(comp);
  bound->kind = kind;
  bound->value = kind == kBoundValue ? value : nullptr;
  if (value)
    bound->pos = value->pos;
  else if (token)
    bound->pos = token->pos;
  return bound;
}

// Both ends must exist, and the range takes the position of its lower end. Their order is not
// compared here.
ListCell* newValueRange(Compilation& comp, RangeBound* lower, RangeBound* upper) {
  if (!lower || !upper) return nullptr;
  auto* pair = arenaNew<RangePair>(comp);
  pair->lower = lower;
  pair->upper = upper;
  return constraintCell(comp, lower->pos, kConstraintRange, pair);
}

ListCell* newSizeConstraint(Compilation& comp, const TokenValue& sizeToken, ListCell* constraints) {
  if (!constraints) return nullptr;
  // The inner constraints stay a chain of their own below this element and are not merged into the
  // outer list.
  return constraintCell(comp, sizeToken.pos, kConstraintSize, constraints);
}

// Fills in the number part of a tag. newTaggedType adds the class, and attachTagged the mode and
// inner type. If valueRef is set, attachTagged ignores number.
TagSpec* newTagSpec(Compilation& comp, int32_t number, ValueNode* valueRef, int32_t param1, int32_t param2) {
  auto* spec = arenaNew<TagSpec>(comp);
  spec->number = number;
  spec->valueRef = valueRef;
  spec->param1 = param1;
  spec->param2 = param2;
  return spec;
}
