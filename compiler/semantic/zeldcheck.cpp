// ZELD checks (only with the ZELD option on): tag parameters, the tag class
// rules of types, elements, components and alternatives, and the
// segmentation nesting check.

#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "common/metatable.h"
#include "common/records.h"
#include "front/compilation.h"
#include "front/diag.h"
#include "front/settings.h"
#include "front/tree.h"
#include "semantic/checks.h"
#include "semantic/fragments.h"
#include "semantic/semantic.h"

using zel::meta::kNotGiven;

namespace {

// Compares a type's effective tag class with bit masks or class lists and reports each mismatch as
// a numbered message at a node's position. Four checkers judge classes: one starts from a tagged
// type and calls the kind and element checks itself, and the alternative check shares the outer
// tag test with the element check. The parameter check also writes its adjusted values back into
// the tag record and the tree. The segmentation walk returns whether a segment tag was found and
// keeps its results for referenced types in per-compilation state, beside the set that stops
// recursive CHOICE types. The limit below caps chains of defined types and nested CHOICE checks.
constexpr int kMaxChainDepth = 1 << 16;
// The segmentation walk descends into referenced types once each (results are
// remembered), so its depth is bounded by the number of type nodes; this is a
// last resort only.
constexpr int kMaxSegmentationDepth = 1 << 20;

// The text is used as a message argument, so it must never be null: a code without a name, or one
// above kClassZelUnknLT, gives "none".
const char* className(int code) {
  const char* name = zel::meta::tagClassName(code);
  return name && code <= kClassZelUnknLT ? name : "none";
}

// ---------------------------------------------------------------------------
// Class rule of a type kind
// ---------------------------------------------------------------------------

constexpr uint16_t bit(int cls) { return static_cast<uint16_t>(1u << cls); }

// One kind's verdict on all classes: a bit set in `legal` accepts the class, and
// `untaggedPrimitive` only chooses which message a class that is not legal gets.
struct KindRule {
  const char* keyword;
  uint16_t legal;
  uint16_t untaggedPrimitive;  // classes that report ZELC0476
};

constexpr uint16_t kAnyClass = 0xFFFF;

// The rule of `kind`, or null when the kind has none.
const KindRule* ruleOf(int kind) {
  static constexpr uint16_t kNumberLegal =
      bit(kClassZelTL) | bit(kClassZelLT) | bit(kClassZelLength) | bit(kClassZelFLen) | bit(kClassZelUnknLT);
  static constexpr uint16_t kFlagLegal = bit(kClassUniversal) | bit(kClassZelTL) | bit(kClassZelLT) |
                                         bit(kClassZelLength) | bit(kClassZelUnique) | bit(kClassZelUnknLT) |
                                         bit(kClassNone);
  static constexpr uint16_t kStringLegal = bit(kClassZelTL) | bit(kClassZelLT) | bit(kClassZelSegIss) |
                                           bit(kClassZelSegLL) | bit(kClassZelLength) | bit(kClassZelFLen) |
                                           bit(kClassZelUnknLT);
  // Built by exclusion, so universal, untagged and the other ZELD classes are all accepted. A
  // class code added below 16 would become legal here automatically, unlike in the masks that list
  // their classes.
  static constexpr uint16_t kCollectionLegal =
      kAnyClass & static_cast<uint16_t>(~(bit(kClassContext) | bit(kClassApplication) | bit(kClassPrivate) |
                                          bit(kClassZelOccursWhen)));
  static constexpr uint16_t kSetLegal = bit(kClassUniversal) | bit(kClassZelTL) | bit(kClassZelLT) |
                                        bit(kClassZelSegIss) | bit(kClassZelSegLL) | bit(kClassZelLength) |
                                        bit(kClassZelUnique) | bit(kClassZelFLen) | bit(kClassZelUnknLT) |
                                        bit(kClassNone);
  // Universal and no class at all count as "no ZELD tag given". An INTEGER with kClassNone fails
  // kNumberLegal and matches this mask, giving ZELC0476; with kClassContext it matches neither and
  // gives ZELC0477.
  static constexpr uint16_t kPrimitive = bit(kClassUniversal) | bit(kClassNone);
  static constexpr KindRule kInteger{"INTEGER", kNumberLegal, kPrimitive};
  static constexpr KindRule kEnumerated{"ENUMERATED", kNumberLegal, kPrimitive};
  static constexpr KindRule kBoolean{"BOOLEAN", kFlagLegal, 0};
  static constexpr KindRule kNull{"NULL", kFlagLegal, 0};
  static constexpr KindRule kOctets{"OCTET STRING", kStringLegal, kPrimitive};
  static constexpr KindRule kString{"CharacterString", kStringLegal, kPrimitive};
  static constexpr KindRule kSetOf{"SET OF", kCollectionLegal, 0};
  static constexpr KindRule kSequenceOf{"SEQUENCE OF", kCollectionLegal, 0};
  static constexpr KindRule kSet{"SET", kSetLegal, 0};
  // SEQUENCE is the only one of these kinds for which ZELOCCURSWHEN is added explicitly; the
  // collection mask removes it and the others leave it out.
  static constexpr KindRule kSequence{"SEQUENCE", kSetLegal | bit(kClassZelOccursWhen), 0};
  switch (kind) {
    case kTypeInteger: return &kInteger;
    case kTypeEnumerated: return &kEnumerated;
    case kTypeBoolean: return &kBoolean;
    case kTypeNull: return &kNull;
    case kTypeOctetString: return &kOctets;
    case kTypeCharacterString: return &kString;
    case kTypeSetOf: return &kSetOf;
    case kTypeSequenceOf: return &kSequenceOf;
    case kTypeSet: return &kSet;
    case kTypeSequence: return &kSequence;
    default: return nullptr;
  }
}

// For a defined type the `tagClass` argument is ignored and the chain is followed to a type with a
// kind of its own. `reportAt` stays the node the caller started from, so the message points at the
// use and not at the referenced definition.
void classRule(Compilation& comp, int tagClass, int kind, TypeNode* type, TypeNode* reportAt, int depth) {
  if (kind == kTypeDefined) {
    // The rule of the referenced type, with that type's own class.
    TypeNode* ref = depth < kMaxChainDepth ? referencedTypeOf(comp, type) : nullptr;
    // The self-reference test ends a type that refers to itself at once; longer cycles end at the
    // depth limit, without a message.
    if (ref && ref != type) classRule(comp, ref->tagClass, ref->kind, ref, reportAt, depth + 1);
    return;
  }
  const KindRule* rule = ruleOf(kind);
  // The range test must come before bit(), since shifting by a negative or too large count is
  // undefined. Kinds without a rule accept every class.
  if (!rule || tagClass < 0 || tagClass > kClassNone) return;
  if (rule->legal & bit(tagClass)) return;
  reportMessageAt(comp, rule->untaggedPrimitive & bit(tagClass) ? ZELC0476 : ZELC0477, reportAt->pos,
                  rule->keyword);
}

// ---------------------------------------------------------------------------
// Element rule
// ---------------------------------------------------------------------------

struct ZeldCheckState : CompilationPart {
  // CHOICE types whose alternatives are being checked by the element rule
  // (a CHOICE reached again through its own alternatives is not re-entered).
  std::unordered_set<const TypeNode*> elementChoicesInProgress;
  // Segmentation results for referenced types, which are examined with
  // inside and report off (the result does not depend on the flags); -1
  // marks one in progress.
  std::unordered_map<const TypeNode*, int> segmentationOfReferenced;
};

ZeldCheckState& zeldCheckState(Compilation& comp) { return comp.part<ZeldCheckState>(PartId::kZeldCheck); }

// The CHOICE a defined type designates through a chain of defined types, or
// null.
TypeNode* referencedChoice(Compilation& comp, TypeNode* e) {
  TypeNode* t = e;
  // If the depth limit ends the loop, `t` is still a defined type, so the kind test after the loop
  // returns null as it does for a broken chain.
  for (int depth = 0; t && t->kind == kTypeDefined && depth < kMaxChainDepth; ++depth) {
    type_tag(comp, t, nullptr, nullptr);
    TypeNode* next = referencedTypeOf(comp, t);
    if (next == t) return nullptr;
    t = next;
  }
  return t && t != e && t->kind == kTypeChoice ? t : nullptr;
}

// How the outermost class of `t` (stored in *cls) fits an element or an
// alternative: ZELTL, ZELLT, ZELSEGISS and ZELUNIQUE always fit, ZELSEGLL
// and ZELUNKNLT only with a tag number; any other class is for the caller
// to judge.
enum class ClassFit { kFits, kNeedsNumber, kOther };
ClassFit classFit(Compilation& comp, TypeNode* t, uint8_t* cls) {
  int32_t number = 0;
  effectiveOuterTag(comp, t, cls, &number, nullptr);
  switch (*cls) {
    case kClassZelTL:
    case kClassZelLT:
    case kClassZelSegIss:
    case kClassZelUnique:
      return ClassFit::kFits;
    case kClassZelSegLL:
    case kClassZelUnknLT:
      return number != kNotGiven ? ClassFit::kFits : ClassFit::kNeedsNumber;
    default:
      return ClassFit::kOther;
  }
}

// Returns false after the first mismatch, which has then been reported. A reference to a CHOICE
// has no class of its own to judge, so each alternative must fit in its place; the messages still
// point at `reportAt`, the element that uses the CHOICE.
bool elementRule(Compilation& comp, TypeNode* e, const char* context, TypeNode* reportAt, int depth) {
  if (!e) return true;
  if (e->kind == kTypeDefined) {
    if (TypeNode* choice = referencedChoice(comp, e)) {
      auto& elementChoicesInProgress = zeldCheckState(comp).elementChoicesInProgress;
      // The depth test comes first so that nothing is inserted when it ends the check. A CHOICE
      // already in the set counts as fitting, because the outer call is still judging its
      // alternatives.
      if (depth >= kMaxChainDepth || !elementChoicesInProgress.insert(choice).second) return true;
      bool ok = true;
      for (ListCell* c = static_cast<ListCell*>(choice->detail); c && ok; c = c->next) {
        Alternative* alt = static_cast<Alternative*>(c->item);
        if (alt && alt->type) ok = elementRule(comp, alt->type, context, reportAt, depth + 1);
      }
      // Removing the entry lets the same CHOICE be checked again for another element or context;
      // left in the set, every later use would pass unchecked.
      elementChoicesInProgress.erase(choice);
      return ok;
    }
  }
  uint8_t cls = kClassNone;
  switch (classFit(comp, e, &cls)) {
    case ClassFit::kFits:
      return true;
    case ClassFit::kNeedsNumber:
      reportMessageAt(comp, ZELC0478, reportAt->pos, className(cls), context);
      return false;
    case ClassFit::kOther:
      break;
  }
  // The context is both message text and rule selector: only the exact string "SEQUENCE" admits
  // ZELOCCURSWHEN, so "SEQUENCE OF" falls through to ZELC0480.
  if (cls == kClassZelOccursWhen && std::strcmp(context, "SEQUENCE") == 0) return true;
  reportMessageAt(comp, ZELC0480, reportAt->pos, className(cls), context);
  return false;
}

// ---------------------------------------------------------------------------
// Segmentation
// ---------------------------------------------------------------------------

int segmentation(Compilation& comp, TypeNode* t, bool inside, bool report, int depth) {
  if (!t || depth > kMaxSegmentationDepth) return 0;
  switch (t->kind) {
    case kTypeSetOf:
    case kTypeSequenceOf: {
      CollectionSpec* spec = static_cast<CollectionSpec*>(t->detail);
      return spec ? segmentation(comp, spec->element, inside, report, depth + 1) : 0;
    }
    case kTypeSet:
    case kTypeSequence: {
      int result = 0;
      // The loop goes on after a hit so that every offending component gets its own message.
      for (ListCell* c = static_cast<ListCell*>(t->detail); c; c = c->next) {
        NamedType* nt = static_cast<NamedType*>(c->item);
        if (!nt || !nt->type) continue;
        int r = segmentation(comp, nt->type, inside, report, depth + 1);
        if (r) {
          if (inside && report) reportMessageAt(comp, ZELC0484, nt->type->pos);
          result = r;
        }
      }
      return result;
    }
    case kTypeDefined: {
      TypeNode* ref = referencedTypeOf(comp, t);
      if (!ref) return 0;
      auto& segmentationOfReferenced = zeldCheckState(comp).segmentationOfReferenced;
      // The -1 goes in before the descent, so a type that reaches itself finds it and contributes
      // 0 instead of recursing without end.
      auto [it, made] = segmentationOfReferenced.try_emplace(ref, -1);
      if (!made) return it->second < 0 ? 0 : it->second;
      int r = segmentation(comp, ref, false, false, depth + 1);
      // Looks the entry up again because the recursive call may have inserted other types, and a
      // rehash invalidates `it`.
      zeldCheckState(comp).segmentationOfReferenced[ref] = r;
      return r;
    }
    case kTypeTagged: {
      TagSpec* spec = static_cast<TagSpec*>(t->detail);
      if (!spec) return 0;
      switch (spec->tagClass) {
        case kClassZelSegIss:
        case kClassZelSegLL:
          if (segmentation(comp, spec->inner, true, report, depth + 1) && report && spec->inner)
            reportMessageAt(comp, ZELC0484, spec->inner->pos);
          // The tag itself is the segmentation, so the result is 1 whatever the inner type holds;
          // the inner walk serves only to find nested segmentation.
          return 1;
        case kClassZelTL:
        case kClassZelLT:
        case kClassZelLength:
        case kClassZelFLen: {
          int r = segmentation(comp, spec->inner, true, report, depth + 1);
          if (r && report && spec->inner) reportMessageAt(comp, ZELC0484, spec->inner->pos);
          return r;
        }
        // Other classes neither forbid nor start segmentation, so `inside` passes through
        // unchanged.
        default:
          return segmentation(comp, spec->inner, inside, report, depth + 1);
      }
    }
    default:
      return 0;
  }
}

}  // namespace

// Works on local copies of the number and both parameters, fills gaps from `length`, then stores
// them in the record and the tree together. A rejected number becomes kNotGiven in all three
// places; out-of-range parameters are reported but kept.
void checkTagParameters(Compilation& comp, TypeNode* tagged, uint8_t* tagRecord, int32_t length) {
  if (!tagged || !tagRecord || tagged->kind != kTypeTagged) return;
  TagSpec* spec = static_cast<TagSpec*>(tagged->detail);
  if (!spec) return;
  namespace tag = zel::meta::tag;
  int32_t n = tag::number(tagRecord);
  int32_t p1 = tag::first(tagRecord);
  int32_t p2 = tag::second(tagRecord);
  const int32_t l = length;
  // Clears the tree nodes at once; the record follows through `n` when the values are stored at
  // the end.
  auto reset = [&] {
    n = kNotGiven;
    tagged->tagNumber = kNotGiven;
    spec->number = kNotGiven;
  };
  const SourcePos at = tagged->pos;
  // Reports `number` (with `arg`) when `outOfRange`, else `belowMinusOne`
  // for a tag number below -1; either report drops the tag number.
  auto rejectRange = [&](bool outOfRange, int number, const char* arg, int belowMinusOne) {
    if (outOfRange)
      reportMessageAt(comp, number, at, arg);
    else if (n < -1)
      reportMessageAt(comp, belowMinusOne, at);
    else
      return;
    reset();
  };
  switch (spec->tagClass) {
    case kClassZelTL:
    case kClassZelLT:
      // The length only fills parameters that were not given. With a length of 2 and neither
      // given, both become 2 and pass; with 5, the first is out of 1 to 4, so ZELC0470 is reported
      // and the number dropped.
      if (p1 == kNotGiven) p1 = l;
      if (p2 == kNotGiven) p2 = l;
      rejectRange(p1 < 1 || p1 > 4, ZELC0470, nullptr, ZELC0487);
      break;
    case kClassZelUnknLT:
      if (p1 == kNotGiven && l != kNotGiven) p1 = l;
      rejectRange(p1 > 4, ZELC0470, nullptr, ZELC0487);
      break;
    case kClassZelUnique:
      if (p1 == kNotGiven) p1 = l;
      if (p1 < 1 || p1 > 4) reportMessageAt(comp, ZELC0471, at);
      break;
    case kClassZelSegIss:
      // The two tests are independent and may both report. Only a wrong length drops the tag
      // number; a first parameter of 4 gives ZELC0472 and leaves the number in place.
      if (p1 < 5 || p1 > 65535) reportMessageAt(comp, ZELC0472, at, "5", "65535");
      if (l != kNotGiven && l != 3) {
        reportMessageAt(comp, ZELC0473, at, "3");
        reset();
      }
      break;
    case kClassZelSegLL:
      // Here a given length replaces the second parameter even if one was written, unlike ZELTL
      // and ZELLT, where it only fills a gap.
      if (l != kNotGiven) p2 = l;
      if (p1 < 2 || p1 > 32767) reportMessageAt(comp, ZELC0472, at, "2", "32767");
      if (l != kNotGiven && l != 2 && l != 3) {
        reportMessageAt(comp, ZELC0473, at, "2");
        reset();
      }
      break;
    case kClassZelOccursUntil:
    case kClassZelOccursWhen:
    case kClassZelOccursWhile:
      if (l != kNotGiven) p2 = l;
      if (p1 > 255) reportMessageAt(comp, ZELC0479, at, "0", "255");
      if (l != kNotGiven) rejectRange(l > 4, ZELC0486, "4", ZELC0488);
      break;
    case kClassZelFLen:
      if (l != kNotGiven) reportMessageAt(comp, ZELC0474, at, "ZELFLEN");
      break;
    case kClassZelLength:
      if (l != kNotGiven) reportMessageAt(comp, ZELC0474, at, "ZELLENGTH");
      if (n > 4) reportMessageAt(comp, ZELC0475, at);
      break;
    default:
      break;
  }
  // Runs for every class, including those without a case above, so the tree's parameters always
  // end up equal to the record's.
  tag::setNumber(tagRecord, n);
  tag::setFirst(tagRecord, p1);
  tag::setSecond(tagRecord, p2);
  spec->param1 = p1;
  spec->param2 = p2;
}

// Judges the tag's own class against the kind it finally resolves to, then applies the rules that
// depend on that kind.
void checkZeldTaggedType(Compilation& comp, TypeNode* tagged) {
  if (!tagged || tagged->kind != kTypeTagged) return;
  TagSpec* spec = static_cast<TagSpec*>(tagged->detail);
  if (!spec) return;
  const int cls = spec->tagClass;
  // Reporting a class up to kClassPrivate does not end the check, so the same tag can also get a
  // message from the kind rule below.
  if (cls <= kClassPrivate) reportMessageAt(comp, ZELC0468, tagged->pos, className(cls));
  TypeNode* resolved = nullptr;
  // Without a resolved kind there is no rule to apply, so an unresolved reference gets no further
  // message here.
  if (type_tag(comp, tagged, &resolved, nullptr) != kTagResolved || !resolved ||
      resolved->kind == kTypeDefined)
    return;
  checkClassForKind(comp, cls, resolved->kind, tagged);
  switch (resolved->kind) {
    case kTypeInteger:
    case kTypeEnumerated:
    case kTypeOctetString:
    case kTypeCharacterString:
      // A number already dropped by checkTagParameters counts as missing too.
      if (cls == kClassZelUnknLT && tagged->tagNumber == kNotGiven) reportMessageAt(comp, ZELC0481, tagged->pos);
      break;
    case kTypeSetOf:
    case kTypeSequenceOf:
      // For ZELOCCURSUNTIL and ZELOCCURSWHILE the element's class is left unchecked.
      if (cls != kClassZelOccursUntil && cls != kClassZelOccursWhile) {
        CollectionSpec* c = static_cast<CollectionSpec*>(resolved->detail);
        if (c && c->element)
          checkElementClass(comp, c->element, resolved->kind == kTypeSetOf ? "SET OF" : "SEQUENCE OF",
                            c->element);
      }
      break;
    default:
      break;
  }
}

void checkClassForKind(Compilation& comp, int tagClass, int kind, TypeNode* node) {
  if (!node) return;
  classRule(comp, tagClass, kind, node, node, 0);
}

// The verdict of elementRule is dropped, as the message has already been issued. A null `node`
// places messages at the element itself.
void checkElementClass(Compilation& comp, TypeNode* element, const char* context, TypeNode* node) {
  if (!element || !context) return;
  elementRule(comp, element, context, node ? node : element, 0);
}

// Uses the same fit test as elements but its own message numbers, and makes no exception for
// ZELOCCURSWHEN. A reference to another CHOICE is judged by its effective outer tag, without
// visiting that CHOICE's alternatives.
void checkAlternativeClass(Compilation& comp, TypeNode* alternative) {
  if (!alternative) return;
  uint8_t cls = kClassNone;
  switch (classFit(comp, alternative, &cls)) {
    case ClassFit::kFits:
      return;
    case ClassFit::kNeedsNumber:
      reportMessageAt(comp, ZELC0483, alternative->pos, className(cls), "CHOICE");
      return;
    case ClassFit::kOther:
      reportMessageAt(comp, ZELC0482, alternative->pos, className(cls), "CHOICE");
      return;
  }
}

// A nonzero result means that `type` contains segmentation. With `report` false the call is a
// silent query, and `inside` then makes no difference.
int checkSegmentation(Compilation& comp, TypeNode* type, bool inside, bool report) {
  return segmentation(comp, type, inside, report, 0);
}
