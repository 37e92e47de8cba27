// Type, subtype, tag, value and ZELD checks of the semantic pass.
//
// chktyps is the per-type routine of the semantic pass: it runs the checks of
// one type node, builds its inner types first, and then has the node's
// fragment chain assembled by the gen* routine of its kind (fragments.h),
// because several checks decide what the records hold (the tagging word, the
// evaluated tag number, the completed ZELD parameters, whether a selection or
// ANY DEFINED BY gets records at all). The module pass (checkTypeAssignment
// and friends) calls chktyps and appends node->fragments behind the
// assignment's head record.
//
// Every check reports through the message catalogue and goes on; nothing here
// stops the compiler. All routines are safe on erroneous trees: recursion
// through tags, references, selections and CHOICE alternatives is cut by the
// check states of the nodes (and a depth bound as a last resort).
#pragma once

#include <cstdint>

class Compilation;

struct TypeNode;
struct ValueNode;
struct ListCell;
struct FragmentItem;

// ---------------------------------------------------------------------------
// Types (typecheck.cpp)
// ---------------------------------------------------------------------------

// Checks `node` and builds node->fragments. `zeld` turns on the ZELD class
// checks for this node (only meaningful when the ZELD option is on). Runs once
// per node: does nothing unless node->checkState is 0; the state is 1 while
// working and 2 at the end, whatever was reported.
void chktyps(Compilation& comp, TypeNode* node, bool zeld);

// Records of the subtype constraint list `constraints` carried by `parent`
// (defined with the record builders in fragments.cpp):
// with `withHeader` [CONSTRAINT ->E], element records, E; without it the
// element records alone. Returns the head of the chain, or null when empty.
FragmentItem* chksubty(Compilation& comp, TypeNode* parent, ListCell* constraints, bool withHeader);

// The pairwise distinct-tag rule for two component or alternative types.
void checkDistinctTags(Compilation& comp, TypeNode* a, TypeNode* b);

// ---------------------------------------------------------------------------
// Values (valuecheck.cpp)
// ---------------------------------------------------------------------------

// Value states returned by typeval and kept in ValueNode::checkState.
enum : int {
  kValueUnchecked = 0,
  kValueInProgress = 1,
  kValueAccepted = 2,
  kValueRecursive = 3,
  kValueRejected = 4,
};

// Checks `value` against `type`; `numberReplacement` is on for single-value
// constraints and ANY table keys checked through ANY DEFINED BY. Returns the
// value's final state: 2 accepted, 3 recursive, 4 rejected.
int typeval(Compilation& comp, TypeNode* type, ValueNode* value, bool numberReplacement);

// Results of evaluateNumber and evaluateZeldNumber.
enum : int {
  kNumberOk = 0,
  kNumberUnknownHere = -3,  // the value lies in a module outside the input
  kNotANumber = -5,
};

// Evaluates `value` as a number. *number is 0 unless kNumberOk is returned.
int evaluateNumber(Compilation& comp, ValueNode* value, int32_t* number);

// evaluateNumber, and in *beyond the side of the signed 32-bit range that
// the number's digits lie beyond (1 above, -1 below, where *number holds
// the nearest limit), else 0.
int evaluateBound(Compilation& comp, ValueNode* value, int32_t* number, int8_t* beyond);

// Evaluates a tag number under the ZELD option: also accepts hstrings and
// OCTET STRING values, and yields the length in octets of an hstring in
// *length (which the caller starts at -1; it is left alone otherwise).
int evaluateZeldNumber(Compilation& comp, ValueNode* value, int32_t* number, int32_t* length);

// Checks an OBJECT IDENTIFIER value (component list, or a brace list of one
// named value) and builds its OID_VALUE record. Returns 2 or 4.
int checkObjectIdentifierValue(Compilation& comp, ValueNode* value);

// Prepares one ANY table key before its entry's records are assembled:
// references become INTEGER_VALUE or a copy of an OID_VALUE, object
// identifier forms are evaluated, choice values are flagged as unsupported.
// Returns the key's state.
int checkTableKey(Compilation& comp, ValueNode* key);

// ---------------------------------------------------------------------------
// ZELD checks (zeldcheck.cpp), only called with the ZELD option on
// ---------------------------------------------------------------------------

// Completes and range-checks the parameters of a tagged type's tag record
// (`tagRecord` points at the record bytes; its number, first and second
// fields are N, P1 and P2). `length` is the length the tag number's
// evaluation gave, or kNotGiven.
void checkTagParameters(Compilation& comp, TypeNode* tagged, uint8_t* tagRecord, int32_t length);

// The tag class rule of one type kind, reported at `node`.
void checkClassForKind(Compilation& comp, int tagClass, int kind, TypeNode* node);

// The rule for SEQUENCE OF / SET OF elements and SET / SEQUENCE components;
// `context` is "SET OF", "SEQUENCE OF", "SET" or "SEQUENCE".
void checkElementClass(Compilation& comp, TypeNode* element, const char* context, TypeNode* node);

// The rule for one CHOICE alternative type.
void checkAlternativeClass(Compilation& comp, TypeNode* alternative);

// The segmentation nesting check; returns nonzero when `type` contains a
// segmented tag. The module pass calls it with inside off and report on.
int checkSegmentation(Compilation& comp, TypeNode* type, bool inside, bool report);

// The ZELD checks run by chktyps for a tagged type after its records are
// built (ASN.1 class ban, class rule, ZELUNKNLT rule, element rule).
void checkZeldTaggedType(Compilation& comp, TypeNode* tagged);

// ---------------------------------------------------------------------------
// Helpers shared by the check units
// ---------------------------------------------------------------------------

// The outermost tag of `node` as the checks compare it: class and number of
// the first tag met on the way to the resolved type, where a tag number given
// by a value reference counts with its evaluated value (and a ZELD reset
// counts as -1). Returns the type_tag result (2 when resolved).
int effectiveOuterTag(Compilation& comp, TypeNode* node, uint8_t* tagClass, int32_t* number,
                      TypeNode** resolved);

// The type node a defined type references (its `referenced` field, looked up
// when not yet set), or null when not found in the input.
TypeNode* referencedTypeOf(Compilation& comp, TypeNode* defined);

// The evaluated tag number of a tagged type whose number is a value
// reference (no messages); the literal number otherwise.
int32_t evaluatedTagNumber(Compilation& comp, TypeNode* tagged);

// The first alternative of CHOICE `choice` with identifier `name` (interned),
// or null. Long alternative lists are looked up through a hash index.
struct Alternative;
Alternative* findNamedAlternative(Compilation& comp, TypeNode* choice, const char* name);
