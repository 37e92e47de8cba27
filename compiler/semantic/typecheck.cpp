// Type checks: chktyps (tagging, distinct tags, identifiers, named numbers,
// ANY DEFINED BY, selection types) and the distinct-tag rule.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "common/constants.h"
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

void reportAtWithPosition(Compilation& comp, int number, SourcePos at, const char* arg, SourcePos cited) {
  Decimal line(cited.line), column(cited.column);
  reportMessageAt(comp, number, at, arg, line.text, column.text);
}

// ---------------------------------------------------------------------------
// Distinct tags
// ---------------------------------------------------------------------------

// Steps of the current distinct-tag comparison.
struct TypeCheckState : CompilationPart {
  long distinctSteps = 0;
};

long& distinctSteps(Compilation& comp) { return comp.part<TypeCheckState>(PartId::kTypeCheck).distinctSteps; }

// The tag by which the distinct-tag rule tells a type apart: its outermost
// tag, and for an untagged SEQUENCE or SEQUENCE OF the UNIVERSAL SEQUENCE
// tag, for an untagged SET or SET OF the UNIVERSAL SET tag -- the tags their
// encodings carry. Same results as effectiveOuterTag otherwise.
int distinctTagOf(Compilation& comp, TypeNode* node, uint8_t* tagClass, int32_t* number,
                  TypeNode** resolved) {
  TypeNode* r = nullptr;
  int result = effectiveOuterTag(comp, node, tagClass, number, &r);
  if (resolved) *resolved = r;
  if (result != kTagResolved || !r || *tagClass != kClassNone) return result;
  switch (r->kind) {
    case kTypeSequence:
    case kTypeSequenceOf:
      *tagClass = kClassUniversal;
      *number = zel::meta::UNIVERSAL_SEQUENCE;
      break;
    case kTypeSet:
    case kTypeSetOf:
      *tagClass = kClassUniversal;
      *number = zel::meta::UNIVERSAL_SET;
      break;
    default:
      break;
  }
  return result;
}

void distinctTags(Compilation& comp, TypeNode* a, TypeNode* b, int depth);

// Runs `visit` on each alternative type of `choice`, with the visiting
// marks that detect a CHOICE reached again through its own alternatives.
template <class Visit>
void descendAlternatives(Compilation& comp, TypeNode* choice, Visit visit) {
  for (ListCell* c = static_cast<ListCell*>(choice->detail); c; c = c->next) {
    Alternative* alt = static_cast<Alternative*>(c->item);
    TypeNode* x = alt ? alt->type : nullptr;
    if (!x) continue;
    if (x->visited) {
      if (!x->errorReported) {
        reportMessageAt(comp, ZELC0451, x->pos);
        x->errorReported = 1;
      }
      continue;
    }
    x->visited = 1;
    visit(x);
    x->visited = 0;
  }
}

void reportAny(Compilation& comp, TypeNode* t) {
  if (t->errorReported) return;
  reportMessageAt(comp, ZELC0450, t->pos);
  t->errorReported = 1;
}

void distinctTags(Compilation& comp, TypeNode* a, TypeNode* b, int depth) {
  if (!a || !b) return;
  if (depth > kMaxChainDepth || ++distinctSteps(comp) > kMaxDistinctSteps) {
    a->visited = 0;
    b->visited = 0;
    return;
  }
  uint8_t classA = kClassNone, classB = kClassNone;
  int32_t numberA = 0, numberB = 0;
  TypeNode* resolvedA = nullptr;
  TypeNode* resolvedB = nullptr;
  if (distinctTagOf(comp, a, &classA, &numberA, &resolvedA) == kTagResolved && resolvedA) {
    if (classA == kClassNone) {
      if (resolvedA->kind == kTypeChoice)
        descendAlternatives(comp, resolvedA, [&](TypeNode* x) { distinctTags(comp, x, b, depth + 1); });
      else if (resolvedA->kind == kTypeAny)
        reportAny(comp, a);
    } else if (distinctTagOf(comp, b, &classB, &numberB, &resolvedB) == kTagResolved && resolvedB) {
      if (classB == kClassNone) {
        if (resolvedB->kind == kTypeChoice)
          descendAlternatives(comp, resolvedB, [&](TypeNode* x) { distinctTags(comp, a, x, depth + 1); });
        else if (resolvedB->kind == kTypeAny)
          reportAny(comp, b);
      } else if (a != b && classA == classB && numberA == numberB && !a->errorReported &&
                 !b->errorReported) {
        // (A type reached again through a CHOICE that contains itself is
        // not compared with itself; the recursion is reported as ZELC0451.)
        Decimal line(b->pos.line), column(b->pos.column);
        reportMessageAt(comp, ZELC0449, a->pos, line.text, column.text);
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
  Compilation& comp;
  std::vector<Info> items;
  std::unordered_map<uint64_t, Chain> sameTag;
  std::vector<int> untagged;  // resolved, class none, in list order

  TagIndex(Compilation& comp, size_t expected) : comp(comp) {
    items.reserve(expected);
    sameTag.reserve(expected);
  }

  static uint64_t key(uint8_t cls, int32_t number) {
    return (static_cast<uint64_t>(cls) << 32) | static_cast<uint32_t>(number);
  }

  void add(TypeNode* t) {
    Info info{t, kTagFailed, kClassNone, 0, -1};
    TypeNode* resolved = nullptr;
    if (t) info.result = distinctTagOf(comp, t, &info.tagClass, &info.number, &resolved);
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
      for (int j = lo; j <= hi; ++j) checkDistinctTags(comp, a.type, items[static_cast<size_t>(j)].type);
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
      checkDistinctTags(comp, a.type, items[static_cast<size_t>(j)].type);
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
  Compilation& comp;
  std::vector<Use> uses;
  std::unordered_map<const char*, Chain> byName;

  IdentifierIndex(Compilation& comp, size_t expected) : comp(comp) {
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
      reportAtWithPosition(comp, ZELC0446, name.pos, name.text, uses[static_cast<size_t>(k)].pos);
    uses[static_cast<size_t>(it->second.last)].next = index;
    it->second.last = index;
  }
};

void checkIdentifier(Compilation& comp, IdentifierIndex& earlier, bool named, const TokenValue& name,
                     TypeNode* type) {
  if (!named || !name.text) {
    if (type) reportMessageAt(comp, ZELC0308, type->pos);
    return;
  }
  earlier.check(name);
}

// ---------------------------------------------------------------------------
// Named numbers and named bits
// ---------------------------------------------------------------------------

void checkNamedNumbers(Compilation& comp, TypeNode* node) {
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
      int rc = evaluateNumber(comp, n->valueRef, &value);
      if (rc == kNumberOk)
        known = true;
      else if (rc != kNumberUnknownHere)
        reportMessageAt(comp, ZELC0455, n->valueRef->pos, word);
    }
    records = appendChain(records, genNamedNumber(comp, node, n, known, known ? value : 0));
    if (bits && known && value < 0) {
      reportMessageAt(comp, ZELC0430, n->nameToken.pos);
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
        reportAtWithPosition(comp, ZELC0446, n->nameToken.pos, n->nameToken.text, p.entry->nameToken.pos);
      if (known && p.known && p.value == value)
        reportMessageAt(comp, ZELC0456, n->nameToken.pos, word, n->nameToken.text, p.entry->nameToken.text);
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
  genNumberedType(comp, node, records);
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

void handleAnyDefinedBy(Compilation& comp, TypeNode* componentType, TypeNode* anyNode, AnyDefinedBy* spec,
                        const std::unordered_map<const char*, NamedType*>& byIdentifier) {
  const char* id = spec->identifierToken.text;
  auto it = id ? byIdentifier.find(id) : byIdentifier.end();
  if (it == byIdentifier.end()) {
    reportMessageAt(comp, ZELC0406, componentType->pos, id ? id : "");
    genAnyDefinedBy(comp, anyNode, nullptr);
    return;
  }
  NamedType* defining = it->second;
  TypeNode* resolved = nullptr;
  if (!defining->type || type_tag(comp, defining->type, &resolved, nullptr) != kTagResolved || !resolved) {
    genAnyDefinedBy(comp, anyNode, nullptr);
    return;
  }
  if (!definingTypeLegal(resolved)) {
    reportMessageAt(comp, ZELC0408, defining->type->pos, defining->nameToken.text);
    genAnyDefinedBy(comp, anyNode, nullptr);
    return;
  }
  if (defining->mode != kMandatory) {
    reportMessageAt(comp, ZELC0407, defining->type->pos, defining->nameToken.text);
    genAnyDefinedBy(comp, anyNode, nullptr);
    return;
  }
  chktyps(comp, defining->type, false);
  TableAssignment* table = genAnyDefinedBy(comp, anyNode, defining);
  if (!table) return;
  if (table->checkState == kCheckNew) chkbass(comp, table);
  for (ListCell* c = table->rows; c; c = c->next) {
    TableRow* row = static_cast<TableRow*>(c->item);
    if (row && row->value) typeval(comp, defining->type, row->value, true);
  }
}

// ---------------------------------------------------------------------------
// SEQUENCE, SET, CHOICE
// ---------------------------------------------------------------------------

void checkStructured(Compilation& comp, TypeNode* node, bool componentFlag) {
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

  IdentifierIndex identifiers(comp, components.size());
  TagIndex tags(comp, components.size());
  for (size_t i = 0; i < components.size(); ++i) {
    NamedType* nt = components[i];
    TypeNode* t = nt->type;
    TypeNode* resolved = nullptr;
    if (type_tag(comp, t, &resolved, nullptr) == kTagResolved && resolved && resolved->kind == kTypeAny &&
        resolved->checkState == 0) {
      AnyDefinedBy* spec = static_cast<AnyDefinedBy*>(resolved->detail);
      if (spec && spec->definedBy) {
        if (!byIdentifierBuilt) {
          for (NamedType* other : components)
            if (other->named && other->nameToken.text) byIdentifier.try_emplace(other->nameToken.text, other);
          byIdentifierBuilt = true;
        }
        handleAnyDefinedBy(comp, t, resolved, spec, byIdentifier);
      }
    }
    chktyps(comp, t, componentFlag);
    checkIdentifier(comp, identifiers, nt->named, nt->nameToken, t);
    if (nt->named && nt->nameToken.text) nameFirstRecord(comp, t->fragments, nt->nameToken.text);
    if (nt->mode == kDefault && nt->defaultValue) typeval(comp, t, nt->defaultValue, false);
    if (zeldExtensions(comp)) {
      if (isSet)
        checkElementClass(comp, t, "SET", t);
      else if (nt->mode != kMandatory)
        checkElementClass(comp, t, "SEQUENCE", t);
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
  genStructuredType(comp, node);
}

void checkChoice(Compilation& comp, TypeNode* node, bool componentFlag) {
  size_t count = 0;
  for (ListCell* c = static_cast<ListCell*>(node->detail); c; c = c->next) ++count;
  IdentifierIndex identifiers(comp, count);
  TagIndex tags(comp, count);
  int i = 0;
  for (ListCell* c = static_cast<ListCell*>(node->detail); c; c = c->next) {
    Alternative* alt = static_cast<Alternative*>(c->item);
    if (!alt || !alt->type) continue;
    TypeNode* t = alt->type;
    chktyps(comp, t, componentFlag);
    checkIdentifier(comp, identifiers, alt->named, alt->nameToken, t);
    if (alt->named && alt->nameToken.text) nameFirstRecord(comp, t->fragments, alt->nameToken.text);
    if (zeldExtensions(comp)) checkAlternativeClass(comp, t);
    tags.add(t);
    tags.compare(i, 0, i - 1);
    ++i;
  }
  genChoiceType(comp, node);
}

// ---------------------------------------------------------------------------
// Tagged types, selection types
// ---------------------------------------------------------------------------

// The resolved type of `inner` when its outermost tag is "none" (an
// untagged CHOICE or ANY, possibly through references), else null.
TypeNode* untaggedResolution(Compilation& comp, TypeNode* inner) {
  OuterTag slot{};
  TypeNode* resolved = nullptr;
  if (type_tag(comp, inner, &resolved, &slot) != kTagResolved || !resolved) return nullptr;
  if (slot.filled && slot.tagClass != kClassNone) return nullptr;
  return resolved;
}

void checkTagged(Compilation& comp, TypeNode* node) {
  TagSpec* spec = static_cast<TagSpec*>(node->detail);
  if (!spec || !spec->inner) return;
  TypeNode* inner = spec->inner;
  chktyps(comp, inner, false);

  bool explicitTag = true;
  const char* word = kExplicitWord;
  const bool moduleExplicit = !node->module || node->module->explicitTags;
  switch (spec->mode) {
    case kTagImplicit: {
      TypeNode* r = untaggedResolution(comp, inner);
      if (r && (r->kind == kTypeChoice || r->kind == kTypeAny)) reportMessageAt(comp, ZELC0444, node->pos);
      explicitTag = false;
      word = kImplicitWord;
      break;
    }
    case kTagExplicit:
      break;
    default:
      if (!moduleExplicit) {
        TypeNode* r = untaggedResolution(comp, inner);
        if (r && r->kind == kTypeChoice) {
          reportMessageAt(comp, ZELC0304, node->pos, "a CHOICE");
        } else if (r && r->kind == kTypeAny) {
          reportMessageAt(comp, ZELC0304, node->pos, "an ANY");
        } else {
          explicitTag = false;
          word = kDefaultImplicitWord;
        }
      }
      break;
  }
  const bool zeldOption = zeldExtensions(comp);
  if (explicitTag && zeldOption) reportMessageAt(comp, ZELC0485, node->pos);

  int32_t number = spec->number;
  int32_t length = -1;
  if (spec->valueRef) {
    int32_t value = 0;
    int rc = zeldOption ? evaluateZeldNumber(comp, spec->valueRef, &value, &length)
                        : evaluateNumber(comp, spec->valueRef, &value);
    if (rc == kNotANumber)
      reportMessageAt(comp, ZELC0439, node->pos);
    else if (rc == kNumberUnknownHere)
      reportMessageAt(comp, ZELC0201, spec->valueRef->pos, "This tag number");
    number = rc == kNumberOk ? value : 0;
    // The node keeps the evaluated number, so that the distinct-tag rule
    // compares tags written with value references by their values.
    node->tagNumber = number;
  }
  FragmentItem* record = genTaggedType(comp, node, explicitTag, word, number);
  if (zeldOption) {
    if (record && record->record) checkTagParameters(comp, node, record->record, length);
    checkZeldTaggedType(comp, node);
  }
}

void checkSelection(Compilation& comp, TypeNode* node) {
  SelectionSpec* spec = static_cast<SelectionSpec*>(node->detail);
  if (!spec || !spec->type) {
    genSelectionType(comp, node, nullptr);
    return;
  }
  chktyps(comp, spec->type, false);
  OuterTag slot{};
  TypeNode* resolved = nullptr;
  if (type_tag(comp, spec->type, &resolved, &slot) != kTagResolved || !resolved) {
    genSelectionType(comp, node, nullptr);
    return;
  }
  const bool untagged = !slot.filled || slot.tagClass == kClassNone;
  if (!untagged || resolved->kind != kTypeChoice) {
    reportMessageAt(comp, ZELC0447, node->pos);
    genSelectionType(comp, node, nullptr);
    return;
  }
  Alternative* alt = findNamedAlternative(comp, resolved, spec->identifier);
  if (!alt || !alt->type) {
    reportMessageAt(comp, ZELC0448, node->pos, spec->identifier ? spec->identifier : "");
    genSelectionType(comp, node, nullptr);
    return;
  }
  chktyps(comp, alt->type, false);
  if (alt->type->checkState != 2 || !alt->type->fragments) {
    // The selected alternative is still being built: the selection lies
    // inside the very alternative it selects.
    reportMessageAt(comp, ZELC0451, node->pos);
    genSelectionType(comp, node, nullptr);
    return;
  }
  spec->alternative = alt->type;
  genSelectionType(comp, node, alt->type);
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

void chktyps(Compilation& comp, TypeNode* node, bool zeld) {
  if (!node || node->checkState != 0) return;
  node->checkState = 1;
  const bool zeldOption = zeldExtensions(comp);
  const bool componentFlag = zeldOption;
  zeld = zeld && zeldOption;
  switch (node->kind) {
    case kTypeInteger:
    case kTypeEnumerated:
    case kTypeBitString:
      checkNamedNumbers(comp, node);
      break;
    case kTypeAny: {
      AnyDefinedBy* spec = static_cast<AnyDefinedBy*>(node->detail);
      if (spec && spec->definedBy) reportMessageAt(comp, ZELC0409, node->pos);
      genSimpleType(comp, node);
      break;
    }
    case kTypeBoolean:
    case kTypeNull:
    case kTypeOctetString:
    case kTypeObjectIdentifier:
    case kTypeReal:
    case kTypeCharacterString:
    case kTypeExternal:
      genSimpleType(comp, node);
      break;
    case kTypeSetOf:
    case kTypeSequenceOf: {
      CollectionSpec* spec = static_cast<CollectionSpec*>(node->detail);
      if (spec && spec->element) {
        chktyps(comp, spec->element, zeld);
        if (zeld)
          checkElementClass(comp, spec->element, node->kind == kTypeSetOf ? "SET OF" : "SEQUENCE OF",
                            spec->element);
      }
      genCollectionType(comp, node);
      break;
    }
    case kTypeSet:
    case kTypeSequence:
      checkStructured(comp, node, componentFlag);
      break;
    case kTypeChoice:
      checkChoice(comp, node, componentFlag);
      break;
    case kTypeSelection:
      checkSelection(comp, node);
      break;
    case kTypeDefined: {
      const bool untagged = node->tagClass == kClassNone;
      genDefinedType(comp, node);
      if (zeld && untagged) checkClassForKind(comp, node->tagClass, kTypeDefined, node);
      break;
    }
    case kTypeTagged:
      checkTagged(comp, node);
      break;
    default:
      reportMessageAt(comp, ZELC0402, node->pos, "chktyps 1", "", "");
      break;
  }
  if (zeld && hasClassRule(node->kind)) checkClassForKind(comp, node->tagClass, node->kind, node);
  node->checkState = 2;
}

void checkDistinctTags(Compilation& comp, TypeNode* a, TypeNode* b) {
  distinctSteps(comp) = 0;
  distinctTags(comp, a, b, 0);
}

// ---------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------

TypeNode* referencedTypeOf(Compilation& comp, TypeNode* defined) {
  if (!defined || defined->kind != kTypeDefined) return nullptr;
  if (defined->referenced) return defined->referenced;
  Reference* ref = static_cast<Reference*>(defined->detail);
  if (!ref || !ref->nameToken.text) return nullptr;
  const char* moduleName = referenceModuleName(comp, ref, defined->module);
  ModuleNode* module = moduleName ? findModule(comp, moduleName) : nullptr;
  TypeAssignment* a = module ? findType(comp, ref->nameToken.text, module) : nullptr;
  return a ? a->type : nullptr;
}

int32_t evaluatedTagNumber(Compilation& comp, TypeNode* tagged) {
  if (!tagged || tagged->kind != kTypeTagged) return 0;
  TagSpec* spec = static_cast<TagSpec*>(tagged->detail);
  // A checked tagged node holds its final number (evaluated, or reset).
  if (tagged->checkState == 2 || !spec || !spec->valueRef) return tagged->tagNumber;
  int32_t value = 0, length = -1;
  int rc = zeldExtensions(comp) ? evaluateZeldNumber(comp, spec->valueRef, &value, &length)
                                : evaluateNumber(comp, spec->valueRef, &value);
  return rc == kNumberOk ? value : 0;
}

int effectiveOuterTag(Compilation& comp, TypeNode* node, uint8_t* tagClass, int32_t* number,
                      TypeNode** resolved) {
  OuterTag slot{};
  TypeNode* r = nullptr;
  int result = type_tag(comp, node, &r, &slot);
  if (resolved) *resolved = r;
  uint8_t cls = slot.filled ? slot.tagClass : static_cast<uint8_t>(kClassNone);
  int32_t num = slot.filled ? slot.number : 0;
  if (result == kTagResolved && cls != kClassNone) {
    // Find the node the outermost tag comes from, to read its number as the
    // checks left it.
    TypeNode* source = node;
    for (int depth = 0; source && depth < kMaxChainDepth; ++depth) {
      if (source->kind == kTypeDefined) {
        source = referencedTypeOf(comp, source);
      } else if (source->kind == kTypeSelection) {
        SelectionSpec* s = static_cast<SelectionSpec*>(source->detail);
        source = s ? s->alternative : nullptr;
      } else {
        break;
      }
    }
    if (source && source->kind == kTypeTagged) num = evaluatedTagNumber(comp, source);
  }
  if (tagClass) *tagClass = cls;
  if (number) *number = num;
  return result;
}
