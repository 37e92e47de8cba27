// Type checks: chktyps (tagging, distinct tags, identifiers, named numbers,
// ANY DEFINED BY, selection types) and the distinct-tag rule.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "front/compilation.h"
#include "front/diag.h"
#include "front/settings.h"
#include "front/tree.h"
#include "semantic/checks.h"
#include "semantic/fragments.h"
#include "semantic/semantic.h"

namespace {

struct Decimal {
  char text[16];
  explicit Decimal(int value) { std::snprintf(text, sizeof text, "%d", value); }
};

// Bounds on the walks that follow references: a chain longer than this
// cannot come from a sensible schema; cutting it keeps the stack bounded.
constexpr int kMaxChainDepth = 1 << 16;
// The distinct-tag descent into CHOICE alternatives visits at most this
// many pairs per top-level comparison (nested CHOICEs shared through
// references could otherwise make the descent exponential).
constexpr long kMaxDistinctSteps = 1L << 16;

void reportAtWithPosition(int number, SourcePos at, const char* arg, SourcePos cited) {
  Decimal line(cited.line), column(cited.column);
  reportMessageAt(number, at, arg, line.text, column.text);
}

// ---------------------------------------------------------------------------
// Distinct tags
// ---------------------------------------------------------------------------

// Steps of the current distinct-tag comparison.
struct TypeCheckState : CompilationPart {
  long distinctSteps = 0;
};

long& distinctSteps() { return currentCompilation().part<TypeCheckState>(PartId::kTypeCheck).distinctSteps; }

// The tag by which the distinct-tag rule tells a type apart: its outermost
// tag, and for an untagged SEQUENCE or SEQUENCE OF the universal tag 16, for
// an untagged SET or SET OF the universal tag 17 -- the tags their encodings
// carry. Same results as effectiveOuterTag otherwise.
int distinctTagOf(TypeNode* node, uint8_t* tagClass, int32_t* number, TypeNode** resolved) {
  TypeNode* r = nullptr;
  int result = effectiveOuterTag(node, tagClass, number, &r);
  if (resolved) *resolved = r;
  if (result != kTagResolved || !r || *tagClass != kClassNone) return result;
  switch (r->kind) {
    case kTypeSequence:
    case kTypeSequenceOf:
      *tagClass = kClassUniversal;
      *number = 16;
      break;
    case kTypeSet:
    case kTypeSetOf:
      *tagClass = kClassUniversal;
      *number = 17;
      break;
    default:
      break;
  }
  return result;
}

void distinctTags(TypeNode* a, TypeNode* b, int depth);

// Runs `visit` on each alternative type of `choice`, with the visiting
// marks that detect a CHOICE reached again through its own alternatives.
template <class Visit>
void descendAlternatives(TypeNode* choice, Visit visit) {
  for (ListCell* c = static_cast<ListCell*>(choice->detail); c; c = c->next) {
    Alternative* alt = static_cast<Alternative*>(c->item);
    TypeNode* x = alt ? alt->type : nullptr;
    if (!x) continue;
    if (x->visited) {
      if (!x->errorReported) {
        reportMessageAt(ZELC0451, x->pos);
        x->errorReported = 1;
      }
      continue;
    }
    x->visited = 1;
    visit(x);
    x->visited = 0;
  }
}

void reportAny(TypeNode* t) {
  if (t->errorReported) return;
  reportMessageAt(ZELC0450, t->pos);
  t->errorReported = 1;
}

void distinctTags(TypeNode* a, TypeNode* b, int depth) {
  if (!a || !b) return;
  if (depth > kMaxChainDepth || ++distinctSteps() > kMaxDistinctSteps) {
    a->visited = 0;
    b->visited = 0;
    return;
  }
  uint8_t classA = kClassNone, classB = kClassNone;
  int32_t numberA = 0, numberB = 0;
  TypeNode* resolvedA = nullptr;
  TypeNode* resolvedB = nullptr;
  if (distinctTagOf(a, &classA, &numberA, &resolvedA) == kTagResolved && resolvedA) {
    if (classA == kClassNone) {
      if (resolvedA->kind == kTypeChoice)
        descendAlternatives(resolvedA, [&](TypeNode* x) { distinctTags(x, b, depth + 1); });
      else if (resolvedA->kind == kTypeAny)
        reportAny(a);
    } else if (distinctTagOf(b, &classB, &numberB, &resolvedB) == kTagResolved && resolvedB) {
      if (classB == kClassNone) {
        if (resolvedB->kind == kTypeChoice)
          descendAlternatives(resolvedB, [&](TypeNode* x) { distinctTags(a, x, depth + 1); });
        else if (resolvedB->kind == kTypeAny)
          reportAny(b);
      } else if (a != b && classA == classB && numberA == numberB && !a->errorReported &&
                 !b->errorReported) {
        // (A type reached again through a CHOICE that contains itself is
        // not compared with itself; the recursion is reported as ZELC0451.)
        Decimal line(b->pos.line), column(b->pos.column);
        reportMessageAt(ZELC0449, a->pos, line.text, column.text);
        a->errorReported = 1;
        b->errorReported = 1;
      }
    }
  }
  a->visited = 0;
  b->visited = 0;
}

// The component or alternative types of one SET, SEQUENCE or CHOICE with
// their outermost tags, indexed so that a type is compared only with the
// types that can matter: those with the same tag, and untagged CHOICE and
// ANY types (which need the descent). Comparisons with every other type
// cannot report anything, so skipping them keeps the rule linear for the
// usual lists while giving exactly the messages of the pairwise walk.
// Types with the same tag are chained in list order (first/last per tag,
// next per item), so the index costs one hash entry per distinct tag.
struct TagIndex {
  struct Info {
    TypeNode* type;
    int result;
    uint8_t tagClass;
    int32_t number;
    int nextSameTag;  // next item with the same tag, or -1
  };
  struct Chain {
    int first;
    int last;
  };
  std::vector<Info> items;
  std::unordered_map<uint64_t, Chain> sameTag;
  std::vector<int> untagged;  // resolved, class none, in list order

  explicit TagIndex(size_t expected) {
    items.reserve(expected);
    sameTag.reserve(expected);
  }

  static uint64_t key(uint8_t cls, int32_t number) {
    return (static_cast<uint64_t>(cls) << 32) | static_cast<uint32_t>(number);
  }

  void add(TypeNode* t) {
    Info info{t, kTagFailed, kClassNone, 0, -1};
    TypeNode* resolved = nullptr;
    if (t) info.result = distinctTagOf(t, &info.tagClass, &info.number, &resolved);
    if (info.result == kTagResolved && !resolved) info.result = kTagFailed;
    const int index = static_cast<int>(items.size());
    items.push_back(info);
    if (info.result != kTagResolved) return;
    if (info.tagClass == kClassNone) {
      untagged.push_back(index);
      return;
    }
    auto [it, made] = sameTag.try_emplace(key(info.tagClass, info.number), Chain{index, index});
    if (!made) {
      items[static_cast<size_t>(it->second.last)].nextSameTag = index;
      it->second.last = index;
    }
  }

  // checkDistinctTags(A = item i, B = item j) for j in [lo, hi], ascending.
  // Either lo is 0 and item i is not indexed yet (SET, CHOICE), or lo is
  // i + 1 (SEQUENCE).
  void compare(int i, int lo, int hi) {
    if (lo > hi) return;
    const Info& a = items[static_cast<size_t>(i)];
    if (a.result != kTagResolved) return;
    if (a.tagClass == kClassNone) {
      for (int j = lo; j <= hi; ++j) checkDistinctTags(a.type, items[static_cast<size_t>(j)].type);
      return;
    }
    int s = -1;
    if (lo == i + 1) {
      s = a.nextSameTag;
    } else {
      auto found = sameTag.find(key(a.tagClass, a.number));
      if (found != sameTag.end()) s = found->second.first;
    }
    auto u = std::lower_bound(untagged.begin(), untagged.end(), lo);
    while (true) {
      const bool haveS = s >= 0 && s <= hi;
      const bool haveU = u != untagged.end() && *u <= hi;
      if (!haveS && !haveU) break;
      int j;
      if (haveS && (!haveU || s < *u)) {
        j = s;
        s = items[static_cast<size_t>(s)].nextSameTag;
        if (j == i || a.type->errorReported || items[static_cast<size_t>(j)].type->errorReported) continue;
      } else {
        j = *u++;
      }
      checkDistinctTags(a.type, items[static_cast<size_t>(j)].type);
    }
  }
};

// ---------------------------------------------------------------------------
// Identifiers of components and alternatives
// ---------------------------------------------------------------------------

// Earlier identifiers of one list, by interned name: the positions of each
// name chained in list order.
struct IdentifierIndex {
  struct Use {
    SourcePos pos;
    int next;
  };
  struct Chain {
    int first;
    int last;
  };
  std::vector<Use> uses;
  std::unordered_map<const char*, Chain> byName;

  explicit IdentifierIndex(size_t expected) {
    uses.reserve(expected);
    byName.reserve(expected);
  }

  // Reports ZELC0446 against every earlier use of `name`, then records it.
  void check(const TokenValue& name) {
    const int index = static_cast<int>(uses.size());
    uses.push_back({name.pos, -1});
    auto [it, made] = byName.try_emplace(name.text, Chain{index, index});
    if (made) return;
    for (int k = it->second.first; k >= 0; k = uses[static_cast<size_t>(k)].next)
      reportAtWithPosition(ZELC0446, name.pos, name.text, uses[static_cast<size_t>(k)].pos);
    uses[static_cast<size_t>(it->second.last)].next = index;
    it->second.last = index;
  }
};

void checkIdentifier(IdentifierIndex& earlier, bool named, const TokenValue& name, TypeNode* type) {
  if (!named || !name.text) {
    if (type) reportMessageAt(ZELC0308, type->pos);
    return;
  }
  earlier.check(name);
}

// ---------------------------------------------------------------------------
// Named numbers and named bits
// ---------------------------------------------------------------------------

void checkNamedNumbers(TypeNode* node) {
  const bool bits = node->kind == kTypeBitString;
  const char* word = bits ? "bit" : "number";
  // Entries in source order; entries with the same name, and known entries
  // with the same value, are chained in source order.
  struct Entry {
    NamedNumber* entry;
    bool known;
    int32_t value;
    int nextSameName;
    int nextSameValue;
  };
  struct Chain {
    int first;
    int last;
  };
  size_t count = 0;
  for (ListCell* c = static_cast<ListCell*>(node->detail); c; c = c->next) ++count;
  std::vector<Entry> entries;
  entries.reserve(count);
  std::unordered_map<const char*, Chain> byName;
  std::unordered_map<int32_t, Chain> byValue;
  byName.reserve(count);
  byValue.reserve(count);
  FragmentItem* records = nullptr;

  for (ListCell* c = static_cast<ListCell*>(node->detail); c; c = c->next) {
    NamedNumber* n = static_cast<NamedNumber*>(c->item);
    if (!n) continue;
    bool known = false;
    int32_t value = 0;
    if (!n->valueRef) {
      known = true;
      value = n->numberToken.number;
    } else {
      int rc = evaluateNumber(n->valueRef, &value);
      if (rc == kNumberOk)
        known = true;
      else if (rc != kNumberUnknownHere)
        reportMessageAt(ZELC0455, n->valueRef->pos, word);
    }
    records = appendChain(records, genNamedNumber(node, n, known, known ? value : 0));
    if (bits && known && value < 0) {
      reportMessageAt(ZELC0430, n->nameToken.pos);
      known = false;
    }
    // Earlier entries with the same name or the same value, in source order.
    int sameName = -1, sameValue = -1;
    if (n->nameToken.text) {
      auto it = byName.find(n->nameToken.text);
      if (it != byName.end()) sameName = it->second.first;
    }
    if (known) {
      auto it = byValue.find(value);
      if (it != byValue.end()) sameValue = it->second.first;
    }
    while (sameName >= 0 || sameValue >= 0) {
      int k;
      if (sameValue < 0 || (sameName >= 0 && sameName <= sameValue)) {
        k = sameName;
        if (sameValue == k) sameValue = entries[static_cast<size_t>(k)].nextSameValue;
        sameName = entries[static_cast<size_t>(k)].nextSameName;
      } else {
        k = sameValue;
        sameValue = entries[static_cast<size_t>(k)].nextSameValue;
      }
      const Entry& p = entries[static_cast<size_t>(k)];
      if (p.entry->nameToken.text == n->nameToken.text)
        reportAtWithPosition(ZELC0446, n->nameToken.pos, n->nameToken.text, p.entry->nameToken.pos);
      if (known && p.known && p.value == value)
        reportMessageAt(ZELC0456, n->nameToken.pos, word, n->nameToken.text, p.entry->nameToken.text);
    }
    const int index = static_cast<int>(entries.size());
    entries.push_back({n, known, value, -1, -1});
    if (n->nameToken.text) {
      auto [it, made] = byName.try_emplace(n->nameToken.text, Chain{index, index});
      if (!made) {
        entries[static_cast<size_t>(it->second.last)].nextSameName = index;
        it->second.last = index;
      }
    }
    if (known) {
      auto [it, made] = byValue.try_emplace(value, Chain{index, index});
      if (!made) {
        entries[static_cast<size_t>(it->second.last)].nextSameValue = index;
        it->second.last = index;
      }
    }
  }
  genNumberedType(node, records);
}

// ---------------------------------------------------------------------------
// ANY DEFINED BY inside a SEQUENCE or SET
// ---------------------------------------------------------------------------

bool definingTypeLegal(const TypeNode* resolved) {
  switch (resolved->kind) {
    case kTypeInteger:
    case kTypeObjectIdentifier:
    case kTypeChoice:
    case kTypeDefined:  // the definition lies outside the input
      return true;
    default:
      return false;
  }
}

void handleAnyDefinedBy(TypeNode* componentType, TypeNode* anyNode, AnyDefinedBy* spec,
                        const std::unordered_map<const char*, NamedType*>& byIdentifier) {
  const char* id = spec->identifierToken.text;
  auto it = id ? byIdentifier.find(id) : byIdentifier.end();
  if (it == byIdentifier.end()) {
    reportMessageAt(ZELC0406, componentType->pos, id ? id : "");
    genAnyDefinedBy(anyNode, nullptr);
    return;
  }
  NamedType* defining = it->second;
  TypeNode* resolved = nullptr;
  if (!defining->type || type_tag(defining->type, &resolved, nullptr) != kTagResolved || !resolved) {
    genAnyDefinedBy(anyNode, nullptr);
    return;
  }
  if (!definingTypeLegal(resolved)) {
    reportMessageAt(ZELC0408, defining->type->pos, defining->nameToken.text);
    genAnyDefinedBy(anyNode, nullptr);
    return;
  }
  if (defining->mode != kMandatory) {
    reportMessageAt(ZELC0407, defining->type->pos, defining->nameToken.text);
    genAnyDefinedBy(anyNode, nullptr);
    return;
  }
  chktyps(defining->type, false);
  TableAssignment* table = genAnyDefinedBy(anyNode, defining);
  if (!table) return;
  if (table->checkState == kCheckNew) chkbass(table);
  for (ListCell* c = table->rows; c; c = c->next) {
    TableRow* row = static_cast<TableRow*>(c->item);
    if (row && row->value) typeval(defining->type, row->value, true);
  }
}

// ---------------------------------------------------------------------------
// SEQUENCE, SET, CHOICE
// ---------------------------------------------------------------------------

void checkStructured(TypeNode* node, bool componentFlag) {
  const bool isSet = node->kind == kTypeSet;
  std::vector<NamedType*> components;
  for (ListCell* c = static_cast<ListCell*>(node->detail); c; c = c->next) {
    NamedType* nt = static_cast<NamedType*>(c->item);
    if (nt && nt->type) components.push_back(nt);
  }
  // The components by identifier (the first of each name), built when an
  // ANY DEFINED BY first needs it.
  std::unordered_map<const char*, NamedType*> byIdentifier;
  bool byIdentifierBuilt = false;

  IdentifierIndex identifiers(components.size());
  TagIndex tags(components.size());
  for (size_t i = 0; i < components.size(); ++i) {
    NamedType* nt = components[i];
    TypeNode* t = nt->type;
    TypeNode* resolved = nullptr;
    if (type_tag(t, &resolved, nullptr) == kTagResolved && resolved && resolved->kind == kTypeAny &&
        resolved->checkState == 0) {
      AnyDefinedBy* spec = static_cast<AnyDefinedBy*>(resolved->detail);
      if (spec && spec->definedBy) {
        if (!byIdentifierBuilt) {
          for (NamedType* other : components)
            if (other->named && other->nameToken.text) byIdentifier.try_emplace(other->nameToken.text, other);
          byIdentifierBuilt = true;
        }
        handleAnyDefinedBy(t, resolved, spec, byIdentifier);
      }
    }
    chktyps(t, componentFlag);
    checkIdentifier(identifiers, nt->named, nt->nameToken, t);
    if (nt->named && nt->nameToken.text) nameFirstRecord(t->fragments, nt->nameToken.text);
    if (nt->mode == kDefault && nt->defaultValue) typeval(t, nt->defaultValue, false);
    if (zeldExtensions()) {
      if (isSet)
        checkElementClass(t, "SET", t);
      else if (nt->mode != kMandatory)
        checkElementClass(t, "SEQUENCE", t);
    }
    tags.add(t);
    if (isSet) tags.compare(static_cast<int>(i), 0, static_cast<int>(i) - 1);
  }

  if (!isSet) {
    // Each OPTIONAL or DEFAULT component against the following ones, up to
    // and including the first mandatory one.
    const int n = static_cast<int>(components.size());
    // firstMandatoryFrom[k]: the first mandatory component at k or later,
    // or the last component when there is none.
    std::vector<int> firstMandatoryFrom(static_cast<size_t>(n) + 1, n - 1);
    for (int k = n - 1; k >= 0; --k)
      firstMandatoryFrom[static_cast<size_t>(k)] = components[static_cast<size_t>(k)]->mode == kMandatory
                                                       ? k
                                                       : firstMandatoryFrom[static_cast<size_t>(k) + 1];
    for (int i = 0; i < n; ++i) {
      if (components[static_cast<size_t>(i)]->mode == kMandatory) continue;
      const int hi = firstMandatoryFrom[static_cast<size_t>(i) + 1];
      tags.compare(i, i + 1, hi);
    }
  }
  genStructuredType(node);
}

void checkChoice(TypeNode* node, bool componentFlag) {
  size_t count = 0;
  for (ListCell* c = static_cast<ListCell*>(node->detail); c; c = c->next) ++count;
  IdentifierIndex identifiers(count);
  TagIndex tags(count);
  int i = 0;
  for (ListCell* c = static_cast<ListCell*>(node->detail); c; c = c->next) {
    Alternative* alt = static_cast<Alternative*>(c->item);
    if (!alt || !alt->type) continue;
    TypeNode* t = alt->type;
    chktyps(t, componentFlag);
    checkIdentifier(identifiers, alt->named, alt->nameToken, t);
    if (alt->named && alt->nameToken.text) nameFirstRecord(t->fragments, alt->nameToken.text);
    if (zeldExtensions()) checkAlternativeClass(t);
    tags.add(t);
    tags.compare(i, 0, i - 1);
    ++i;
  }
  genChoiceType(node);
}

// ---------------------------------------------------------------------------
// Tagged types, selection types
// ---------------------------------------------------------------------------

// The resolved type of `inner` when its outermost tag is "none" (an
// untagged CHOICE or ANY, possibly through references), else null.
TypeNode* untaggedResolution(TypeNode* inner) {
  OuterTag slot{};
  TypeNode* resolved = nullptr;
  if (type_tag(inner, &resolved, &slot) != kTagResolved || !resolved) return nullptr;
  if (slot.filled && slot.tagClass != kClassNone) return nullptr;
  return resolved;
}

void checkTagged(TypeNode* node) {
  TagSpec* spec = static_cast<TagSpec*>(node->detail);
  if (!spec || !spec->inner) return;
  TypeNode* inner = spec->inner;
  chktyps(inner, false);

  bool explicitTag = true;
  const char* word = kExplicitWord;
  const bool moduleExplicit = !node->module || node->module->explicitTags;
  switch (spec->mode) {
    case kTagImplicit: {
      TypeNode* r = untaggedResolution(inner);
      if (r && (r->kind == kTypeChoice || r->kind == kTypeAny)) reportMessageAt(ZELC0444, node->pos);
      explicitTag = false;
      word = kImplicitWord;
      break;
    }
    case kTagExplicit:
      break;
    default:
      if (!moduleExplicit) {
        TypeNode* r = untaggedResolution(inner);
        if (r && r->kind == kTypeChoice) {
          reportMessageAt(ZELC0304, node->pos, "a CHOICE");
        } else if (r && r->kind == kTypeAny) {
          reportMessageAt(ZELC0304, node->pos, "an ANY");
        } else {
          explicitTag = false;
          word = kDefaultImplicitWord;
        }
      }
      break;
  }
  const bool zeldOption = zeldExtensions();
  if (explicitTag && zeldOption) reportMessageAt(ZELC0485, node->pos);

  int32_t number = spec->number;
  int32_t length = -1;
  if (spec->valueRef) {
    int32_t value = 0;
    int rc = zeldOption ? evaluateZeldNumber(spec->valueRef, &value, &length)
                        : evaluateNumber(spec->valueRef, &value);
    if (rc == kNotANumber)
      reportMessageAt(ZELC0439, node->pos);
    else if (rc == kNumberUnknownHere)
      reportMessageAt(ZELC0201, spec->valueRef->pos, "This tag number");
    number = rc == kNumberOk ? value : 0;
    // The node keeps the evaluated number, so that the distinct-tag rule
    // compares tags written with value references by their values.
    node->tagNumber = number;
  }
  FragmentItem* record = genTaggedType(node, explicitTag, word, number);
  if (zeldOption) {
    if (record && record->record) checkTagParameters(node, record->record, length);
    checkZeldTaggedType(node);
  }
}

void checkSelection(TypeNode* node) {
  SelectionSpec* spec = static_cast<SelectionSpec*>(node->detail);
  if (!spec || !spec->type) {
    genSelectionType(node, nullptr);
    return;
  }
  chktyps(spec->type, false);
  OuterTag slot{};
  TypeNode* resolved = nullptr;
  if (type_tag(spec->type, &resolved, &slot) != kTagResolved || !resolved) {
    genSelectionType(node, nullptr);
    return;
  }
  const bool untagged = !slot.filled || slot.tagClass == kClassNone;
  if (!untagged || resolved->kind != kTypeChoice) {
    reportMessageAt(ZELC0447, node->pos);
    genSelectionType(node, nullptr);
    return;
  }
  Alternative* alt = findNamedAlternative(resolved, spec->identifier);
  if (!alt || !alt->type) {
    reportMessageAt(ZELC0448, node->pos, spec->identifier ? spec->identifier : "");
    genSelectionType(node, nullptr);
    return;
  }
  chktyps(alt->type, false);
  if (alt->type->checkState != 2 || !alt->type->fragments) {
    // The selected alternative is still being built: the selection lies
    // inside the very alternative it selects.
    reportMessageAt(ZELC0451, node->pos);
    genSelectionType(node, nullptr);
    return;
  }
  spec->alternative = alt->type;
  genSelectionType(node, alt->type);
}

bool hasClassRule(uint8_t kind) {
  switch (kind) {
    case kTypeInteger:
    case kTypeBoolean:
    case kTypeEnumerated:
    case kTypeSetOf:
    case kTypeSequenceOf:
    case kTypeSet:
    case kTypeSequence:
    case kTypeOctetString:
    case kTypeNull:
    case kTypeCharacterString:
      return true;
    default:
      return false;
  }
}

}  // namespace

void chktyps(TypeNode* node, bool zeld) {
  if (!node || node->checkState != 0) return;
  node->checkState = 1;
  const bool zeldOption = zeldExtensions();
  const bool componentFlag = zeldOption;
  zeld = zeld && zeldOption;
  switch (node->kind) {
    case kTypeInteger:
    case kTypeEnumerated:
    case kTypeBitString:
      checkNamedNumbers(node);
      break;
    case kTypeAny: {
      AnyDefinedBy* spec = static_cast<AnyDefinedBy*>(node->detail);
      if (spec && spec->definedBy) reportMessageAt(ZELC0409, node->pos);
      genSimpleType(node);
      break;
    }
    case kTypeBoolean:
    case kTypeNull:
    case kTypeOctetString:
    case kTypeObjectIdentifier:
    case kTypeReal:
    case kTypeCharacterString:
    case kTypeExternal:
      genSimpleType(node);
      break;
    case kTypeSetOf:
    case kTypeSequenceOf: {
      CollectionSpec* spec = static_cast<CollectionSpec*>(node->detail);
      if (spec && spec->element) {
        chktyps(spec->element, zeld);
        if (zeld)
          checkElementClass(spec->element, node->kind == kTypeSetOf ? "SET OF" : "SEQUENCE OF",
                            spec->element);
      }
      genCollectionType(node);
      break;
    }
    case kTypeSet:
    case kTypeSequence:
      checkStructured(node, componentFlag);
      break;
    case kTypeChoice:
      checkChoice(node, componentFlag);
      break;
    case kTypeSelection:
      checkSelection(node);
      break;
    case kTypeDefined: {
      const bool untagged = node->tagClass == kClassNone;
      genDefinedType(node);
      if (zeld && untagged) checkClassForKind(node->tagClass, kTypeDefined, node);
      break;
    }
    case kTypeTagged:
      checkTagged(node);
      break;
    default:
      reportMessageAt(ZELC0402, node->pos, "chktyps 1", "", "");
      break;
  }
  if (zeld && hasClassRule(node->kind)) checkClassForKind(node->tagClass, node->kind, node);
  node->checkState = 2;
}

void checkDistinctTags(TypeNode* a, TypeNode* b) {
  distinctSteps() = 0;
  distinctTags(a, b, 0);
}

// ---------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------

TypeNode* referencedTypeOf(TypeNode* defined) {
  if (!defined || defined->kind != kTypeDefined) return nullptr;
  if (defined->referenced) return defined->referenced;
  Reference* ref = static_cast<Reference*>(defined->detail);
  if (!ref || !ref->nameToken.text) return nullptr;
  const char* moduleName = referenceModuleName(ref, defined->module);
  ModuleNode* module = moduleName ? findModule(moduleName) : nullptr;
  TypeAssignment* a = module ? findType(ref->nameToken.text, module) : nullptr;
  return a ? a->type : nullptr;
}

int32_t evaluatedTagNumber(TypeNode* tagged) {
  if (!tagged || tagged->kind != kTypeTagged) return 0;
  TagSpec* spec = static_cast<TagSpec*>(tagged->detail);
  // A checked tagged node holds its final number (evaluated, or reset).
  if (tagged->checkState == 2 || !spec || !spec->valueRef) return tagged->tagNumber;
  int32_t value = 0, length = -1;
  int rc = zeldExtensions() ? evaluateZeldNumber(spec->valueRef, &value, &length)
                            : evaluateNumber(spec->valueRef, &value);
  return rc == kNumberOk ? value : 0;
}

int effectiveOuterTag(TypeNode* node, uint8_t* tagClass, int32_t* number, TypeNode** resolved) {
  OuterTag slot{};
  TypeNode* r = nullptr;
  int result = type_tag(node, &r, &slot);
  if (resolved) *resolved = r;
  uint8_t cls = slot.filled ? slot.tagClass : static_cast<uint8_t>(kClassNone);
  int32_t num = slot.filled ? slot.number : 0;
  if (result == kTagResolved && cls != kClassNone) {
    // Find the node the outermost tag comes from, to read its number as the
    // checks left it.
    TypeNode* source = node;
    for (int depth = 0; source && depth < kMaxChainDepth; ++depth) {
      if (source->kind == kTypeDefined) {
        source = referencedTypeOf(source);
      } else if (source->kind == kTypeSelection) {
        SelectionSpec* s = static_cast<SelectionSpec*>(source->detail);
        source = s ? s->alternative : nullptr;
      } else {
        break;
      }
    }
    if (source && source->kind == kTypeTagged) num = evaluatedTagNumber(source);
  }
  if (tagClass) *tagClass = cls;
  if (number) *number = num;
  return result;
}
