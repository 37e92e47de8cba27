// Named fields of the metatable records (namespace zel::meta).
//
// Each accessor reads one field that kRecords (common/metatable.h) describes:
// the record code and the operand position pick the row and the field, and
// the offset and width come from there at compile time, so the accessors,
// the text form and the translator's reference mapping share one layout.
// The writers (setNameOf, setCountOf, <namespace>::set<Field>) store a
// field the same way, and <namespace>::k<Field>At is the offset of a
// reference field for the compiler, which fills those in only when it
// numbers the records.
// The caller has checked the record's code and that the whole record lies
// inside the metatable (recordSize, or the runtime's recordAt).
//
//   accessors            records                          fields (operand order)
//   tag::                IMPLICIT_TAG, EXPLICIT_TAG       name tagClass number first second end
//   head::               TYPE_HEAD, VALUE_HEAD,           name
//                        TABLE_HEAD
//   valueHead::          VALUE_HEAD                       name first end
//   tableHead::          TABLE_HEAD                       name end
//   localRef::           LOCAL_REFERENCE                  name target
//   externalRef::        EXTERNAL_REFERENCE               name module symbol
//   sequence::           SEQUENCE, SET                    name count end
//   sequenceOf::         SEQUENCE_OF, SET_OF              name end
//   choice::             CHOICE                           name end
//   namedNumbers::       INTEGER, BIT_STRING, ENUMERATED  name end
//   group::              CHOICE_ALTERNATIVE, COMPONENT,   end
//                        OPTIONAL_COMPONENT, CONSTRAINT,
//                        SIZE_CONSTRAINT, TABLE_ENTRY
//   defaultComponent::   DEFAULT_COMPONENT                value end
//   selection::          SELECTION                        name target end
//   anyDefinedBy::       ANY_DEFINED_BY                   name target
//   characterString::    CharacterString                  name universal
//   valueRange::         VALUE_RANGE                      flags lower upper
//   integerValue::       INTEGER_VALUE                    value
//   namedNumber::        NAMED_NUMBER                     name value
//   booleanValue::       BOOLEAN_VALUE                    value
//   stringValue::        HEX_STRING_VALUE,                unusedBits
//                        BINARY_STRING_VALUE
//   characterStringValue:: CHARACTER_STRING_VALUE         length text
//   choiceValue::        CHOICE_VALUE                     target
//   typedValue::         TYPED_VALUE                      first end
//   nameOf(rec)          every record whose first operand is a name (offset 2)
//   countOf(rec)         OID_VALUE, HEX_STRING_VALUE, BINARY_STRING_VALUE
//   dataAt<Code>()       where the data bytes of those records start
//   after<Code>(at)      the position after a fixed-size record at `at`
//
// Widths: 8- and 16-bit fields read unsigned, 32-bit fields signed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "common/metatable.h"

namespace zel::meta {

namespace detail {

// Field `I` (operand order) of record `Code`, read at its fixed offset.
template <RecordCode Code, int I>
inline auto readField(const uint8_t* rec) {
    static_assert(I < kRecords[Code].fieldCount, "the record has no such field");
    constexpr Field f = kRecords[Code].fields[I];
    if constexpr (f.width == 1)
        return get8(rec, f.offset);
    else if constexpr (f.width == 2)
        return get16(rec, f.offset);
    else
        return get32(rec, f.offset);
}

// The value type of a field of `width` bytes: 8- and 16-bit unsigned, 32-bit signed.
template <int width>
using FieldValue = std::conditional_t<width == 1, uint8_t, std::conditional_t<width == 2, uint16_t, int32_t>>;

// Stores `v` in field `I` of record `Code`, at its fixed offset. The
// writer's value type must be the field's, so that a setter declared with
// another width does not compile.
template <RecordCode Code, int I, class T>
inline void writeField(uint8_t* rec, T v) {
    static_assert(I < kRecords[Code].fieldCount, "the record has no such field");
    constexpr Field f = kRecords[Code].fields[I];
    static_assert(std::is_same_v<T, FieldValue<f.width>>, "the value does not have the field's width");
    if constexpr (f.width == 1)
        put8(rec, f.offset, v);
    else if constexpr (f.width == 2)
        put16(rec, f.offset, v);
    else
        put32(rec, f.offset, v);
}

// Offset of reference field `I` of record `Code`: the compiler leaves these
// fields open and fills them in when it numbers the records.
template <RecordCode Code, int I>
constexpr uint8_t referenceAt() {
    static_assert(I < kRecords[Code].fieldCount, "the record has no such field");
    static_assert(kRecords[Code].fields[I].kind == FieldKind::Reference, "the field is not a reference");
    return kRecords[Code].fields[I].offset;
}

constexpr bool sameField(const Field& a, const Field& b) {
    return a.offset == b.offset && a.width == b.width && a.kind == b.kind;
}
// True when two record codes have the same size and fields, so that one set
// of accessors serves both.
constexpr bool sameLayout(RecordCode a, RecordCode b) {
    const RecordInfo& x = kRecords[a];
    const RecordInfo& y = kRecords[b];
    if (x.size != y.size || x.variable != y.variable || x.fieldCount != y.fieldCount) return false;
    for (int i = 0; i < x.fieldCount; ++i)
        if (!sameField(x.fields[i], y.fields[i])) return false;
    return true;
}
// True when field `i` of every listed code is the same as field `i` of the first.
constexpr bool sameFieldIn(int i, std::initializer_list<RecordCode> codes) {
    for (RecordCode c : codes)
        if (i >= kRecords[c].fieldCount || !sameField(kRecords[c].fields[i], kRecords[*codes.begin()].fields[i]))
            return false;
    return true;
}

}  // namespace detail

// The name of a record whose first operand is a name; every such record keeps
// it at the same offset (checked below).
inline uint16_t nameOf(const uint8_t* rec) { return detail::readField<TYPE_HEAD, 0>(rec); }
inline void setNameOf(uint8_t* rec, uint16_t name) { detail::writeField<TYPE_HEAD, 0>(rec, name); }
static_assert([] {
    for (const RecordInfo& r : kRecords)
        if (r.fieldCount > 0 && r.fields[0].kind == FieldKind::Name &&
            !detail::sameField(r.fields[0], kRecords[TYPE_HEAD].fields[0]))
            return false;
    return true;
}());

// The position after the record of code `Code` at `at`, where the record that
// follows it (an inner type, a component's type) starts.
template <RecordCode Code>
constexpr uint16_t after(uint16_t at) {
    constexpr int size = kRecords[Code].size;
    static_assert(!kRecords[Code].variable && size > 0, "the record has no fixed size");
    return static_cast<uint16_t>(at + size);
}

// The count byte of a variable record; the record's n data bytes follow its
// fixed header.
inline uint8_t countOf(const uint8_t* rec) { return detail::readField<OID_VALUE, 0>(rec); }
inline void setCountOf(uint8_t* rec, uint8_t n) { detail::writeField<OID_VALUE, 0>(rec, n); }
// The first data byte of a variable record of code `Code`.
template <RecordCode Code>
constexpr uint8_t dataAt() {
    static_assert(kRecords[Code].variable, "the record has no data bytes");
    return kRecords[Code].size;
}
static_assert(kRecords[OID_VALUE].fields[0].kind == FieldKind::Count &&
              detail::sameFieldIn(0, {OID_VALUE, HEX_STRING_VALUE, BINARY_STRING_VALUE}));

namespace tag {
static_assert(detail::sameLayout(IMPLICIT_TAG, EXPLICIT_TAG));
inline uint16_t name(const uint8_t* r) { return detail::readField<IMPLICIT_TAG, 0>(r); }
inline uint8_t tagClass(const uint8_t* r) { return detail::readField<IMPLICIT_TAG, 1>(r); }
// Tag number, or the ZELD identifier, value, class number or test value.
inline int32_t number(const uint8_t* r) { return detail::readField<IMPLICIT_TAG, 2>(r); }
// The tag's first and second parameters (-1 when not written).
inline int32_t first(const uint8_t* r) { return detail::readField<IMPLICIT_TAG, 3>(r); }
inline int32_t second(const uint8_t* r) { return detail::readField<IMPLICIT_TAG, 4>(r); }
// Position after the inner type's records.
inline uint16_t end(const uint8_t* r) { return detail::readField<IMPLICIT_TAG, 5>(r); }
inline void setTagClass(uint8_t* r, uint8_t v) { detail::writeField<IMPLICIT_TAG, 1>(r, v); }
inline void setNumber(uint8_t* r, int32_t v) { detail::writeField<IMPLICIT_TAG, 2>(r, v); }
inline void setFirst(uint8_t* r, int32_t v) { detail::writeField<IMPLICIT_TAG, 3>(r, v); }
inline void setSecond(uint8_t* r, int32_t v) { detail::writeField<IMPLICIT_TAG, 4>(r, v); }
constexpr uint8_t kEndAt = detail::referenceAt<IMPLICIT_TAG, 5>();
}  // namespace tag

namespace head {
static_assert(detail::sameFieldIn(0, {TYPE_HEAD, VALUE_HEAD, TABLE_HEAD}));
inline uint16_t name(const uint8_t* r) { return detail::readField<TYPE_HEAD, 0>(r); }
}  // namespace head

namespace valueHead {
inline uint16_t name(const uint8_t* r) { return detail::readField<VALUE_HEAD, 0>(r); }
inline uint16_t first(const uint8_t* r) { return detail::readField<VALUE_HEAD, 1>(r); }
inline uint16_t end(const uint8_t* r) { return detail::readField<VALUE_HEAD, 2>(r); }
constexpr uint8_t kFirstAt = detail::referenceAt<VALUE_HEAD, 1>();
constexpr uint8_t kEndAt = detail::referenceAt<VALUE_HEAD, 2>();
}  // namespace valueHead

namespace tableHead {
inline uint16_t name(const uint8_t* r) { return detail::readField<TABLE_HEAD, 0>(r); }
// Position after the table's entries.
inline uint16_t end(const uint8_t* r) { return detail::readField<TABLE_HEAD, 1>(r); }
constexpr uint8_t kEndAt = detail::referenceAt<TABLE_HEAD, 1>();
}  // namespace tableHead

namespace localRef {
inline uint16_t name(const uint8_t* r) { return detail::readField<LOCAL_REFERENCE, 0>(r); }
// First record of the referenced assignment; 0 when not resolved.
inline uint16_t target(const uint8_t* r) { return detail::readField<LOCAL_REFERENCE, 1>(r); }
constexpr uint8_t kTargetAt = detail::referenceAt<LOCAL_REFERENCE, 1>();
}  // namespace localRef

namespace externalRef {
inline uint16_t name(const uint8_t* r) { return detail::readField<EXTERNAL_REFERENCE, 0>(r); }
inline uint16_t module(const uint8_t* r) { return detail::readField<EXTERNAL_REFERENCE, 1>(r); }
inline uint16_t symbol(const uint8_t* r) { return detail::readField<EXTERNAL_REFERENCE, 2>(r); }
inline void setModule(uint8_t* r, uint16_t v) { detail::writeField<EXTERNAL_REFERENCE, 1>(r, v); }
inline void setSymbol(uint8_t* r, uint16_t v) { detail::writeField<EXTERNAL_REFERENCE, 2>(r, v); }
}  // namespace externalRef

namespace sequence {
static_assert(detail::sameLayout(SEQUENCE, SET));
inline uint16_t name(const uint8_t* r) { return detail::readField<SEQUENCE, 0>(r); }
// Number of components of a SET; 0 in a SEQUENCE.
inline uint16_t count(const uint8_t* r) { return detail::readField<SEQUENCE, 1>(r); }
// The closing SEQUENCE_END record.
inline uint16_t end(const uint8_t* r) { return detail::readField<SEQUENCE, 2>(r); }
inline void setCount(uint8_t* r, uint16_t v) { detail::writeField<SEQUENCE, 1>(r, v); }
constexpr uint8_t kEndAt = detail::referenceAt<SEQUENCE, 2>();
}  // namespace sequence

namespace sequenceOf {
static_assert(detail::sameLayout(SEQUENCE_OF, SET_OF));
inline uint16_t name(const uint8_t* r) { return detail::readField<SEQUENCE_OF, 0>(r); }
// Position after the element type.
inline uint16_t end(const uint8_t* r) { return detail::readField<SEQUENCE_OF, 1>(r); }
constexpr uint8_t kEndAt = detail::referenceAt<SEQUENCE_OF, 1>();
}  // namespace sequenceOf

namespace choice {
inline uint16_t name(const uint8_t* r) { return detail::readField<CHOICE, 0>(r); }
// The closing CHOICE_END record.
inline uint16_t end(const uint8_t* r) { return detail::readField<CHOICE, 1>(r); }
constexpr uint8_t kEndAt = detail::referenceAt<CHOICE, 1>();
}  // namespace choice

// INTEGER, BIT_STRING and ENUMERATED: the named numbers (named bits) follow
// the record up to the end reference.
namespace namedNumbers {
static_assert(detail::sameLayout(INTEGER, BIT_STRING) && detail::sameLayout(INTEGER, ENUMERATED));
inline uint16_t name(const uint8_t* r) { return detail::readField<INTEGER, 0>(r); }
// Position after the named numbers.
inline uint16_t end(const uint8_t* r) { return detail::readField<INTEGER, 1>(r); }
constexpr uint8_t kEndAt = detail::referenceAt<INTEGER, 1>();
}  // namespace namedNumbers

// Records whose one operand is the end reference past their group.
namespace group {
static_assert(detail::sameFieldIn(0, {CHOICE_ALTERNATIVE, COMPONENT, OPTIONAL_COMPONENT, CONSTRAINT,
                                      SIZE_CONSTRAINT, TABLE_ENTRY}));
inline uint16_t end(const uint8_t* r) { return detail::readField<COMPONENT, 0>(r); }
constexpr uint8_t kEndAt = detail::referenceAt<COMPONENT, 0>();
}  // namespace group

namespace defaultComponent {
inline uint16_t value(const uint8_t* r) { return detail::readField<DEFAULT_COMPONENT, 0>(r); }
inline uint16_t end(const uint8_t* r) { return detail::readField<DEFAULT_COMPONENT, 1>(r); }
constexpr uint8_t kEndAt = detail::referenceAt<DEFAULT_COMPONENT, 1>();
}  // namespace defaultComponent

namespace selection {
inline uint16_t name(const uint8_t* r) { return detail::readField<SELECTION, 0>(r); }
// First record of the selected alternative's type.
inline uint16_t target(const uint8_t* r) { return detail::readField<SELECTION, 1>(r); }
inline uint16_t end(const uint8_t* r) { return detail::readField<SELECTION, 2>(r); }
constexpr uint8_t kTargetAt = detail::referenceAt<SELECTION, 1>();
constexpr uint8_t kEndAt = detail::referenceAt<SELECTION, 2>();
}  // namespace selection

namespace anyDefinedBy {
inline uint16_t name(const uint8_t* r) { return detail::readField<ANY_DEFINED_BY, 0>(r); }
// First record of the defining component's type.
inline uint16_t target(const uint8_t* r) { return detail::readField<ANY_DEFINED_BY, 1>(r); }
constexpr uint8_t kTargetAt = detail::referenceAt<ANY_DEFINED_BY, 1>();
}  // namespace anyDefinedBy

namespace characterString {
inline uint16_t name(const uint8_t* r) { return detail::readField<CharacterString, 0>(r); }
// UNIVERSAL tag number of the string type (8 for EXTERNAL).
inline uint8_t universal(const uint8_t* r) { return detail::readField<CharacterString, 1>(r); }
inline void setUniversal(uint8_t* r, uint8_t v) { detail::writeField<CharacterString, 1>(r, v); }
}  // namespace characterString

namespace valueRange {
// kLowerExcluded, kNoLowerBound, kUpperExcluded, kNoUpperBound.
inline uint8_t flags(const uint8_t* r) { return detail::readField<VALUE_RANGE, 0>(r); }
inline int32_t lower(const uint8_t* r) { return detail::readField<VALUE_RANGE, 1>(r); }
inline int32_t upper(const uint8_t* r) { return detail::readField<VALUE_RANGE, 2>(r); }
inline void setFlags(uint8_t* r, uint8_t v) { detail::writeField<VALUE_RANGE, 0>(r, v); }
inline void setLower(uint8_t* r, int32_t v) { detail::writeField<VALUE_RANGE, 1>(r, v); }
inline void setUpper(uint8_t* r, int32_t v) { detail::writeField<VALUE_RANGE, 2>(r, v); }
}  // namespace valueRange

namespace integerValue {
inline int32_t value(const uint8_t* r) { return detail::readField<INTEGER_VALUE, 0>(r); }
inline void setValue(uint8_t* r, int32_t v) { detail::writeField<INTEGER_VALUE, 0>(r, v); }
}  // namespace integerValue

namespace namedNumber {
inline uint16_t name(const uint8_t* r) { return detail::readField<NAMED_NUMBER, 0>(r); }
inline int32_t value(const uint8_t* r) { return detail::readField<NAMED_NUMBER, 1>(r); }
inline void setValue(uint8_t* r, int32_t v) { detail::writeField<NAMED_NUMBER, 1>(r, v); }
}  // namespace namedNumber

namespace booleanValue {
// 1 for TRUE, 0 for FALSE.
inline uint8_t value(const uint8_t* r) { return detail::readField<BOOLEAN_VALUE, 0>(r); }
inline void setValue(uint8_t* r, uint8_t v) { detail::writeField<BOOLEAN_VALUE, 0>(r, v); }
}  // namespace booleanValue

// HEX_STRING_VALUE and BINARY_STRING_VALUE: the count byte (countOf), the
// unused bits of the last data byte, then the data bytes (dataAt).
namespace stringValue {
static_assert(detail::sameLayout(HEX_STRING_VALUE, BINARY_STRING_VALUE));
inline uint8_t unusedBits(const uint8_t* r) { return detail::readField<HEX_STRING_VALUE, 1>(r); }
inline void setUnusedBits(uint8_t* r, uint8_t v) { detail::writeField<HEX_STRING_VALUE, 1>(r, v); }
}  // namespace stringValue

namespace characterStringValue {
// Length of the string in characters (255 for a longer one).
inline uint8_t length(const uint8_t* r) { return detail::readField<CHARACTER_STRING_VALUE, 0>(r); }
// Name field holding the string's text.
inline uint16_t text(const uint8_t* r) { return detail::readField<CHARACTER_STRING_VALUE, 1>(r); }
inline void setLength(uint8_t* r, uint8_t v) { detail::writeField<CHARACTER_STRING_VALUE, 0>(r, v); }
inline void setText(uint8_t* r, uint16_t v) { detail::writeField<CHARACTER_STRING_VALUE, 1>(r, v); }
}  // namespace characterStringValue

namespace choiceValue {
// First record of the chosen alternative's type.
inline uint16_t target(const uint8_t* r) { return detail::readField<CHOICE_VALUE, 0>(r); }
constexpr uint8_t kTargetAt = detail::referenceAt<CHOICE_VALUE, 0>();
}  // namespace choiceValue

namespace typedValue {
// First value record.
inline uint16_t first(const uint8_t* r) { return detail::readField<TYPED_VALUE, 0>(r); }
inline uint16_t end(const uint8_t* r) { return detail::readField<TYPED_VALUE, 1>(r); }
constexpr uint8_t kFirstAt = detail::referenceAt<TYPED_VALUE, 0>();
constexpr uint8_t kEndAt = detail::referenceAt<TYPED_VALUE, 1>();
}  // namespace typedValue

}  // namespace zel::meta
