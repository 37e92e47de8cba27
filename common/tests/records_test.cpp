/*
 * Checks that the named accessors, writers and offset constants for record operands reach the
 * operand they name, with the text form as the reference. Reading goes from a line through
 * parseRecordLine to bytes and then to one accessor. Writing goes the other way, from zeroed bytes
 * through a row's writers to formatRecord and a line. Both tests are driven by tables, so covering
 * another operand takes a new row and no new test code. They rely on the parser and the formatter
 * placing operands correctly, since a shared mistake there would shift what counts as right.
 */
#include "records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace zel::meta;

namespace {

using Accessor = int64_t (*)(const uint8_t*);

struct Case {
    const char* line;  // the record in its text form, distinct operand values
    // Appears in failure messages only; nothing checks that it matches the accessor called in the
    // same row.
    const char* field;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    Accessor read;
    // Wide enough for both operand kinds: unsigned 16-bit values such as 65535 and signed 32-bit
    // ones such as -7 arrive unchanged, so a wrong sign or a cut-off value shows.
    int64_t expected;
};

// Every accessor against a record read from its text form: the operand order
// of the text form is the order the accessors name.
const Case kCases[] = {
    {"0 11 2 -7 300 -1 40", "tag::name", [](const uint8_t* r) -> int64_t { return tag::name(r); }, 11},
    {"0 11 2 -7 300 -1 40", "tag::tagClass", [](const uint8_t* r) -> int64_t { return tag::tagClass(r); }, 2},
    {"0 11 2 -7 300 -1 40", "tag::number", [](const uint8_t* r) -> int64_t { return tag::number(r); }, -7},
    {"0 11 2 -7 300 -1 40", "tag::first", [](const uint8_t* r) -> int64_t { return tag::first(r); }, 300},
    {"0 11 2 -7 300 -1 40", "tag::second", [](const uint8_t* r) -> int64_t { return tag::second(r); }, -1},
    {"1 11 14 2147483647 0 5 40", "tag::end (EXPLICIT_TAG)", [](const uint8_t* r) -> int64_t { return tag::end(r); }, 40},
    {"1 11 14 2147483647 0 5 40", "tag::number (EXPLICIT_TAG)",
     [](const uint8_t* r) -> int64_t { return tag::number(r); }, 2147483647},
    {"2 9", "head::name (TYPE_HEAD)", [](const uint8_t* r) -> int64_t { return head::name(r); }, 9},
    {"30 9 5", "head::name (TABLE_HEAD)", [](const uint8_t* r) -> int64_t { return head::name(r); }, 9},
    {"39 9 3 4", "head::name (VALUE_HEAD)", [](const uint8_t* r) -> int64_t { return head::name(r); }, 9},
    {"39 9 3 4", "valueHead::first", [](const uint8_t* r) -> int64_t { return valueHead::first(r); }, 3},
    {"39 9 3 4", "valueHead::end", [](const uint8_t* r) -> int64_t { return valueHead::end(r); }, 4},
    {"23 12 65535", "localRef::name", [](const uint8_t* r) -> int64_t { return localRef::name(r); }, 12},
    {"23 12 65535", "localRef::target", [](const uint8_t* r) -> int64_t { return localRef::target(r); }, 65535},
    {"24 1 2 3", "externalRef::name", [](const uint8_t* r) -> int64_t { return externalRef::name(r); }, 1},
    {"24 1 2 3", "externalRef::module", [](const uint8_t* r) -> int64_t { return externalRef::module(r); }, 2},
    {"24 1 2 3", "externalRef::symbol", [](const uint8_t* r) -> int64_t { return externalRef::symbol(r); }, 3},
    {"13 5 3 8", "sequence::name (SET)", [](const uint8_t* r) -> int64_t { return sequence::name(r); }, 5},
    {"13 5 3 8", "sequence::count (SET)", [](const uint8_t* r) -> int64_t { return sequence::count(r); }, 3},
    {"11 5 0 8", "sequence::end (SEQUENCE)", [](const uint8_t* r) -> int64_t { return sequence::end(r); }, 8},
    {"12 5 6", "sequenceOf::name", [](const uint8_t* r) -> int64_t { return sequenceOf::name(r); }, 5},
    {"14 5 6", "sequenceOf::end (SET_OF)", [](const uint8_t* r) -> int64_t { return sequenceOf::end(r); }, 6},
    {"4 5 9", "choice::name", [](const uint8_t* r) -> int64_t { return choice::name(r); }, 5},
    {"4 5 9", "choice::end", [](const uint8_t* r) -> int64_t { return choice::end(r); }, 9},
    {"9 5 9", "namedNumbers::name (BIT_STRING)", [](const uint8_t* r) -> int64_t { return namedNumbers::name(r); }, 5},
    {"22 5 9", "namedNumbers::end (ENUMERATED)", [](const uint8_t* r) -> int64_t { return namedNumbers::end(r); }, 9},
    {"5 7", "group::end (CHOICE_ALTERNATIVE)", [](const uint8_t* r) -> int64_t { return group::end(r); }, 7},
    {"16 7", "group::end (OPTIONAL_COMPONENT)", [](const uint8_t* r) -> int64_t { return group::end(r); }, 7},
    {"28 7", "group::end (SIZE_CONSTRAINT)", [](const uint8_t* r) -> int64_t { return group::end(r); }, 7},
    {"31 7", "group::end (TABLE_ENTRY)", [](const uint8_t* r) -> int64_t { return group::end(r); }, 7},
    {"17 3 9", "defaultComponent::value", [](const uint8_t* r) -> int64_t { return defaultComponent::value(r); }, 3},
    {"17 3 9", "defaultComponent::end", [](const uint8_t* r) -> int64_t { return defaultComponent::end(r); }, 9},
    {"40 1 2 3", "selection::name", [](const uint8_t* r) -> int64_t { return selection::name(r); }, 1},
    {"40 1 2 3", "selection::target", [](const uint8_t* r) -> int64_t { return selection::target(r); }, 2},
    {"40 1 2 3", "selection::end", [](const uint8_t* r) -> int64_t { return selection::end(r); }, 3},
    {"29 4 6", "anyDefinedBy::name", [](const uint8_t* r) -> int64_t { return anyDefinedBy::name(r); }, 4},
    {"29 4 6", "anyDefinedBy::target", [](const uint8_t* r) -> int64_t { return anyDefinedBy::target(r); }, 6},
    {"25 7 8", "characterString::name", [](const uint8_t* r) -> int64_t { return characterString::name(r); }, 7},
    {"25 7 8", "characterString::universal",
     [](const uint8_t* r) -> int64_t { return characterString::universal(r); }, 8},
    {"27 5 -10 20", "valueRange::flags", [](const uint8_t* r) -> int64_t { return valueRange::flags(r); }, 5},
    {"27 5 -10 20", "valueRange::lower", [](const uint8_t* r) -> int64_t { return valueRange::lower(r); }, -10},
    {"27 5 -10 20", "valueRange::upper", [](const uint8_t* r) -> int64_t { return valueRange::upper(r); }, 20},
    {"32 -123456", "integerValue::value", [](const uint8_t* r) -> int64_t { return integerValue::value(r); }, -123456},
    {"3 77 5", "nameOf (INTEGER)", [](const uint8_t* r) -> int64_t { return nameOf(r); }, 77},
    {"45 78", "nameOf (NAMED_REFERENCE)", [](const uint8_t* r) -> int64_t { return nameOf(r); }, 78},
    {"41 79 -2", "nameOf (NAMED_NUMBER)", [](const uint8_t* r) -> int64_t { return nameOf(r); }, 79},
    {"33 2 1 2", "countOf (OID_VALUE)", [](const uint8_t* r) -> int64_t { return countOf(r); }, 2},
    {"37 3 5 1 2 255", "countOf (BINARY_STRING_VALUE)", [](const uint8_t* r) -> int64_t { return countOf(r); }, 3},
};

// For "40 1 2 3" the three selection accessors must give 1, 2 and 3; one that read a neighbouring
// operand would return that operand's number and fail.
TEST(NamedFields, EachAccessorReadsItsOperand) {
    for (const Case& c : kCases) {
        // All rows fail at the same source line, so the trace is what tells which accessor and
        // record were in use.
        SCOPED_TRACE(std::string(c.field) + " of \"" + c.line + "\"");
        ParsedRecord rec{};
        // A failed parse ends the whole test, because an accessor would then read bytes that hold
        // no complete record. A wrong value below is reported and the remaining rows still run.
        ASSERT_EQ(parseRecordLine(c.line, rec), ParseStatus::Ok);
        EXPECT_EQ(c.read(rec.bytes), c.expected);
    }
}

using Writer = void (*)(uint8_t*);

struct WriteCase {
    // Stored in byte 0 by the test and used as the index into kRecords, so a row's writer leaves
    // it alone.
    RecordCode code;
    // Zero for fixed-size records. The record table gives just the header size of a variable
    // record, so the test adds this number to get the full length, and it must equal the count the
    // writer stores.
    size_t dataBytes;  // data bytes after a variable record's header
    Writer write;
    // Operands that the writer leaves out appear as 0, and the line ends in a newline because
    // formatRecord writes one.
    const char* line;  // the text form the written record must have
};

// Every writer and every reference offset the compiler fills, against the
// text form: each record is written field by field into zero bytes, and
// formatted back; a writer or offset at the wrong place moves its value to
// another operand (or into the padding, where the line loses it).
const WriteCase kWrites[] = {
    {IMPLICIT_TAG, 0, [](uint8_t* r) {
         // The six values all differ, so two exchanged writers would change the line.
         setNameOf(r, 11);
         tag::setTagClass(r, 2);
         tag::setNumber(r, -7);
         tag::setFirst(r, 300);
         // kNotGiven must come out as -1 in the signed 32-bit operand.
         tag::setSecond(r, kNotGiven);
         // Written through the offset constant instead of a setter, so this checks that kEndAt
         // points to the last operand, at byte 20 of the 24-byte record.
         put16(r, tag::kEndAt, 40);
     }, "0 11 2 -7 300 -1 40\n"},
    {EXPLICIT_TAG, 0, [](uint8_t* r) { tag::setNumber(r, 2147483647); put16(r, tag::kEndAt, 9); },
     "1 0 0 2147483647 0 0 9\n"},
    {TYPE_HEAD, 0, [](uint8_t* r) { setNameOf(r, 9); }, "2 9\n"},
    {VALUE_HEAD, 0, [](uint8_t* r) {
         setNameOf(r, 9);
         // The two references follow the name, at 4 and 6. With the constants exchanged the line
         // would read "39 9 4 3".
         put16(r, valueHead::kFirstAt, 3);
         put16(r, valueHead::kEndAt, 4);
     }, "39 9 3 4\n"},
    {TABLE_HEAD, 0, [](uint8_t* r) { setNameOf(r, 9); put16(r, tableHead::kEndAt, 5); }, "30 9 5\n"},
    {LOCAL_REFERENCE, 0, [](uint8_t* r) { setNameOf(r, 12); put16(r, localRef::kTargetAt, 65535); },
     "23 12 65535\n"},
    {EXTERNAL_REFERENCE, 0, [](uint8_t* r) {
         setNameOf(r, 1);
         // Module comes before symbol in the record; the reverse order would print "24 1 3 2".
         externalRef::setModule(r, 2);
         externalRef::setSymbol(r, 3);
     }, "24 1 2 3\n"},
    {SET, 0, [](uint8_t* r) { setNameOf(r, 5); sequence::setCount(r, 3); put16(r, sequence::kEndAt, 8); },
     "13 5 3 8\n"},
    {SEQUENCE_OF, 0, [](uint8_t* r) { put16(r, sequenceOf::kEndAt, 6); }, "12 0 6\n"},
    {CHOICE, 0, [](uint8_t* r) { put16(r, choice::kEndAt, 9); }, "4 0 9\n"},
    {BIT_STRING, 0, [](uint8_t* r) { put16(r, namedNumbers::kEndAt, 9); }, "9 0 9\n"},
    {CONSTRAINT, 0, [](uint8_t* r) { put16(r, group::kEndAt, 7); }, "26 7\n"},
    {DEFAULT_COMPONENT, 0, [](uint8_t* r) { put16(r, defaultComponent::kEndAt, 9); }, "17 0 9\n"},
    {SELECTION, 0, [](uint8_t* r) {
         // The name is left unset, and its 0 in the expected line shows that neither reference was
         // written over it.
         put16(r, selection::kTargetAt, 2);
         put16(r, selection::kEndAt, 3);
     }, "40 0 2 3\n"},
    {ANY_DEFINED_BY, 0, [](uint8_t* r) { put16(r, anyDefinedBy::kTargetAt, 6); }, "29 0 6\n"},
    {CharacterString, 0, [](uint8_t* r) { setNameOf(r, 7); characterString::setUniversal(r, UNIVERSAL_EXTERNAL); },
     "25 7 8\n"},
    {VALUE_RANGE, 0, [](uint8_t* r) {
         // The flags take the single byte after the code. Two padding bytes follow, then the
         // signed 32-bit bounds: lower at 4 and upper at 8.
         valueRange::setFlags(r, 5);
         valueRange::setLower(r, -10);
         valueRange::setUpper(r, 20);
     }, "27 5 -10 20\n"},
    {INTEGER_VALUE, 0, [](uint8_t* r) { integerValue::setValue(r, -123456); }, "32 -123456\n"},
    {NAMED_NUMBER, 0, [](uint8_t* r) { setNameOf(r, 79); namedNumber::setValue(r, -2); }, "41 79 -2\n"},
    {BOOLEAN_VALUE, 0, [](uint8_t* r) { booleanValue::setValue(r, 1); }, "34 1\n"},
    {CHARACTER_STRING_VALUE, 0, [](uint8_t* r) {
         characterStringValue::setLength(r, 5);
         // 300 needs both bytes of this 16-bit operand; a one-byte store would print 44. The
         // length of 5 adds no data bytes, so the record stays at 4 bytes.
         characterStringValue::setText(r, 300);
     }, "38 5 300\n"},
    {CHOICE_VALUE, 0, [](uint8_t* r) { put16(r, choiceValue::kTargetAt, 4); }, "42 4\n"},
    {TYPED_VALUE, 0, [](uint8_t* r) {
         // This record has no name operand, so its references start right after the code and
         // padding, at 2 and 4.
         put16(r, typedValue::kFirstAt, 2);
         put16(r, typedValue::kEndAt, 4);
     }, "43 2 4\n"},
    {OID_VALUE, 2, [](uint8_t* r) {
         // The count decides how many data bytes formatRecord prints. With 2 the record is 2
         // header bytes plus 2 data bytes, 4 in all, which must agree with dataBytes in this row.
         setCountOf(r, 2);
         // The first data byte follows the header directly, at index 2 for this code and at index
         // 3 for the hex and binary strings, which also store their unused bits.
         r[dataAt<OID_VALUE>()] = 43;
         r[dataAt<OID_VALUE>() + 1] = 6;
     }, "33 2 43 6\n"},
    {HEX_STRING_VALUE, 1, [](uint8_t* r) {
         setCountOf(r, 1);
         // Four unused bits in one byte leave a single hex digit: 0xA0 holds A in its upper half
         // and prints as 160.
         stringValue::setUnusedBits(r, 4);
         r[dataAt<HEX_STRING_VALUE>()] = 0xA0;
     }, "36 1 4 160\n"},
    {BINARY_STRING_VALUE, 1, [](uint8_t* r) {
         setCountOf(r, 1);
         // Three unused bits leave five in use: 0xE0 is 11100000, so the value is 11100 and the
         // byte prints as 224.
         stringValue::setUnusedBits(r, 3);
         r[dataAt<BINARY_STRING_VALUE>()] = 0xE0;
     }, "37 1 3 224\n"},
};

TEST(NamedFields, EachWriterStoresItsOperand) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.line);
        // Zero filling gives unset operands a known value and makes a nonzero byte past the
        // record's end stand out.
        uint8_t bytes[kMaxRecordSize] = {};
        // formatRecord picks the layout by this byte, so it must be set before formatting.
        bytes[0] = c.code;
        c.write(bytes);
        const size_t size = kRecords[c.code].size + c.dataBytes;
        std::string text;
        // The returned size must equal the length passed in, which shows that header and data were
        // both consumed. On a mismatch the test stops, as the text would not describe the record
        // that was written.
        ASSERT_EQ(formatRecord(bytes, size, text), size);
        EXPECT_EQ(text, c.line);
        // Nothing was written past the record.
        for (size_t i = size; i < kMaxRecordSize; ++i) ASSERT_EQ(bytes[i], 0) << i;
    }
}

}  // namespace
