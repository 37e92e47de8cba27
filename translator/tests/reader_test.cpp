// Table-file reader: limits of the format, damaged files, index order.
#include <gtest/gtest.h>

#include "support.h"

using namespace zt;

namespace {

// Symbol table: 0 GLOBAL-MODULE, 14 M, 16 T, 18 INTEGER, 26 a; length 28.
const std::string kHead = std::string(kVersionLine) +
                          "symbol table len: 28\nsymbol table name: M\nGLOBAL-MODULE\nM\nT\nINTEGER\na\n";
// The three records take 4, 6 and 8 bytes, so they start at bytes 0, 4 and 10 and the block is 18
// bytes long. References count records, not bytes, and 3, one past the last record, stands for the
// end of the block. Later tests damage this text by searching for pieces of it, so rewording it
// can make those searches miss.
const std::string kModule =
    "module: M\nnumber of elements: 3\n-2 type: T\n2 16\n3 18 2\n-2 value: a\n39 26 3 3\n-1\n"
    "types/values/tables: 2\n0\n2\nimports: 1\n14 16\nexports: 1\n16 0\nModule: M\n14\nimplicit\n";

// The expected start of a module file made from kHead: the version line, the length 28 as two
// bytes with the low byte first, then the symbols with a zero byte where the table has a newline.
// The explicit lengths are needed because a string built from a plain literal stops at its first
// zero byte.
std::string headerDat() {
    std::string symbols("GLOBAL-MODULE\0M\0T\0INTEGER\0a\0", 28);
    return std::string(kVersionLine) + std::string("\x1c\x00", 2) + symbols;
}

// Changes the first match only. When the piece is missing, the test is marked as failed but the
// text comes back unchanged, so the caller carries on with undamaged input.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Pins the whole binary layout of one module, with record references turned into byte offsets.
TEST(Reader, ValidModuleBytes) {
    Translation t = translateText(kHead + kModule);
    ASSERT_EQ(t.result, 0) << t.err;
    EXPECT_EQ(t.err, "");
    // S=18: TYPE_HEAD, INTEGER (end -> 10), VALUE_HEAD (both -> 18 = size);
    // index sorted T(0) < a(10); import, export, name offset, implicit.
    const char bytes[] = "\x12\x00"
                       "\x02\x00\x10\x00"
                       "\x03\x00\x12\x00\x0a\x00"
                       "\x27\x00\x1a\x00\x12\x00\x12\x00"
                       "\x02\x00\x00\x00\x0a\x00"
                       "\x01\x00\x0e\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                       "\x01\x00\x10\x00\x00\x00"
                       "\x0e\x00\x00"
                       "\xff\xff";
    // sizeof also counts the zero byte that ends the literal; without it, 49 module bytes and the
    // two bytes of the end marker remain.
    std::string module(bytes, sizeof bytes - 1);
    EXPECT_EQ(t.dat, headerDat() + module);
}

TEST(Reader, ModuleWithoutRecords) {
    Translation t = translateText(kHead + "module: E\nnumber of elements: 0\n-1\ntypes/values/tables: 0\n"
                                          "imports: 0\nexports: 1\n16 0\nModule: E\n14\nimplicit\n");
    ASSERT_EQ(t.result, 0) << t.err;
    // S = 0, M = 0, K = 0, E = 1 (offset of index 0 = N is the size, 0).
    EXPECT_EQ(t.dat, headerDat() + std::string("\0\0\0\0\0\0\x01\0\x10\0\0\0\x0e\0\0\xff\xff", 17));
    // The closing 0 element is written even without records, so the array still has an
    // initializer.
    EXPECT_NE(t.c.find("mtok E_tbl[] = {\n  0};\n"), std::string::npos) << t.c;
}

TEST(Reader, AnyWhiteSpaceBetweenNumbers) {
    Translation a = translateText(kHead + kModule);
    // Both edits stay between operands: a tab, a blank line and leading spaces in the INTEGER
    // record, a carriage return with newline in the head record.
    Translation b = translateText(kHead + replaced(replaced(kModule, "3 18 2\n", "3\t18\n\n  2 \n"), "2 16", "2\r\n16"));
    ASSERT_EQ(b.result, 0) << b.err;
    // Equal module files show that line breaks carry no meaning inside a record.
    EXPECT_EQ(a.dat, b.dat);
}

// Damaged files are rejected with ZELT0412 and result 4, and nothing of the
// damaged module reaches any output, whether it is the first or a later one.
struct DamageCase {
    // Names the case in the trace of a failing check.
    const char* what;
    std::string module;     // the damaged module block
    // Searched for as a part of the error text, because the line number printed before it depends
    // on where the module stands in the file.
    const char* message;    // expected error output
};

// Each case breaks kModule in one place, by swapping a piece of it or by cutting the text short.
// The limits differ by kind of number: with three records, a reference or an export index may be 0
// to 3, as 3 means the end, while an index entry must name a real record, 0 to 2, and that record
// must be a head.
std::vector<DamageCase> damageCases() {
    const std::string& m = kModule;
    // Some counts are caught only by what follows them. With imports raised to 3, the first entry
    // reads 14 16 and the second meets the word exports where a number is due, hence the message
    // about an offset that is not a number.
    return {
        {"fewer records than declared", replaced(m, "elements: 3", "elements: 4"),
         "the records of module M number 3, not the 4 declared"},
        {"more records than declared", replaced(m, "elements: 3", "elements: 2"),
         "more records than the 2 declared"},
        {"negative record count", replaced(m, "elements: 3", "elements: -3"),
         "the number of elements of module M is -3, outside 0..65535"},
        {"huge record count", replaced(m, "elements: 3", "elements: 4294967296"),
         "the number of elements of module M is 4294967296, outside 0..65535"},
        {"absurd record count", replaced(m, "elements: 3", "elements: 999999999999999999999"),
         "the number of elements of module M is out of range"},
        {"reference beyond the block", replaced(m, "3 18 2", "3 18 4"),
         "record 1 of module M: reference to record 4 outside 0..3"},
        {"name offset beyond the symbol table", replaced(m, "2 16", "2 28"),
         "record 0 of module M: name offset 28 outside the symbol table"},
        {"missing operand", replaced(m, "3 18 2\n-2", "3 18\n-2"), "record 1 (INTEGER) of module M: operand out of range"},
        {"non-numeric operand", replaced(m, "3 18 2", "3 18 two"), "record 1 (INTEGER) of module M: not a number"},
        {"operand too large", replaced(m, "3 18 2", "3 70000 2"), "record 1 (INTEGER) of module M: operand out of range"},
        {"non-numeric record code", replaced(m, "3 18 2", "three 18 2"),
         "record 1 of module M: a record code is not a number"},
        {"assignment name missing", m.substr(0, m.find("-2 type:") + 9),
         "the file ends before an assignment name"},
        {"ends inside the records", m.substr(0, m.find("3 18 2") + 4), "record 1 (INTEGER) of module M: missing operand"},
        {"ends after the records", m.substr(0, m.find("types/")),
         "the file ends before the number of types, values and tables of module M"},
        {"ends inside the index", m.substr(0, m.find("2\nimports")), "the file ends before index entry 1"},
        {"index entry beyond the records", replaced(m, "0\n2\nimports", "0\n3\nimports"),
         "index entry 1 of module M: record 3 outside 0..2"},
        {"index entry not a head record", replaced(m, "0\n2\nimports", "0\n1\nimports"),
         "index entry 1 of module M: record 1 is INTEGER, not a head record"},
        {"negative index count", replaced(m, "tables: 2", "tables: -2"),
         "the number of types, values and tables of module M is -2, outside 0..65535"},
        {"huge import count", replaced(m, "imports: 1", "imports: 65536"),
         "the number of imports of module M is 65536, outside 0..65535"},
        {"import count beyond the entries", replaced(m, "imports: 1", "imports: 3"),
         "an import's module name offset of module M is not a number"},
        {"import name offset beyond the symbol table", replaced(m, "14 16", "14 99"),
         "an import's symbol name offset of module M is 99, outside 0..27"},
        {"export index beyond the records", replaced(m, "16 0\nModule", "16 4\nModule"),
         "an export's record index of module M is 4, outside 0..3"},
        {"module name offset beyond the symbol table", replaced(m, "14\nimplicit", "28\nimplicit"),
         "the module name offset of module M is 28, outside 0..27"},
        {"ends before the tagging word", m.substr(0, m.find("implicit")),
         "the file ends before the default tagging of module M"},
        {"ends after the module word", "module: ", "the file ends before the module name"},
    };
}

TEST(Reader, DamagedFilesAreRejected) {
    Translation good = translateText(kHead + kModule);
    ASSERT_EQ(good.result, 0);
    // Cuts off the file header in front and the two end marker bytes behind, leaving just the
    // bytes of the one good module.
    const std::string goodModuleDat = good.dat.substr(headerDat().size(), good.dat.size() - headerDat().size() - 2);
    for (const DamageCase& c : damageCases()) {
        // The second pass puts an intact module first, to show that it stays in the output while
        // the damaged one behind it leaves nothing.
        for (int position = 0; position < 2; ++position) {
            std::string before = position == 0 ? "" : kModule;
            Translation t = translateText(kHead + before + c.module);
            SCOPED_TRACE(std::string(c.what) + (position == 0 ? " (first module)" : " (second module)"));
            EXPECT_EQ(t.result, 4);
            // rfind with position 0 matches at the very start only, so this is a prefix test.
            EXPECT_EQ(t.err.rfind("ZELT0412 Damaged table file, line ", 0), 0u) << t.err;
            EXPECT_NE(t.err.find(c.message), std::string::npos) << t.err;
            EXPECT_EQ(t.err.back(), '\n');
            // No end marker, no part of the damaged module.
            EXPECT_EQ(t.dat, headerDat() + (position == 0 ? "" : goodModuleDat));
            // Both modules are named M, so the tables in the C output have to be counted; finding
            // one would not tell which module wrote it.
            size_t tables = 0;
            for (size_t at = t.c.find("mtok M_tbl"); at != std::string::npos; at = t.c.find("mtok M_tbl", at + 1))
                ++tables;
            // The position equals the number of intact modules before the damaged one: 0 or 1.
            EXPECT_EQ(tables, static_cast<size_t>(position));
            // The header banner must be missing in the first pass and present in the second, so
            // the two sides are compared as truth values.
            EXPECT_EQ(t.h.find("Defined constants") == std::string::npos, position == 0);
        }
    }
}

TEST(Reader, DamagedHeaderLines) {
    struct Case {
        std::string table;
        const char* message;
    };
    const std::string v = kVersionLine;
    const Case cases[] = {
        {v, "line 2: the file ends before the symbol table length"},
        {v + "symbol table len: many\n", "line 2: the symbol table length is not a number"},
        {v + "symbol table len: -5\n", "line 2: the symbol table length is -5, below 1"},
        {v + "symbol table len: 99999999999999999999\n", "line 2: the symbol table length is out of range"},
        {v + "symbol table len: 28\n", "line 3: the file ends before the symbol table name"},
        {v + "symbol table len: 28\nsymbol table name: M\nGLOBAL-MODULE\n",
         "line 4: the file ends inside the symbol table (14 of 27 characters)"},
        {kHead + "module: M\nnumber of elements: 1\n-2 type: T\n2 16\n",
         "line 13: the file ends inside the records of module M"},
    };
    for (const Case& c : cases) {
        Translation t = translateText(c.table);
        EXPECT_EQ(t.result, 4);
        EXPECT_EQ(t.err, std::string("ZELT0412 Damaged table file, ") + c.message + "\n");
    }
}

// The match is exact: a trailing blank or a carriage return is enough to reject the file, and the
// message shows it between the quotes.
TEST(Reader, VersionLine) {
    struct Case {
        std::string table;
        const char* found;
    };
    const Case cases[] = {
        {"", ""},
        {"Kodrex version 1.00 - 4172-309 \n", "Kodrex version 1.00 - 4172-309 "},
        {"Kodrex version 1.00 - 4172-309\r\n", "Kodrex version 1.00 - 4172-309\r"},
        // Longer than 49 characters: only the first 49 are compared and shown.
        {"Kodrex version 1.00 - 4172-309 with a very long tail that goes on\n",
         "Kodrex version 1.00 - 4172-309 with a very long t"},
    };
    for (const Case& c : cases) {
        Translation t = translateText(c.table);
        EXPECT_EQ(t.result, 4);
        EXPECT_EQ(t.err, std::string("ZELT0401 Incorrect table file version. Expected "
                                     "'Kodrex version 1.00 - 4172-309'. Found '") +
                             c.found + "'.\n");
        // Nothing is written before the version line has been accepted.
        EXPECT_EQ(t.dat, "");
    }
}

TEST(Reader, SymbolTableLimit) {
    // 14 bytes go to GLOBAL-MODULE with its terminator and one to the terminator of this symbol,
    // so the total is exactly 65535.
    std::string big(65535 - 15, 'x');
    Translation ok = translateText(std::string(kVersionLine) + "symbol table len: 65535\nsymbol table name: G\n" +
                                   "GLOBAL-MODULE\n" + big + "\n");
    ASSERT_EQ(ok.result, 0) << ok.err;
    // Version line, two length bytes, symbols and end marker; there are no modules in between.
    EXPECT_EQ(ok.dat.size(), 31u + 2 + 65535 + 2);
    EXPECT_EQ(ok.dat.substr(31, 2), "\xff\xff");
    EXPECT_EQ(ok.dat.substr(ok.dat.size() - 4), std::string("x\0\xff\xff", 4));

    // No symbols follow the length, so this message can only come if the limit is checked before
    // they are read.
    Translation over = translateText(std::string(kVersionLine) + "symbol table len: 65536\n");
    EXPECT_EQ(over.result, 4);
    EXPECT_EQ(over.err, "ZELT0402 Symbol table is 65536 characters, the maximum allowed is 65535\n");
    EXPECT_EQ(over.dat, kVersionLine);  // the version line is already written
}

// A module block of one TYPE_HEAD and OID values adding up to `size` bytes.
std::string moduleOfSize(size_t size) {
    // The head record takes 4 bytes and each value record its code, a length byte and up to 255
    // content bytes. For 65535, 65531 bytes are left: 254 full records of 257 bytes make 65278,
    // and a last one with 251 content bytes fills the remaining 253. The size must be at least 4,
    // and the rest after the full records must not be 1, since a record needs two bytes.
    std::string records = "-2 type: T\n2 16\n";
    size_t left = size - 4;
    int n = 1;
    while (left > 0) {
        // The length is held in one byte, which caps the content at 255.
        size_t bytes = std::min<size_t>(left - 2 > 255 ? 255 : left - 2, 255);
        records += "33 " + std::to_string(bytes);
        for (size_t i = 0; i < bytes; ++i) records += " 1";
        records += "\n";
        left -= bytes + 2;
        ++n;
    }
    // The record count is known only after the loop, so the heading is put in front of the
    // finished records here.
    return "module: M\nnumber of elements: " + std::to_string(n) + "\n" + records +
           "-1\ntypes/values/tables: 1\n0\nimports: 0\nexports: 0\nModule: M\n14\nexplicit\n";
}

TEST(Reader, MetatableLimit) {
    Translation ok = translateText(kHead + moduleOfSize(65535));
    ASSERT_EQ(ok.result, 0) << ok.err;
    EXPECT_EQ(ok.dat.substr(headerDat().size(), 2), "\xff\xff");  // S = 65535
    // After the 65535 table bytes come five two-byte fields (index count, its one entry, import
    // count, export count, name offset), one tagging byte and the end marker.
    EXPECT_EQ(ok.dat.size(), headerDat().size() + 2 + 65535 + 2 + 2 + 2 + 2 + 2 + 1 + 2);

    // 65536 bytes: ZELT0403; the module file ends behind the previous
    // module, without the end marker.
    Translation first = translateText(kHead + kModule);
    Translation over = translateText(kHead + kModule + moduleOfSize(65536));
    EXPECT_EQ(over.result, 4);
    EXPECT_EQ(over.err, "ZELT0403 Metatable size is 65536; the maximum is 65535\n");
    EXPECT_EQ(over.dat, first.dat.substr(0, first.dat.size() - 2));
}

// An unknown code ends with result 1 and no message, unlike a code that is not a number at all,
// which counts as damage with result 4. Even a value too long for any integer type belongs here.
TEST(Reader, RecordCodeOutsideRangeIsInternalError) {
    for (const char* code : {"46", "255", "-3", "99999999999999999999"}) {
        // The bad code sits in the second module, so the first is complete by the time it is met.
        Translation t = translateText(kHead + kModule + replaced(kModule, "3 18 2", std::string(code) + " 18 2"));
        EXPECT_EQ(t.result, 1) << code;
        EXPECT_EQ(t.err, "") << code;
        // The completed module stays, the end marker follows it.
        Translation good = translateText(kHead + kModule);
        EXPECT_EQ(t.dat, good.dat) << code;
    }
}

TEST(Reader, GroupClosingOnEmptyNameStack) {
    // A SEQUENCE whose name offset is 0 sets a group end but names nothing,
    // so nothing was pushed when its group closes.
    std::string module =
        "module: M\nnumber of elements: 3\n-2 type: T\n2 16\n11 0 0 2\n18\n-1\n"
        "types/values/tables: 1\n0\nimports: 0\nexports: 0\nModule: M\n14\nexplicit\n";
    // Record 1 names record 2 as its end, and record 2 closes the group, which is when the missing
    // name is noticed.
    Translation t = translateText(kHead + module);
    EXPECT_EQ(t.result, 1);
    // The module is dropped whole, but with result 1 the end marker is still written.
    EXPECT_EQ(t.dat, headerDat() + "\xff\xff");

    // Without header and test-tool outputs no naming runs and the module is fine.
    MemStream err, dat;
    // A null stream stands for an output that is not wanted; only errors and the module file are
    // kept here.
    zel::table::Streams s{err.file(), dat.file(), nullptr, nullptr, nullptr};
    EXPECT_EQ(zel::table::translate(kHead + module, s), 0);
}

TEST(Reader, SymbolCharactersThatNeedEscapes) {
    // 14: a'b\c<TAB>d<0x80>; the C file must hold valid character constants,
    // and a tab, valid in one, is written as it is.
    std::string head = std::string(kVersionLine) + "symbol table len: 23\nsymbol table name: M\nGLOBAL-MODULE\na'b\\c\td\x80\n";
    // The second symbol has 8 characters and a terminator, which with the first 14 bytes gives the
    // declared 23.
    Translation t = translateText(head);
    ASSERT_EQ(t.result, 0) << t.err;
    EXPECT_NE(t.c.find("/*    14 */\t'a','\\'','b','\\\\','c','\t','d','\\200',\t'\\0'};\n"), std::string::npos) << t.c;
    // 33 is the 31-byte version line plus the two length bytes. The module file holds the raw
    // characters; escapes belong to the C text alone.
    EXPECT_EQ(t.dat.substr(33 + 14, 9), std::string("a'b\\c\td\x80\0", 9));
}

TEST(Reader, IndexOrderedByByteValue) {
    // Symbols: 0 GLOBAL-MODULE, 14 M, 16 b, 18 B, 20 a, 22 A, 24 INTEGER.
    std::string head = std::string(kVersionLine) +
                       "symbol table len: 32\nsymbol table name: M\nGLOBAL-MODULE\nM\nb\nB\na\nA\nINTEGER\n";
    std::string module =
        "module: M\nnumber of elements: 4\n-2 type: b\n2 16\n-2 type: B\n2 18\n-2 type: a\n2 20\n-2 type: A\n2 22\n"
        "-1\ntypes/values/tables: 4\n0\n1\n2\n3\nimports: 0\nexports: 0\nModule: M\n14\nexplicit\n";
    Translation t = translateText(head + module);
    ASSERT_EQ(t.result, 0) << t.err;
    // Each head record takes 4 bytes, so b, B, a and A start at 0, 4, 8 and 12. Byte order puts
    // capitals first, A B a b, which gives 12, 4, 8, 0; an order ignoring case would differ.
    EXPECT_NE(t.c.find("tbldex M_sym[] = {\n \n  12,\n  4,\n  8,\n  0};\n"), std::string::npos) << t.c;
}

}  // namespace

namespace {

// Random damage to a valid table file: every result is 0, 1 or 4 with a
// message, and a completed module file always ends with its end marker.
TEST(Reader, RandomDamageIsAlwaysAnswered) {
    const std::string valid = readFile(std::string(ZELTABLE_GOLDEN_DIR) + "/two_modules/table.tbl");
    ASSERT_FALSE(valid.empty());
    // The fixed seed makes each run damage the text in the same way, so a failure can be repeated.
    uint32_t seed = 12345;
    // Returns a number from 0 to n - 1, so n must not be 0. The unsigned product wraps by
    // definition, and the shift drops the lowest bits, which repeat quickly in a generator of this
    // kind.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    // Pieces chosen to hit the reader's edges: the block markers -1 and -2, both sides of the
    // 65535 limit, a code out of range, stray text and white space.
    const char* pieces[] = {"0", "9", "-1", "-2", "65535", "65536", "x", " ", "\n", "255", "46", "-2 type: X"};
    // Indexed by the result itself; slots 2 and 3 stay unused.
    int outcomes[5] = {};
    for (int round = 0; round < 3000; ++round) {
        std::string text = valid;
        int edits = 1 + static_cast<int>(next(3));
        // A cut at position 0 empties the text, and the next edit would then ask for a number
        // below 0 choices.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            size_t at = next(static_cast<uint32_t>(text.size()));
            switch (next(4)) {
                // Removes 1 to 6 characters, fewer near the end, where erase stops by itself.
                case 0: text.erase(at, 1 + next(6)); break;
                case 1: text.insert(at, pieces[next(std::size(pieces))]); break;
                case 2: text[at] = static_cast<char>('0' + next(10)); break;
                default: text.resize(at); break;
            }
        }
        Translation t = translateText(text);
        // Puts the whole damaged table into a failure message, so the case can be replayed.
        SCOPED_TRACE(text);
        // Must stop the test on failure, because the result is used as an array index next.
        ASSERT_TRUE(t.result == 0 || t.result == 1 || t.result == 4) << t.result;
        ++outcomes[t.result];
        if (t.result == 4) {
            ASSERT_EQ(t.err.rfind("ZELT04", 0), 0u) << t.err;
        }
        // Results 0 and 1 both finish the file with the marker; after result 4 it is deliberately
        // absent.
        if (t.result != 4 && t.dat.size() >= 2) {
            ASSERT_EQ(t.dat.substr(t.dat.size() - 2), "\xff\xff");
        }
    }
    // The damage reaches all three outcomes.
    EXPECT_GT(outcomes[0], 0);
    // Guards the test itself: if the edits stopped reaching an outcome, the checks above would
    // pass without trying it.
    EXPECT_GT(outcomes[1], 0);
    EXPECT_GT(outcomes[4], 0);
}

}  // namespace
