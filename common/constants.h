// Constants that the compiler, the table translator, the runtime library and
// the tools share: the version line, the star line of the banners, the tag
// class and base type codes with their names, and the UNIVERSAL tag numbers.
// Each is written here once; runtime/core/public_codes.cpp checks that the
// public header's copies (ZEL_VERSION_STRING, the ZEL_BT_* codes) agree.
#pragma once

#include <cstdint>
#include <iterator>

namespace zel {

// First line of every table file and module file; the banners end with it.
inline constexpr char kVersionLine[] = "Kodrex version 1.00 - 4172-309";

// The line of asterisks above and below the banner of the library's reports
// and of the tools' dialogues.
inline constexpr char kStarLine[] =
    "********************************************************************************\n";
static_assert(std::size(kStarLine) == 80 + 2);

// A length that is not known: a structure's loc or log (zelstruct), or the
// total a handler adds up from them.
inline constexpr int32_t kUnknownLength = -1;

}  // namespace zel

namespace zel::meta {

// A tag record's number or parameter that the schema does not give, and so
// a structure's ZELD identifier (zelstruct tagnum) that is absent.
inline constexpr int32_t kNotGiven = -1;

// Tag class codes (byte at offset 4 of a tag record; also the runtime's tag classes).
enum TagClass : uint8_t {
    CLASS_CONTEXT_SPECIFIC = 0,
    CLASS_UNIVERSAL = 1,
    CLASS_APPLICATION = 2,
    CLASS_PRIVATE = 3,
    CLASS_ZELTL = 4,
    CLASS_ZELLT = 5,
    CLASS_ZELSEGISS = 6,
    CLASS_ZELSEGLL = 7,
    CLASS_ZELLENGTH = 8,
    CLASS_ZELUNIQUE = 9,
    CLASS_ZELFLEN = 10,
    CLASS_ZELOccursUntilLKAHD = 11,
    CLASS_ZELOccursWhenLKAHD = 12,
    CLASS_ZELOccursWhileLKAHD = 13,
    CLASS_ZELUNKNLT = 14,
    CLASS_NONE = 15,
};
constexpr int kTagClassCount = 16;
inline constexpr const char* kTagClassNames[] = {
    "CONTEXT SPECIFIC", "UNIVERSAL", "APPLICATION", "PRIVATE",
    "ZELTL", "ZELLT", "ZELSEGISS", "ZELSEGLL",
    "ZELLENGTH", "ZELUNIQUE", "ZELFLEN", "ZELOccursUntilLKAHD",
    "ZELOccursWhenLKAHD", "ZELOccursWhileLKAHD", "ZELUNKNLT", "none",
};
static_assert(std::size(kTagClassNames) == kTagClassCount && CLASS_NONE + 1 == kTagClassCount);
// Name of a tag class 0..15; nullptr for any other value.
constexpr const char* tagClassName(int cls) {
    return cls >= 0 && cls < kTagClassCount ? kTagClassNames[cls] : nullptr;
}
// Classes 4..14 are the ZELD classes.
constexpr bool isZeldClass(int cls) { return cls >= CLASS_ZELTL && cls <= CLASS_ZELUNKNLT; }

// UNIVERSAL tag numbers of the types the compiler builds and the runtime
// encodes and matches.
enum UniversalTag : uint8_t {
    UNIVERSAL_BOOLEAN = 1,
    UNIVERSAL_INTEGER = 2,
    UNIVERSAL_BIT_STRING = 3,
    UNIVERSAL_OCTET_STRING = 4,
    UNIVERSAL_NULL = 5,
    UNIVERSAL_OBJECT_IDENTIFIER = 6,
    UNIVERSAL_OBJECT_DESCRIPTOR = 7,
    UNIVERSAL_EXTERNAL = 8,
    UNIVERSAL_REAL = 9,
    UNIVERSAL_ENUMERATED = 10,
    UNIVERSAL_UTF8_STRING = 12,
    UNIVERSAL_SEQUENCE = 16,  // also SEQUENCE OF
    UNIVERSAL_SET = 17,       // also SET OF
    UNIVERSAL_NUMERIC_STRING = 18,
    UNIVERSAL_PRINTABLE_STRING = 19,
    UNIVERSAL_TELETEX_STRING = 20,  // also T61String
    UNIVERSAL_VIDEOTEX_STRING = 21,
    UNIVERSAL_IA5_STRING = 22,
    UNIVERSAL_UTC_TIME = 23,
    UNIVERSAL_GENERALIZED_TIME = 24,
    UNIVERSAL_GRAPHIC_STRING = 25,
    UNIVERSAL_VISIBLE_STRING = 26,  // also ISO646String
    UNIVERSAL_GENERAL_STRING = 27,
    UNIVERSAL_UNIVERSAL_STRING = 28,
    UNIVERSAL_BMP_STRING = 30,
};

// Base type codes of the runtime (structure base types, type lookup).
enum BaseType : uint8_t {
    BT_UNKNOWN = 0,
    BT_INTEGER = 1,
    BT_CHOICE = 2,
    BT_BOOLEAN = 3,
    BT_NULL = 4,
    BT_BIT_STRING = 5,
    BT_OCTET_STRING = 6,
    BT_SEQUENCE = 7,
    BT_SEQUENCE_OF = 8,
    BT_SET = 9,
    BT_SET_OF = 10,
    BT_ANY = 11,
    BT_OBJECT_IDENTIFIER = 12,
    BT_REAL = 13,
    BT_ENUMERATED = 14,
    BT_STRING = 15,  // character and useful string types
    BT_ANY_TABLE = 16,
    BT_EXPLICIT_TAG = 17,
};
constexpr int kBaseTypeCount = 18;
inline constexpr const char* kBaseTypeNames[] = {
    "***UNKNOWN***", "INTEGER", "CHOICE", "BOOLEAN", "NULL", "BIT STRING",
    "OCTET STRING", "SEQUENCE", "SEQUENCE OF", "SET", "SET OF", "ANY",
    "OBJECT IDENTIFIER", "REAL", "ENUMERATED", "character/useful string",
    "ANY TABLE", "EXPLICIT TAG",
};
static_assert(std::size(kBaseTypeNames) == kBaseTypeCount && BT_EXPLICIT_TAG + 1 == kBaseTypeCount);
// Name of a base type 0..17, "***ERROR***" for any other value.
constexpr const char* baseTypeName(int bt) {
    return bt >= 0 && bt < kBaseTypeCount ? kBaseTypeNames[bt] : "***ERROR***";
}

}  // namespace zel::meta
