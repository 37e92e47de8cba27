// Fragment generation: the metatable records that each construct yields.
//
// Every type node, value node and assignment owns a fragment chain (its
// records in final order, name fields filled, reference fields open). A
// reference field is closed by a patch entry on the owning module; the table
// file writer numbers the records and fills the fields.
//
// Division of labour with the checks (checks.h): chktyps runs the checks of a
// node, builds the inner types first (chktyps on elements, components,
// alternatives, inner types of tags), then calls the gen* routine of the
// node's kind below, which assembles node->fragments. chksubty (declared in
// checks.h) is defined in fragments.cpp. typeval and checkObjectIdentifierValue
// use the value builders at the end of this header for their replacements.
//
// Chains: appendChain links in O(1) through the tail kept in the first item
// of every chain (appendFragment of the tree).
#pragma once

#include <cstddef>
#include <cstdint>

#include "front/tree.h"

// ---------------------------------------------------------------------------
// Low-level record building
// ---------------------------------------------------------------------------

// A fragment item holding a zero-filled record of `code` (fixed-size codes;
// for OID_VALUE, HEX_STRING_VALUE, BINARY_STRING_VALUE use newVariableRecord).
FragmentItem* newRecord(Compilation& comp, uint8_t code);
// A variable-size record: header of its code plus `count` data bytes copied
// from `data` (count byte set). count must be at most 255.
FragmentItem* newVariableRecord(Compilation& comp, uint8_t code, const uint8_t* data, size_t count);
// A position marker (record code 46, no bytes).
FragmentItem* newMarker(Compilation& comp);

// The name field of `item` (a record whose first operand is a name) holds
// `text`. The record's other fields are written with the setters of
// common/records.h.
void setNameField(Compilation& comp, FragmentItem* item, const char* text);
// A patch entry on `module`: the reference field at `offset` of `item`
// (a k<Field>At of common/records.h) designates `target`.
void patchField(Compilation& comp, ModuleNode* module, FragmentItem* item, unsigned offset,
                FragmentItem* target);

// Appends chain `tail` (may be null) behind chain `head` (may be null);
// returns the head of the joined chain. O(1).
FragmentItem* appendChain(FragmentItem* head, FragmentItem* tail);

// The name overwrite rule of a named component or alternative: the name
// field of the first record of `chain` becomes `identifier`;
// nothing happens when the chain is empty or starts with a position marker.
void nameFirstRecord(Compilation& comp, FragmentItem* chain, const char* identifier);

// Name-field text of a tag record: "EXPLICIT", "IMPLICIT", "DEFAULT IMPLICIT".
extern const char* const kExplicitWord;
extern const char* const kImplicitWord;
extern const char* const kDefaultImplicitWord;

// ---------------------------------------------------------------------------
// Types: chktyps calls one of these per node after the node's checks and
// after building its inner types. Each sets node->fragments.
// ---------------------------------------------------------------------------

// BOOLEAN, NULL, OCTET STRING, OBJECT IDENTIFIER, REAL, plain ANY (also an
// ANY DEFINED BY outside a SEQUENCE/SET), character string types, EXTERNAL
// (with its table reference record): [record name], constraint.
void genSimpleType(Compilation& comp, TypeNode* node);

// One named number or bit of an INTEGER, ENUMERATED or BIT STRING: when
// `known`, [NAMED_NUMBER name, value]; else [NAMED_REFERENCE name] and the
// reference record of its value reference. Returns the chain.
FragmentItem* genNamedNumber(Compilation& comp, TypeNode* owner, NamedNumber* entry, bool known,
                             int32_t value);
// INTEGER, ENUMERATED, BIT STRING: [head name, ->E], `namedRecords`, E, constraint.
void genNumberedType(Compilation& comp, TypeNode* node, FragmentItem* namedRecords);

// SEQUENCE OF, SET OF: [head name, ->E], size constraint without header,
// element records, E. The element was built by chktyps before.
void genCollectionType(Compilation& comp, TypeNode* node);

// SEQUENCE, SET: head, component groups (the components' types built before,
// DEFAULT values checked before), SEQUENCE_END, constraint.
void genStructuredType(Compilation& comp, TypeNode* node);

// CHOICE: head, alternative groups, CHOICE_END, constraint.
void genChoiceType(Compilation& comp, TypeNode* node);

// Tagged type: [EXPLICIT_TAG/IMPLICIT_TAG word, class, number, param1,
// param2, ->E], inner records, E. `number` is the tag number to store (the
// evaluated one for a value reference); the parameters come from the tag
// spec. Returns the tag record so that ZELD checks can complete its number
// and parameters in place.
FragmentItem* genTaggedType(Compilation& comp, TypeNode* node, bool explicitTag, const char* word,
                            int32_t number);

// Selection type: when `alternativeType` (the selected alternative's type,
// already built) is given: [SELECTION identifier, ->first record of the
// alternative's type, ->E], records of the named type, E, constraint;
// otherwise a single position marker.
void genSelectionType(Compilation& comp, TypeNode* node, TypeNode* alternativeType);

// A copy, owned by module `into`, of the records of a CHOICE alternative's
// type built in another module (records are numbered per module, so a
// SELECTION or CHOICE_VALUE of `into` cannot designate the originals). The
// copies' reference fields designate the copies of their targets; a
// LOCAL_REFERENCE to an assignment of the other module becomes an
// EXTERNAL_REFERENCE to it, and every external reference of the copy gets
// an import line in `into`. The first record is named `identifier` (when
// given). Returns null, changing nothing, when the alternative is not built
// yet or one of its references leads outside it to something that is not
// an assignment.
FragmentItem* copyAlternativeRecords(Compilation& comp, TypeNode* alternativeType, const char* identifier,
                                     ModuleNode* into);

// Defined type: resolves the reference (resolveTypeReference) and builds the
// reference record, then the constraint.
void genDefinedType(Compilation& comp, TypeNode* node);

// ANY DEFINED BY inside a SEQUENCE/SET: with `defining` (found and legal, its
// type built before): [ANY_DEFINED_BY identifier, ->first record of the
// defining type], table reference record, constraint; without: a single
// position marker. Sets the ANY node's check state to 2. Returns the ANY
// table found through the table reference, or null.
TableAssignment* genAnyDefinedBy(Compilation& comp, TypeNode* anyNode, NamedType* defining);

// Whether a resolved parent admits a value range / a size constraint.
bool valueRangeLegal(TypeNode* resolvedParent);
bool sizeConstraintLegal(TypeNode* resolvedParent);

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

// Replace the records of `value` by `chain`.
void setValueRecords(ValueNode* value, FragmentItem* chain);
FragmentItem* makeIntegerValue(Compilation& comp, int32_t number);
FragmentItem* makeNamedNumberValue(Compilation& comp, const char* name, int32_t number);
FragmentItem* makeNamedReference(Compilation& comp, const char* name);
FragmentItem* makeUnsupportedValue(Compilation& comp);
// A copy of one record (for the copy of an OID_VALUE).
FragmentItem* copyRecord(Compilation& comp, const FragmentItem* item);

// Choice value: CHOICE_VALUE (made by the parser) designates the first record
// of `alternativeType`; the inner value's records follow.
void genChoiceValue(Compilation& comp, ValueNode* value, TypeNode* alternativeType);
// Typed value: [TYPED_VALUE ->first value record, ->end], type records,
// value records, end.
void genTypedValue(Compilation& comp, ValueNode* value);

// BER contents octets of object identifier arcs. `prefix` (prefixLen octets,
// the copied contents of referenced values) comes first; the first two arcs
// are combined into 40 * first + second only when `combine`. Returns the
// number of octets written, or -1 when they exceed `space`.
int encodeOidContents(const uint8_t* prefix, size_t prefixLen, const uint32_t* arcs,
                      size_t arcCount, bool combine, uint8_t* out, size_t space);
// [OID_VALUE n, contents].
FragmentItem* makeOidValue(Compilation& comp, const uint8_t* contents, size_t count);
