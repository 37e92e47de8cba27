// TEST TOOL input files read into a contents array, the content user exit
// and the stream comparison.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/metatable.h"
#include "common/records.h"
#include "compare.h"
#include "testinput.h"

namespace meta = zel::meta;
using namespace zelttool;

namespace {

using Bytes = std::vector<unsigned char>;

// Metatable offsets of the records the fixture module holds; every other
// octet is filler that is no record code.
constexpr int kInt = 10;
constexpr int kBool = 20;
constexpr int kOctets = 30;
constexpr int kOid = 40;
constexpr int kString = 50;
constexpr int kSeqOf = 60;
constexpr int kElement = 70;
constexpr int kSeq = 80;
// First offset past the array: TableIndex 200 must be refused, while the filler offsets 100 to 109
// and 150 that some tests use as items still lie inside it.
constexpr int kTableSize = 200;

// The process id keeps test programs that run side by side out of each other's files. Within one
// process a tag names one file, so tests that use the same tag rely on running one after the
// other.
std::string tempPath(const char* tag) {
    return "/tmp/zelttool_reader_" + std::to_string(getpid()) + "_" + tag;
}

// Binary mode keeps the octet count equal to `text.size()`, which the tests on file size and
// column positions depend on. An existing file is truncated, so a test may write and read several
// inputs in turn. The assertion makes this a void function, and on failure it leaves this helper
// without ending the calling test.
void writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Gives a test a fresh fixture module, contents array and pool, and `read` runs the reader over a
// text with both output streams captured. The pool is a member, so it is destroyed after TearDown
// has freed the contents array; that is the order the reader's ownership rule asks for, since the
// entries point into the pool's blocks.
class Reader : public ::testing::Test {
protected:
    void SetUp() override {
        table.assign(kTableSize, meta::RESERVED_46);
        table[kInt] = meta::INTEGER;
        table[kBool] = meta::BOOLEAN;
        table[kOctets] = meta::OCTET_STRING;
        table[kOid] = meta::OBJECT_IDENTIFIER;
        table[kString] = meta::CharacterString;
        table[kSeqOf] = meta::SEQUENCE_OF;
        table[kElement] = meta::INTEGER;
        table[kSeq] = meta::SEQUENCE;
        module.modname = const_cast<char*>("Fixture");
        // The module refers to the vector's storage, so `table` must not grow or be reassigned
        // after this line; changing single octets is fine.
        module.metatbl = table.data();
        module.tblsize = kTableSize;
        // Entries start with `contlength` -1 and null content. Tests use the -1 to tell an
        // untouched entry from one that the input set to 0.
        ASSERT_EQ(ZELallocateContentsArray(&module, &contents), 0);
        path = tempPath("input");
    }
    void TearDown() override {
        ZELfreeContentsArray(&module, contents);
        std::remove(path.c_str());
    }

    // Reads `text` as a TEST TOOL input file; keeps what the reader printed.
    int read(const std::string& text) {
        writeFile(path, text);
        // Capturing starts after the file is written and ends before the caller checks anything,
        // so assertion messages are not swallowed. Both captures must be closed here, because
        // googletest allows one capture per stream at a time and a test may call `read`
        // repeatedly.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int rc = readTestInput(path.c_str(), contents, &module, pool);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return rc;
    }

    // A null block gives an empty vector, so a comparison fails with a readable message and no
    // null pointer is followed. `n` is not checked against the block: ask for no more octets than
    // it holds.
    static Bytes octets(const unsigned char* p, int n) { return p == nullptr ? Bytes{} : Bytes(p, p + n); }

    std::vector<unsigned char> table;
    moddef module{};
    contentsitem* contents = nullptr;
    ContentPool pool;
    std::string path, out, err;
};

// One item block in the layout the translator writes, with the values filled.
std::string block(int index, const std::string& base, const std::string& content, const std::string& length = "",
                  const std::string& count = "1", const std::string& user = "") {
    // TableIndex has to stay ahead of the value lines, because the reader refuses a value that
    // comes before it with code 5. The default count of "1" makes a plain item; any other number
    // would turn the block into a repeated item, whose values are taken from the occurrences after
    // it.
    return "*******************************************************************************\n"
           "Item: Fixture_item\n"
           "TableIndex: " + std::to_string(index) + "\n"
           "BaseType: " + base + "\n"
           "NumOfContents: " + count + "\n"
           "ContLength: " + length + "\n"
           "Content: " + content + "\n"
           "UsrContent: " + user + "\n"
           "*******************************************************************************\n";
}

// `base` is the text of the BaseType line and `index` the record it is aimed at. The two are
// independent: ENUMERATED is tried on the INTEGER record, for example.
struct ValueCase {
    const char* base;
    int index;
    const char* content;
    Bytes expected;  // the block's octets, as many as given
};

class ContentForms : public Reader, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ContentForms, StoresTheValueInTheFormOfItsBaseType) {
    const ValueCase& c = GetParam();
    ASSERT_EQ(read(block(c.index, c.base, c.content)), kInputOk) << err;
    const contentsitem& e = contents[c.index];
    // Must be fatal, since the following lines work on the block's octets.
    ASSERT_NE(e.content, nullptr);
    EXPECT_EQ(octets(e.content, static_cast<int>(c.expected.size())), c.expected);
    // The block may be larger than the octets listed in the case. As `sizeOf` gives 0 for a
    // pointer the pool did not make, this also shows that the value lives in the pool.
    EXPECT_GE(pool.sizeOf(e.content), c.expected.size());
}

// Integers are stored big-endian in two's complement with the fewest octets: 300 is 0x012C, and
// 128 needs a leading 00 because 80 alone would mean -128. BOOLEAN becomes the character '1' or
// '0', and "yes" counts as false. In an object identifier the first two components share an octet,
// 1.2 giving 40 x 1 + 2 = 42 = 2A; later ones are in base 128 with the high bit set on all but the
// last octet, so 840 = 6 x 128 + 72 gives 86 48 and 300 = 2 x 128 + 44 gives 82 2C.
INSTANTIATE_TEST_SUITE_P(
    Values, ContentForms,
    ::testing::Values(
        ValueCase{"INTEGER", kInt, "-5", {0xFB}},
        ValueCase{"INTEGER", kInt, "  +300", {0x01, 0x2C}},
        ValueCase{"INTEGER", kInt, "-2147483648", {0x80, 0x00, 0x00, 0x00}},
        ValueCase{"ENUMERATED", kInt, "128", {0x00, 0x80}},
        ValueCase{"BOOLEAN", kBool, "TRUE", {'1'}},
        ValueCase{"BOOLEAN", kBool, "true", {'1'}},
        ValueCase{"BOOLEAN", kBool, "T", {'1'}},
        ValueCase{"BOOLEAN", kBool, "FALSE", {'0'}},
        ValueCase{"BOOLEAN", kBool, "yes", {'0'}},
        ValueCase{"OBJECT_IDENTIFIER", kOid, "1.2.840", {0x2A, 0x86, 0x48}},
        ValueCase{"OBJECT_IDENTIFIER", kOid, "1 2,840.300", {0x2A, 0x86, 0x48, 0x82, 0x2C}},
        // Longer than the 12 octets a fixed block would take.
        ValueCase{"OBJECT_IDENTIFIER", kOid, "1.3.6.1.4.1.311.21.20.2147483647.5",
                  {0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x15, 0x14, 0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0x05}},
        // Character strings keep the line's newline and get no terminator.
        ValueCase{"CharacterString", kString, "abc", {'a', 'b', 'c', '\n'}},
        // Other forms are text with a terminating zero.
        ValueCase{"OCTET_STRING", kOctets, "abc", {'a', 'b', 'c', '\n', 0}},
        ValueCase{"SEQUENCE", kSeq, "x", {'x', '\n', 0}}));

TEST_F(Reader, CharacterStringBlockHoldsExactlyTheValue) {
    ASSERT_EQ(read(block(kString, "CharacterString", "abc")), kInputOk) << err;
    // Three letters and the newline make 4. The parameterised test accepts a larger block, so the
    // missing terminator is pinned down here.
    EXPECT_EQ(pool.sizeOf(contents[kString].content), 4u);
}

TEST_F(Reader, FillsTheEntryAndHandsNoBlockToTheTree) {
    ASSERT_EQ(read("\n**** Pre-formatted input block for module Fixture ****\n\n" +
                   block(kOctets, "OCTET_STRING", "abc", "3", "1", "content_user_exit")),
              kInputOk);
    const contentsitem& e = contents[kOctets];
    EXPECT_EQ(e.contlength, 3);
    // The name content_user_exit in the UsrContent line is what selects the exit;
    // EmptyValuesLeaveTheEntryEmpty shows that another name leaves the pointer null.
    EXPECT_EQ(e.usrcontent, &contentUserExit);
    EXPECT_EQ(e.contlist, nullptr);
    // The reader keeps its blocks (released with the pool).
    EXPECT_EQ(e.owned, 0);
    EXPECT_EQ(out, "Array successfull filled. End of file reached.\n");
}

TEST_F(Reader, EmptyValuesLeaveTheEntryEmpty) {
    // An empty ContLength is stored as 0, which differs from the -1 of an entry that was never
    // mentioned, and an empty Content creates no block.
    ASSERT_EQ(read("TableIndex: 10\nBaseType: INTEGER\nNumOfContents:\nContLength:\nContent:\nUsrContent: other\n"), kInputOk);
    const contentsitem& e = contents[kInt];
    EXPECT_EQ(e.content, nullptr);
    EXPECT_EQ(e.contlength, 0);
    EXPECT_EQ(e.usrcontent, nullptr);
    EXPECT_EQ(e.contlist, nullptr);
}

// The record at this offset is an OCTET STRING, yet the text "anything" is dropped: the BaseType
// line decides the form of the value, not the metatable record.
TEST_F(Reader, NullContentStaysNull) {
    ASSERT_EQ(read(block(kOctets, "NULL", "anything")), kInputOk);
    EXPECT_EQ(contents[kOctets].content, nullptr);
}

TEST_F(Reader, KeywordsAreRecognisedByTheirBeginning) {
    // "Contents" has to match Content and "ContLengths" ContLength, although both begin with
    // "Cont". The trailing letters before the colon are ignored.
    ASSERT_EQ(read("Items: x\nTableIndexes: 30\nBaseTypeName: OCTET_STRING\nContLengths: 2\nContents: ab\n"), kInputOk) << err;
    EXPECT_EQ(contents[kOctets].contlength, 2);
    EXPECT_EQ(octets(contents[kOctets].content, 2), (Bytes{'a', 'b'}));
}

TEST_F(Reader, OnlyCommentsFillNothing) {
    ASSERT_EQ(read("* a comment\n\n*****\n\n"), kInputOk);
    EXPECT_EQ(out, "Array successfull filled. End of file reached.\n");
    for (int i = 0; i < kTableSize; ++i) {
        ASSERT_EQ(contents[i].content, nullptr);
        // The fatal form ends the loop at the first wrong entry, where the other form could report
        // up to 200 of them.
        ASSERT_EQ(contents[i].contlength, -1);
    }
}

// A Content line of 80 characters whose 80th is not a blank continues on the
// next line; the mark itself is dropped.
TEST_F(Reader, ContinuedContentIsJoinedWithoutItsMark) {
    // The keyword, colon and blank take 9 characters, so 70 letters bring the line to 79 and X
    // lands in column 80, where a nonblank character asks for continuation.
    std::string first = "Content: " + std::string(70, 'a') + "X";  // 80 characters, mark X
    ASSERT_EQ(first.size(), 80u);
    std::string second = std::string(79, 'b') + "Y";                 // continues again
    ASSERT_EQ(read("TableIndex: 50\nBaseType: CharacterString\n" + first + "\n" + second + "\n*tail\n"), kInputOk) << err;
    // The value is 70 + 79 + 6 = 155 octets. The last line begins with an asterisk but is no
    // comment here, because a line that follows a continuation mark belongs to the value whatever
    // it starts with.
    std::string expected = std::string(70, 'a') + std::string(79, 'b') + "*tail\n";
    const contentsitem& e = contents[kString];
    ASSERT_EQ(pool.sizeOf(e.content), expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(e.content), expected.size()), expected);
}

TEST_F(Reader, ContentEndingInABlankAtColumn80DoesNotContinue) {
    std::string line = "Content: " + std::string(70, 'a') + " ";
    ASSERT_EQ(read("TableIndex: 50\nBaseType: CharacterString\n" + line + "\nContLength: 3\n"), kInputOk) << err;
    // 70 letters, the blank of column 80 and the newline make 72; the blank after the colon is not
    // part of the value. ContLength on the next line is then read as a keyword of its own.
    EXPECT_EQ(pool.sizeOf(contents[kString].content), 72u);
    EXPECT_EQ(contents[kString].contlength, 3);
}

TEST_F(Reader, LongLinesAreReadInPiecesOf81) {
    // 81 characters without a newline in the first piece: its 80th is 'Z',
    // so the piece continues with the remainder of the line.
    std::string line = "Content: " + std::string(70, 'c') + "Z" + "W" + "tail";
    ASSERT_EQ(read("TableIndex: 30\nBaseType: OCTET_STRING\n" + line + "\n"), kInputOk) << err;
    // Both Z and W are missing from the result: Z in column 80 is the mark, and W in column 81
    // sits where the newline of a full line would be and goes with it.
    std::string expected = std::string(70, 'c') + "tail\n";
    // Building the string without a length depends on the terminating zero that the OCTET_STRING
    // form adds.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(contents[kOctets].content)), expected);
}

// Lines other than Content lines are taken whole however long they are: the
// translator writes Item names longer than 80 characters.
TEST_F(Reader, LongLinesOtherThanContentAreTakenWhole) {
    // Each long line would fail if it were cut after 81 characters. "TableIndex: " is 12
    // characters, so the first piece would hold 69 zeros and read as index 0, and the remaining
    // digits would be a line without a keyword.
    std::string text = "**** " + std::string(120, '=') + " ****\n" +
                       "Item: Example_Tickets_PrincipalName_SEQUENCE_name_string_SEQUENCE_OF_GeneralString_CharacterString\n" +
                       "TableIndex: " + std::string(100, '0') + "30\n" + "BaseType: OCTET_STRING\n" +
                       "ContLength: 2\nContent: xy\n";
    ASSERT_EQ(read(text), kInputOk) << err;
    EXPECT_EQ(contents[kOctets].contlength, 2);
    EXPECT_EQ(octets(contents[kOctets].content, 2), (Bytes{'x', 'y'}));
}

TEST_F(Reader, LongLinesAreTakenWholeWhileSkippingToTheOccurrences) {
    // The 12 characters of "UsrContent: " and 69 letters fill exactly 81, which puts "Item" at the
    // start of the second piece. The item announces 2 occurrences but the file ends after one,
    // which is accepted.
    std::string text = "TableIndex: 70\nBaseType: INTEGER\nNumOfContents: 1\nNumOfContents: 2\n"
           // The second piece of this line begins with "Item"; the line after
           // it would end an occurrence block with code 6.
           "UsrContent: " + std::string(69, 'u') + "Item: not an item line\nNumOfContents: 5\n" +
           "Item: o\nNumOfContents: 1\nContLength: 1\nContent: 3\nUsrContent:\n";
    ASSERT_EQ(read(text), kInputOk) << err;
    ASSERT_NE(contents[kElement].contlist, nullptr);
    EXPECT_EQ(octets(contents[kElement].contlist[0].content, 1), Bytes{3});
}

TEST_F(Reader, RepeatedItemFillsItsContList) {
    // Two different counts meet here: ContLength 3 at offset 60 is the number of elements of the
    // SEQUENCE OF, while NumOfContents 3 at offset 70 is the number of values supplied for the
    // element. The repeated item's own ContLength and Content lines hold unusable text to show
    // that they are passed over.
    std::string text = block(kSeqOf, "SEQUENCE_OF", "", "3") +
                       "Item: elements\nTableIndex: 70\nBaseType: INTEGER\nNumOfContents: 3\n"
                       "ContLength: these lines are skipped\nContent: 99\nUsrContent:\n";
    const char* values[] = {"7", "300", "-1"};
    // TableIndex 999999 would be refused in an ordinary item, so its presence proves that the line
    // is ignored inside an occurrence. The third one asks for 3 octets of -1, which needs just
    // one: the length is held against the block's size, not the significant octets.
    for (int i = 0; i < 3; ++i)
        text += "Item: occurrence\nTableIndex: 999999\nBaseType: INTEGER\nNumOfContents: 1\nContLength: " +
                std::to_string(i + 1) + "\nContent: " + values[i] + "\nUsrContent:" + (i == 2 ? " content_user_exit" : "") + "\n";
    text += block(kOctets, "OCTET_STRING", "after", "5");
    ASSERT_EQ(read(text), kInputOk) << err;
    const contentsitem& e = contents[kElement];
    // For a repeated item `contlength` holds the count and `content` stays null; lengths and
    // values of the occurrences are in `contlist`, in file order.
    EXPECT_EQ(e.contlength, 3);
    EXPECT_EQ(e.content, nullptr);
    ASSERT_NE(e.contlist, nullptr);
    EXPECT_EQ(octets(e.contlist[0].content, 1), Bytes{0x07});
    EXPECT_EQ(octets(e.contlist[1].content, 2), (Bytes{0x01, 0x2C}));
    EXPECT_EQ(octets(e.contlist[2].content, 1), Bytes{0xFF});
    EXPECT_EQ(e.contlist[1].contlength, 2);
    EXPECT_EQ(e.contlist[0].usrcontent, nullptr);
    EXPECT_EQ(e.contlist[2].usrcontent, &contentUserExit);
    // The item after the repeated one is read normally.
    EXPECT_EQ(contents[kOctets].contlength, 5);
}

TEST_F(Reader, TwelveOccurrences) {
    // These occurrences have no TableIndex or BaseType line, so their form comes from the item
    // that announced them. The values 0 to 11 equal their positions, which would expose a shifted
    // or overwritten entry.
    std::string text = "TableIndex: 70\nBaseType: INTEGER\nNumOfContents: 12\n";
    for (int i = 0; i < 12; ++i)
        text += "Item: o\nNumOfContents: 1\nContLength: 1\nContent: " + std::to_string(i) + "\nUsrContent:\n";
    ASSERT_EQ(read(text), kInputOk) << err;
    ASSERT_NE(contents[kElement].contlist, nullptr);
    EXPECT_EQ(contents[kElement].contlength, 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(octets(contents[kElement].contlist[i].content, 1), Bytes{static_cast<unsigned char>(i)});
}

// An unfilled skeleton has a blank after every colon: NumOfContents reads as
// 0, so each item is a repeated item without occurrences.
TEST_F(Reader, UnfilledSkeletonMakesEmptyRepeatedItems) {
    std::string skeleton = "\n**** Pre-formatted input block for module Fixture ****\n\n";
    for (int index : {kInt, kOctets, kSeqOf})
        skeleton += "*******************************************************************************\n"
                    "Item: Fixture_x_INTEGER\nTableIndex: " + std::to_string(index) +
                    "\nBaseType: INTEGER\nNumOfContents: \nContLength: \nContent: \nUsrContent: \n"
                    "*******************************************************************************\n";
    ASSERT_EQ(read(skeleton), kInputOk) << err;
    // Three skeleton blocks in a row show that a count of 0 ends the item at once. Were the next
    // Item line taken for an occurrence, its TableIndex would be ignored and the later entries
    // would still have `contlength` -1.
    for (int index : {kInt, kOctets, kSeqOf}) {
        EXPECT_EQ(contents[index].contlength, 0);
        EXPECT_EQ(contents[index].contlist, nullptr);
        EXPECT_EQ(contents[index].content, nullptr);
    }
}

// A SEQUENCE OF count selects ContList entries up to count - 1; a shorter
// ContList is widened with empty entries so that none is read past its end.
TEST_F(Reader, ContListCoversTheSequenceOfCount) {
    // Offset 60 holds the SEQUENCE_OF record with count 5, and the ContList at offset 70 has two
    // occurrences. It must therefore reach entry 4, with entries 2 to 4 looking like untouched
    // ones.
    std::string text = "TableIndex: 60\nContLength: 5\nContent: x\n"
                       "TableIndex: 70\nBaseType: INTEGER\nNumOfContents: 2\n";
    for (int i = 0; i < 2; ++i) text += "Item: o\nNumOfContents: 1\nContLength: 1\nContent: 4\nUsrContent:\n";
    ASSERT_EQ(read(text), kInputOk) << err;
    const contlistitem* list = contents[kElement].contlist;
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list[1].content, nullptr);
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(list[i].content, nullptr);
        EXPECT_EQ(list[i].usrcontent, nullptr);
        EXPECT_EQ(list[i].contlength, -1);
    }
}

// An imported SEQUENCE OF is encoded with its own module's offset into the
// same array; its count widens the ContLists as well.
TEST_F(Reader, ContListCoversTheCountOfAnImportedSequenceOf) {
    std::vector<unsigned char> other(kTableSize, meta::RESERVED_46);
    // Offset 150 is filler in the fixture's own table, so just the linked module can show that the
    // ContLength of 4 there is a SEQUENCE OF count.
    other[150] = meta::SEQUENCE_OF;
    moddef imported{};
    imported.metatbl = other.data();
    imported.tblsize = kTableSize;
    module.next = &imported;
    std::string text = "TableIndex: 150\nContLength: 4\nTableIndex: 70\nBaseType: INTEGER\nNumOfContents: 2\n";
    for (int i = 0; i < 2; ++i) text += "Item: o\nNumOfContents: 1\nContLength: 1\nContent: 4\nUsrContent:\n";
    ASSERT_EQ(read(text), kInputOk) << err;
    // `imported` and its table live in this test body, and TearDown later passes `module` to
    // ZELfreeContentsArray, so the link has to be gone by then.
    module.next = nullptr;
    const contlistitem* list = contents[kElement].contlist;
    ASSERT_NE(list, nullptr);
    // Entry 3 is the last one that a count of 4 can select; the file supplied entries 0 and 1.
    EXPECT_EQ(list[3].content, nullptr);
    EXPECT_EQ(list[3].contlength, -1);
}

// Leaves an INTEGER item open at offset 70, ready for a NumOfContents or value line. It is a
// std::string so that + can join it with literals.
const std::string kHead = "TableIndex: 70\nBaseType: INTEGER\n";

TEST_F(Reader, EndOfFileInsideARepeatedItemEndsTheFile) {
    // The second occurrence breaks off after its Content line and the third is missing altogether.
    // What was read up to the end is kept, and the entry without an occurrence is empty.
    ASSERT_EQ(read("TableIndex: 70\nBaseType: INTEGER\nNumOfContents: 3\nItem: o\nNumOfContents: 1\n"
                   "ContLength: 1\nContent: 9\nUsrContent:\nItem: o\nContent: 8\n"),
              kInputOk) << err;
    const contlistitem* list = contents[kElement].contlist;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(octets(list[0].content, 1), Bytes{9});
    EXPECT_EQ(octets(list[1].content, 1), Bytes{8});
    EXPECT_EQ(list[2].content, nullptr);
}

// A count above the occurrences that follow is kept as the item's count; the
// missing occurrences stay empty, however small the file.
TEST_F(Reader, CountLargerThanTheOccurrencesOfASmallFile) {
    // 2000000000 still fits an int, so it passes the range check and is kept as the item's count.
    // The check below stays with entry 0, because the length of the list cannot be inferred from
    // that count.
    for (const char* count : {"12", "2000000000"}) {
        ASSERT_EQ(read(kHead + "NumOfContents: " + count + "\nItem: o\nNumOfContents: 1\nContLength: 1\nContent: 9\nUsrContent:\n"),
                  kInputOk) << count << err;
        EXPECT_NE(out.find("Array successfull filled. End of file reached.\n"), std::string::npos);
        EXPECT_EQ(contents[kElement].contlength, std::stoi(count));
        const contlistitem* list = contents[kElement].contlist;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(octets(list[0].content, 1), Bytes{9});
    }
    // The ContList covers a SEQUENCE OF count past the occurrences given.
    ASSERT_EQ(read("TableIndex: 60\nContLength: 12\n" + kHead + "NumOfContents: 12\nItem: o\nUsrContent:\n"), kInputOk) << err;
    // The count of 12 at offset 60 is what guarantees that entry 11 exists and may be looked at.
    const contlistitem* list = contents[kElement].contlist;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[11].content, nullptr);
    EXPECT_EQ(list[11].contlength, -1);
}

// `message` is compared as a beginning because the error texts are written as perror does, with
// the system's own text after them.
struct BadCase {
    const char* name;
    std::string text;
    int code;
    const char* message;  // beginning of what goes to standard error
};

class BadInput : public Reader, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInput, IsRejectedWithItsCode) {
    const BadCase& c = GetParam();
    EXPECT_EQ(read(c.text), c.code);
    // With a start position of 0, `rfind` can match at the very beginning or not at all, so this
    // is a prefix test.
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
    EXPECT_EQ(out.find("Array successfull filled"), std::string::npos);
}

// Numbers must be checked before they are narrowed: 4294967296 is 2 to the 32nd and would become 0
// in a 32-bit int, a valid count. ContLength is tried both before and after Content, so the
// comparison has to work in either order; 6 exceeds even the 5 octets of "abc", its newline and
// the terminating zero. In EndAfterContinuedContent 9 + 71 characters put a letter in column 80,
// and the file ends where the continuation should start.
INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    ::testing::Values(
        BadCase{"NoColon", "TableIndex 10\n", kInputKeyword, "Identifier not recognized"},
        BadCase{"UnknownKeyword", "Value: 10\n", kInputKeyword, "Identifier not recognized"},
        BadCase{"KeywordShorterThanItsName", "Ite: x\n", kInputKeyword, "Identifier not recognized"},
        BadCase{"IndentedKeyword", " Item: x\n", kInputKeyword, "Identifier not recognized"},
        BadCase{"CarriageReturnOnlyLine", "\r\n", kInputKeyword, "Identifier not recognized"},
        BadCase{"OccurrenceCountNot1", kHead + "NumOfContents: 2\nItem: o\nNumOfContents: 2\n", kInputOccurrence,
                "NumOfContent must be equal 1"},
        BadCase{"OccurrenceCountBlank", kHead + "NumOfContents: 2\nItem: o\nNumOfContents: \n", kInputOccurrence,
                "NumOfContent must be equal 1"},
        BadCase{"EndAfterContinuedContent", "TableIndex: 50\nContent: " + std::string(71, 'a'), kInputContinued,
                "End of file after a continued Content line"},
        BadCase{"TableIndexPastTheArray", "TableIndex: 200\n", kInputValue, "TableIndex outside the contents array"},
        BadCase{"TableIndexNegative", "TableIndex: -1\n", kInputValue, "TableIndex outside the contents array"},
        BadCase{"TableIndexHuge", "TableIndex: 99999999999999999999999\n", kInputValue, "TableIndex outside the contents array"},
        BadCase{"ValueBeforeTableIndex", "BaseType: INTEGER\nContent: 5\n", kInputValue, "Item value before its TableIndex"},
        BadCase{"NegativeCount", kHead + "NumOfContents: -4\n", kInputValue, "NumOfContents out of range"},
        BadCase{"CountPastInt", kHead + "NumOfContents: 4294967296\n", kInputValue, "NumOfContents out of range"},
        BadCase{"CountPastLongLong", kHead + "NumOfContents: 99999999999999999999999\n", kInputValue, "NumOfContents out of range"},
        BadCase{"ContLengthPastInt", kHead + "ContLength: 4294967296\n", kInputValue, "ContLength out of range"},
        BadCase{"IntegerPastInt", kHead + "Content: 2147483648\n", kInputValue, "INTEGER value out of range"},
        BadCase{"OidOneComponent", "TableIndex: 40\nBaseType: OBJECT_IDENTIFIER\nContent: 1\n", kInputValue,
                "OBJECT IDENTIFIER value not valid"},
        BadCase{"OidNoComponents", "TableIndex: 40\nBaseType: OBJECT_IDENTIFIER\nContent: \n", kInputValue,
                "OBJECT IDENTIFIER value not valid"},
        BadCase{"OidNotANumber", "TableIndex: 40\nBaseType: OBJECT_IDENTIFIER\nContent: 1.two.3\n", kInputValue,
                "OBJECT IDENTIFIER component not valid"},
        BadCase{"OidNegative", "TableIndex: 40\nBaseType: OBJECT_IDENTIFIER\nContent: 1.2.-3\n", kInputValue,
                "OBJECT IDENTIFIER component not valid"},
        BadCase{"OidTooLong", "TableIndex: 40\nBaseType: OBJECT_IDENTIFIER\nContent: 1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21\n",
                kInputValue, "OBJECT IDENTIFIER with more than 20 components"},
        BadCase{"ContLengthPastTheContent", "TableIndex: 30\nBaseType: OCTET_STRING\nContent: abc\nContLength: 6\n", kInputValue,
                "ContLength larger than the Content"},
        BadCase{"ContLengthPastAnInteger", "TableIndex: 10\nBaseType: INTEGER\nContLength: 5\nContent: 1\n", kInputValue,
                "ContLength larger than the Content"},
        BadCase{"OccurrencePastItsContent", kHead + "NumOfContents: 1\nContLength: 2\n" + kHead +
                "NumOfContents: 2\nItem: o\nNumOfContents: 1\nContLength: 9\nContent: 1\nUsrContent:\n", kInputValue,
                "ContLength larger than the Content"},
        BadCase{"SequenceOfCountTooLargeForContLists", "TableIndex: 60\nContLength: 2000000000\n" + kHead +
                "NumOfContents: 1\nNumOfContents: 2\nItem: o\nNumOfContents: 1\nUsrContent:\n", kInputValue,
                "SEQUENCE OF count out of range"},
        // Many ContLists, each widened to a count that alone is allowed.
        BadCase{"TooManyContListsToWiden", [] {
                    std::string t = "TableIndex: 60\nContLength: 10000\n";
                    // Ten items with two occurrences each would be widened to 10000 entries,
                    // 100000 in all, so the limit has to hold for the sum over the ContLists and
                    // not for one list at a time.
                    for (int i = 100; i < 110; ++i)
                        t += "TableIndex: " + std::to_string(i) + "\nNumOfContents: 2\nItem: o\nUsrContent:\nItem: o\nUsrContent:\n";
                    return t;
                }(), kInputValue, "SEQUENCE OF count out of range"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST_F(Reader, ContLengthForAConstructedItemIsNotALength) {
    // SEQUENCE OF counts and ANY offsets are no octet counts of the Content.
    ASSERT_EQ(read("TableIndex: 60\nContent: x\nContLength: 40000\nTableIndex: 80\nContent: y\nContLength: 100\n"), kInputOk) << err;
    // The text "x" with its newline and zero fills 3 octets, so 40000 would be refused if it were
    // held against the Content as for an OCTET STRING.
    EXPECT_EQ(contents[kSeqOf].contlength, 40000);
}

TEST_F(Reader, MissingFileGivesCode1) {
    // The path must not exist, or the reader would get past opening the file and return another
    // result.
    std::remove(path.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(readTestInput(path.c_str(), contents, &module, pool), kInputOpen);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Can't open input file \n", 0), 0u);
}

TEST_F(Reader, ReadErrorGivesCode3) {
    testing::internal::CaptureStderr();
    // On Linux a directory can be opened for reading but the first read fails, which leads to code
    // 3 where a missing file gives code 1.
    EXPECT_EQ(readTestInput("/tmp", contents, &module, pool), kInputRead);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Error processing file", 0), 0u);
}

// ---------------------------------------------------------------------------
// SEQUENCE OF counts against the size of the input file

// A module of three types:
//   0  TYPE_HEAD Outer  4 SEQUENCE_OF end 22  10 SEQUENCE_OF end 22  16 INTEGER end 22
//   22 TYPE_HEAD Refs   26 SEQUENCE_OF end 38  32 LOCAL_REFERENCE -> 0
//   38 TYPE_HEAD Self   42 SEQUENCE_OF end 54  48 LOCAL_REFERENCE -> 38
constexpr int kOuter = 0, kRefs = 22, kSelf = 38;
// A TYPE_HEAD takes 4 octets and the other records used here 6. Both kList and kInner end at 22,
// so the second SEQUENCE OF is the element of the first.
constexpr int kList = 4, kInner = 10, kRefList = 26, kSelfList = 42;
// The offsets above follow from the record sizes.
static_assert(kList == meta::after<meta::TYPE_HEAD>(kOuter) && kInner == meta::after<meta::SEQUENCE_OF>(kList) &&
              16 == meta::after<meta::SEQUENCE_OF>(kInner) && kRefs == meta::after<meta::INTEGER>(16) &&
              kRefList == meta::after<meta::TYPE_HEAD>(kRefs) && 32 == meta::after<meta::SEQUENCE_OF>(kRefList) &&
              kSelf == meta::after<meta::LOCAL_REFERENCE>(32) && kSelfList == meta::after<meta::TYPE_HEAD>(kSelf) &&
              48 == meta::after<meta::SEQUENCE_OF>(kSelfList) && 54 == meta::after<meta::LOCAL_REFERENCE>(48));

// Builds the three-type module by hand and leaves filling the counts to the tests, which set
// `contlength` directly; the reader plays no part here.
class Counts : public ::testing::Test {
protected:
    void SetUp() override {
        // The last record starts at 48 and takes 6 octets, so 54 is both the table's size and the
        // end reference of the Self list.
        table.assign(54, 0);
        // `ref` is the record's end reference or target, its second field.
        auto rec = [&](int at, uint8_t code, int ref) {
            table[at] = code;
            // The field's place comes from the record description, so one helper serves end
            // references and reference targets. A negative `ref` means there is nothing to write;
            // 0 cannot serve for that, as it is the offset of Outer and a real target.
            if (ref >= 0) meta::put16(table.data(), at + meta::kRecords[code].fields[1].offset, static_cast<uint16_t>(ref));
        };
        rec(kOuter, meta::TYPE_HEAD, -1);
        rec(kList, meta::SEQUENCE_OF, 22);
        rec(kInner, meta::SEQUENCE_OF, 22);
        rec(16, meta::INTEGER, 22);
        rec(kRefs, meta::TYPE_HEAD, -1);
        rec(kRefList, meta::SEQUENCE_OF, 38);
        rec(32, meta::LOCAL_REFERENCE, kOuter);
        rec(kSelf, meta::TYPE_HEAD, -1);
        rec(kSelfList, meta::SEQUENCE_OF, 54);
        rec(48, meta::LOCAL_REFERENCE, kSelf);
        module.modname = const_cast<char*>("Counts");
        module.metatbl = table.data();
        module.tblsize = static_cast<unsigned short>(table.size());
        ASSERT_EQ(ZELallocateContentsArray(&module, &contents), 0);
    }
    void TearDown() override {
        ZELfreeContentsArray(&module, contents);
        std::remove(path.c_str());
    }

    std::vector<unsigned char> table;
    moddef module{};
    contentsitem* contents = nullptr;
    std::string path = tempPath("counts");
};

// Offsets left out of `counts` keep the -1 they were allocated with, which asks for no elements:
// in CountAsAllocated the inner count of 5 therefore adds nothing and the bound is 1.
struct BoundCase {
    const char* name;
    int type;
    std::vector<std::pair<int, int>> counts;  // record offset, contlength
    long long bound;
};

class Bounds : public Counts, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(Bounds, CountsEveryStructureTheCountsAskFor) {
    for (auto [at, n] : GetParam().counts) contents[at].contlength = n;
    EXPECT_EQ(structureBound(&module, static_cast<unsigned short>(GetParam().type), contents, 1000000),
              GetParam().bound);
}

// A type head does not count, while a list, an element and a reference count as one each. In
// Nested, one outer element is the inner list and 5 integers, 6 structures, so 3 of them and the
// outer list make 19. In Recursive the reference back to Self counts once per element but is not
// followed again, which gives 1 + 1000.
INSTANTIATE_TEST_SUITE_P(
    Types, Bounds,
    ::testing::Values(
        // Nested counts multiply: 1 + 3 x (1 + 5 x 1).
        BoundCase{"Nested", kOuter, {{kList, 3}, {kInner, 5}}, 19},
        BoundCase{"NoElements", kOuter, {{kList, 0}, {kInner, 5}}, 1},
        BoundCase{"CountAsAllocated", kOuter, {{kInner, 5}}, 1},
        // A reference brings its type's structures along: 1 + 2 x (1 + 19).
        BoundCase{"ThroughAReference", kRefs, {{kRefList, 2}, {kList, 3}, {kInner, 5}}, 41},
        // A recursive type is walked once.
        BoundCase{"Recursive", kSelf, {{kSelfList, 1000}}, 1001},
        // Past the cap the bound says cap + 1, however large the product.
        BoundCase{"Saturates", kOuter, {{kList, 2147483647}, {kInner, 2147483647}}, 1000001}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// 1 + 300 x (1 + 300) = 90301 structures: more than a small file backs, fewer
// than the octets of a large one.
TEST_F(Counts, FileMustBackTheStructures) {
    contents[kList].contlength = 300;
    contents[kInner].contlength = 300;
    writeFile(path, "* small\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(checkCounts(path.c_str(), &module, kOuter, contents), kInputValue);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "SEQUENCE OF or SET OF counts too large for the input file: a file of 8 octets backs at most 65536 "
              "structures\n");
    // What the file contains is irrelevant to the check, just its size matters. At exactly 90301
    // octets it still backs 90301 structures, so the limit is inclusive.
    writeFile(path, std::string(90301, '\n'));
    EXPECT_EQ(checkCounts(path.c_str(), &module, kOuter, contents), kInputOk);
    // 1 + 300 x (1 + 200) = 60301 lies below the 65536 structures that are allowed whatever the
    // size, so the file of 8 octets passes now.
    contents[kInner].contlength = 200;  // 60301: within what every file backs
    writeFile(path, "* small\n");
    EXPECT_EQ(checkCounts(path.c_str(), &module, kOuter, contents), kInputOk);
}

class ContentExit : public ::testing::Test {
protected:
    void TearDown() override {
        // The open file is state shared by the whole program. The exit closes it at the end of the
        // data, and contentFile() is then null; closing it here is for tests that stop earlier,
        // and resetting the pointer keeps the next test from finding a closed file.
        if (contentFile() != nullptr) std::fclose(contentFile());
        setContentFile(nullptr);
        std::remove(path.c_str());
    }
    // Calls the exit over `data` written to the content file until it marks
    // the last piece (at most four calls); the sizes of the pieces, and
    // their octets appended to `got`.
    void readPieces(const std::string& data, std::vector<unsigned>& sizes, std::string& got) {
        // The assertions require a void function, so results go out through the parameters, and
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop when one of them fails.
        writeFile(path, data);
        setContentFile(std::fopen(path.c_str(), "rb"));
        unsigned char* piece = nullptr;
        unsigned int length = 0;
        unsigned char last = 0;
        while (!last) {
            ASSERT_EQ(contentUserExit(&piece, &length, &last), 0);
            sizes.push_back(length);
            // The octets are copied before the next call, so the check does not depend on how long
            // a piece stays valid.
            got.append(reinterpret_cast<char*>(piece), length);
            // Ends the loop if the exit never marks a last piece; the largest data used here needs
            // three calls.
            ASSERT_LT(sizes.size(), 5u);
        }
    }
    std::string path = tempPath("content");
};

TEST_F(ContentExit, HandsOutPiecesOfTenAndClosesAtTheEnd) {
    std::string data;
    // The letters A to Y differ from one another, so a lost, repeated or swapped piece would show.
    // The short third piece of 5 is the one marked as last.
    for (int i = 0; i < 25; ++i) data.push_back(static_cast<char>('A' + i));
    std::vector<unsigned> sizes;
    std::string got;
    ASSERT_NO_FATAL_FAILURE(readPieces(data, sizes, got));
    EXPECT_EQ(sizes, (std::vector<unsigned>{10, 10, 5}));
    EXPECT_EQ(got, data);
    EXPECT_EQ(contentFile(), nullptr);
    // Read to its end and closed: a second item gets nothing from it.
    unsigned char* piece = nullptr;
    unsigned int length = 0;
    unsigned char last = 0;
    testing::internal::CaptureStdout();
    EXPECT_NE(contentUserExit(&piece, &length, &last), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "content file not available\n");
}

TEST_F(ContentExit, ExactMultipleOfTenEndsWithAnEmptyLastPiece) {
    std::vector<unsigned> sizes;
    std::string got;
    ASSERT_NO_FATAL_FAILURE(readPieces(std::string(20, 'x'), sizes, got));
    // After 20 octets the second piece is full and not yet marked as last; a third call delivers 0
    // octets with the mark. Users of the exit must therefore accept an empty last piece.
    EXPECT_EQ(sizes, (std::vector<unsigned>{10, 10, 0}));
}

TEST_F(ContentExit, WithoutAContentFileTheExitFails) {
    unsigned char* piece = nullptr;
    unsigned int length = 0;
    unsigned char last = 0;
    testing::internal::CaptureStdout();
    EXPECT_NE(contentUserExit(&piece, &length, &last), 0);
    // Fetching the text ends the capture, which would otherwise stay active; the message itself is
    // compared in HandsOutPiecesOfTenAndClosesAtTheEnd.
    testing::internal::GetCapturedStdout();
}

struct CompareCase {
    const char* name;
    std::string encoded, decoded;
    bool match;
    std::string printed;
};

class Compare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(Compare, PrintsTheOutcome) {
    const CompareCase& c = GetParam();
    std::string a = tempPath("a"), b = tempPath("b"), o = tempPath("o");
    writeFile(a, c.encoded);
    writeFile(b, c.decoded);
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    // Opened for writing and reading, because the comparison writes its messages to the stream and
    // the test reads them back from it.
    FILE* fo = std::fopen(o.c_str(), "w+b");
    // Not fatal, so that after a mismatch the files are still closed and removed below.
    EXPECT_EQ(compareStreams(fa, fb, fo), c.match);
    // C requires a repositioning between writing and reading on the same stream; it also brings
    // the position back to the first message.
    std::rewind(fo);
    char buf[512];
    size_t n = std::fread(buf, 1, sizeof buf, fo);
    EXPECT_EQ(std::string(buf, n), c.printed);
    std::fclose(fa);
    std::fclose(fb);
    std::fclose(fo);
    std::remove(a.c_str());
    std::remove(b.c_str());
    std::remove(o.c_str());
}

// Positions are counted from 1, so a difference at index 4 is reported as 5. When one stream is a
// beginning of the other, the messages tell which one ended and give no position. The texts are
// compared exactly, blanks and newlines included. Sample data must not contain a zero octet, since
// a std::string made from a literal stops there.
INSTANTIATE_TEST_SUITE_P(
    Streams, Compare,
    ::testing::Values(
        CompareCase{"Equal", "\x30\x03\x02\x01\x05", "\x30\x03\x02\x01\x05", true, "\n THE STREAMS MATCH.\n"},
        CompareCase{"BothEmpty", "", "", true, "\n THE STREAMS MATCH.\n"},
        CompareCase{"DifferInFifth", "abcdXf", "abcdYf", false,
                    "The encoded data stream does NOT match thedecoded data stream in position 5 \n"},
        CompareCase{"EncodedShorter", "abc", "abcd", false,
                    "End of file of encoded data stream file reached.\n"
                    "End of file of decoded data stream file NOT reached.\n\n The streams do NOT match \n"},
        CompareCase{"DecodedShorter", "abcd", "abc", false,
                    "End of file of encoded data stream NOT file reached.\n"
                    "End of file of decoded data stream file reached.\n\n The streams do NOT match \n"}),
    [](const ::testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

}  // namespace
