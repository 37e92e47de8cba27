// Metatable records shared by the compiler, the table translator and the
// runtime library.
//
// A metatable is a byte array of records packed back to back, with no padding
// and no alignment: a record may start at any offset. Byte 0 of a record is its
// code (0..45; 46 is reserved and never stored). The code fixes the record's
// size and fields, except for OID_VALUE, HEX_STRING_VALUE and
// BINARY_STRING_VALUE whose size follows from the count byte at offset 1.
// Multi-byte fields are little-endian; 8- and 16-bit fields are unsigned,
// 32-bit fields signed. Unused bytes are 0.
//
// Field kinds:
//   Name       16-bit offset into the module file's symbol table.
//   Reference  16-bit: a record index in the table file, a byte offset into
//              the metatable after translation (the translator maps index k
//              to offset(k); index N, one past the last record, maps to the
//              metatable size).
//   Count      the 8-bit count byte of a variable record; the n data bytes
//              follow the fixed header.
//   Plain      any other number.
//
// API (all in namespace zel::meta):
//   Record codes      enum RecordCode: IMPLICIT_TAG .. NAMED_REFERENCE (45),
//                     RESERVED_46. `NULL` is a C macro, so the NULL type record
//                     is spelt NULL_TYPE; recordName(NULL_TYPE) is "NULL".
//   Descriptions      recordInfo(code) -> const RecordInfo& (code 0..46):
//                     name, size (fixed size, or header size when variable),
//                     variable flag, fields in table-file operand order.
//   Tag classes       enum TagClass, tagClassName(code) for 0..15 (from
//                     common/constants.h, with the version and star lines).
//   Base types        enum BaseType, baseTypeName(code) for 0..17 (likewise).
//   Accessors         get8/get16/get32/put8/put16/put32 at any byte offset.
//                     getField/putField read or write one described field.
//   Sizes             recordSize(bytes, avail): size of the record at bytes,
//                     0 when the code is not 0..45 or the record does not fit
//                     in avail bytes. Never reads beyond avail.
//   Text form         formatRecord(bytes, avail, out) appends one table-file
//                     line ("code op op ...\n"); returns the record size or 0.
//                     parseRecord(text, pos, rec) reads one record (code and
//                     operands, any white space between numbers, newlines
//                     included) starting at text[pos] and advances pos past
//                     the last operand. parseRecordOperands does the same
//                     after the caller has read the code itself.
//                     parseRecordLine(line, rec) reads exactly one record and
//                     demands that nothing but white space follows.
//                     Parsers return a ParseStatus; on any failure rec is
//                     unspecified, pos points at the offending text, nothing
//                     is read outside `text`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "common/constants.h"

namespace zel::meta {

enum RecordCode : uint8_t {
    IMPLICIT_TAG = 0,
    EXPLICIT_TAG = 1,
    TYPE_HEAD = 2,
    INTEGER = 3,
    CHOICE = 4,
    CHOICE_ALTERNATIVE = 5,
    CHOICE_END = 6,
    BOOLEAN = 7,
    NULL_TYPE = 8,  // record name "NULL"
    BIT_STRING = 9,
    OCTET_STRING = 10,
    SEQUENCE = 11,
    SEQUENCE_OF = 12,
    SET = 13,
    SET_OF = 14,
    COMPONENT = 15,
    OPTIONAL_COMPONENT = 16,
    DEFAULT_COMPONENT = 17,
    SEQUENCE_END = 18,
    ANY = 19,
    OBJECT_IDENTIFIER = 20,
    REAL = 21,
    ENUMERATED = 22,
    LOCAL_REFERENCE = 23,
    EXTERNAL_REFERENCE = 24,
    CharacterString = 25,
    CONSTRAINT = 26,
    VALUE_RANGE = 27,
    SIZE_CONSTRAINT = 28,
    ANY_DEFINED_BY = 29,
    TABLE_HEAD = 30,
    TABLE_ENTRY = 31,
    INTEGER_VALUE = 32,
    OID_VALUE = 33,
    BOOLEAN_VALUE = 34,
    NULL_VALUE = 35,
    HEX_STRING_VALUE = 36,
    BINARY_STRING_VALUE = 37,
    CHARACTER_STRING_VALUE = 38,
    VALUE_HEAD = 39,
    SELECTION = 40,
    NAMED_NUMBER = 41,
    CHOICE_VALUE = 42,
    TYPED_VALUE = 43,
    UNSUPPORTED_VALUE = 44,
    NAMED_REFERENCE = 45,
    RESERVED_46 = 46,
};

constexpr int kCodeSlots = 47;      // dispatch tables have one slot per code 0..46
constexpr int kMaxRecordCode = 45;  // highest code stored in a metatable
constexpr size_t kMaxRecordSize = 3 + 255;  // HEX/BINARY_STRING_VALUE with n = 255
constexpr size_t kMaxMetatableSize = 65535;
constexpr size_t kMaxSymbolTableSize = 65535;

// VALUE_RANGE flag bits (byte at offset 1).
constexpr uint8_t kLowerExcluded = 1;
constexpr uint8_t kNoLowerBound = 2;
constexpr uint8_t kUpperExcluded = 4;
constexpr uint8_t kNoUpperBound = 8;

enum class FieldKind : uint8_t { Plain, Name, Reference, Count };

struct Field {
    uint8_t offset;  // from the code byte
    uint8_t width;   // 1, 2 (unsigned) or 4 (signed)
    FieldKind kind;
};

struct RecordInfo {
    const char* name;    // upper-case record name, "NULL" for NULL_TYPE
    uint8_t size;        // fixed size; for variable records the header size; 0 for 46
    bool variable;       // size = header + count byte at offset 1
    uint8_t fieldCount;  // fields in operand order of the text form
    Field fields[6];
};

namespace detail {
constexpr Field N(uint8_t o) { return {o, 2, FieldKind::Name}; }
constexpr Field R(uint8_t o) { return {o, 2, FieldKind::Reference}; }
constexpr Field P8(uint8_t o) { return {o, 1, FieldKind::Plain}; }
constexpr Field P16(uint8_t o) { return {o, 2, FieldKind::Plain}; }
constexpr Field P32(uint8_t o) { return {o, 4, FieldKind::Plain}; }
constexpr Field C8(uint8_t o) { return {o, 1, FieldKind::Count}; }
}  // namespace detail

// One row per record code, in code order (ORDER RecordCode).
//                      name                     size  var   n  fields (operand order)
inline constexpr RecordInfo kRecords[] = {
    {"IMPLICIT_TAG",           24, false, 6, {detail::N(2), detail::P8(4), detail::P32(8), detail::P32(12), detail::P32(16), detail::R(20)}},
    {"EXPLICIT_TAG",           24, false, 6, {detail::N(2), detail::P8(4), detail::P32(8), detail::P32(12), detail::P32(16), detail::R(20)}},
    {"TYPE_HEAD",               4, false, 1, {detail::N(2)}},
    {"INTEGER",                 6, false, 2, {detail::N(2), detail::R(4)}},
    {"CHOICE",                  6, false, 2, {detail::N(2), detail::R(4)}},
    {"CHOICE_ALTERNATIVE",      4, false, 1, {detail::R(2)}},
    {"CHOICE_END",              1, false, 0, {}},
    {"BOOLEAN",                 4, false, 1, {detail::N(2)}},
    {"NULL",                    4, false, 1, {detail::N(2)}},
    {"BIT_STRING",              6, false, 2, {detail::N(2), detail::R(4)}},
    {"OCTET_STRING",            4, false, 1, {detail::N(2)}},
    {"SEQUENCE",                8, false, 3, {detail::N(2), detail::P16(4), detail::R(6)}},
    {"SEQUENCE_OF",             6, false, 2, {detail::N(2), detail::R(4)}},
    {"SET",                     8, false, 3, {detail::N(2), detail::P16(4), detail::R(6)}},
    {"SET_OF",                  6, false, 2, {detail::N(2), detail::R(4)}},
    {"COMPONENT",               4, false, 1, {detail::R(2)}},
    {"OPTIONAL_COMPONENT",      4, false, 1, {detail::R(2)}},
    {"DEFAULT_COMPONENT",       6, false, 2, {detail::R(2), detail::R(4)}},
    {"SEQUENCE_END",            1, false, 0, {}},
    {"ANY",                     4, false, 1, {detail::N(2)}},
    {"OBJECT_IDENTIFIER",       4, false, 1, {detail::N(2)}},
    {"REAL",                    4, false, 1, {detail::N(2)}},
    {"ENUMERATED",              6, false, 2, {detail::N(2), detail::R(4)}},
    {"LOCAL_REFERENCE",         6, false, 2, {detail::N(2), detail::R(4)}},
    {"EXTERNAL_REFERENCE",      8, false, 3, {detail::N(2), detail::N(4), detail::N(6)}},
    {"CharacterString",         6, false, 2, {detail::N(2), detail::P8(4)}},
    {"CONSTRAINT",              4, false, 1, {detail::R(2)}},
    {"VALUE_RANGE",            12, false, 3, {detail::P8(1), detail::P32(4), detail::P32(8)}},
    {"SIZE_CONSTRAINT",         4, false, 1, {detail::R(2)}},
    {"ANY_DEFINED_BY",          6, false, 2, {detail::N(2), detail::R(4)}},
    {"TABLE_HEAD",              6, false, 2, {detail::N(2), detail::R(4)}},
    {"TABLE_ENTRY",             4, false, 1, {detail::R(2)}},
    {"INTEGER_VALUE",           8, false, 1, {detail::P32(4)}},
    {"OID_VALUE",               2, true,  1, {detail::C8(1)}},
    {"BOOLEAN_VALUE",           2, false, 1, {detail::P8(1)}},
    {"NULL_VALUE",              1, false, 0, {}},
    {"HEX_STRING_VALUE",        3, true,  2, {detail::C8(1), detail::P8(2)}},
    {"BINARY_STRING_VALUE",     3, true,  2, {detail::C8(1), detail::P8(2)}},
    {"CHARACTER_STRING_VALUE",  4, false, 2, {detail::P8(1), detail::N(2)}},
    {"VALUE_HEAD",              8, false, 3, {detail::N(2), detail::R(4), detail::R(6)}},
    {"SELECTION",               8, false, 3, {detail::N(2), detail::R(4), detail::R(6)}},
    {"NAMED_NUMBER",            8, false, 2, {detail::N(2), detail::P32(4)}},
    {"CHOICE_VALUE",            4, false, 1, {detail::R(2)}},
    {"TYPED_VALUE",             6, false, 2, {detail::R(2), detail::R(4)}},
    {"UNSUPPORTED_VALUE",       1, false, 0, {}},
    {"NAMED_REFERENCE",         4, false, 1, {detail::N(2)}},
    {"(reserved)",              0, false, 0, {}},
};
static_assert(std::size(kRecords) == kCodeSlots && RESERVED_46 + 1 == kCodeSlots);

// Description of a code 0..46. Callers check the code range first.
constexpr const RecordInfo& recordInfo(uint8_t code) { return kRecords[code]; }
constexpr const char* recordName(int code) {
    return code >= 0 && code < kCodeSlots ? kRecords[code].name : "(invalid)";
}
constexpr bool isStoredCode(int code) { return code >= 0 && code <= kMaxRecordCode; }
// True for the tag records IMPLICIT_TAG and EXPLICIT_TAG.
constexpr bool isTagRecord(int code) { return code == IMPLICIT_TAG || code == EXPLICIT_TAG; }

// Little-endian accessors at any byte offset (no alignment assumed).
inline uint8_t get8(const uint8_t* p, size_t off) { return p[off]; }
inline uint16_t get16(const uint8_t* p, size_t off) {
    return static_cast<uint16_t>(p[off] | (p[off + 1] << 8));
}
inline int32_t get32(const uint8_t* p, size_t off) {
    uint32_t v = static_cast<uint32_t>(p[off]) | (static_cast<uint32_t>(p[off + 1]) << 8) |
                 (static_cast<uint32_t>(p[off + 2]) << 16) | (static_cast<uint32_t>(p[off + 3]) << 24);
    return static_cast<int32_t>(v);
}
inline void put8(uint8_t* p, size_t off, uint8_t v) { p[off] = v; }
inline void put16(uint8_t* p, size_t off, uint16_t v) {
    p[off] = static_cast<uint8_t>(v);
    p[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, size_t off, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    p[off] = static_cast<uint8_t>(u);
    p[off + 1] = static_cast<uint8_t>(u >> 8);
    p[off + 2] = static_cast<uint8_t>(u >> 16);
    p[off + 3] = static_cast<uint8_t>(u >> 24);
}

// Value of a described field of the record at rec (unsigned for widths 1, 2).
inline int64_t getField(const uint8_t* rec, const Field& f) {
    switch (f.width) {
        case 1: return get8(rec, f.offset);
        case 2: return get16(rec, f.offset);
        default: return get32(rec, f.offset);
    }
}
// Stores v (already range-checked by the caller) into a described field.
inline void putField(uint8_t* rec, const Field& f, int64_t v) {
    switch (f.width) {
        case 1: put8(rec, f.offset, static_cast<uint8_t>(v)); break;
        case 2: put16(rec, f.offset, static_cast<uint16_t>(v)); break;
        default: put32(rec, f.offset, static_cast<int32_t>(v)); break;
    }
}
// True when v fits a field of the given width (unsigned 8/16, signed 32).
constexpr bool fitsField(uint8_t width, int64_t v) {
    switch (width) {
        case 1: return v >= 0 && v <= 0xFF;
        case 2: return v >= 0 && v <= 0xFFFF;
        default: return v >= INT32_MIN && v <= INT32_MAX;
    }
}

// Size of the record starting at rec, reading at most avail bytes; 0 when the
// code is not 0..45 or the record is longer than avail.
size_t recordSize(const uint8_t* rec, size_t avail);

// Appends the text-form line of the record at rec (at most avail bytes) to out.
// Returns the record size, or 0 (out unchanged) when recordSize fails.
size_t formatRecord(const uint8_t* rec, size_t avail, std::string& out);

enum class ParseStatus : uint8_t {
    Ok,
    NoInput,         // only white space where a record code was expected
    NotANumber,      // text that is not a decimal number
    BadCode,         // code outside 0..45
    MissingOperand,  // the text ended before the last operand
    OutOfRange,      // operand does not fit its field
    TrailingText,    // parseRecordLine: something follows the record
};
const char* parseStatusText(ParseStatus s);

// A record read from its text form: the bytes as stored in a metatable
// (reference fields still hold record indexes).
struct ParsedRecord {
    uint8_t bytes[kMaxRecordSize];
    size_t size;
};

// Reads one decimal number (optional sign) at text[pos] after skipping white
// space. The number must end at white space or at the end of the text. On Ok,
// value holds it and pos is just past it. Values beyond 64 bits are OutOfRange.
ParseStatus parseNumber(std::string_view text, size_t& pos, int64_t& value);

ParseStatus parseRecord(std::string_view text, size_t& pos, ParsedRecord& rec);
ParseStatus parseRecordOperands(uint8_t code, std::string_view text, size_t& pos, ParsedRecord& rec);
ParseStatus parseRecordLine(std::string_view line, ParsedRecord& rec);

}  // namespace zel::meta
