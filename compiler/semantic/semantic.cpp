// The semantic pass of zelasn1: module-level checks, name lookups, type
// resolution (type_tag), the per-assignment state machines and reference
// classification.
//
// Lookups are hash indexes keyed by the interned name pointer. A module's
// index is built on its first lookup and holds, per name, the first
// assignment / export / import of that name in list order, so every lookup
// answers exactly what a search of the list from its start would.
#include "semantic/semantic.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/metatable.h"
#include "common/records.h"
#include "front/arena.h"
#include "front/compilation.h"
#include "front/diag.h"
#include "front/settings.h"
#include "grammar/macros.h"
#include "grammar/parser_support.h"
#include "semantic/checks.h"
#include "semantic/fragments.h"

namespace {

// The keys compare by address, not by text, so a name looked up here must be the interned pointer;
// an equal string at another address misses.
struct ModuleIndex {
  std::unordered_map<const char*, TypeAssignment*> types;
  std::unordered_map<const char*, ValueAssignment*> values;
  std::unordered_map<const char*, TableAssignment*> tables;
  std::unordered_map<const char*, ExportEntry*> exports;
  std::unordered_map<const char*, ImportLookup> imports;
};

// The indexes one pass builds over the tree.
struct SemanticIndex : CompilationPart {
  // Elements of an unordered_map keep their address when the map grows, so a ModuleIndex reference
  // handed out by indexOf stays valid while other modules are being indexed.
  std::unordered_map<const ModuleNode*, ModuleIndex> moduleIndexes;
  std::unordered_map<const char*, ModuleNode*> modulesByName;
  // Separate flags record that the two tree-wide maps were built, so a tree without modules or
  // assignments is not walked again at each lookup.
  bool modulesIndexed = false;
  // Owning module of every assignment (patches of a check go to it).
  std::unordered_map<const void*, ModuleNode*> assignmentOwners;
  bool ownersIndexed = false;
  // The defined type at which the latest failed resolution stopped (its
  // name was not found as a type), for checkTypeAssignment's message.
  TypeNode* resolutionStop = nullptr;
};

// The index is a part of the compilation, not a global, so two compilations share no lookups and
// resetSemanticIndex can drop it together with the parts of the checks.
SemanticIndex& semanticIndex(Compilation& comp) { return comp.part<SemanticIndex>(PartId::kSemanticIndex); }

// Calls f for each non-null item. The cells hold untyped pointers, so T must be the type that the
// list really carries; nothing checks it. The next cell is read only after f returns, so a cell
// that f links behind the current one is visited too.
template <class T, class F>
void forEach(ListCell* list, F f) {
  for (ListCell* c = list; c; c = c->next)
    if (c->item) f(static_cast<T*>(c->item));
}

// try_emplace both finds the entry and tells whether it is new, so one hash lookup serves both
// cases. The index is a snapshot: an assignment, export or import added to the module after its
// first lookup is not found until resetSemanticIndex runs.
ModuleIndex& indexOf(Compilation& comp, ModuleNode* module) {
  auto [it, fresh] = semanticIndex(comp).moduleIndexes.try_emplace(module);
  if (fresh) {
    ModuleIndex& ix = it->second;
    forEach<TypeAssignment>(module->types, [&](TypeAssignment* a) { ix.types.emplace(a->nameToken.text, a); });
    forEach<ValueAssignment>(module->values, [&](ValueAssignment* a) { ix.values.emplace(a->nameToken.text, a); });
    forEach<TableAssignment>(module->tables, [&](TableAssignment* a) { ix.tables.emplace(a->nameToken.text, a); });
    forEach<ExportEntry>(module->exports, [&](ExportEntry* e) { ix.exports.emplace(e->nameToken.text, e); });
    // The clauses are flattened into one map that remembers the clause of each symbol. When FROM A
    // and a later FROM B both import x, emplace keeps the entry of A and x counts as imported from
    // A.
    forEach<ImportClause>(module->imports, [&](ImportClause* clause) {
      forEach<ImportSymbol>(clause->symbols, [&](ImportSymbol* s) {
        ix.imports.emplace(s->token.text, ImportLookup{clause, s});
      });
    });
  }
  return it->second;
}

// A miss yields a value-initialized result: a null pointer, or for imports an ImportLookup whose
// clause is null. That is why callers test `.clause` to see whether an import was found.
template <class Map>
typename Map::mapped_type lookup(const Map& map, const char* name) {
  auto it = map.find(name);
  return it == map.end() ? typename Map::mapped_type{} : it->second;
}

// The first writer wins. type_tag calls this on its way from the outside in, so the slot ends up
// with the outermost tag and later calls for inner types change nothing. A null slot means that
// the caller does not want the tag.
void fillSlot(OuterTag* slot, const TypeNode* node) {
  if (slot && !slot->filled) {
    slot->filled = 1;
    slot->tagClass = node->tagClass;
    slot->number = node->tagNumber;
  }
}

std::string lineText(SourcePos pos) { return std::to_string(pos.line); }
std::string columnText(SourcePos pos) { return std::to_string(pos.column); }

void reportDuplicate(Compilation& comp, SourcePos at, const char* name, SourcePos earlier) {
  reportMessageAt(comp, ZELC0401, at, name, lineText(earlier).c_str(), columnText(earlier).c_str());
}

// Type, value and table assignments share one map because only their addresses serve as keys. An
// assignment that is in no module's list falls back to the global module, so a caller that patches
// records gets a module in that case as well.
ModuleNode* ownerOf(Compilation& comp, const void* assignment) {
  SemanticIndex& index = semanticIndex(comp);
  auto& assignmentOwners = index.assignmentOwners;
  if (!index.ownersIndexed) {
    index.ownersIndexed = true;
    forEach<ModuleNode>(comp.tree.modules, [&](ModuleNode* m) {
      forEach<TypeAssignment>(m->types, [&](TypeAssignment* a) { assignmentOwners.emplace(a, m); });
      forEach<ValueAssignment>(m->values, [&](ValueAssignment* a) { assignmentOwners.emplace(a, m); });
      forEach<TableAssignment>(m->tables, [&](TableAssignment* a) { assignmentOwners.emplace(a, m); });
    });
  }
  auto it = assignmentOwners.find(assignment);
  return it == assignmentOwners.end() ? comp.tree.globalModule : it->second;
}

// Module pass steps ---------------------------------------------------------

void checkDuplicateModule(Compilation& comp, ModuleNode* m,
                          const std::unordered_map<const char*, std::vector<ModuleNode*>>& seen) {
  // Unlike reportDuplicate, this places the message at the earlier module and names the position
  // of the later one. The third module of a name therefore yields two messages, one at the first
  // and one at the second.
  auto it = seen.find(m->nameToken.text);
  if (it == seen.end()) return;
  for (ModuleNode* earlier : it->second)
    reportMessageAt(comp, ZELC0401, earlier->nameToken.pos, m->nameToken.text,
                    lineText(m->nameToken.pos).c_str(), columnText(m->nameToken.pos).c_str());
}

// Checks each import clause against the named module if that module is in the input. The
// symbolOffset results are dropped on purpose: the calls enter the module name and the symbol
// names in the symbol table.
void checkImports(Compilation& comp, ModuleNode* m) {
  std::unordered_map<const char*, std::vector<ImportSymbol*>> earlier;
  forEach<ImportClause>(m->imports, [&](ImportClause* clause) {
    const char* moduleName = clause->moduleToken.text;
    symbolOffset(comp, moduleName);
    ModuleNode* from = findModule(comp, moduleName);
    forEach<ImportSymbol>(clause->symbols, [&](ImportSymbol* s) {
      const char* name = s->token.text;
      symbolOffset(comp, name);
      // Each occurrence is compared with all earlier ones, across clauses as well, so a symbol
      // imported three times gives one message at the second occurrence and two at the third.
      auto& same = earlier[name];
      for (ImportSymbol* e : same) reportDuplicate(comp, s->token.pos, name, e->token.pos);
      same.push_back(s);
      if (!from) return;  // resolved only at run time
      // The export test applies only if the module has an export list; with a null list nothing is
      // reported here. It is independent of the next test, so a symbol that is neither exported
      // nor defined gets both messages.
      if (from->exports && !findExport(comp, name, from))
        reportMessageAt(comp, ZELC0457, s->token.pos, name, from->nameToken.text);
      if (!findType(comp, name, from) && !findValue(comp, name, from) && !findTable(comp, name, from) &&
          !findMacro(comp, name, from))
        reportMessageAt(comp, ZELC0403, s->token.pos, "Imported symbol", name, from->nameToken.text);
    });
  });
}

// Besides reporting duplicates and undefined names, this fills in kind and definition of each
// entry. The kind tells which type the untyped definition pointer has, so the two must be set
// together. An undefined name leaves both as they were.
void checkExports(Compilation& comp, ModuleNode* m) {
  std::unordered_map<const char*, std::vector<ExportEntry*>> earlier;
  forEach<ExportEntry>(m->exports, [&](ExportEntry* x) {
    const char* name = x->nameToken.text;
    auto& same = earlier[name];
    for (ExportEntry* w : same) reportDuplicate(comp, x->nameToken.pos, name, w->nameToken.pos);
    same.push_back(x);
    // The order decides when a name is defined in more than one way: type before value, value
    // before table, table before macro.
    if (TypeAssignment* t = findType(comp, name, m)) {
      x->kind = kSymbolType;
      x->definition = t;
    } else if (ValueAssignment* v = findValue(comp, name, m)) {
      x->kind = kSymbolValue;
      x->definition = v;
    } else if (TableAssignment* b = findTable(comp, name, m)) {
      x->kind = kSymbolTable;
      x->definition = b;
    } else if (const MacroDefinition* macro = findMacro(comp, name, m)) {
      x->kind = kSymbolMacro;
      x->definition = const_cast<MacroDefinition*>(macro);
    } else {
      reportMessageAt(comp, ZELC0403, x->nameToken.pos, "Exported symbol", name, m->nameToken.text);
    }
  });
}

// UTF8String, BMPString and UniversalString, which later modules use without
// defining them, have the meaning that 1988 modules give them. A reference
// to one of these names whose module neither defines it (as a type or an
// ANY table) nor imports it becomes that type in place, before any check
// looks at it, so it gets the records the type would get if it were written
// there: [UNIVERSAL 12] and [UNIVERSAL 30] are character string types,
// UniversalString is [UNIVERSAL 28] IMPLICIT OCTET STRING (its constraint,
// if any, then constrains the OCTET STRING).
void adoptLaterStringTypes(Compilation& comp) {
  forEach<TypeNode>(comp.tree.laterStringTypes, [&](TypeNode* node) {
    auto* ref = static_cast<Reference*>(node->detail);
    ModuleNode* m = node->module;
    // Only an unqualified reference is a candidate. The kind test comes before any use of the
    // detail as a Reference, since the detail of another kind points to something else.
    if (node->kind != kTypeDefined || !ref || ref->qualified || !m) return;
    const char* name = ref->nameToken.text;
    if (findType(comp, name, m) || findTable(comp, name, m) || findImport(comp, name, m).clause) return;
    // The comparison is by text because the literal is not the interned pointer of the name.
    if (std::strcmp(name, "UniversalString") != 0) {
      node->kind = kTypeCharacterString;
      // The meaning of detail changes with the kind: for a character string type it is the name,
      // no longer a Reference. Both are replaced together, in the same node, so whatever points to
      // the node sees the new type.
      node->detail = const_cast<char*>(name);
      setTag(node, kClassUniversal,
             std::strcmp(name, "UTF8String") == 0 ? zel::meta::UNIVERSAL_UTF8_STRING : zel::meta::UNIVERSAL_BMP_STRING,
             node);
      return;
    }
    TypeNode* octets = newTypeNode(comp, m, node->pos, kTypeOctetString);
    setTag(octets, kClassUniversal, zel::meta::UNIVERSAL_OCTET_STRING, octets);
    // The constraints move to the inner type. They have to be copied before the outer node's
    // pointer is cleared below, or they would be lost; left on both nodes, they would apply twice.
    octets->constraints = node->constraints;
    // As `[UNIVERSAL 28]` reads: the number is also the second parameter.
    TagSpec* spec = newTagSpec(comp, zel::meta::UNIVERSAL_UNIVERSAL_STRING, nullptr, zel::meta::kNotGiven,
                               zel::meta::UNIVERSAL_UNIVERSAL_STRING);
    spec->tagClass = kClassUniversal;
    spec->mode = kTagImplicit;
    spec->inner = octets;
    node->kind = kTypeTagged;
    node->detail = spec;
    node->constraints = nullptr;
    setTag(node, kClassUniversal, zel::meta::UNIVERSAL_UNIVERSAL_STRING, node);
  });
}

// Runs the whole pass. The string types are adopted first because the tag resolution caches its
// result in the node, and a node rewritten afterwards would keep the old one. Within a module,
// types come before values and values before tables, but a check may reach ahead: a value
// reference checks its definition at once through chkvass, and the check states keep that
// definition from being done again later.
void checkModulesBody(Compilation& comp) {
  adoptLaterStringTypes(comp);
  std::unordered_map<const char*, std::vector<ModuleNode*>> seen;
  forEach<ModuleNode>(comp.tree.modules, [&](ModuleNode* m) {
    checkDuplicateModule(comp, m, seen);
    // The module is added after its own check, so it is not reported as a duplicate of itself.
    seen[m->nameToken.text].push_back(m);
    if (m->assignedOid && checkObjectIdentifierValue(comp, m->assignedOid) != kCheckDone)
      reportMessageAt(comp, ZELC0458, m->assignedOid->pos, m->nameToken.text);
    checkImports(comp, m);
    checkExports(comp, m);
    forEach<TypeAssignment>(m->types, [&](TypeAssignment* a) { checkTypeAssignment(comp, a); });
    // A second sweep, so that segmentation is looked at only after every type assignment of the
    // module has been through checkTypeAssignment.
    if (zeldExtensions(comp))
      forEach<TypeAssignment>(m->types, [&](TypeAssignment* a) {
        if (a->type) checkSegmentation(comp, a->type, false, true);
      });
    forEach<ValueAssignment>(m->values, [&](ValueAssignment* a) { chkvass(comp, a); });
    forEach<TableAssignment>(m->tables, [&](TableAssignment* a) { chkbass(comp, a); });
  });
  // The SYNTAX types of OBJECT-TYPE instances are checked as the type of an
  // assignment would be; their records are not written.
  forEach<TypeNode>(macroSyntaxTypes(comp), [&](TypeNode* type) {
    // The probe is an assignment in no module's list. checkTypeAssignment appends the type's
    // records to the probe's own chain, which is how they stay out of the modules' chains.
    auto* probe = arenaNew<TypeAssignment>(comp);
    probe->type = type;
    checkTypeAssignment(comp, probe);
  });
  // The later constraints of a series, each checked against its
  // type; the type's records keep the first one.
  forEach<SeriesConstraint>(seriesConstraints(comp),
                            [&](SeriesConstraint* s) { chksubty(comp, s->type, s->constraints, true); });
  // The import lines of the table file name every qualified reference; make
  // sure their names are in the symbol table before it is written.
  forEach<ModuleNode>(comp.tree.modules, [&](ModuleNode* m) {
    forEach<Reference>(m->externalRefs, [&](Reference* r) {
      symbolOffset(comp, r->moduleToken.text);
      symbolOffset(comp, r->nameToken.text);
    });
  });
  // This has to come last: it scans the symbol table as it stands, and a name entered afterwards
  // would not be examined.
  rejectNewlineSymbols(comp);
}

// The pass thread works on the compilation that started it; an exception
// (memory exhaustion) is handed back to the thread that waits for it.
struct PassRun {
  Compilation* compilation;
  // Null when the pass ended normally. The waiting thread may read it only after the join.
  std::exception_ptr failure;
};

// Start function of the pass thread. An exception that left it would end the process, so
// everything is caught and kept in the PassRun; the return value carries nothing.
void* runPass(void* run) {
  auto* pass = static_cast<PassRun*>(run);
  try {
    checkModulesBody(*pass->compilation);
  } catch (...) {
    pass->failure = std::current_exception();
  }
  return nullptr;
}

const char* symbolLabel(uint8_t kind) {
  switch (kind) {
    case kSymbolType: return "Defined type";
    case kSymbolValue: return "Defined value";
    default: return "Table reference";
  }
}

// The result is untyped; its real type follows from `kind`. It may be cast back only under the
// same kind, as headOf does, and a kind other than type or value counts as a table.
void* findOfKind(Compilation& comp, uint8_t kind, const char* name, ModuleNode* module) {
  switch (kind) {
    case kSymbolType: return findType(comp, name, module);
    case kSymbolValue: return findValue(comp, name, module);
    default: return findTable(comp, name, module);
  }
}

FragmentItem* headOf(uint8_t kind, void* definition) {
  switch (kind) {
    case kSymbolType: return static_cast<TypeAssignment*>(definition)->fragments;
    case kSymbolValue: return static_cast<ValueAssignment*>(definition)->fragments;
    default: return static_cast<TableAssignment*>(definition)->fragments;
  }
}

// The found / external classification of one reference, its message and its
// record. `own` is the module the reference is written in.
ReferenceResolution classify(Compilation& comp, uint8_t kind, ModuleNode* own, Reference* ref, SourcePos at) {
  // Three outcomes are told apart by `external` and `found`. A qualified reference is external
  // even if it names its own module. An unqualified name is tried in the own module first and then
  // among the imports, so a local definition of the right kind hides an import of the same name.
  ReferenceResolution r{};
  const char* name = ref->nameToken.text;
  if (ref->qualified) {
    r.external = 1;
    r.moduleName = ref->moduleToken.text;
    r.module = findModule(comp, r.moduleName);
    // When the qualifying module is not in the input, r.module stays null, `found` stays 0 and no
    // message is given; only a module that is present can be said to lack the name.
    if (r.module) {
      r.definition = findOfKind(comp, kind, name, r.module);
      if (r.definition)
        r.found = 1;
      else
        reportMessageAt(comp, ZELC0403, at, symbolLabel(kind), name, r.moduleName);
    }
  } else if ((r.definition = findOfKind(comp, kind, name, own))) {
    r.found = 1;
    r.module = own;
    r.moduleName = own->nameToken.text;
  } else if (ImportLookup imp = findImport(comp, name, own); imp.clause) {
    // An imported name whose module is in the input but defines nothing of
    // this kind under it stays an external reference: the imports check has
    // already judged the symbol, and the runtime resolves imports by name.
    r.external = 1;
    r.moduleName = imp.clause->moduleToken.text;
    r.module = findModule(comp, r.moduleName);
    // The definition is looked up although the reference stays external, because callers use it:
    // resolveValueReference checks it and resolveTypeReference links the node to its type.
    if (r.module && (r.definition = findOfKind(comp, kind, name, r.module))) r.found = 1;
  } else {
    // The name is unknown here. The message is given, but a LOCAL_REFERENCE is still built below,
    // so r.record is set in every case; its target field gets no patch entry.
    r.module = own;
    r.moduleName = own->nameToken.text;
    reportMessageAt(comp, ZELC0403, at, symbolLabel(kind), name, r.moduleName);
  }

  if (!r.external) {
    r.record = newRecord(comp, zel::meta::LOCAL_REFERENCE);
    setNameField(comp, r.record, name);
    // The target is the head of the definition's chain, the first record of the assignment. The
    // patch goes to the module that holds the reference, which for a local reference is also the
    // module of the target.
    if (r.found) patchField(comp, own, r.record, zel::meta::localRef::kTargetAt, headOf(kind, r.definition));
  } else {
    r.record = newRecord(comp, zel::meta::EXTERNAL_REFERENCE);
    if (kind == kSymbolType) {
      setNameField(comp, r.record, name);
    } else {
      // For values and tables the name field carries module and name together: value v of module M
      // gives "M.v", while a type T gives just "T". The module and symbol fields below hold the
      // two names apart in both cases. The text is interned because the local string ends with
      // this block.
      std::string dotted = std::string(r.moduleName) + "." + name;
      setNameField(comp, r.record, internName(comp, dotted.c_str(), dotted.size()));
    }
    zel::meta::externalRef::setModule(r.record->record, symbolOffset(comp, r.moduleName));
    zel::meta::externalRef::setSymbol(r.record->record, symbolOffset(comp, name));
  }
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

void resetSemanticIndex(Compilation& comp) {
  // The indexes point into the tree, so they must go before the tree is checked anew. The parts of
  // the other checks are dropped along with them, so that no state of an earlier pass is carried
  // over.
  comp.dropParts({PartId::kSemanticIndex, PartId::kTypeCheck, PartId::kValueCheck, PartId::kZeldCheck,
                  PartId::kCopyIndex});
}

// Returns null for a module that is not in the input, which callers treat as a reference for the
// runtime to resolve. Of several modules with one name, the first in the list is found.
ModuleNode* findModule(Compilation& comp, const char* name) {
  SemanticIndex& index = semanticIndex(comp);
  auto& modulesByName = index.modulesByName;
  if (!index.modulesIndexed) {
    index.modulesIndexed = true;
    forEach<ModuleNode>(comp.tree.modules,
                        [&](ModuleNode* m) { modulesByName.emplace(m->nameToken.text, m); });
  }
  return lookup(modulesByName, name);
}

// This and the lookups below accept a null module and then find nothing, so the result of
// findModule can be passed on unchecked.
TypeAssignment* findType(Compilation& comp, const char* name, ModuleNode* module) {
  return module ? lookup(indexOf(comp, module).types, name) : nullptr;
}
ValueAssignment* findValue(Compilation& comp, const char* name, ModuleNode* module) {
  return module ? lookup(indexOf(comp, module).values, name) : nullptr;
}
TableAssignment* findTable(Compilation& comp, const char* name, ModuleNode* module) {
  return module ? lookup(indexOf(comp, module).tables, name) : nullptr;
}
ExportEntry* findExport(Compilation& comp, const char* name, ModuleNode* module) {
  return module ? lookup(indexOf(comp, module).exports, name) : nullptr;
}
ImportLookup findImport(Compilation& comp, const char* name, ModuleNode* module) {
  return module ? lookup(indexOf(comp, module).imports, name) : ImportLookup{};
}

// Looks only at what the module itself defines, not at its imports or exports. The module is set
// even if the name is not found, which lets type_tag tell a module outside the input (module null)
// from an undefined name (module set, assignment null). Callers must compare kind before casting
// the assignment.
SymbolLookup findSymbol(Compilation& comp, const char* moduleName, const char* name) {
  SymbolLookup s{};
  s.module = findModule(comp, moduleName);
  if (!s.module) return s;
  if ((s.assignment = findType(comp, name, s.module))) {
    s.kind = kSymbolType;
  } else if ((s.assignment = findValue(comp, name, s.module))) {
    s.kind = kSymbolValue;
  } else if ((s.assignment = findTable(comp, name, s.module))) {
    s.kind = kSymbolTable;
  }
  return s;
}

// Gives the module in which a reference is to be looked up: the qualifier, else the module it is
// imported from, else `own`. An import decides without a look at what `own` defines. The result is
// null only if nothing was imported or qualified and `own` is null.
const char* referenceModuleName(Compilation& comp, const Reference* ref, ModuleNode* own) {
  if (ref->qualified) return ref->moduleToken.text;
  if (ImportLookup imp = findImport(comp, ref->nameToken.text, own); imp.clause)
    return imp.clause->moduleToken.text;
  return own ? own->nameToken.text : nullptr;
}

// ---------------------------------------------------------------------------
// type_tag
// ---------------------------------------------------------------------------

int type_tag(Compilation& comp, TypeNode* node, TypeNode** resolved, OuterTag* slot) {
  // Follows tags, references and selections down to the type that carries no further indirection.
  // The outcome is kept in the node: tagState is the return value, resolvedType the type reached,
  // so each node is worked through once and later calls answer from the cache. The slot, if given,
  // receives the outermost tag met on the way. A null node fails and leaves the slot alone.
  if (!node) {
    if (resolved) *resolved = nullptr;
    return kTagFailed;
  }
  switch (node->tagState) {
    case kTagNew:
      break;
    // With A ::= B and B ::= A, resolving A's type marks it busy, goes to B's type and arrives at
    // A's type again. That node is made its own resolved type to end the descent, and
    // kTagRecursive travels back through both nodes.
    case kTagBusy:  // reached again while being resolved
      node->resolvedType = node;
      fillSlot(slot, node);
      node->tagState = kTagRecursive;
      if (resolved) *resolved = node;
      return kTagRecursive;
    case kTagResolved:
    case kTagRecursive:
    case kTagFailed:
      // checkTypeAssignment clears resolutionStop before each assignment, so a cached failure has
      // to set it again. A null `referenced` singles out the node whose own lookup failed; a node
      // that merely leads to such a failure has it set.
      if (node->tagState == kTagFailed && node->kind == kTypeDefined && !node->referenced)
        semanticIndex(comp).resolutionStop = node;
      if (resolved) *resolved = node->resolvedType;
      fillSlot(slot, node);
      return node->tagState;
    default:
      reportMessageAt(comp, ZELC0402, node->pos, "type_tag:2", "", "");
      node->resolvedType = node;
      node->tagState = kTagFailed;
      if (resolved) *resolved = node;
      return kTagFailed;
  }

  // Must be set before the descent below; otherwise a cycle would not be noticed and the recursion
  // would not end.
  node->tagState = kTagBusy;
  int result = kTagResolved;
  switch (node->kind) {
    case kTypeTagged: {
      // The tag is taken before the inner type is visited. For [3] [5] INTEGER the slot thus keeps
      // 3, and the inner call finds it filled, while resolvedType goes past both tags to the
      // INTEGER.
      fillSlot(slot, node);
      auto* spec = static_cast<TagSpec*>(node->detail);
      TypeNode* inner = nullptr;
      result = type_tag(comp, spec ? spec->inner : nullptr, &inner, slot);
      node->resolvedType = inner ? inner : node;
      break;
    }
    case kTypeDefined: {
      auto* ref = static_cast<Reference*>(node->detail);
      SymbolLookup s =
          ref ? findSymbol(comp, referenceModuleName(comp, ref, node->module), ref->nameToken.text)
              : SymbolLookup{};
      if (s.assignment && s.kind == kSymbolType) {
        auto* target = static_cast<TypeAssignment*>(s.assignment);
        node->referenced = target->type;
        // The target gets a slot of its own, because the caller's may be null or already filled by
        // an outer tag. With T ::= [3] INTEGER, a reference to T takes class and number of [3]
        // into its own node. Only then is the caller's slot filled, since fillSlot copies from the
        // node.
        OuterTag fresh{};
        TypeNode* inner = nullptr;
        result = type_tag(comp, target->type, &inner, &fresh);
        node->resolvedType = inner ? inner : node;
        if (result == kTagResolved && fresh.filled) {
          node->tagClass = fresh.tagClass;
          node->tagNumber = fresh.number;
        }
        fillSlot(slot, node);
      } else {
        // A reference that cannot be followed resolves to itself. As the result may still be
        // kTagResolved, for a module outside the input, callers can meet a resolved type whose
        // kind is kTypeDefined.
        node->resolvedType = node;
        fillSlot(slot, node);
        // A module outside the input is left to the runtime.
        result = s.module ? kTagFailed : kTagResolved;
        if (result == kTagFailed) semanticIndex(comp).resolutionStop = node;
      }
      break;
    }
    case kTypeSelection: {
      auto* sel = static_cast<SelectionSpec*>(node->detail);
      OuterTag fresh{};
      TypeNode* target = nullptr;
      result = type_tag(comp, sel ? sel->type : nullptr, &target, &fresh);
      bool selected = false;
      // A selection is followed only into a CHOICE that has no tag in front of it: fresh carries
      // the class found on the way, and anything but kClassNone rules it out.
      if (result == kTagResolved && fresh.tagClass == kClassNone && target && target->kind == kTypeChoice) {
        for (ListCell* c = static_cast<ListCell*>(target->detail); c; c = c->next) {
          auto* alt = static_cast<Alternative*>(c->item);
          // Interned names are compared by address. The first alternative with the identifier
          // decides; the loop ends there even if that alternative's type does not resolve.
          if (!alt || !alt->named || alt->nameToken.text != sel->identifier) continue;
          OuterTag altTag{};
          TypeNode* altResolved = nullptr;
          if (type_tag(comp, alt->type, &altResolved, &altTag) == kTagResolved) {
            node->resolvedType = altResolved;
            node->tagClass = altTag.tagClass;
            node->tagNumber = altTag.number;
            fillSlot(slot, node);
            selected = true;
          }
          break;
        }
      }
      // Without a usable alternative the selection is its own resolved type, but the result is
      // still that of the type selected from. An unknown identifier can therefore come back as
      // kTagResolved with a node of kind kTypeSelection, and no message is given here.
      if (!selected) {
        node->resolvedType = node;
        fillSlot(slot, node);
      }
      break;
    }
    default:
      // The comparison relies on the order of the type kinds: those up to kTypeExternal that have
      // no case above are built in and resolve to themselves; a larger number is reported as an
      // internal error.
      if (node->kind > kTypeExternal) {
        reportMessageAt(comp, ZELC0402, node->pos, "type_tag1", "", "");
        node->resolvedType = node;
        result = kTagFailed;
      } else {
        node->resolvedType = node;
        fillSlot(slot, node);
      }
      break;
  }
  node->tagState = static_cast<uint8_t>(result);
  if (resolved) *resolved = node->resolvedType;
  return result;
}

// ---------------------------------------------------------------------------
// Assignment checks
// ---------------------------------------------------------------------------

void checkTypeAssignment(Compilation& comp, TypeAssignment* a) {
  // Each assignment is checked once. Any state other than new returns at once, which also covers a
  // call that comes back here while the check is running. If the type does not resolve, the state
  // stays busy, so a second call does nothing.
  if (!a || a->checkState != kCheckNew) return;
  a->checkState = kCheckBusy;
  semanticIndex(comp).resolutionStop = nullptr;
  TypeNode* resolved = nullptr;
  int result = type_tag(comp, a->type, &resolved, nullptr);
  if (result == kTagResolved) {
    // chktyps builds the records of the type, so the type's chain may be appended only after it.
    // The chain goes behind what the assignment already holds.
    chktyps(comp, a->type, zeldExtensions(comp));
    a->checkState = kCheckDone;
    appendFragment(&a->fragments, a->type->fragments);
  } else if (result == kTagRecursive) {
    if (!a->recursionReported) {
      reportMessageAt(comp, ZELC0419, a->nameToken.pos, a->nameToken.text, "type assignment");
      a->recursionReported = 1;
    }
  } else {
    // With A ::= Missing and B ::= A, both checks stop at the same node, the reference to Missing
    // in A. The first one reports it and sets errorReported, so the second stays silent.
    TypeNode* stop = semanticIndex(comp).resolutionStop;
    // One message per unresolvable reference, however many assignments
    // lead to it.
    if (stop && stop->kind == kTypeDefined && !stop->errorReported) {
      auto* ref = static_cast<Reference*>(stop->detail);
      reportMessageAt(comp, ZELC0403, stop->pos, "Type reference", ref->nameToken.text,
                      referenceModuleName(comp, ref, stop->module));
      stop->errorReported = 1;
    }
    a->recursionReported = 1;
  }
}

// Checks a value and completes the assignment's chain. typeval can lead back here through
// resolveValueReference, so the state is set to busy first; meeting a busy assignment again means
// that the value depends on itself. That inner call reports the recursion and changes the state,
// which the outer call finds when typeval returns.
void chkvass(Compilation& comp, ValueAssignment* a) {
  if (!a) return;
  switch (a->checkState) {
    case kCheckNew: {
      a->checkState = kCheckBusy;
      int result = typeval(comp, a->type, a->value, false);
      // A recursion found inside the check keeps the assignment recursive.
      if (a->checkState == kCheckRecursive) return;
      if (result != kCheckDone) {
        a->checkState = static_cast<uint8_t>(result == kCheckRecursive ? kCheckRecursive : kCheckFailed);
        return;
      }
      ModuleNode* m = ownerOf(comp, a);
      FragmentItem* end = newMarker(comp);
      // If the value has no records, the head designates the end marker as its first record, so
      // first and end coincide and the reference is still closed.
      FragmentItem* first = a->value->fragment ? a->value->fragment : end;
      patchField(comp, m, a->fragments, zel::meta::valueHead::kFirstAt, first);
      patchField(comp, m, a->fragments, zel::meta::valueHead::kEndAt, end);
      // The order is fixed: head, type records, value records, end marker. The head was there
      // before this call, and its two references skip the type records and bracket the value.
      appendFragment(&a->fragments, a->type->fragments);
      appendFragment(&a->fragments, a->value->fragment);
      appendFragment(&a->fragments, end);
      a->checkState = kCheckDone;
      return;
    }
    case kCheckBusy:
    case kCheckRecursive:
      if (!a->recursionReported) {
        reportMessageAt(comp, ZELC0419, a->nameToken.pos, a->nameToken.text, "value assignment");
        a->recursionReported = 1;
      }
      a->checkState = kCheckRecursive;
      return;
    case kCheckDone:
      return;
    default:
      reportMessageAt(comp, ZELC0402, a->nameToken.pos, "chkvass:1", "", "");
      a->checkState = kCheckFailed;
      return;
  }
}

// Builds the rows of a table behind its head record. Each row becomes a TABLE_ENTRY, the records
// of its key, those of its type and a marker that the entry designates as its end; one more marker
// closes the whole table.
void chkbass(Compilation& comp, TableAssignment* a) {
  if (!a) return;
  switch (a->checkState) {
    case kCheckNew: {
      a->checkState = kCheckBusy;
      ModuleNode* m = ownerOf(comp, a);
      FragmentItem* end = newMarker(comp);
      patchField(comp, m, a->fragments, zel::meta::tableHead::kEndAt, end);
      forEach<TableRow>(a->rows, [&](TableRow* row) {
        FragmentItem* entry = newRecord(comp, zel::meta::TABLE_ENTRY);
        FragmentItem* entryEnd = newMarker(comp);
        patchField(comp, m, entry, zel::meta::group::kEndAt, entryEnd);
        // The key and type checks must run before the appends below, which take whatever chains
        // the nodes hold at that moment.
        if (row->value) checkTableKey(comp, row->value);
        if (row->type) chktyps(comp, row->type, false);
        appendFragment(&a->fragments, entry);
        if (row->value) appendFragment(&a->fragments, row->value->fragment);
        if (row->type) appendFragment(&a->fragments, row->type->fragments);
        appendFragment(&a->fragments, entryEnd);
      });
      appendFragment(&a->fragments, end);
      // A row that leads back to this table has set the state to recursive in the meantime; the
      // test keeps that from being overwritten. The records are complete in either case.
      if (a->checkState == kCheckBusy) a->checkState = kCheckDone;
      return;
    }
    case kCheckDone:
      return;
    case kCheckBusy:
    case kCheckRecursive:
      if (!a->recursionReported) {
        reportMessageAt(comp, ZELC0419, a->nameToken.pos, a->nameToken.text, "table assignment");
        a->recursionReported = 1;
      }
      a->checkState = kCheckRecursive;
      return;
    default:
      reportMessageAt(comp, ZELC0402, a->nameToken.pos, "chkbass:1", "", "");
      a->checkState = kCheckFailed;
      return;
  }
}

// ---------------------------------------------------------------------------
// References
// ---------------------------------------------------------------------------

ReferenceResolution resolveTypeReference(Compilation& comp, TypeNode* node, Reference* ref) {
  // Builds the reference record and links the node to the type it designates. Only for a qualified
  // reference is that type checked right here; the target of an unqualified one is left to the
  // check of its own assignment.
  ReferenceResolution r = classify(comp, kSymbolType, node->module, ref, node->pos);
  if (r.found) {
    TypeNode* type = static_cast<TypeAssignment*>(r.definition)->type;
    node->referenced = type;
    if (ref->qualified && type) chktyps(comp, type, zeldExtensions(comp));
  }
  return r;
}

ReferenceResolution resolveValueReference(Compilation& comp, ValueNode* node, Reference* ref) {
  ReferenceResolution r = classify(comp, kSymbolValue, node->module, ref, node->pos);
  // The record is stored before the definition is checked, so the node has it even if the
  // definition fails or proves recursive. Checking the definition here makes forward references
  // work: it need not come before its use.
  node->fragment = r.record;
  if (r.found) chkvass(comp, static_cast<ValueAssignment*>(r.definition));
  return r;
}

ReferenceResolution resolveTableReference(Compilation& comp, ModuleNode* own, Reference* ref) {
  return classify(comp, kSymbolTable, own, ref, ref->nameToken.pos);
}

// Returns the last assignment of a chain of value references: for a ::= b and b ::= 5 that is b.
// It stops early at the last usable one if the next name is not found as a value, its check did
// not succeed, or it refers to itself, so the result may still be a reference. Null comes back as
// null.
ValueAssignment* followValueReferences(Compilation& comp, ValueAssignment* a) {
  while (a && a->value && a->value->kind == kValueDefined && a->value->data) {
    auto* ref = static_cast<Reference*>(a->value->data);
    SymbolLookup s = findSymbol(comp, referenceModuleName(comp, ref, a->value->module), ref->nameToken.text);
    if (!s.assignment || s.kind != kSymbolValue) return a;
    auto* next = static_cast<ValueAssignment*>(s.assignment);
    chkvass(comp, next);
    if (next->checkState != kCheckDone || next == a) return a;
    a = next;
  }
  return a;
}

// ---------------------------------------------------------------------------
// Driver
// ---------------------------------------------------------------------------

int rejectNewlineSymbols(Compilation& comp) {
  // Gives one message per offending symbol and returns how many there were. The messages have no
  // source position, because the symbol table holds only texts.
  int found = 0;
  for (size_t i = 0, n = symbolCount(comp); i < n; ++i) {
    const char* text = symbolName(comp, i);
    if (!text || !std::strchr(text, '\n')) continue;
    std::string shown;
    // A newline is shown as a backslash and the letter n, so that the message itself stays on one
    // line.
    for (const char* p = text; *p; ++p) shown += *p == '\n' ? std::string("\\n") : std::string(1, *p);
    std::string message = "The character string value \"" + shown +
                          "\" holds a newline, which the table file cannot carry";
    reportMessage(comp, ZELC0452, 0, 0, message.c_str());
    ++found;
  }
  return found;
}

// Entry point of the pass. The return value is 0 in every case; problems show up as messages, and
// an exception of the pass reaches the caller whichever thread it ran on.
int checkModules(Compilation& comp) {
  resetSemanticIndex(comp);
  // Reference chains and nesting are followed recursively; the pass runs on
  // a thread with a large stack (committed only as it is touched) so that a
  // long chain of type or value references cannot overflow the stack.
  constexpr size_t kPassStack = size_t{1} << 30;
  PassRun pass{&comp, nullptr};
  pthread_attr_t attr;
  pthread_t thread;
  bool threaded = pthread_attr_init(&attr) == 0;
  if (threaded) {
    // The thread is created only if the large stack was accepted. If either step fails, the pass
    // runs on the caller's stack instead, where the depth of reference chains is limited by that
    // stack.
    threaded = pthread_attr_setstacksize(&attr, kPassStack) == 0 &&
               pthread_create(&thread, &attr, runPass, &pass) == 0;
    pthread_attr_destroy(&attr);
  }
  if (threaded) {
    // The join has to come first: the pass thread writes to `pass`, which lives on this stack, so
    // the function must not return or read the failure before that thread has ended.
    pthread_join(thread, nullptr);
    if (pass.failure) std::rethrow_exception(pass.failure);
  } else {
    checkModulesBody(comp);
  }
  return 0;
}
