// Semantic pass of zelasn1: the module driver, name lookups, resolution of a
// type to its base type and outermost tag, the per-assignment check state
// machines and the classification of references as local or external.
//
// Every name comparison here is by identity of the interned text (the name
// table makes equal names the same pointer). Lookups go through hash indexes
// keyed by that pointer, built once per module on first use, so resolving a
// name costs constant time whatever the size of the schema.
#pragma once

#include <cstdint>

#include "front/tree.h"

// Result of type_tag and the tag-resolution states of a type node.
enum : uint8_t {
  kTagNew = 0,
  kTagBusy = 1,
  kTagResolved = 2,
  kTagRecursive = 3,
  kTagFailed = 4,
};

// Check states of value and ANY table assignments (and of value nodes).
enum : uint8_t {
  kCheckNew = 0,
  kCheckBusy = 1,
  kCheckDone = 2,
  kCheckRecursive = 3,
  kCheckFailed = 4,
};

// Kind of a symbol found by findSymbol and of an export entry.
enum : uint8_t {
  kSymbolValue = 0,
  kSymbolType = 1,
  kSymbolTable = 2,
  kSymbolMacro = 3,  // an export entry naming a macro (no table-file record)
};

// The outer-tag slot of type_tag: the first tag met on the way from a node
// to its resolved type. `filled` is 0 while empty; class 15 (no tag) is a
// valid filling (untagged CHOICE, ANY, SET, SEQUENCE, ... and external types).
struct OuterTag {
  uint8_t filled;
  uint8_t tagClass;
  int32_t number;
};

// What findSymbol found. module is null when the module is not in the input;
// assignment is null when the module has no type, value or table of the name.
struct SymbolLookup {
  ModuleNode* module;
  void* assignment;  // TypeAssignment*, ValueAssignment* or TableAssignment*
  uint8_t kind;      // kSymbolType, kSymbolValue or kSymbolTable
};

// What findImport found: the clause that lists the name and the symbol.
struct ImportLookup {
  ImportClause* clause;
  ImportSymbol* symbol;
};

// Outcome of resolveTypeReference / resolveValueReference /
// resolveTableReference, with the reference record (LOCAL_REFERENCE or
// EXTERNAL_REFERENCE). resolveValueReference also makes that record the
// value node's records; the type and table forms leave placing it to the
// caller (genDefinedType, genAnyDefinedBy, genSimpleType for EXTERNAL).
struct ReferenceResolution {
  uint8_t found;     // the definition is in the input
  uint8_t external;  // the definition is in another module
  ModuleNode* module;  // module searched (qualifying, import's or own); null when outside the input
  const char* moduleName;  // name of the module searched (interned)
  void* definition;  // the found assignment, or null
  FragmentItem* record;  // the reference record produced
};

// The whole semantic pass over every module of `compilation` in list
// order. Returns 0.
int checkModules(Compilation& compilation);

// Forget the lookup indexes and the caches of the checks (tests that build
// several trees in one compilation call this between trees; checkModules
// calls it on entry).
void resetSemanticIndex(Compilation& comp);

// Lookups, all by identity of the interned name.
ModuleNode* findModule(Compilation& comp, const char* name);
TypeAssignment* findType(Compilation& comp, const char* name, ModuleNode* module);
ValueAssignment* findValue(Compilation& comp, const char* name, ModuleNode* module);
TableAssignment* findTable(Compilation& comp, const char* name, ModuleNode* module);
ExportEntry* findExport(Compilation& comp, const char* name, ModuleNode* module);
ImportLookup findImport(Compilation& comp, const char* name, ModuleNode* module);
SymbolLookup findSymbol(Compilation& comp, const char* moduleName, const char* name);

// The module in which an unqualified or qualified reference written in
// `own` is looked up: the qualifying module's name, else the module of the
// import that lists the name, else `own`'s name. Interned text.
const char* referenceModuleName(Compilation& comp, const Reference* ref, ModuleNode* own);

// Resolve `node` to its resolved type and outermost tag. `resolved` may be
// null; `slot` may be null (no slot) or filled (left as it is). Returns
// kTagResolved, kTagRecursive or kTagFailed. The node stopping a failed
// resolution is remembered for checkTypeAssignment's message.
int type_tag(Compilation& comp, TypeNode* node, TypeNode** resolved, OuterTag* slot);

// The per-assignment checks; each runs its check once and caches the outcome.
void checkTypeAssignment(Compilation& comp, TypeAssignment* assignment);
void chkvass(Compilation& comp, ValueAssignment* assignment);
void chkbass(Compilation& comp, TableAssignment* assignment);

// Reference classification (found / external, at most one ZELC0403) and the
// reference record. `node` is the defined type, defined value, or the type
// node that carries the table reference (ANY DEFINED BY, EXTERNAL); it gives
// the own module. For a found defined type the node's `referenced` field is
// set and, for a qualified one, chktyps runs on the found type.
ReferenceResolution resolveTypeReference(Compilation& comp, TypeNode* node, Reference* ref);
ReferenceResolution resolveValueReference(Compilation& comp, ValueNode* node, Reference* ref);
ReferenceResolution resolveTableReference(Compilation& comp, ModuleNode* own, Reference* ref);

// Follow a chain of value references from `assignment`; returns the last
// assignment reached (whose value is no reference when the chain resolved).
ValueAssignment* followValueReferences(Compilation& comp, ValueAssignment* assignment);

// Reports ZELC0452 for every character string text among the registered
// symbols that holds a newline: the symbol-table body of the table file
// separates names by newlines and cannot carry one. Run by checkModules at
// its end; returns the number of such texts.
int rejectNewlineSymbols(Compilation& comp);
