// Fragment generation: the metatable records of every type kind, reference,
// subtype constraint and replaced value, assembled into the fragment chains
// of the syntax tree. The table-file writer numbers them and fills the
// reference fields from the modules' patch lists.
#include "semantic/fragments.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/constants.h"
#include "common/metatable.h"
#include "common/records.h"
#include "front/arena.h"
#include "front/compilation.h"
#include "front/diag.h"
#include "semantic/checks.h"
#include "semantic/semantic.h"

namespace meta = zel::meta;

// Builds record chains bottom up. A gen* routine makes a head record, splices in the chains
// already stored on the inner nodes, closes with an end record or a byteless marker, and leaves
// the head in node->fragments or value->fragment, so inner types and values must be finished
// first. References between records are not written here: patchField registers the field's address
// and the target item with a module. These registered patches are also what copyAlternativeRecords
// reads to rebuild an alternative's records inside another module, which selections and choice
// values need when the CHOICE lives elsewhere.
const char* const kExplicitWord = "EXPLICIT";
const char* const kImplicitWord = "IMPLICIT";
const char* const kDefaultImplicitWord = "DEFAULT IMPLICIT";

// ---------------------------------------------------------------------------
// Low-level record building
// ---------------------------------------------------------------------------

FragmentItem* newRecord(Compilation& comp, uint8_t code) {
  return newFragment(comp, code, newRecordBytes(comp, code, meta::recordInfo(code).size));
}

// The count is kept in one byte, so contents are cut at 255: a call with 300 bytes yields the
// fixed header followed by the first 255 of them.
FragmentItem* newVariableRecord(Compilation& comp, uint8_t code, const uint8_t* data, size_t count) {
  if (count > 255) count = 255;
  size_t header = meta::recordInfo(code).size;
  uint8_t* bytes = newRecordBytes(comp, code, header + count);
  meta::setCountOf(bytes, static_cast<uint8_t>(count));
  if (count) std::memcpy(bytes + header, data, count);
  return newFragment(comp, code, bytes);
}

// A marker has a null record. It stands for a position in the chain, so that an end reference can
// designate the place behind a group; code that walks chains must test record before reading it.
FragmentItem* newMarker(Compilation& comp) { return newFragment(comp, kPositionMarker, nullptr); }

// The record holds the symbol table offset of the text, not the text itself. The item must have
// record bytes, so a marker may not be passed.
void setNameField(Compilation& comp, FragmentItem* item, const char* text) {
  meta::setNameOf(item->record, symbolOffset(comp, text));
}

// Does nothing when the module, the item, its bytes or the target is missing, so callers may pass
// the fragments of a type that produced none. The patch keeps the address inside the record, so
// the record's bytes must stay where they are afterwards.
void patchField(Compilation& comp, ModuleNode* module, FragmentItem* item, unsigned offset,
                FragmentItem* target) {
  if (module && item && item->record && target) addPatch(comp, module, item->record + offset, target);
}

// The head is passed by value, so the caller has to go on with the returned pointer: with a null
// head the chain starts at the tail.
FragmentItem* appendChain(FragmentItem* head, FragmentItem* tail) {
  appendFragment(&head, tail);
  return head;
}

// Overwrites the name in place, so a component's first record ends up with the identifier instead
// of the type name. A chain that starts with a marker is left alone.
void nameFirstRecord(Compilation& comp, FragmentItem* chain, const char* identifier) {
  if (chain && chain->record && identifier) setNameField(comp, chain, identifier);
}

namespace {

// A record with its name field set.
FragmentItem* namedRecord(Compilation& comp, uint8_t code, const char* name) {
  FragmentItem* item = newRecord(comp, code);
  setNameField(comp, item, name);
  return item;
}

// Null items are skipped, and a return inside the callback only ends the current item, as continue
// would in a loop.
template <class T, class F>
void forEach(ListCell* list, F f) {
  for (ListCell* c = list; c; c = c->next)
    if (c->item) f(static_cast<T*>(c->item));
}

// Constraint records of `node` with the CONSTRAINT header, appended to chain.
void appendConstraint(Compilation& comp, TypeNode* node, FragmentItem*& chain) {
  appendFragment(&chain, chksubty(comp, node, node->constraints, true));
}

// A bound outside the 32-bit field: on the outer side of the range (an
// upper bound above it, a lower bound below it) the range is open there,
// like MAX or MIN, which admits every value the field can compare; on the
// inner side the field holds the nearest limit, excluded, so that the range
// starts (ends) just past the 32-bit values.
FragmentItem* valueRangeRecord(Compilation& comp, const RangePair* range) {
  FragmentItem* item = newRecord(comp, meta::VALUE_RANGE);
  uint8_t flags = 0;
  // The parameter outer is the sign of the open side, -1 for the lower and 1 for the upper bound.
  // For -5000000000..10 the lower bound has beyond -1, equal to outer, and becomes unbounded,
  // while the upper is stored as 10.
  auto bound = [&](const RangeBound* b, void (*setBound)(uint8_t*, int32_t), uint8_t excluded, uint8_t unbounded,
                   int8_t outer) {
    if (!b) return;
    // MIN and MAX have no number to store; an exclusive mark on them is still kept beside the
    // unbounded flag.
    if (b->kind != kBoundValue) {
      if (b->exclusive) flags |= excluded;
      flags |= unbounded;
      return;
    }
    int32_t number = 0;
    int8_t beyond = 0;
    // A bound that cannot be evaluated leaves its number field unset and contributes nothing but
    // its exclusive flag.
    if (evaluateBound(comp, b->value, &number, &beyond) != kNumberOk) {
      if (b->exclusive) flags |= excluded;
    } else if (beyond == 0) {
      if (b->exclusive) flags |= excluded;
      setBound(item->record, number);
    } else if (beyond == outer) {
      flags |= unbounded;
    } else {
      // For 5000000000..MAX the lower bound has beyond 1 while outer is -1: the field gets
      // 2147483647 and is marked excluded, so no 32-bit value satisfies the range.
      flags |= excluded;
      setBound(item->record, number);
    }
  };
  bound(range ? range->lower : nullptr, meta::valueRange::setLower, meta::kLowerExcluded, meta::kNoLowerBound, -1);
  bound(range ? range->upper : nullptr, meta::valueRange::setUpper, meta::kUpperExcluded, meta::kNoUpperBound, 1);
  meta::valueRange::setFlags(item->record, flags);
  return item;
}

}  // namespace

// A node whose kind is still kTypeDefined passes too, so that chksubty raises no ZELC0404 for a
// reference whose final kind is not at hand.
bool valueRangeLegal(TypeNode* r) {
  return r && (r->kind == kTypeInteger || r->kind == kTypeReal || r->kind == kTypeDefined);
}

// As with value ranges, a remaining kTypeDefined is accepted, while null is refused and so leads
// to ZELC0405 in chksubty.
bool sizeConstraintLegal(TypeNode* r) {
  if (!r) return false;
  switch (r->kind) {
    case kTypeSetOf:
    case kTypeSequenceOf:
    case kTypeOctetString:
    case kTypeBitString:
    case kTypeCharacterString:
    case kTypeDefined:
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Copies of an alternative's records for another module
// ---------------------------------------------------------------------------

namespace {

// Per module: the patch entries by field (extended as the list grows) and
// the head records of its assignments.
struct ModuleCopyIndex {
  // The key is the address of the reference field within its record, the same address that
  // patchField computes as record plus offset.
  std::unordered_map<const uint8_t*, FragmentItem*> patchByField;
  // The last cell taken into patchByField. The next lookup resumes behind it, which relies on the
  // module's patch list growing at its end.
  ListCell* lastPatch = nullptr;
  struct Head {
    uint8_t kind;  // kSymbolType, kSymbolValue, kSymbolTable
    const char* name;
  };
  std::unordered_map<const FragmentItem*, Head> heads;
  bool headsBuilt = false;
};
// Kept as a part of the Compilation, so the indexes last across calls and are not shared between
// compilations.
struct CopyIndexes : CompilationPart {
  std::unordered_map<const ModuleNode*, ModuleCopyIndex> modules;
  // Symbol texts by offset, extended as symbols are registered.
  std::unordered_map<uint16_t, const char*> symbolsByOffset;
  // Number of symbols already entered in symbolsByOffset, and so also the index of the next one to
  // enter.
  size_t symbolsIndexed = 0;
};

CopyIndexes& copyIndexes(Compilation& comp) { return comp.part<CopyIndexes>(PartId::kCopyIndex); }

// Brings the module's index up to date and returns it. Patches are caught up on each call, but
// heads are read once, on the first call for the module, so the assignments' head records must
// exist by then. The returned reference survives later insertions, since unordered_map does not
// move its elements.
ModuleCopyIndex& copyIndexOf(Compilation& comp, ModuleNode* module) {
  ModuleCopyIndex& ix = copyIndexes(comp).modules[module];
  ListCell* c = ix.lastPatch ? ix.lastPatch->next : module->patches;
  for (; c; c = c->next) {
    // A later patch for the same field replaces the earlier one in the index.
    if (auto* p = static_cast<PatchEntry*>(c->item)) ix.patchByField[p->field] = p->target;
    ix.lastPatch = c;
  }
  if (!ix.headsBuilt) {
    ix.headsBuilt = true;
    for (ListCell* t = module->types; t; t = t->next)
      if (auto* a = static_cast<TypeAssignment*>(t->item); a && a->fragments)
        ix.heads.emplace(a->fragments, ModuleCopyIndex::Head{kSymbolType, a->nameToken.text});
    for (ListCell* v = module->values; v; v = v->next)
      if (auto* a = static_cast<ValueAssignment*>(v->item); a && a->fragments)
        ix.heads.emplace(a->fragments, ModuleCopyIndex::Head{kSymbolValue, a->nameToken.text});
    for (ListCell* b = module->tables; b; b = b->next)
      if (auto* a = static_cast<TableAssignment*>(b->item); a && a->fragments)
        ix.heads.emplace(a->fragments, ModuleCopyIndex::Head{kSymbolTable, a->nameToken.text});
  }
  return ix;
}

// Reverse of symbolOffset: records hold offsets, and an import line needs the texts. Symbols
// registered since the last call are entered first; an offset that starts no symbol gives null.
const char* symbolAtOffset(Compilation& comp, uint16_t offset) {
  CopyIndexes& copies = copyIndexes(comp);
  auto& symbolsByOffset = copies.symbolsByOffset;
  size_t& symbolsIndexed = copies.symbolsIndexed;
  for (size_t n = symbolCount(comp); symbolsIndexed < n; ++symbolsIndexed)
    symbolsByOffset.emplace(symbolOffsetAt(comp, symbolsIndexed), symbolName(comp, symbolsIndexed));
  auto it = symbolsByOffset.find(offset);
  return it == symbolsByOffset.end() ? nullptr : it->second;
}

// An import line of `into` for module.symbol, as a qualified reference
// would give it: the runtime finds an EXTERNAL_REFERENCE's import entry in
// the record's own module.
void addImportLine(Compilation& comp, ModuleNode* into, const char* module, const char* symbol) {
  // Adds a line on every call, even when the module already has one for the same symbol.
  auto* ref = arenaNew<Reference>(comp);
  ref->qualified = 1;
  ref->moduleToken.text = module;
  ref->nameToken.text = symbol;
  symbolOffset(comp, module);
  symbolOffset(comp, symbol);
  appendCell(&into->externalRefs, newCell(comp, ref));
}

}  // namespace

// Works in steps: collect the original items, copy each one while turning local references into
// external ones, redirect the reference fields to the copies, then register patches and imports
// with `into`. A null result means that `into` got no patch and no import line; the items made up
// to then are left unused. The alternative must be finished (checkState 2) and have fragments.
FragmentItem* copyAlternativeRecords(Compilation& comp, TypeNode* alternativeType, const char* identifier,
                                     ModuleNode* into) {
  ModuleNode* from = alternativeType ? alternativeType->module : nullptr;
  FragmentItem* first = alternativeType ? alternativeType->fragments : nullptr;
  if (!from || !into || !first || alternativeType->checkState != 2) return nullptr;
  // The alternative's chain is normally already spliced into its CHOICE, so next runs on past its
  // end into the group's marker and the following alternatives. The head's last pointer is what
  // bounds the walk; a chain of one item may have none.
  FragmentItem* last = first->last ? first->last : first;
  ModuleCopyIndex& ix = copyIndexOf(comp, from);

  std::vector<FragmentItem*> originals;
  for (FragmentItem* it = first;; it = it->next) {
    if (!it) return nullptr;  // the chain does not end where its head says
    originals.push_back(it);
    if (it == last) break;
  }
  std::unordered_map<const FragmentItem*, FragmentItem*> copyOf;
  // Maps each original item, markers included, to its copy, so that end references to markers can
  // be redirected as well.
  copyOf.reserve(originals.size());
  // Import lines and patches are committed only when the whole copy works.
  std::vector<std::pair<const char*, const char*>> imports;
  struct Pending {
    FragmentItem* item;
    unsigned offset;
    FragmentItem* target;
  };
  std::vector<Pending> patches;
  FragmentItem* chain = nullptr;
  for (FragmentItem* old : originals) {
    FragmentItem* copy = nullptr;
    // Must come first, as the branches below read the record bytes that a marker lacks.
    if (!old->record) {
      copy = newMarker(comp);
    } else if (auto p = ix.patchByField.find(old->record + meta::localRef::kTargetAt);
               old->record[0] == meta::LOCAL_REFERENCE && p != ix.patchByField.end()) {
      // A reference to an assignment of `from` becomes an external one.
      auto head = ix.heads.find(p->second);
      // A target that is not the head record of a type, value or table assignment has no
      // module.symbol name to refer to it by, so the copy is given up.
      if (head == ix.heads.end()) return nullptr;
      const char* module = from->nameToken.text;
      const char* name = head->second.name;
      copy = newRecord(comp, meta::EXTERNAL_REFERENCE);
      if (head->second.kind == kSymbolType) {
        // The name field as it stands (a component's identifier, or the type name).
        meta::setNameOf(copy->record, meta::nameOf(old->record));
      } else {
        // Values and tables get the dotted form as their name: value v of module M becomes "M.v".
        std::string dotted = std::string(module) + "." + name;
        setNameField(comp, copy, internName(comp, dotted.c_str(), dotted.size()));
      }
      meta::externalRef::setModule(copy->record, symbolOffset(comp, module));
      meta::externalRef::setSymbol(copy->record, symbolOffset(comp, name));
      imports.emplace_back(module, name);
    } else {
      copy = copyRecord(comp, old);
      if (old->record[0] == meta::EXTERNAL_REFERENCE) {
        // The copied bytes stay valid in any module, but the import line has to be added to
        // `into`, and that needs the texts behind the two offsets.
        const char* module = symbolAtOffset(comp, meta::externalRef::module(old->record));
        const char* name = symbolAtOffset(comp, meta::externalRef::symbol(old->record));
        if (!module || !name) return nullptr;
        imports.emplace_back(module, name);
      }
    }
    copyOf.emplace(old, copy);
    appendFragment(&chain, copy);
  }
  // The reference fields of the copies designate the copies of their
  // targets; a target outside the alternative cannot be carried over.
  for (FragmentItem* old : originals) {
    // Markers have no fields, and external references name their target by symbol instead of by a
    // patch.
    if (!old->record || copyOf[old]->record[0] == meta::EXTERNAL_REFERENCE) continue;
    const meta::RecordInfo& info = meta::recordInfo(old->record[0]);
    for (unsigned f = 0; f < info.fieldCount; ++f) {
      if (info.fields[f].kind != meta::FieldKind::Reference) continue;
      auto p = ix.patchByField.find(old->record + info.fields[f].offset);
      // Without a registered patch there is nothing to redirect, for example where patchField was
      // given no target; the copy's field then stays unpatched too.
      if (p == ix.patchByField.end()) continue;
      auto target = copyOf.find(p->second);
      // An example is a selection nested in the alternative whose target records belong to a
      // different CHOICE of the same module.
      if (target == copyOf.end()) return nullptr;
      patches.push_back({copyOf[old], info.fields[f].offset, target->second});
    }
  }
  // From here on nothing can fail, so `into` changes either completely or not at all.
  for (const Pending& p : patches) patchField(comp, into, p.item, p.offset, p.target);
  for (const auto& [module, name] : imports) addImportLine(comp, into, module, name);
  // Renames the copy alone; the records in the source module keep their name.
  if (identifier) nameFirstRecord(comp, chain, identifier);
  return chain;
}

// ---------------------------------------------------------------------------
// Subtype constraints
// ---------------------------------------------------------------------------

FragmentItem* chksubty(Compilation& comp, TypeNode* parent, ListCell* constraints, bool withHeader) {
  // An empty list gives null even with withHeader set, so a type without constraints gets no
  // CONSTRAINT group.
  if (!parent || !constraints) return nullptr;
  TypeNode* resolved = nullptr;
  // When the parent does not resolve, range and size elements are skipped without a message,
  // because their legality depends on the resolved kind. Single values are still passed to
  // typeval.
  bool resolves = type_tag(comp, parent, &resolved, nullptr) == kTagResolved;
  FragmentItem* elements = nullptr;
  forEach<ConstraintElement>(constraints, [&](ConstraintElement* e) {
    switch (e->kind) {
      case kConstraintRange:
        if (!resolves) return;
        if (!valueRangeLegal(resolved)) {
          reportMessageAt(comp, ZELC0404, e->pos);
          return;
        }
        appendFragment(&elements, valueRangeRecord(comp, static_cast<RangePair*>(e->data)));
        return;
      case kConstraintSingle: {
        auto* value = static_cast<ValueNode*>(e->data);
        // A value that is rejected or recursive contributes no records; the other elements of the
        // list are still processed.
        if (value && typeval(comp, parent, value, true) == kValueAccepted)
          appendFragment(&elements, value->fragment);
        return;
      }
      case kConstraintSize: {
        if (!resolves) return;
        if (!sizeConstraintLegal(resolved)) {
          reportMessageAt(comp, ZELC0405, e->pos);
          return;
        }
        // The bounds of a size are checked against a finished INTEGER.
        TypeNode* integer = arenaNew<TypeNode>(comp);
        // The size's own list is handled by a recursive call as if it constrained an INTEGER. SIZE
        // (1..10) thus gives SIZE_CONSTRAINT, a VALUE_RANGE with 1 and 10, and the end marker.
        initIntegerType(parent->module, integer);
        // Messages about the bounds are reported where the SIZE element stands.
        integer->pos = e->pos;
        FragmentItem* size = newRecord(comp, meta::SIZE_CONSTRAINT);
        FragmentItem* end = newMarker(comp);
        patchField(comp, parent->module, size, meta::group::kEndAt, end);
        appendFragment(&size, chksubty(comp, integer, static_cast<ListCell*>(e->data), false));
        appendFragment(&size, end);
        appendFragment(&elements, size);
        return;
      }
      default:
        reportMessageAt(comp, ZELC0402, parent->pos, "chksubty:1", "", "");
        return;
    }
  });
  if (!withHeader) return elements;
  // The header and its end marker are produced even when no element gave a record, so a non-empty
  // list always yields a well-formed group here.
  FragmentItem* header = newRecord(comp, meta::CONSTRAINT);
  FragmentItem* end = newMarker(comp);
  patchField(comp, parent->module, header, meta::group::kEndAt, end);
  appendFragment(&header, elements);
  appendFragment(&header, end);
  return header;
}

// ---------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------

void genSimpleType(Compilation& comp, TypeNode* node) {
  // For a kind not listed in the switch the routine returns before storing anything, and
  // node->fragments keeps its former value.
  FragmentItem* chain = nullptr;
  switch (node->kind) {
    case kTypeBoolean: chain = namedRecord(comp, meta::BOOLEAN, "BOOLEAN"); break;
    case kTypeNull: chain = namedRecord(comp, meta::NULL_TYPE, "NULL"); break;
    case kTypeOctetString: chain = namedRecord(comp, meta::OCTET_STRING, "OCTET STRING"); break;
    case kTypeObjectIdentifier: chain = namedRecord(comp, meta::OBJECT_IDENTIFIER, "OBJECT IDENTIFIER"); break;
    case kTypeReal: chain = namedRecord(comp, meta::REAL, "REAL"); break;
    case kTypeAny: chain = namedRecord(comp, meta::ANY, "ANY"); break;
    case kTypeCharacterString: {
      const char* keyword = static_cast<const char*>(node->detail);
      chain = namedRecord(comp, meta::CharacterString, keyword ? keyword : "");
      meta::characterString::setUniversal(chain->record, static_cast<uint8_t>(node->tagNumber));
      break;
    }
    // EXTERNAL shares the CharacterString record and is told apart by its universal number. If a
    // table is named, the reference record to it follows directly behind.
    case kTypeExternal: {
      chain = namedRecord(comp, meta::CharacterString, "EXTERNAL");
      meta::characterString::setUniversal(chain->record, meta::UNIVERSAL_EXTERNAL);
      if (auto* ref = static_cast<Reference*>(node->detail))
        appendFragment(&chain, resolveTableReference(comp, node->module, ref).record);
      break;
    }
    default:
      return;
  }
  appendConstraint(comp, node, chain);
  node->fragments = chain;
}

// Returns a single NAMED_NUMBER when the value is known. Otherwise it returns a NAMED_REFERENCE
// followed by the record of the referenced value, so the caller must append the result as a chain,
// not as one record.
FragmentItem* genNamedNumber(Compilation& comp, TypeNode* owner, NamedNumber* entry, bool known,
                             int32_t value) {
  (void)owner;
  if (known) {
    FragmentItem* item = namedRecord(comp, meta::NAMED_NUMBER, entry->nameToken.text);
    meta::namedNumber::setValue(item->record, value);
    return item;
  }
  FragmentItem* chain = namedRecord(comp, meta::NAMED_REFERENCE, entry->nameToken.text);
  if (ValueNode* ref = entry->valueRef; ref && ref->kind == kValueDefined && ref->data)
    appendFragment(&chain, resolveValueReference(comp, ref, static_cast<Reference*>(ref->data)).record);
  return chain;
}

// The caller supplies the finished chain for the named numbers; null is fine and puts the end
// marker right behind the head. Constraints follow after the marker, so the end reference spans
// the names alone.
void genNumberedType(Compilation& comp, TypeNode* node, FragmentItem* namedRecords) {
  FragmentItem* head = nullptr;
  switch (node->kind) {
    case kTypeInteger: head = namedRecord(comp, meta::INTEGER, "INTEGER"); break;
    case kTypeEnumerated: head = namedRecord(comp, meta::ENUMERATED, "ENUMERATED"); break;
    case kTypeBitString: head = namedRecord(comp, meta::BIT_STRING, "BIT STRING"); break;
    default: return;
  }
  FragmentItem* end = newMarker(comp);
  patchField(comp, node->module, head, meta::namedNumbers::kEndAt, end);
  appendFragment(&head, namedRecords);
  appendFragment(&head, end);
  appendConstraint(comp, node, head);
  node->fragments = head;
}

// Unlike the other types, size and constraint records stand between head and end, without a
// CONSTRAINT header and ahead of the element. SEQUENCE SIZE (1..4) OF BOOLEAN gives SEQUENCE_OF,
// SIZE_CONSTRAINT, VALUE_RANGE, marker, BOOLEAN, marker.
void genCollectionType(Compilation& comp, TypeNode* node) {
  auto* spec = static_cast<CollectionSpec*>(node->detail);
  bool sequence = node->kind == kTypeSequenceOf;
  FragmentItem* head =
      namedRecord(comp, sequence ? meta::SEQUENCE_OF : meta::SET_OF, sequence ? "SEQUENCE OF" : "SET OF");
  FragmentItem* end = newMarker(comp);
  patchField(comp, node->module, head, meta::sequenceOf::kEndAt, end);
  if (spec) appendFragment(&head, chksubty(comp, node, spec->size, false));
  appendFragment(&head, chksubty(comp, node, node->constraints, false));
  if (spec && spec->element) appendFragment(&head, spec->element->fragments);
  appendFragment(&head, end);
  node->fragments = head;
}

// Each component becomes a group with its own end marker. SEQUENCE { a BOOLEAN OPTIONAL } gives
// SEQUENCE, OPTIONAL_COMPONENT, BOOLEAN renamed to "a", marker, SEQUENCE_END. The component types
// must be built before, since their fragments are spliced in as they stand.
void genStructuredType(Compilation& comp, TypeNode* node) {
  bool sequence = node->kind == kTypeSequence;
  auto* components = static_cast<ListCell*>(node->detail);
  FragmentItem* head =
      namedRecord(comp, sequence ? meta::SEQUENCE : meta::SET, sequence ? "SEQUENCE" : "SET");
  if (!sequence) {
    uint16_t count = 0;
    for (ListCell* c = components; c; c = c->next) ++count;
    meta::sequence::setCount(head->record, count);
  }
  // Created before the components so that the head can refer to it, but appended only after them.
  FragmentItem* close = newRecord(comp, meta::SEQUENCE_END);
  patchField(comp, node->module, head, meta::sequence::kEndAt, close);
  forEach<NamedType>(components, [&](NamedType* component) {
    uint8_t code = component->mode == kOptional  ? meta::OPTIONAL_COMPONENT
                   : component->mode == kDefault ? meta::DEFAULT_COMPONENT
                                                 : meta::COMPONENT;
    FragmentItem* group = newRecord(comp, code);
    FragmentItem* end = newMarker(comp);
    // The default component record has a layout of its own, so its end field is addressed through
    // a separate offset.
    patchField(comp, node->module, group,
               code == meta::DEFAULT_COMPONENT ? meta::defaultComponent::kEndAt : meta::group::kEndAt, end);
    if (component->type) {
      if (component->named) nameFirstRecord(comp, component->type->fragments, component->nameToken.text);
      appendFragment(&group, component->type->fragments);
    }
    // The default value's records follow the type's inside the same group, so the end reference
    // passes over both.
    if (code == meta::DEFAULT_COMPONENT && component->defaultValue)
      appendFragment(&group, component->defaultValue->fragment);
    appendFragment(&group, end);
    appendFragment(&head, group);
  });
  appendFragment(&head, close);
  appendConstraint(comp, node, head);
  node->fragments = head;
}

// Same grouping as for a SEQUENCE. After splicing, alt->type->fragments still points at the
// alternative's first record, which selections and choice values use as their target.
void genChoiceType(Compilation& comp, TypeNode* node) {
  FragmentItem* head = namedRecord(comp, meta::CHOICE, "CHOICE");
  FragmentItem* close = newRecord(comp, meta::CHOICE_END);
  patchField(comp, node->module, head, meta::choice::kEndAt, close);
  forEach<Alternative>(static_cast<ListCell*>(node->detail), [&](Alternative* alt) {
    FragmentItem* group = newRecord(comp, meta::CHOICE_ALTERNATIVE);
    FragmentItem* end = newMarker(comp);
    patchField(comp, node->module, group, meta::group::kEndAt, end);
    if (alt->type) {
      if (alt->named) nameFirstRecord(comp, alt->type->fragments, alt->nameToken.text);
      appendFragment(&group, alt->type->fragments);
    }
    appendFragment(&group, end);
    appendFragment(&head, group);
  });
  appendFragment(&head, close);
  appendConstraint(comp, node, head);
  node->fragments = head;
}

// Returns the tag record itself rather than the chain, which gives the caller direct access to its
// bytes, for instance to complete the parameters. The whole chain is in node->fragments.
FragmentItem* genTaggedType(Compilation& comp, TypeNode* node, bool explicitTag, const char* word,
                            int32_t number) {
  auto* spec = static_cast<TagSpec*>(node->detail);
  FragmentItem* tag = namedRecord(comp, explicitTag ? meta::EXPLICIT_TAG : meta::IMPLICIT_TAG, word);
  FragmentItem* end = newMarker(comp);
  // Without a TagSpec the class comes from the node and both parameters are set to kNotGiven.
  meta::tag::setTagClass(tag->record, spec ? spec->tagClass : node->tagClass);
  meta::tag::setNumber(tag->record, number);
  meta::tag::setFirst(tag->record, spec ? spec->param1 : meta::kNotGiven);
  meta::tag::setSecond(tag->record, spec ? spec->param2 : meta::kNotGiven);
  patchField(comp, node->module, tag, meta::tag::kEndAt, end);
  FragmentItem* chain = tag;
  if (spec && spec->inner) appendFragment(&chain, spec->inner->fragments);
  appendFragment(&chain, end);
  node->fragments = chain;
  return tag;
}

void genSelectionType(Compilation& comp, TypeNode* node, TypeNode* alternativeType) {
  auto* sel = static_cast<SelectionSpec*>(node->detail);
  if (!alternativeType || !sel) {
    // A lone marker keeps node->fragments non-null, so the node can still be spliced into an
    // enclosing chain.
    node->fragments = newMarker(comp);
    return;
  }
  FragmentItem* head = namedRecord(comp, meta::SELECTION, sel->identifier);
  FragmentItem* end = newMarker(comp);
  // A CHOICE of another module: its records are numbered in that module, so
  // the selection designates a copy of the alternative's records placed
  // before its end reference instead (ZELC0301 when no copy can be made).
  FragmentItem* copy = nullptr;
  if (alternativeType->module != node->module) {
    copy = copyAlternativeRecords(comp, alternativeType, sel->identifier, node->module);
    if (!copy) reportMessageAt(comp, ZELC0301, node->pos);
  }
  // If the copy failed, the target is still the original record, after ZELC0301 has been reported.
  patchField(comp, node->module, head, meta::selection::kTargetAt, copy ? copy : alternativeType->fragments);
  patchField(comp, node->module, head, meta::selection::kEndAt, end);
  if (sel->type) appendFragment(&head, sel->type->fragments);
  // The copy stands ahead of the end marker, so that a reader following the end reference skips it
  // together with the selected CHOICE type.
  appendFragment(&head, copy);
  appendFragment(&head, end);
  appendConstraint(comp, node, head);
  node->fragments = head;
}

// The chain begins with whatever record the reference resolved to, and the node's own constraints
// are appended behind it.
void genDefinedType(Compilation& comp, TypeNode* node) {
  auto* ref = static_cast<Reference*>(node->detail);
  if (!ref) {
    node->fragments = newMarker(comp);
    return;
  }
  FragmentItem* chain = resolveTypeReference(comp, node, ref).record;
  appendConstraint(comp, node, chain);
  node->fragments = chain;
}

// Returns the table when the reference finds one, so that the caller can go on with its entries;
// null means no table was named, it was not found, or there is no defining component.
TableAssignment* genAnyDefinedBy(Compilation& comp, TypeNode* anyNode, NamedType* defining) {
  // Set here because this routine finishes the node itself: chktyps does nothing for a node whose
  // state is not 0.
  anyNode->checkState = 2;
  if (!defining || !defining->type) {
    anyNode->fragments = newMarker(comp);
    return nullptr;
  }
  auto* spec = static_cast<AnyDefinedBy*>(anyNode->detail);
  FragmentItem* head = namedRecord(comp, meta::ANY_DEFINED_BY, defining->nameToken.text);
  // Refers to the first record of the defining component's type, which therefore must have been
  // built already; otherwise no patch is registered.
  patchField(comp, anyNode->module, head, meta::anyDefinedBy::kTargetAt, defining->type->fragments);
  TableAssignment* table = nullptr;
  if (spec && spec->tableRef) {
    ReferenceResolution r = resolveTableReference(comp, anyNode->module, spec->tableRef);
    appendFragment(&head, r.record);
    if (r.found) table = static_cast<TableAssignment*>(r.definition);
  }
  appendConstraint(comp, anyNode, head);
  anyNode->fragments = head;
  return table;
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

void setValueRecords(ValueNode* value, FragmentItem* chain) { value->fragment = chain; }

FragmentItem* makeIntegerValue(Compilation& comp, int32_t number) {
  FragmentItem* item = newRecord(comp, meta::INTEGER_VALUE);
  meta::integerValue::setValue(item->record, number);
  return item;
}

FragmentItem* makeNamedNumberValue(Compilation& comp, const char* name, int32_t number) {
  FragmentItem* item = namedRecord(comp, meta::NAMED_NUMBER, name);
  meta::namedNumber::setValue(item->record, number);
  return item;
}

FragmentItem* makeNamedReference(Compilation& comp, const char* name) {
  return namedRecord(comp, meta::NAMED_REFERENCE, name);
}

FragmentItem* makeUnsupportedValue(Compilation& comp) { return newRecord(comp, meta::UNSUPPORTED_VALUE); }

// Copies the bytes alone. Patches belong to field addresses, so the copy has none until the caller
// registers them. Never returns null: an item without bytes or with a record size of 0 yields a
// marker.
FragmentItem* copyRecord(Compilation& comp, const FragmentItem* item) {
  if (!item || !item->record) return newMarker(comp);
  size_t size = meta::recordSize(item->record, meta::kMaxRecordSize);
  if (!size) return newMarker(comp);
  uint8_t* bytes = newRecordBytes(comp, item->record[0], size);
  std::memcpy(bytes, item->record, size);
  return newFragment(comp, item->record[0], bytes);
}

void genChoiceValue(Compilation& comp, ValueNode* value, TypeNode* alternativeType) {
  auto* choice = static_cast<ChoiceValue*>(value->data);
  // A head record prepared earlier is kept and extended; a new one is made only when there is none
  // or just a marker.
  if (!value->fragment || !value->fragment->record) value->fragment = newRecord(comp, meta::CHOICE_VALUE);
  FragmentItem* head = value->fragment;
  FragmentItem* copy = nullptr;
  if (alternativeType && alternativeType->module != value->module) {
    // As for a selection: the reference designates a copy of the
    // alternative's records, placed after the inner value.
    copy = copyAlternativeRecords(comp, alternativeType, choice ? choice->nameToken.text : nullptr,
                                  value->module);
    if (!copy) reportMessageAt(comp, ZELC0301, value->pos);
  }
  if (alternativeType) patchField(comp, value->module, head, meta::choiceValue::kTargetAt, copy ? copy : alternativeType->fragments);
  // The inner value comes directly behind the head, before any copied alternative, and is added
  // even when no alternative is known.
  if (choice && choice->value) appendFragment(&value->fragment, choice->value->fragment);
  appendFragment(&value->fragment, copy);
}

// Lays out head, type records, inner value and end marker.
void genTypedValue(Compilation& comp, ValueNode* value) {
  auto* typed = static_cast<TypedValue*>(value->data);
  if (!value->fragment || !value->fragment->record) value->fragment = newRecord(comp, meta::TYPED_VALUE);
  FragmentItem* head = value->fragment;
  FragmentItem* end = newMarker(comp);
  FragmentItem* inner = typed && typed->value ? typed->value->fragment : nullptr;
  // Lets a reader jump over the type's records straight to the value; without a value the field
  // designates the end marker.
  patchField(comp, value->module, head, meta::typedValue::kFirstAt, inner ? inner : end);
  patchField(comp, value->module, head, meta::typedValue::kEndAt, end);
  if (typed && typed->type) appendFragment(&value->fragment, typed->type->fragments);
  appendFragment(&value->fragment, inner);
  appendFragment(&value->fragment, end);
}

// Writes the prefix and then the arcs in base 128, and returns the byte count, or -1 when space
// runs out, in which case out may be partly filled. With combine, the arcs 1, 2, 840 give 42 (40 *
// 1 + 2) as 2A and 840 (6 * 128 + 72) as 86 48, three bytes in all.
int encodeOidContents(const uint8_t* prefix, size_t prefixLen, const uint32_t* arcs, size_t arcCount,
                      bool combine, uint8_t* out, size_t space) {
  if (prefixLen > space) return -1;
  size_t n = 0;
  if (prefixLen) std::memcpy(out, prefix, prefixLen);
  n = prefixLen;
  // Splits the number into 7-bit groups, lowest first, and writes them in reverse with the high
  // bit on all but the last. Ten groups are enough for 64 bits, and the do loop makes 0 take one
  // byte.
  auto put = [&](uint64_t sub) {
    uint8_t groups[10];
    int count = 0;
    do {
      groups[count++] = static_cast<uint8_t>(sub & 0x7F);
      sub >>= 7;
    } while (sub);
    if (n + count > space) return false;
    while (count > 0) {
      --count;
      out[n++] = static_cast<uint8_t>(groups[count] | (count ? 0x80 : 0));
    }
    return true;
  };
  size_t i = 0;
  // With fewer than two arcs there is no pair to merge, and a single arc is encoded on its own.
  if (combine && arcCount >= 2) {
    // Computed in 64 bits because the sum can exceed 32: 40 * 2 + 4294967295 is 4294967375.
    if (!put(uint64_t{40} * arcs[0] + arcs[1])) return -1;
    i = 2;
  }
  for (; i < arcCount; ++i)
    if (!put(arcs[i])) return -1;
  return static_cast<int>(n);
}

// Contents are limited to 255 bytes by newVariableRecord.
FragmentItem* makeOidValue(Compilation& comp, const uint8_t* contents, size_t count) {
  return newVariableRecord(comp, meta::OID_VALUE, contents, count);
}
