// Value checks: a value against a type (typeval), number evaluation, the
// ZELD evaluation of tag numbers, OBJECT IDENTIFIER values and ANY table keys.

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "common/metatable.h"
#include "common/records.h"
#include "front/compilation.h"
#include "front/diag.h"
#include "front/tree.h"
#include "semantic/checks.h"
#include "semantic/fragments.h"
#include "semantic/semantic.h"

namespace {

// Value references are followed through chains of value assignments; a
// chain longer than this is cut (it cannot come from a sensible schema, and
// the cut keeps the stack bounded).
constexpr int kMaxEvaluationDepth = 1 << 18;

// Object identifier limits of the OID_VALUE record.
constexpr int kMaxOidArcs = 50;
// Size of both octet buffers in checkObjectIdentifierValue: the octets gathered from referenced
// values and the finished contents. The copy into the first is checked against it, and
// encodeOidContents receives it as its limit.
constexpr size_t kMaxOidOctets = 150;

// Named-number and alternative lists longer than this are looked up through
// a hash index built on first use; short lists are scanned.
constexpr size_t kScanLimit = 16;

// The text lives inside the object, so a caller keeps a named Decimal alive until the report call
// that takes its text has returned. Sixteen characters hold the longest int, "-2147483648" (11
// characters), and its terminator.
struct Decimal {
  char text[16];
  explicit Decimal(int value) { std::snprintf(text, sizeof text, "%d", value); }
};

// Valid for a kValueNumber value only; the kind is not checked here, because `data` has another
// meaning for other kinds. The bytes are copied instead of read through an int pointer, and a
// value with no data counts as 0.
int32_t numberOf(const ValueNode* value) {
  int32_t n = 0;
  if (value->data) std::memcpy(&n, value->data, sizeof n);
  return n;
}

// The side of the signed 32-bit range that a number value's digits lie
// beyond (1 above, -1 below), 0 when they fit.
int8_t beyondOf(const ValueNode* value) {
  // The data of a number value is two 32-bit integers in a row: the number, then the side. Code
  // that builds such a value must supply both.
  int32_t side = 0;
  if (value->data) std::memcpy(&side, static_cast<const int32_t*>(value->data) + 1, sizeof side);
  return static_cast<int8_t>(side);
}

Reference* referenceOf(const ValueNode* value) {
  return value->kind == kValueDefined ? static_cast<Reference*>(value->data) : nullptr;
}

// Index of a list of named numbers (or alternatives) by interned name; the
// first entry of each name wins.
using NameIndex = std::unordered_map<const char*, void*>;
// Kept with the Compilation, so the indexes and the depth counter last across calls but are not
// shared between compilations.
struct ValueCheckState : CompilationPart {
  // The indexes of long lists by type node; cleared with the semantic
  // index, since a later run may reuse a node's address.
  std::unordered_map<const TypeNode*, NameIndex> namedNumberIndexes;
  // Separate from the named-number map because the entries are stored as void*: the map an entry
  // comes from decides which type it is cast back to.
  std::unordered_map<const TypeNode*, NameIndex> alternativeIndexes;
  // Depth of nested typeval calls (CHOICE values inside CHOICE values,
  // chains of defined types); a value nested deeper than the parser can
  // build is cut.
  int typevalDepth = 0;
};

ValueCheckState& valueCheckState(Compilation& comp) {
  return comp.part<ValueCheckState>(PartId::kValueCheck);
}

// Names are compared by pointer, so `name` must be the interned text; an equal string from
// elsewhere is not found. The first kScanLimit entries are scanned and the index is used only
// beyond them: a list of 16 ends inside the scan and builds no index, a list of 17 does.
NamedNumber* findNamedNumber(Compilation& comp, TypeNode* type, const char* name) {
  if (!type || !name) return nullptr;
  if (type->kind != kTypeInteger && type->kind != kTypeEnumerated && type->kind != kTypeBitString)
    return nullptr;
  ListCell* list = static_cast<ListCell*>(type->detail);
  size_t scanned = 0;
  for (ListCell* c = list; c && scanned < kScanLimit; c = c->next, ++scanned) {
    NamedNumber* n = static_cast<NamedNumber*>(c->item);
    if (n && n->nameToken.text == name) return n;
    // The whole list has been scanned without a match, so a short list leaves here and gets no
    // index.
    if (!c->next) return nullptr;
  }
  if (!list) return nullptr;
  // `made` is true only for the first lookup that gets this far for the type. The index is not
  // rebuilt afterwards, so entries added to the list later would not be found through it.
  auto [it, made] = valueCheckState(comp).namedNumberIndexes.try_emplace(type);
  if (made) {
    for (ListCell* c = list; c; c = c->next) {
      NamedNumber* n = static_cast<NamedNumber*>(c->item);
      // try_emplace keeps an existing entry, so a duplicate name gives the first one, just as the
      // scan does.
      if (n && n->nameToken.text) it->second.try_emplace(n->nameToken.text, n);
    }
  }
  auto hit = it->second.find(name);
  return hit == it->second.end() ? nullptr : static_cast<NamedNumber*>(hit->second);
}

}  // namespace

// Works like findNamedNumber: pointer comparison of interned names, a scan of the first 16 cells,
// then an index of the whole list. Alternatives without a name are skipped in both steps, so they
// cannot be reached by this lookup.
Alternative* findNamedAlternative(Compilation& comp, TypeNode* choice, const char* name) {
  if (!choice || choice->kind != kTypeChoice || !name) return nullptr;
  ListCell* list = static_cast<ListCell*>(choice->detail);
  size_t scanned = 0;
  for (ListCell* c = list; c && scanned < kScanLimit; c = c->next, ++scanned) {
    Alternative* a = static_cast<Alternative*>(c->item);
    if (a && a->named && a->nameToken.text == name) return a;
    if (!c->next) return nullptr;
  }
  if (!list) return nullptr;
  auto [it, made] = valueCheckState(comp).alternativeIndexes.try_emplace(choice);
  if (made) {
    for (ListCell* c = list; c; c = c->next) {
      Alternative* a = static_cast<Alternative*>(c->item);
      if (a && a->named && a->nameToken.text) it->second.try_emplace(a->nameToken.text, a);
    }
  }
  auto hit = it->second.find(name);
  return hit == it->second.end() ? nullptr : static_cast<Alternative*>(hit->second);
}

namespace {

// The value assignment a reference written in `own` designates.
struct ValueLookup {
  const char* moduleName;
  ModuleNode* module;  // null when the module is not in the input
  ValueAssignment* assignment;
};

// The result separates two failures. A null module means the reference leads out of the input,
// which callers treat as unknown. A module without an assignment means the name is not defined
// there, which callers treat as an error.
ValueLookup lookupValue(Compilation& comp, const Reference* ref, ModuleNode* own) {
  ValueLookup l{nullptr, nullptr, nullptr};
  if (!ref || !ref->nameToken.text) return l;
  l.moduleName = referenceModuleName(comp, ref, own);
  l.module = l.moduleName ? findModule(comp, l.moduleName) : nullptr;
  if (l.module) l.assignment = findValue(comp, ref->nameToken.text, l.module);
  return l;
}

// Declared ahead because the evaluation is mutually recursive: a value leads to its assignment,
// the assignment perhaps to a named number, and that named number to another value. `depth` grows
// along this path, so a circular chain ends at kMaxEvaluationDepth with kNotANumber.
int evaluateNumberAt(Compilation& comp, ValueNode* value, int32_t* number, int8_t* beyond, int depth);

// The value of a named number: its literal, or the evaluation of its
// reference.
int namedNumberValue(Compilation& comp, NamedNumber* entry, int32_t* number, int8_t* beyond, int depth) {
  *number = 0;
  if (!entry->valueRef) {
    *number = entry->numberToken.number;
    *beyond = entry->numberToken.beyond;
    return kNumberOk;
  }
  return evaluateNumberAt(comp, entry->valueRef, number, beyond, depth + 1);
}

// Number evaluation once the value assignment is found.
int evaluateAssignment(Compilation& comp, ValueAssignment* a, int32_t* number, int8_t* beyond, int depth) {
  *number = 0;
  *beyond = 0;
  // The test comes before chkvass, so a chain that is cut here starts no further checks.
  if (depth > kMaxEvaluationDepth) return kNotANumber;
  // The assignment has to be checked before its type and value are used. Any state other than
  // kCheckDone afterwards, for instance a check that has not finished, gives kNotANumber.
  chkvass(comp, a);
  if (a->checkState != kCheckDone) return kNotANumber;
  TypeNode* resolved = nullptr;
  // An assignment whose type does not resolve gives 0 with kNumberOk, so callers that report on a
  // failed evaluation stay silent about it.
  if (type_tag(comp, a->type, &resolved, nullptr) != kTagResolved || !resolved) return kNumberOk;
  if (resolved->kind != kTypeInteger) return kNotANumber;
  ValueNode* v = a->value;
  if (!v) return kNotANumber;
  // An unqualified name is tried as a named number of the assignment's own type before it is
  // looked up as a value. With `x INTEGER { a(5) } ::= a`, evaluating x gives 5 even if a value
  // assignment called a exists.
  if (Reference* ref = referenceOf(v); ref && !ref->qualified) {
    if (NamedNumber* n = findNamedNumber(comp, resolved, ref->nameToken.text)) {
      int rc = namedNumberValue(comp, n, number, beyond, depth);
      // On failure the number is put back to 0, so a partial result from deeper in the chain does
      // not reach the caller.
      if (rc != kNumberOk) *number = 0;
      return rc;
    }
  }
  return evaluateNumberAt(comp, v, number, beyond, depth + 1);
}

int evaluateNumberAt(Compilation& comp, ValueNode* value, int32_t* number, int8_t* beyond, int depth) {
  *number = 0;
  *beyond = 0;
  if (!value || depth > kMaxEvaluationDepth) return kNotANumber;
  switch (value->kind) {
    case kValueNumber:
      *number = numberOf(value);
      *beyond = beyondOf(value);
      return kNumberOk;
    case kValueDefined: {
      // The name is looked up from the module recorded in the value itself, not from the module
      // where the evaluation began, so a chain may cross modules.
      ValueLookup l = lookupValue(comp, referenceOf(value), value->module);
      // kNumberUnknownHere lets callers say that the value cannot be determined, where kNotANumber
      // marks a real mistake in the schema.
      if (!l.assignment) return l.module ? kNotANumber : kNumberUnknownHere;
      int rc = evaluateAssignment(comp, l.assignment, number, beyond, depth);
      if (rc != kNumberOk) *number = 0;
      return rc;
    }
    default:
      return kNotANumber;
  }
}

// Follows references like evaluateNumberAt but also takes hex strings, through INTEGER or OCTET
// STRING assignments. `length` is written only when the chain ends in a hex string; for a plain
// number it keeps what the caller put there, which is how the two forms can be told apart.
int evaluateZeldAt(Compilation& comp, ValueNode* value, int32_t* number, int32_t* length, int depth) {
  *number = 0;
  if (!value || depth > kMaxEvaluationDepth) return kNotANumber;
  switch (value->kind) {
    case kValueNumber:
      *number = numberOf(value);
      return kNumberOk;
    case kValueHexString: {
      const char* digits = static_cast<const char*>(value->data);
      if (!digits) digits = "";
      *number = static_cast<int32_t>(hexToNumber(digits));
      *length = static_cast<int32_t>(std::strlen(digits) / 2);
      return kNumberOk;
    }
    case kValueDefined: {
      ValueLookup l = lookupValue(comp, referenceOf(value), value->module);
      if (!l.assignment) return l.module ? kNotANumber : kNumberUnknownHere;
      ValueAssignment* a = l.assignment;
      chkvass(comp, a);
      if (a->checkState != kCheckDone) return kNotANumber;
      TypeNode* resolved = nullptr;
      if (type_tag(comp, a->type, &resolved, nullptr) != kTagResolved || !resolved) return kNumberOk;
      if (resolved->kind != kTypeInteger && resolved->kind != kTypeOctetString) return kNotANumber;
      int rc = evaluateZeldAt(comp, a->value, number, length, depth + 1);
      if (rc != kNumberOk) *number = 0;
      return rc;
    }
    default:
      return kNotANumber;
  }
}

// ---------------------------------------------------------------------------
// typeval
// ---------------------------------------------------------------------------

int accept(ValueNode* v) {
  v->checkState = kValueAccepted;
  return kValueAccepted;
}

// The message is placed at the value, and the line and column of the type go into its text, so the
// reader can find both ends of the mismatch.
int incompatible(Compilation& comp, TypeNode* t, ValueNode* v) {
  Decimal line(t->pos.line), column(t->pos.column);
  reportMessageAt(comp, ZELC0443, v->pos, line.text, column.text);
  v->checkState = kValueRejected;
  return kValueRejected;
}

// A form that is legal but not supported is reported and still accepted, with the record from
// makeUnsupportedValue. Callers must not take acceptance to mean that the value was encoded.
int unsupported(Compilation& comp, ValueNode* v, const char* text) {
  setValueRecords(v, makeUnsupportedValue(comp));
  reportMessageAt(comp, ZELC0201, v->pos, text);
  return accept(v);
}

// Resolves a value reference and gives the value its reference record.
// Returns the assignment found in the input, or null.
ValueAssignment* resolveReference(Compilation& comp, ValueNode* v) {
  ReferenceResolution res = resolveValueReference(comp, v, referenceOf(v));
  // The record is set even when no definition was found, so a reference that leads out of the
  // input still has one.
  if (res.record) setValueRecords(v, res.record);
  // Null means that there is no assignment to compare with. The typeval routines accept the value
  // in that case instead of adding a type mismatch.
  if (!res.found || !res.definition) return nullptr;
  return static_cast<ValueAssignment*>(res.definition);
}

// The resolved type of a value assignment's type, or null when it does not
// resolve.
TypeNode* resolvedTypeOf(Compilation& comp, ValueAssignment* a) {
  TypeNode* r = nullptr;
  if (!a->type || type_tag(comp, a->type, &r, nullptr) != kTagResolved) return nullptr;
  return r;
}

// "Reference to K": found references must have a type resolving to kind K.
int referenceTo(Compilation& comp, TypeNode* t, ValueNode* v, uint8_t kind) {
  ValueAssignment* a = resolveReference(comp, v);
  if (!a) return accept(v);
  TypeNode* r = resolvedTypeOf(comp, a);
  // Only the kind of the type is compared, not its constraints or components. A type that does not
  // resolve counts as a mismatch here.
  if (!r || r->kind != kind) return incompatible(comp, t, v);
  return accept(v);
}

// A copy of the OID_VALUE record of the object identifier value at the end
// of the chain of references from `a`, or null.
FragmentItem* copyOidValueOf(Compilation& comp, ValueAssignment* a) {
  ValueAssignment* end = followValueReferences(comp, a);
  if (!end || !end->value) return nullptr;
  ValueNode* ev = end->value;
  if (ev->kind != kValueObjectIdentifier && ev->kind != kValueList) return nullptr;
  // The check runs on demand and creates the record if it is not there yet, so the referenced
  // value need not have been checked before the one that refers to it.
  if (checkObjectIdentifierValue(comp, ev) != kValueAccepted) return nullptr;
  FragmentItem* f = ev->fragment;
  if (!f || !f->record || f->recordCode != zel::meta::OID_VALUE) return nullptr;
  // The caller attaches the result to another value, so it gets a record of its own and the
  // referenced value keeps its fragment.
  return copyRecord(comp, f);
}

// REAL brace list (mantissa, base, exponent). Returns true when it passed.
bool checkRealList(Compilation& comp, ValueNode* v) {
  // A missing element ends the check at once, while a wrong element only clears `ok`. One pass can
  // therefore report several wrong elements: for a list with base 3 and a reference as exponent,
  // both are reported.
  ListCell* list = static_cast<ListCell*>(v->data);
  if (!list) {
    reportMessageAt(comp, ZELC0462, v->pos);
    return false;
  }
  bool ok = true;
  ValueNode* mantissa = static_cast<ValueNode*>(list->item);
  if (!mantissa || mantissa->kind != kValueNumber) {
    reportMessageAt(comp, ZELC0463, mantissa ? mantissa->pos : v->pos);
    ok = false;
  }
  ListCell* second = list->next;
  if (!second) {
    reportMessageAt(comp, ZELC0461, v->pos);
    return false;
  }
  ValueNode* base = static_cast<ValueNode*>(second->item);
  if (!base || base->kind != kValueNumber || (numberOf(base) != 2 && numberOf(base) != 10)) {
    reportMessageAt(comp, ZELC0433, base ? base->pos : v->pos);
    ok = false;
  }
  ListCell* third = second->next;
  if (!third) {
    reportMessageAt(comp, ZELC0460, v->pos);
    return false;
  }
  ValueNode* exponent = static_cast<ValueNode*>(third->item);
  if (!exponent || exponent->kind != kValueNumber) {
    reportMessageAt(comp, ZELC0464, exponent ? exponent->pos : v->pos);
    ok = false;
  }
  // Only the first surplus element is reported, however many follow.
  if (ListCell* fourth = third->next) {
    ValueNode* extra = static_cast<ValueNode*>(fourth->item);
    reportMessageAt(comp, ZELC0459, extra ? extra->pos : v->pos);
    ok = false;
  }
  return ok;
}

// Reported at the type instead of the value; `tag` names the row of dispatch that met the
// unexpected form.
int internalError(Compilation& comp, TypeNode* t, ValueNode* v, const char* tag) {
  reportMessageAt(comp, ZELC0402, t->pos, tag, "", "");
  v->checkState = kValueRejected;
  return kValueRejected;
}

// Whether `resolved` is the defined type itself because its definition lies
// outside the input.
bool outsideInput(const TypeNode* resolved) { return resolved && resolved->kind == kTypeDefined; }

// Tries a literal, then a named number of the type, then a value reference. `replace` asks for the
// reference record to be exchanged for a record holding the evaluated number.
int typevalInteger(Compilation& comp, TypeNode* t, ValueNode* v, bool replace) {
  if (v->kind == kValueNumber) return accept(v);
  if (v->kind != kValueDefined) return incompatible(comp, t, v);
  Reference* ref = referenceOf(v);
  if (ref && !ref->qualified) {
    // Named numbers of the type take precedence over value assignments with the same name. A
    // qualified reference names a module, so it skips this step.
    if (NamedNumber* n = findNamedNumber(comp, t, ref->nameToken.text)) {
      int32_t number = 0;
      if (n->valueRef) {
        int rc = evaluateNumber(comp, n->valueRef, &number);
        if (rc == kNumberUnknownHere)
          reportMessageAt(comp, ZELC0201, n->valueRef->pos, "This named number reference is");
        // A named number whose reference cannot be evaluated is still accepted, with the number 0.
        if (rc != kNumberOk) number = 0;
      } else {
        number = n->numberToken.number;
      }
      setValueRecords(v, makeNamedNumberValue(comp, n->nameToken.text, number));
      return accept(v);
    }
  }
  ValueAssignment* a = resolveReference(comp, v);
  if (!a) return accept(v);
  TypeNode* r = resolvedTypeOf(comp, a);
  if (!r) return accept(v);
  if (r->kind != kTypeInteger) return incompatible(comp, t, v);
  if (replace) {
    int32_t number = 0;
    // Evaluates `v` itself, which walks the whole chain of references. If that fails, the
    // reference record set by resolveReference stays in place.
    if (evaluateNumber(comp, v, &number) == kNumberOk) setValueRecords(v, makeIntegerValue(comp, number));
  }
  return accept(v);
}

// The identifiers of the type are the only source: value assignments are not consulted, so a name
// that is not in the enumeration is incompatible even if a value assignment has that name.
int typevalEnumerated(Compilation& comp, TypeNode* t, ValueNode* v) {
  Reference* ref = referenceOf(v);
  if (!ref || ref->qualified) return incompatible(comp, t, v);
  NamedNumber* n = findNamedNumber(comp, t, ref->nameToken.text);
  if (!n) return incompatible(comp, t, v);
  int32_t number = 0;
  if (n->valueRef) {
    if (evaluateNumber(comp, n->valueRef, &number) != kNumberOk) number = 0;
  } else {
    number = n->numberToken.number;
  }
  setValueRecords(v, makeNamedNumberValue(comp, n->nameToken.text, number));
  return accept(v);
}

int typevalObjectIdentifier(Compilation& comp, TypeNode* t, ValueNode* v, bool replace) {
  if (v->kind == kValueDefined) {
    ValueAssignment* a = resolveReference(comp, v);
    if (!a) return accept(v);
    TypeNode* r = resolvedTypeOf(comp, a);
    if (!r || r->kind != kTypeObjectIdentifier) return incompatible(comp, t, v);
    if (replace) {
      // If no object identifier record can be copied, the value keeps its reference record and is
      // still accepted.
      if (FragmentItem* copy = copyOidValueOf(comp, a)) setValueRecords(v, copy);
    }
    return accept(v);
  }
  if (v->kind == kValueObjectIdentifier || v->kind == kValueList) {
    // The check may turn a brace list into the component form, so `v->kind` can differ after this
    // call.
    if (checkObjectIdentifierValue(comp, v) != kValueAccepted) return incompatible(comp, t, v);
    return accept(v);
  }
  return incompatible(comp, t, v);
}

int typevalChoice(Compilation& comp, TypeNode* t, ValueNode* v, bool replace) {
  if (v->kind != kValueChoice) return incompatible(comp, t, v);
  ChoiceValue* cv = static_cast<ChoiceValue*>(v->data);
  Alternative* alt = cv ? findNamedAlternative(comp, t, cv->nameToken.text) : nullptr;
  // A missing choice value, an unknown name and an alternative without a type all end in the same
  // message, placed at the name when there is one.
  if (!alt || !alt->type) {
    Decimal line(t->pos.line), column(t->pos.column);
    reportMessageAt(comp, ZELC0453, cv ? cv->nameToken.pos : v->pos, line.text, column.text);
    v->checkState = kValueRejected;
    return kValueRejected;
  }
  int rc = cv->value ? typeval(comp, alt->type, cv->value, replace) : kValueRejected;
  if (rc == kValueAccepted) genChoiceValue(comp, v, alt->type);
  // The verdict on the inner value becomes that of the CHOICE value. This includes
  // kValueRecursive, so a circle is passed outwards level by level.
  v->checkState = static_cast<uint8_t>(rc);
  return rc;
}

int typevalAny(Compilation& comp, TypeNode* t, ValueNode* v) {
  if (v->kind == kValueDefined) return referenceTo(comp, t, v, kTypeAny);
  if (v->kind != kValueTyped) return incompatible(comp, t, v);
  TypedValue* tv = static_cast<TypedValue*>(v->data);
  // Number replacement is off here, so a reference inside the typed value keeps its reference
  // record whatever the outer call asked for.
  int rc = (tv && tv->type && tv->value) ? typeval(comp, tv->type, tv->value, false) : kValueRejected;
  if (rc == kValueAccepted) genTypedValue(comp, v);
  v->checkState = static_cast<uint8_t>(rc);
  return rc;
}

int typevalReal(Compilation& comp, TypeNode* t, ValueNode* v) {
  switch (v->kind) {
    case kValueNumber:
      // Zero is the one plain number accepted as a REAL: 0 passes and 5 is incompatible. Other
      // finite values need the brace list.
      return numberOf(v) == 0 ? accept(v) : incompatible(comp, t, v);
    case kValueDefined:
      return referenceTo(comp, t, v, kTypeReal);
    case kValuePlusInfinity:
    case kValueMinusInfinity:
      return unsupported(comp, v, "This REAL value");
    case kValueList:
      // A malformed list is rejected; a well-formed one is accepted but reported as not supported.
      if (!checkRealList(comp, v)) {
        v->checkState = kValueRejected;
        return kValueRejected;
      }
      return unsupported(comp, v, "This REAL value");
    default:
      return incompatible(comp, t, v);
  }
}

int typevalCharacterString(Compilation& comp, TypeNode* t, ValueNode* v) {
  if (v->kind == kValueCharacterString) return accept(v);
  if (v->kind != kValueDefined) return incompatible(comp, t, v);
  ValueAssignment* a = resolveReference(comp, v);
  if (!a) return accept(v);
  TypeNode* r = resolvedTypeOf(comp, a);
  if (!r) return accept(v);
  // All character string types share one kind, so the tag number is what tells them apart. A
  // reference to a string type with another tag number is incompatible.
  if (r->kind == kTypeCharacterString && r->tagNumber == t->tagNumber) return accept(v);
  return incompatible(comp, t, v);
}

int typevalDefined(Compilation& comp, TypeNode* t, ValueNode* v, bool replace, TypeNode* resolved) {
  // The definition is not in the input, so there is nothing to check against. Only the form of the
  // value decides which record and message it gets, and no form is rejected.
  if (outsideInput(resolved)) {
    switch (v->kind) {
      case kValueDefined: {
        Reference* ref = referenceOf(v);
        setValueRecords(v, makeNamedReference(comp, ref ? ref->nameToken.text : ""));
        return accept(v);
      }
      case kValueChoice:
        return unsupported(comp, v, "CHOICE value in another module");
      case kValueList:
        return unsupported(comp, v, "This value");
      default:
        return accept(v);
    }
  }
  (void)t;
  // typeval has already marked this value as in progress. Without the reset, the nested call for
  // the same value would take it for a circle and return kValueRecursive.
  v->checkState = kValueUnchecked;
  return typeval(comp, resolved, v, replace);
}

// Each path has to leave its verdict in `v->checkState`, since typeval reads that field and
// ignores the returned value. The tests against kValueList rely on it being the last value kind
// that the rows handle.
int dispatch(Compilation& comp, TypeNode* t, ValueNode* v, bool replace, TypeNode* resolved) {
  const uint8_t form = v->kind;
  // Forms outside the table of value kinds are an internal error of the
  // row's routine.
  auto badForm = [&](const char* tag) { return internalError(comp, t, v, tag); };
  switch (t->kind) {
    case kTypeInteger:
      if (form > kValueList) return badForm("typeval:2");
      return typevalInteger(comp, t, v, replace);
    case kTypeBoolean:
      if (form > kValueList) return badForm("typeval:3");
      if (form == kValueTrue || form == kValueFalse) return accept(v);
      if (form == kValueDefined) return referenceTo(comp, t, v, kTypeBoolean);
      return incompatible(comp, t, v);
    case kTypeEnumerated:
      if (form > kValueList) return badForm("typeval:4");
      return typevalEnumerated(comp, t, v);
    case kTypeSetOf:
    case kTypeSequenceOf:
    case kTypeSet:
    case kTypeSequence: {
      static const char* const kTags[] = {"typeval:5", "typeval:6", "typeval:7", "typeval:8"};
      static const char* const kTexts[] = {"This SET OF value", "This SEQUENCE OF value", "This SET value",
                                           "This SEQUENCE value"};
      // One row per kind from kTypeSetOf to kTypeSequence, in kind order.
      static_assert(std::size(kTags) == kTypeSequence - kTypeSetOf + 1 && std::size(kTexts) == std::size(kTags));
      // The offset from kTypeSetOf picks the tag and the text: kTypeSequence is 3 above it and
      // gets "typeval:8" and "This SEQUENCE value".
      const int row = t->kind - kTypeSetOf;
      if (form > kValueList) return badForm(kTags[row]);
      if (form == kValueDefined) return referenceTo(comp, t, v, t->kind);
      if (form == kValueList) return unsupported(comp, v, kTexts[row]);
      return incompatible(comp, t, v);
    }
    case kTypeOctetString:
      if (form > kValueList) return badForm("typeval:9");
      if (form == kValueHexString || form == kValueBitString) return accept(v);
      if (form == kValueDefined) return referenceTo(comp, t, v, kTypeOctetString);
      return incompatible(comp, t, v);
    case kTypeBitString:
      if (form > kValueList) return badForm("typeval:A");
      if (form == kValueHexString || form == kValueBitString) return accept(v);
      if (form == kValueDefined) return referenceTo(comp, t, v, kTypeBitString);
      if (form == kValueList) return unsupported(comp, v, "This BIT STRING value");
      return incompatible(comp, t, v);
    case kTypeObjectIdentifier:
      if (form > kValueList) return badForm("typeval:B");
      return typevalObjectIdentifier(comp, t, v, replace);
    case kTypeChoice:
      if (form > kValueList) return badForm("typeval:C");
      return typevalChoice(comp, t, v, replace);
    case kTypeNull:
      if (form > kValueList) return badForm("typeval:D");
      if (form == kValueNull) return accept(v);
      if (form == kValueDefined) return referenceTo(comp, t, v, kTypeNull);
      return incompatible(comp, t, v);
    case kTypeAny:
      if (form > kValueList) return badForm("typeval:E");
      return typevalAny(comp, t, v);
    case kTypeReal:
      if (form > kValueList) return badForm("typeval:F");
      return typevalReal(comp, t, v);
    case kTypeCharacterString:
      if (form > kValueList) return badForm("typeval:G");
      return typevalCharacterString(comp, t, v);
    case kTypeSelection: {
      SelectionSpec* s = static_cast<SelectionSpec*>(t->detail);
      if (!s || !s->alternative) return incompatible(comp, t, v);
      // The same value is checked again, now against the selected alternative, so its in-progress
      // mark has to be cleared first, as in typevalDefined.
      v->checkState = kValueUnchecked;
      return typeval(comp, s->alternative, v, replace);
    }
    case kTypeDefined:
      if (form > kValueList) return badForm("typeval:F");
      return typevalDefined(comp, t, v, replace, resolved);
    case kTypeTagged:
      if (outsideInput(resolved)) return accept(v);
      v->checkState = kValueUnchecked;
      // `resolved` is the type without its tags and references, so the value is judged by the
      // underlying type.
      return typeval(comp, resolved, v, replace);
    case kTypeExternal:
      if (form > kValueList) return badForm("typeval:K");
      if (form == kValueDefined) return referenceTo(comp, t, v, kTypeExternal);
      if (form == kValueList) return unsupported(comp, v, "This EXTERNAL value");
      return incompatible(comp, t, v);
    default:
      return internalError(comp, t, v, "typeval:1");
  }
}

constexpr int kMaxTypevalDepth = 1 << 18;

}  // namespace

// The state stored in the value acts as a cache: once a verdict exists, later calls return it
// whatever type they pass. A caller that wants a new check, as typevalDefined does, must reset the
// state to kValueUnchecked first.
int typeval(Compilation& comp, TypeNode* type, ValueNode* value, bool numberReplacement) {
  if (!value) return kValueRejected;
  switch (value->checkState) {
    case kValueUnchecked:
      break;
    case kValueInProgress:
      // The value was reached again while its own check was still running, so it contains itself.
      // Marking and returning here ends the recursion.
      value->checkState = kValueRecursive;
      return kValueRecursive;
    default:
      return value->checkState;
  }
  // Set before any nested work, because the circle test above depends on it.
  value->checkState = kValueInProgress;
  int& typevalDepth = valueCheckState(comp).typevalDepth;
  if (!type || typevalDepth >= kMaxTypevalDepth) {
    value->checkState = kValueRejected;
    return kValueRejected;
  }
  // chktyps sets the state that is read next, so it has to run before the test and before
  // type_tag.
  chktyps(comp, type, false);
  TypeNode* resolved = nullptr;
  if ((type->checkState != 1 && type->checkState != 2) ||
      type_tag(comp, type, &resolved, nullptr) != kTagResolved || !resolved) {
    value->checkState = kValueRejected;
    return kValueRejected;
  }
  ++typevalDepth;
  // The returned value is not needed, as the routines store their verdict in the value. The
  // counter is raised and lowered around this one call, so no early return may be put between the
  // two.
  dispatch(comp, type, value, numberReplacement, resolved);
  --typevalDepth;
  return value->checkState;
}

// Drops the side on which a number lies beyond 32 bits. Code that has to notice such numbers calls
// evaluateBound.
int evaluateNumber(Compilation& comp, ValueNode* value, int32_t* number) {
  int8_t beyond = 0;
  return evaluateBound(comp, value, number, &beyond);
}

// Either output pointer may be null. On failure the outputs are set to 0, not left as they were.
int evaluateBound(Compilation& comp, ValueNode* value, int32_t* number, int8_t* beyond) {
  int32_t n = 0;
  int8_t side = 0;
  int rc = evaluateNumberAt(comp, value, &n, &side, 0);
  if (number) *number = rc == kNumberOk ? n : 0;
  if (beyond) *beyond = rc == kNumberOk ? side : 0;
  return rc;
}

// `length` is both input and output. It changes only when the evaluation succeeds and ends in a
// hex string, so a caller that passes -1 and gets -1 back knows that the value was a plain number.
int evaluateZeldNumber(Compilation& comp, ValueNode* value, int32_t* number, int32_t* length) {
  int32_t n = 0, len = length ? *length : -1;
  int rc = evaluateZeldAt(comp, value, &n, &len, 0);
  if (number) *number = rc == kNumberOk ? n : 0;
  if (length && rc == kNumberOk) *length = len;
  return rc;
}

// ---------------------------------------------------------------------------
// OBJECT IDENTIFIER values
// ---------------------------------------------------------------------------

namespace {

struct NamedArc {
  const char* name;
  uint32_t arc;
};
// The table is flat and takes no account of position: `iso` gives 1 wherever it stands in the
// value.
constexpr NamedArc kNamedArcs[] = {
    {"ccitt", 0},          {"iso", 1},
    {"joint-iso-ccitt", 2}, {"standard", 0},
    {"registration-authority", 1}, {"member-body", 2},
    {"identified-organization", 3}, {"recommendation", 0},
    {"question", 1},       {"administration", 2},
    {"network-operator", 3},
};

// Compares characters, not pointers, because the names in the table are literals and not interned
// text.
bool namedArc(const char* name, uint32_t* arc) {
  if (!name) return false;
  for (const NamedArc& a : kNamedArcs) {
    if (std::strcmp(a.name, name) == 0) {
      *arc = a.arc;
      return true;
    }
  }
  return false;
}

// Rewrites the brace list { name value } into a component list of two
// components, and { reference } into a list of that one component (the
// value of the object identifier it names). Returns false for any other
// brace list.
bool rewriteBraceList(Compilation& comp, ValueNode* v) {
  ListCell* list = static_cast<ListCell*>(v->data);
  // The parser's list form matters only with exactly one element: in { iso 3 } that is one element
  // named iso with the number 3. Lists with more elements are not object identifiers.
  if (!list || list->next) return false;
  ValueNode* element = static_cast<ValueNode*>(list->item);
  if (element && !element->named && element->kind == kValueDefined) {
    v->kind = kValueObjectIdentifier;
    v->data = newOidComponent(comp, nullptr, nullptr, element);
    return true;
  }
  if (!element || !element->named) return false;
  if (element->kind != kValueNumber && element->kind != kValueDefined) return false;
  // The name becomes the first component and the value the second, so { iso 3 } ends up as the
  // arcs 1 and 3.
  ListCell* components = newOidComponent(comp, &element->nameToken, nullptr, nullptr);
  ListCell* second;
  if (element->kind == kValueNumber) {
    TokenValue number{};
    number.code = 308;
    number.pos = element->pos;
    number.number = numberOf(element);
    second = newOidComponent(comp, nullptr, &number, nullptr);
  } else {
    second = newOidComponent(comp, nullptr, nullptr, element);
  }
  // The name now belongs to the first component. The element itself may live on as the reference
  // of the second, where it must no longer count as named.
  element->named = 0;
  appendCell(&components, second);
  v->kind = kValueObjectIdentifier;
  v->data = components;
  return true;
}

}  // namespace

// Turns the components into arcs, puts the octets of referenced object identifiers in front,
// encodes the result and attaches it as a record. It returns a verdict but does not write
// `checkState`, which checkTableKey relies on.
int checkObjectIdentifierValue(Compilation& comp, ValueNode* value) {
  if (!value) return kValueRejected;
  // A record is already attached, so the value is not encoded or reported a second time.
  if (value->fragment) return kValueAccepted;
  if (value->kind == kValueList && !rewriteBraceList(comp, value)) return kValueRejected;
  if (value->kind != kValueObjectIdentifier) return kValueRejected;

  int result = kValueAccepted;
  // Each pass of the loop below adds at most one arc and there are at most kMaxOidArcs passes, so
  // the array cannot overflow. A new branch must keep to one arc per component.
  uint32_t arcs[kMaxOidArcs];
  size_t arcCount = 0;
  uint8_t prefix[kMaxOidOctets];
  size_t prefixLength = 0;
  bool prefixOverflow = false;
  const OidComponent* last = nullptr;

  int taken = 0;
  for (ListCell* cell = static_cast<ListCell*>(value->data); cell && taken < kMaxOidArcs;
       cell = cell->next, ++taken) {
    const OidComponent* c = static_cast<const OidComponent*>(cell->item);
    if (!c) continue;
    // Remembered so that a failure to encode can be reported at the last component instead of at
    // the start of the value.
    last = c;
    // The names of the components label different arcs, so one name may
    // stand more than once (pkcs-10(10) ... pkcs-10(1)); nothing compares
    // them.
    if (c->hasNumber) {
      // A number decides alone, even when a name stands in front of it: name(5) gives 5 and the
      // name is not looked up.
      arcs[arcCount++] = static_cast<uint32_t>(c->numberToken.number);
      continue;
    }
    // The name to look up: the defined value, or the plain name.
    Reference plain{};
    const Reference* ref = nullptr;
    if (c->hasValueRef && c->valueRef) {
      ref = referenceOf(c->valueRef);
    } else if (c->hasName) {
      plain.nameToken = c->nameToken;
      ref = &plain;
    }
    uint32_t arc = 0;
    const bool plainName = c->hasName && !c->hasValueRef;
    const bool unqualifiedRef = !c->hasName && c->hasValueRef && ref && !ref->qualified;
    // The well-known names are tried before value assignments, so an assignment called iso is not
    // used for a plain iso. A qualified reference skips the table.
    if (ref && (plainName || unqualifiedRef) && namedArc(ref->nameToken.text, &arc)) {
      arcs[arcCount++] = arc;
      continue;
    }
    if (!ref) {
      // Failed components still add an arc, so the count stays right and the error is not followed
      // by a complaint about too few arcs. The rejected result keeps the record from being made.
      arcs[arcCount++] = 0;
      result = kValueRejected;
      continue;
    }
    const char* name = ref->nameToken.text ? ref->nameToken.text : "";
    ModuleNode* own = c->valueRef ? c->valueRef->module : value->module;
    ValueLookup l = lookupValue(comp, ref, own);
    if (!l.assignment) {
      if (l.module) {
        reportMessageAt(comp, ZELC0403, c->pos, "OBJECT IDENTIFIER component", name, l.moduleName);
        result = kValueRejected;
      } else {
        // A component defined outside the input is reported but does not reject the value; its arc
        // becomes 0.
        reportMessageAt(comp, ZELC0201, c->pos, "This OBJECT IDENTIFIER component");
      }
      arcs[arcCount++] = 0;
      continue;
    }
    ValueAssignment* a = l.assignment;
    chkvass(comp, a);
    TypeNode* r = a->checkState == kCheckDone ? resolvedTypeOf(comp, a) : nullptr;
    if (r && r->kind == kTypeInteger) {
      int32_t number = 0;
      int8_t beyond = 0;
      // The assignment is already known, so evaluation starts there instead of looking up the name
      // again.
      int rc = evaluateAssignment(comp, a, &number, &beyond, 0);
      if (rc == kNumberOk) {
        arcs[arcCount++] = static_cast<uint32_t>(number);
      } else {
        if (rc == kNumberUnknownHere) {
          reportMessageAt(comp, ZELC0201, c->pos, "This OBJECT IDENTIFIER component");
        } else {
          reportMessageAt(comp, ZELC0442, c->pos, name);
          result = kValueRejected;
        }
        arcs[arcCount++] = 0;
      }
      continue;
    }
    if (r && r->kind == kTypeObjectIdentifier) {
      FragmentItem* copy = copyOidValueOf(comp, a);
      if (copy && copy->record) {
        size_t n = zel::meta::countOf(copy->record);
        // Checked before the copy to protect the buffer. An overflow is only noted here and makes
        // the whole value fail after the loop.
        if (prefixLength + n > kMaxOidOctets) {
          prefixOverflow = true;
        } else {
          std::memcpy(prefix + prefixLength, copy->record + zel::meta::dataAt<zel::meta::OID_VALUE>(), n);
          prefixLength += n;
        }
      } else {
        reportMessageAt(comp, ZELC0442, c->pos, name);
        result = kValueRejected;
      }
      continue;
    }
    reportMessageAt(comp, ZELC0442, c->pos, name);
    result = kValueRejected;
    arcs[arcCount++] = 0;
  }

  // An overflow counts as a prefix too, although its octets were not stored, so that the value is
  // not treated as one that starts from its own arcs.
  const bool hasPrefix = prefixLength > 0 || prefixOverflow;
  uint8_t contents[kMaxOidOctets];
  int octets = -1;
  // In the encoding the first two arcs share one number, 40 * first + second, so 1 and 2 give 42.
  // Without a prefix, two arcs are therefore the minimum. After a prefix that pair is already
  // encoded, and one more arc is enough.
  if (!prefixOverflow && ((!hasPrefix && arcCount >= 2) || (hasPrefix && arcCount > 0)))
    octets = encodeOidContents(prefix, prefixLength, arcs, arcCount, !hasPrefix, contents, kMaxOidOctets);
  // { reference }: the referenced value alone.
  if (hasPrefix && !prefixOverflow && arcCount == 0 && taken == 1) {
    // No arc is added, so the referenced octets are the finished contents and need no encoding.
    std::memcpy(contents, prefix, prefixLength);
    octets = static_cast<int>(prefixLength);
  }
  // Still -1 when there were too few arcs or the prefix overflowed, and negative when the encoder
  // reports failure.
  if (octets < 0) {
    reportMessageAt(comp, ZELC0441, last ? last->pos : value->pos);
    return kValueRejected;
  }
  if (result == kValueAccepted)
    setValueRecords(value, makeOidValue(comp, contents, static_cast<size_t>(octets)));
  return result;
}

// ---------------------------------------------------------------------------
// ANY table keys
// ---------------------------------------------------------------------------

int checkTableKey(Compilation& comp, ValueNode* key) {
  if (!key) return kValueRejected;
  if (key->checkState != kValueUnchecked) return key->checkState;
  switch (key->kind) {
    case kValueDefined: {
      // A reference used as a key is accepted whether or not it resolves; the lookup only decides
      // which record it gets.
      if (ValueAssignment* a = resolveReference(comp, key)) {
        ValueAssignment* end = followValueReferences(comp, a);
        ValueNode* ev = end ? end->value : nullptr;
        if (ev && ev->kind == kValueNumber) {
          // The key gets the number at the end of the reference chain, so it carries the value
          // itself and not just the name.
          setValueRecords(key, makeIntegerValue(comp, numberOf(ev)));
        } else if (ev && ev->kind == kValueObjectIdentifier) {
          if (FragmentItem* copy = copyOidValueOf(comp, end)) setValueRecords(key, copy);
        }
      }
      key->checkState = kValueAccepted;
      break;
    }
    case kValueObjectIdentifier:
    case kValueList:
      // Evaluated as an object identifier; the state stays unchecked so that
      // an ANY DEFINED BY naming the table still checks the key against the
      // defining component's type.
      checkObjectIdentifierValue(comp, key);
      break;
    case kValueChoice:
      reportMessageAt(comp, ZELC0201, key->pos, "This choice value is");
      key->checkState = kValueAccepted;
      break;
    case kValueTyped: {
      TypedValue* tv = static_cast<TypedValue*>(key->data);
      key->checkState = kValueInProgress;
      int rc = (tv && tv->type && tv->value) ? typeval(comp, tv->type, tv->value, false) : kValueRejected;
      if (rc == kValueAccepted) genTypedValue(comp, key);
      // The key is accepted even if its inner value was not; that value keeps its own verdict, and
      // the typed record is made only when it passed.
      key->checkState = kValueAccepted;
      break;
    }
    default:
      break;
  }
  // For object identifier keys, and for the kinds that the switch leaves alone, this is still
  // kValueUnchecked, so callers must not read it as a failure.
  return key->checkState;
}
