/*
 * Checks metatable records from three sides: the record table, the little-endian accessors, and
 * the text form with its parser and formatter. The table tests compare recordInfo with two
 * hand-written lists, one of sizes and operand counts, one of reference offsets. The text tests
 * send a line through parseRecordLine to bytes and through formatRecord back to the same line, and
 * list the status expected for each malformed input. The last test joins parsed records into one
 * table and walks it with recordSize, so a wrong size would misplace all later records. The tests
 * share nothing but constant tables and can run in any order.
 */
#include "metatable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace zel::meta;

namespace {

// Sizes and operand counts of every stored code, written out independently
// of the record table so that a slip in one row shows.
struct SizeCase {
    int code;
    const char* name;
    size_t size;  // fixed size or header size
    // Data bytes of variable records are not counted: OID_VALUE has 1 operand, its count, although
    // "33 3 42 134 72" carries four numbers after the code.
    int operands;
};
// A size includes padding, so it can exceed the code byte plus its operands. SEQUENCE is 8 bytes:
// the code, one padding byte, then 16-bit operands at 2, 4 and 6. IMPLICIT_TAG also ends in two
// padding bytes after its last operand at 20.
const SizeCase kSizes[] = {
    {0, "IMPLICIT_TAG", 24, 6}, {1, "EXPLICIT_TAG", 24, 6}, {2, "TYPE_HEAD", 4, 1},
    {3, "INTEGER", 6, 2}, {4, "CHOICE", 6, 2}, {5, "CHOICE_ALTERNATIVE", 4, 1},
    {6, "CHOICE_END", 1, 0}, {7, "BOOLEAN", 4, 1}, {8, "NULL", 4, 1},
    {9, "BIT_STRING", 6, 2}, {10, "OCTET_STRING", 4, 1}, {11, "SEQUENCE", 8, 3},
    {12, "SEQUENCE_OF", 6, 2}, {13, "SET", 8, 3}, {14, "SET_OF", 6, 2},
    {15, "COMPONENT", 4, 1}, {16, "OPTIONAL_COMPONENT", 4, 1}, {17, "DEFAULT_COMPONENT", 6, 2},
    {18, "SEQUENCE_END", 1, 0}, {19, "ANY", 4, 1}, {20, "OBJECT_IDENTIFIER", 4, 1},
    {21, "REAL", 4, 1}, {22, "ENUMERATED", 6, 2}, {23, "LOCAL_REFERENCE", 6, 2},
    {24, "EXTERNAL_REFERENCE", 8, 3}, {25, "CharacterString", 6, 2}, {26, "CONSTRAINT", 4, 1},
    {27, "VALUE_RANGE", 12, 3}, {28, "SIZE_CONSTRAINT", 4, 1}, {29, "ANY_DEFINED_BY", 6, 2},
    {30, "TABLE_HEAD", 6, 2}, {31, "TABLE_ENTRY", 4, 1}, {32, "INTEGER_VALUE", 8, 1},
    {33, "OID_VALUE", 2, 1}, {34, "BOOLEAN_VALUE", 2, 1}, {35, "NULL_VALUE", 1, 0},
    {36, "HEX_STRING_VALUE", 3, 2}, {37, "BINARY_STRING_VALUE", 3, 2},
    {38, "CHARACTER_STRING_VALUE", 4, 2}, {39, "VALUE_HEAD", 8, 3}, {40, "SELECTION", 8, 3},
    {41, "NAMED_NUMBER", 8, 2}, {42, "CHOICE_VALUE", 4, 1}, {43, "TYPED_VALUE", 6, 2},
    {44, "UNSUPPORTED_VALUE", 1, 0}, {45, "NAMED_REFERENCE", 4, 1},
};

// Translated reference offsets per code (the others have none).
struct RefCase {
    int code;
    // Byte offsets from the start of the record, in ascending order, because they are compared
    // element by element with the table's field order.
    std::vector<int> offsets;
};
// EXTERNAL_REFERENCE (24) is absent although it has three operands: none of them may be of kind
// Reference. Marking another operand as a reference in the record table needs a matching entry
// here.
const RefCase kRefs[] = {
    {0, {20}}, {1, {20}}, {3, {4}}, {4, {4}}, {5, {2}}, {9, {4}}, {11, {6}}, {12, {4}},
    {13, {6}}, {14, {4}}, {15, {2}}, {16, {2}}, {17, {2, 4}}, {22, {4}}, {23, {4}},
    {26, {2}}, {28, {2}}, {29, {4}}, {30, {4}}, {31, {2}}, {39, {4, 6}}, {40, {4, 6}},
    {42, {2}}, {43, {2, 4}},
};

// A failed parse is reported but does not stop the caller, which goes on with whatever bytes rec
// then holds. The copy includes padding, so comparisons cover that too.
std::vector<uint8_t> parseOk(const std::string& text) {
    ParsedRecord rec{};
    EXPECT_EQ(parseRecordLine(text, rec), ParseStatus::Ok) << text;
    return std::vector<uint8_t>(rec.bytes, rec.bytes + rec.size);
}

}  // namespace

TEST(RecordTable, SizesNamesAndOperandCounts) {
    // The loop visits just the listed rows, so without this check a forgotten code would pass
    // unnoticed.
    ASSERT_EQ(std::size(kSizes), 46u);
    for (const SizeCase& c : kSizes) {
        const RecordInfo& info = recordInfo(static_cast<uint8_t>(c.code));
        EXPECT_STREQ(info.name, c.name) << c.code;
        EXPECT_EQ(info.size, c.size) << c.name;
        EXPECT_EQ(info.fieldCount, c.operands) << c.name;
        // CHARACTER_STRING_VALUE (38) has a length operand but is still fixed at 4 bytes: its
        // second operand is a 16-bit number, and no text bytes follow in the record.
        EXPECT_EQ(info.variable, c.code == 33 || c.code == 36 || c.code == 37) << c.name;
        // Fields lie inside the record, in ascending offset order, never over the code byte.
        int last = 0;
        for (int i = 0; i < info.fieldCount; ++i) {
            const Field& f = info.fields[i];
            EXPECT_GT(f.offset, last) << c.name;
            EXPECT_LE(f.offset + f.width, info.size) << c.name;
            // Last byte this field occupies: offset 4 with width 2 gives 5, so the next field may
            // start at 6 at the earliest. Starting from 0 keeps the first field off the code byte.
            last = f.offset + f.width - 1;
        }
    }
    // The reserved code can be looked up but has size 0 and does not count as stored.
    EXPECT_EQ(recordInfo(RESERVED_46).size, 0);
    EXPECT_FALSE(isStoredCode(46));
    // NULL is a macro in C++, so the enumerator has a different name from the one that is printed.
    EXPECT_STREQ(recordName(NULL_TYPE), "NULL");
    EXPECT_STREQ(recordName(99), "(invalid)");
}

TEST(RecordTable, TranslatedReferencesAreExactlyTheListedFields) {
    // Runs over all codes, not just those in kRefs: for an unlisted code expected stays empty, so
    // an unexpected Reference field fails as well.
    for (int code = 0; code <= kMaxRecordCode; ++code) {
        std::vector<int> expected;
        for (const RefCase& r : kRefs)
            if (r.code == code) expected = r.offsets;
        std::vector<int> got;
        const RecordInfo& info = recordInfo(static_cast<uint8_t>(code));
        for (int i = 0; i < info.fieldCount; ++i)
            if (info.fields[i].kind == FieldKind::Reference) {
                EXPECT_EQ(info.fields[i].width, 2) << code;
                got.push_back(info.fields[i].offset);
            }
        EXPECT_EQ(got, expected) << recordName(code);
    }
}

TEST(RecordTable, TagClassesAndBaseTypes) {
    EXPECT_STREQ(tagClassName(CLASS_CONTEXT_SPECIFIC), "CONTEXT SPECIFIC");
    EXPECT_STREQ(tagClassName(CLASS_ZELLT), "ZELLT");
    EXPECT_STREQ(tagClassName(CLASS_ZELSEGISS), "ZELSEGISS");
    EXPECT_STREQ(tagClassName(CLASS_ZELOccursUntilLKAHD), "ZELOccursUntilLKAHD");
    EXPECT_STREQ(tagClassName(CLASS_ZELUNKNLT), "ZELUNKNLT");
    // An unknown tag class gives a null pointer, while an unknown base type gives the text
    // "***ERROR***", so a caller must test the class name before printing it.
    EXPECT_EQ(tagClassName(16), nullptr);
    EXPECT_EQ(tagClassName(-1), nullptr);
    // The range is 4 to 14 inclusive; 3 and 15 are the nearest values outside it.
    EXPECT_TRUE(isZeldClass(4));
    EXPECT_TRUE(isZeldClass(14));
    EXPECT_FALSE(isZeldClass(3));
    EXPECT_FALSE(isZeldClass(15));
    EXPECT_STREQ(baseTypeName(BT_UNKNOWN), "***UNKNOWN***");
    EXPECT_STREQ(baseTypeName(BT_STRING), "character/useful string");
    EXPECT_STREQ(baseTypeName(BT_EXPLICIT_TAG), "EXPLICIT TAG");
    EXPECT_STREQ(baseTypeName(18), "***ERROR***");
}

TEST(Accessors, LittleEndianAtEveryOffset) {
    // Records of 1 or 3 bytes push later ones to odd addresses, so the accessors must work at any
    // alignment. With off from 0 to 4 the 32-bit store starts at 2 to 6, which covers all four
    // remainders modulo 4.
    for (size_t off = 0; off < 5; ++off) {
        uint8_t buf[12];
        // The filler makes a store that runs too far visible in the check of buf[off + 6], the
        // byte just after the 32-bit value.
        std::memset(buf, 0xAA, sizeof buf);
        put16(buf, off, 0x1234);
        EXPECT_EQ(buf[off], 0x34);
        EXPECT_EQ(buf[off + 1], 0x12);
        EXPECT_EQ(get16(buf, off), 0x1234);
        // -2 is 0xFFFFFFFE, so the lowest byte, stored first, is 0xFE.
        put32(buf, off + 2, -2);
        EXPECT_EQ(buf[off + 2], 0xFE);
        EXPECT_EQ(buf[off + 5], 0xFF);
        EXPECT_EQ(get32(buf, off + 2), -2);
        put32(buf, off + 2, INT32_MIN);
        EXPECT_EQ(get32(buf, off + 2), INT32_MIN);
        EXPECT_EQ(buf[off + 5], 0x80);
        EXPECT_EQ(get16(buf, off), 0x1234);  // untouched by the 32-bit store
        EXPECT_EQ(buf[off + 6], 0xAA);
    }
}

// Text round trip: the line parses to the given bytes and formats back to itself.
struct TextCase {
    const char* line;
    std::vector<uint8_t> bytes;
};
// Formatting must reproduce each line exactly, hence single spaces and a final newline. In the
// second row 300 is 0x012C and is stored as 0x2C, 1; padding bytes are zero and have no number in
// the line.
const TextCase kText[] = {
    {"0 14 0 5 -1 -1 9\n", {0, 0, 14, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0}},
    {"1 300 4 -2147483648 2147483647 0 65535\n",
     {1, 0, 0x2C, 1, 4, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
    {"6\n", {6}},
    {"11 7 0 258\n", {11, 0, 7, 0, 0, 0, 2, 1}},
    {"17 0 12\n", {17, 0, 0, 0, 12, 0}},
    {"25 40 8\n", {25, 0, 40, 0, 8, 0}},
    {"27 10 -5 0\n", {27, 10, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    {"32 -1\n", {32, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"33 0\n", {33, 0}},  // OID_VALUE with n = 0 is 2 bytes
    {"33 3 42 134 72\n", {33, 3, 42, 134, 72}},
    {"34 1\n", {34, 1}},
    {"36 2 4 171 192\n", {36, 2, 4, 0xAB, 0xC0}},  // 'ABC'H: odd digit count, 4 unused bits
    {"37 1 0 170\n", {37, 1, 0, 0xAA}},            // '10101010'B: whole bytes, 0 unused bits
    {"38 5 77\n", {38, 5, 77, 0}},
    {"41 9 -7\n", {41, 0, 9, 0, 0xF9, 0xFF, 0xFF, 0xFF}},
    {"44\n", {44}},
};

TEST(TextForm, RoundTrip) {
    for (const TextCase& c : kText) {
        EXPECT_EQ(parseOk(c.line), c.bytes) << c.line;
        std::string out;
        EXPECT_EQ(formatRecord(c.bytes.data(), c.bytes.size(), out), c.bytes.size());
        EXPECT_EQ(out, c.line);
    }
}

TEST(TextForm, AnyWhiteSpaceBetweenNumbers) {
    // Line breaks count as plain white space, so an operand may stand on the line after its code.
    // 258 is 0x0102, stored as 2, 1.
    EXPECT_EQ(parseOk("  \t11\t7\r\n 0\v\f258 \n"), (std::vector<uint8_t>{11, 0, 7, 0, 0, 0, 2, 1}));
    // parseRecord spans lines and stops right after the last operand.
    std::string text = "3 1\n 2\n-1\n";
    // Passed in as the starting point and moved forward by the parser, which lets a caller read
    // record after record from one string.
    size_t pos = 0;
    ParsedRecord rec{};
    ASSERT_EQ(parseRecord(text, pos, rec), ParseStatus::Ok);
    EXPECT_EQ(rec.size, 6u);
    // INTEGER takes two operands, so the -1 is left for the next call, along with the newline
    // before it.
    EXPECT_EQ(text.substr(pos), "\n-1\n");
}

TEST(TextForm, MalformedLinesAreRejected) {
    struct Bad {
        const char* line;
        ParseStatus status;
    };
    // Some rows fix which error wins. "-2 type: T" is BadCode because the code is judged before
    // the text behind it, and the 23-digit number is OutOfRange because it overflows before it can
    // be judged as a code. In "0 1 256 0 0 0 0" the 256 does not fit the one-byte second operand.
    const Bad kBad[] = {
        {"", ParseStatus::NoInput},
        {"   \n", ParseStatus::NoInput},
        {"46", ParseStatus::BadCode},
        {"255 1", ParseStatus::BadCode},
        {"-2 type: T", ParseStatus::BadCode},
        {"99999999999999999999999", ParseStatus::OutOfRange},
        {"x", ParseStatus::NotANumber},
        {"3 1 2x", ParseStatus::NotANumber},
        {"3 -", ParseStatus::NotANumber},
        {"3 1 +", ParseStatus::NotANumber},
        {"3 1", ParseStatus::MissingOperand},
        {"0 1 2 3 4 5", ParseStatus::MissingOperand},
        {"3 65536 0", ParseStatus::OutOfRange},
        {"3 -1 0", ParseStatus::OutOfRange},
        {"0 1 256 0 0 0 0", ParseStatus::OutOfRange},
        {"32 2147483648", ParseStatus::OutOfRange},
        {"32 -2147483649", ParseStatus::OutOfRange},
        {"33 3 1 2", ParseStatus::MissingOperand},  // count promises more bytes than given
        {"33 256", ParseStatus::OutOfRange},
        {"36 1 0 256", ParseStatus::OutOfRange},
        {"33 -1", ParseStatus::OutOfRange},
        {"6 0", ParseStatus::TrailingText},
        {"34 1 junk", ParseStatus::TrailingText},
    };
    for (const Bad& b : kBad) {
        ParsedRecord rec{};
        EXPECT_EQ(parseRecordLine(b.line, rec), b.status) << '"' << b.line << '"';
    }
    // The parser reads only inside the view it is given, not up to a NUL.
    std::string backing = "3 1 2";
    ParsedRecord rec{};
    // The view holds "3 1"; reading on into the backing string would find the 2 and wrongly
    // succeed.
    EXPECT_EQ(parseRecordLine(std::string_view(backing).substr(0, 3), rec), ParseStatus::MissingOperand);
}

TEST(RecordSize, OddOffsetsAndTruncation) {
    // A metatable with odd-size records before a SEQUENCE: its fields read correctly at odd offsets.
    std::string text = "6\n18\n35\n36 3 4 1 2 3\n11 513 0 772\n0 2 3 -100000 7 -1 65535\n";
    std::vector<uint8_t> table;
    size_t pos = 0;
    ParsedRecord rec{};
    while (parseRecord(text, pos, rec) == ParseStatus::Ok) table.insert(table.end(), rec.bytes, rec.bytes + rec.size);
    // The loop stops at any status other than Ok, so this sum also proves that no line was
    // refused: 1 + 1 + 1 + 6 + 8 + 24 = 41.
    ASSERT_EQ(table.size(), 1u + 1 + 1 + 6 + 8 + 24);
    size_t off = 0;
    std::vector<size_t> starts;
    while (off < table.size()) {
        size_t s = recordSize(table.data() + off, table.size() - off);
        // A size of 0 would leave off unchanged and loop forever, so the test must end here.
        ASSERT_NE(s, 0u);
        starts.push_back(off);
        off += s;
    }
    ASSERT_EQ(starts, (std::vector<size_t>{0, 1, 2, 3, 9, 17}));
    // 513 is 0x0201 and 772 is 0x0304: the two bytes of each differ, so a swapped or shifted read
    // gives another number.
    const uint8_t* seq = table.data() + 9;
    EXPECT_EQ(get16(seq, 2), 513);
    EXPECT_EQ(get16(seq, 6), 772);
    const uint8_t* tag = table.data() + 17;
    EXPECT_EQ(get8(tag, 4), 3);
    EXPECT_EQ(get32(tag, 8), -100000);
    EXPECT_EQ(get32(tag, 12), 7);
    EXPECT_EQ(get32(tag, 16), -1);
    // 16-bit operands are unsigned, so this reads 65535, while the same bit pattern in a 32-bit
    // operand above reads as -1.
    EXPECT_EQ(get16(tag, 20), 65535);
    // Truncated or invalid records report 0.
    EXPECT_EQ(recordSize(table.data() + 17, 23), 0u);
    EXPECT_EQ(recordSize(table.data() + 3, 5), 0u);  // count says 3 bytes, only 2 there
    EXPECT_EQ(recordSize(table.data() + 3, 1), 0u);  // count byte itself missing
    EXPECT_EQ(recordSize(table.data(), 0), 0u);
    const uint8_t bad[] = {46, 0, 0, 0};
    EXPECT_EQ(recordSize(bad, sizeof bad), 0u);
    std::string out = "keep";
    EXPECT_EQ(formatRecord(bad, sizeof bad, out), 0u);
    // On failure the output string keeps its earlier content.
    EXPECT_EQ(out, "keep");
}
