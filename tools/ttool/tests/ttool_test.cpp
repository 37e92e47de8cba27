// zelttool runs over schemas compiled by zelasn1 and translated by zeltable:
// parameters, file failures, library results, round trips and the shipped
// examples with their filled TEST TOOL input files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tool_test_support.h"
#include "zeled.h"

namespace {

// What one shell command left behind. The tests compare exact codes in status, or ask only for 0
// or more where the point is that the tool ended by itself instead of being killed by a signal.
struct Outcome {
    std::string out;
    std::string err;
    int status;  // exit code, or -1000 - signal when killed
};

// A file that is missing or cannot be opened gives an empty string, the same as an empty file.
// ShippedExamplesRoundTrip relies on this to skip examples that have no input file.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the file if it exists. Binary mode keeps the bytes exactly as given, and the stream
// closes on return, so a command started afterwards sees the complete text.
void writeAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Single quotes keep the shell from splitting on blanks or expanding characters such as the "?"
// that UsageText passes. The string itself must not contain a single quote, which would end the
// quoting early.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa". This matters for patterns that begin and end with a newline, since two
// neighbouring report lines may share one.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string h;
    // The loop variable is unsigned so that bytes from 0x80 up index the digit table correctly;
    // 0xfb gives 15 and 11, hence "fb". A signed char would shift to a negative index.
    for (unsigned char c : bytes) {
        h.push_back(digits[c >> 4]);
        h.push_back(digits[c & 15]);
    }
    return h;
}

// Fixture owning one work directory per test suite. Tests of a suite share it, so files of the
// same name are overwritten by the next run, and a test must read its results before it starts
// another run.
class Ttool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time apart. Suites within one
        // process reuse the same path, which works because each suite removes the directory before
        // the next one creates it; mkdir fails on an existing directory.
        dir = "/tmp/zelttool_e2e_" + std::to_string(getpid());
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    }
    static void TearDownTestSuite() {
        std::string cmd = "rm -rf " + quote(dir);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    // Runs a command in the work directory.
    static Outcome shell(const std::string& command) {
        // Stderr goes through a file so that it can be checked separately from the output in
        // run.out. The path is absolute because a command may change directory itself, as
        // DecodeOutputThatCannotBeOpened does. In a chain joined by && the redirection covers just
        // the last command.
        std::string errFile = dir + "/stderr.txt";
        zeltooltest::CommandOutput run =
            zeltooltest::runCommand("cd " + quote(dir) + " && " + command + " 2>" + quote(errFile));
        return Outcome{run.out, readAll(errFile), run.status};
    }

    // Compiles `source` as <name>.asn into <name>.dat and the skeleton <name>.tti.
    static void compile(const std::string& name, const std::string& source, bool zeld = false) {
        writeAll(dir + "/" + name + ".asn", source);
        // The schema compiler writes the .tbl file that the translator then reads, so the second
        // command depends on the first. /ZELD is added here, at compile time, for schemas that are
        // later encoded as zeld.
        Outcome c = shell(std::string(ZELASN1_PATH) + " " + name + ".asn /T" + name + ".tbl" + (zeld ? " /ZELD" : ""));
        // A failed ASSERT returns from compile() alone. The translator step is skipped, but the
        // calling test carries on and will fail on the files that were not produced.
        ASSERT_EQ(c.status, 0) << c.out;
        Outcome t = shell(std::string(ZELTABLE_PATH) + " /T" + name + ".tbl /D" + name + ".dat /S" + name + ".tti");
        ASSERT_EQ(t.status, 0) << t.out;
    }

    static Outcome ttool(const std::vector<std::string>& args) {
        std::string cmd = ZELTTOOL_PATH;
        // Each argument is quoted separately and so reaches the tool as exactly one parameter.
        // Their number matters: with six instead of seven the tool prints its usage text.
        for (const std::string& a : args) cmd += " " + quote(a);
        return shell(cmd);
    }

    // Standard round trip: <name>.dat, input file, trace, stream, encoding, type, content.
    static Outcome roundTrip(const std::string& name, const std::string& input, const std::string& type,
                             const std::string& encoding = "ber", const std::string& content = "NULL") {
        // All files of a run derive from `name`, so a second round trip with the same name
        // replaces the input, trace and stream of the first. Passing "NULL" as content runs the
        // tool without a content file.
        writeAll(dir + "/" + name + ".in", input);
        return ttool({name + ".dat", name + ".in", name + ".trc", name + ".str", encoding, type, content});
    }

    static std::string file(const std::string& name) { return readAll(dir + "/" + name); }

    static std::string dir;
};

std::string Ttool::dir;

// Rec carries most tests. Pick is used for a run with nothing to encode, Pair refers to Small
// twice, and the long names produce an Item line of more than 80 characters. Renaming a type or
// component changes the skeleton's item names, which SetUpTestSuite compares literally.
const char kSimple[] =
    "Simple DEFINITIONS ::= BEGIN\n"
    "  Rec ::= SEQUENCE {\n"
    "    id    INTEGER,\n"
    "    flag  BOOLEAN,\n"
    "    name  IA5String,\n"
    "    oid   OBJECT IDENTIFIER,\n"
    "    data  OCTET STRING OPTIONAL,\n"
    "    nums  SEQUENCE OF INTEGER\n"
    "  }\n"
    "  Pick ::= CHOICE { a INTEGER, b BOOLEAN }\n"
    "  Pair ::= SEQUENCE { first Small, second Small }\n"
    "  Small ::= INTEGER\n"
    "  Long-Named-Container-Type ::= SEQUENCE { a-component-with-a-rather-long-name INTEGER }\n"
    "END\n";

// Offsets of the Simple records, as the translator's skeleton gives them.
struct Index {
    int rec, id, flag, name, oid, data, seqof, element, pick, pair, small;
};

class SimpleRun : public Ttool {
protected:
    static void SetUpTestSuite() {
        // This function hides the one of the base class, so the work directory has to be created
        // explicitly before anything is compiled into it. The teardown is inherited.
        Ttool::SetUpTestSuite();
        compile("simple", kSimple);
        // Take the TableIndex of every item from the skeleton.
        std::istringstream skeleton(file("simple.tti"));
        std::string line, item;
        // An Item line comes before its TableIndex line, so the name is remembered until the index
        // arrives. The offsets 6 and 12 are the lengths of "Item: " and "TableIndex: ".
        while (std::getline(skeleton, line)) {
            if (line.rfind("Item: ", 0) == 0) item = line.substr(6);
            if (line.rfind("TableIndex: ", 0) != 0) continue;
            int index = std::stoi(line.substr(12));
            // The names must be compared in full: Simple_Rec_SEQUENCE is also the beginning of the
            // name of every component of Rec.
            if (item == "Simple_Rec_SEQUENCE") at.rec = index;
            else if (item == "Simple_Rec_SEQUENCE_id_INTEGER") at.id = index;
            else if (item == "Simple_Rec_SEQUENCE_flag_BOOLEAN") at.flag = index;
            else if (item == "Simple_Rec_SEQUENCE_name_CharacterString") at.name = index;
            else if (item == "Simple_Rec_SEQUENCE_oid_OBJECT_IDENTIFIER") at.oid = index;
            else if (item == "Simple_Rec_SEQUENCE_data_OCTET_STRING") at.data = index;
            else if (item == "Simple_Rec_SEQUENCE_nums_SEQUENCE_OF") at.seqof = index;
            else if (item == "Simple_Rec_SEQUENCE_nums_SEQUENCE_OF_INTEGER") at.element = index;
            else if (item == "Simple_Small_INTEGER") at.small = index;
        }
        // An index still at 0 means that its name was not found in the skeleton. Stopping here,
        // with the skeleton printed, is clearer than having every test fail on input blocks that
        // point to record 0.
        ASSERT_GT(at.element, 0) << file("simple.tti");
        ASSERT_GT(at.small, 0) << file("simple.tti");
    }

    // An item block; an empty content is written without the blank after
    // the colon, which would otherwise be the value.
    static std::string item(int index, const std::string& base, const std::string& length,
                            const std::string& content, const std::string& user = "") {
        // For a SEQUENCE_OF block, `length` holds the number of elements, not octets: recInput()
        // passes 3 for the three numbers. `user` names a user exit, such as content_user_exit,
        // which takes the value from the content file.
        return "Item: x\nTableIndex: " + std::to_string(index) + "\nBaseType: " + base +
               "\nNumOfContents: 1\nContLength: " + length + "\nContent:" + (content.empty() ? "" : " " + content) +
               "\nUsrContent: " + user + "\n";
    }

    // A complete Rec value: id -5, flag TRUE, name "hello", oid 1.2.840,
    // nums {7, 300, -1}, with `extra` appended.
    static std::string recInput(const std::string& extra = "") {
        // The lengths are those of the encoded values: 1.2.840 takes three octets, 40 * 1 + 2 = 42
        // (2a) and 840 = 6 * 128 + 72 (86 48). The optional data component is left out.
        std::string text = "* filled for Simple.Rec\n" + item(at.rec, "SEQUENCE", "", "") +
                           item(at.id, "INTEGER", "1", "-5") + item(at.flag, "BOOLEAN", "1", "true") +
                           item(at.name, "CharacterString", "5", "hello") +
                           item(at.oid, "OBJECT_IDENTIFIER", "3", "1.2.840") +
                           item(at.seqof, "SEQUENCE_OF", "3", "") +
                           "Item: nums\nTableIndex: " + std::to_string(at.element) +
                           "\nBaseType: INTEGER\nNumOfContents: 3\n";
        // The element block above announces three contents, so exactly three entries must follow,
        // each with NumOfContents 1. 300 needs two octets (012c), while 7 and -1 fit in one.
        const char* values[][2] = {{"1", "7"}, {"2", "300"}, {"1", "-1"}};
        for (auto& v : values)
            text += std::string("Item: n\nNumOfContents: 1\nContLength: ") + v[0] + "\nContent: " + v[1] + "\nUsrContent:\n";
        // A block for data passed as `extra` lands after nums, although the type declares data
        // before nums. Its TableIndex, not its place in the file, ties it to the component.
        return text + extra;
    }

    // A Rec whose nums count is `count`, every element taking the one value 7.
    static std::string bigList(const std::string& count) {
        // The element block gives NumOfContents 1, so the file stays equally short however large
        // the count is. BadInputFileEndsWithItsCode uses this to claim far more elements than the
        // input holds.
        return item(at.rec, "SEQUENCE", "", "") + item(at.id, "INTEGER", "1", "-5") +
               item(at.flag, "BOOLEAN", "1", "true") + item(at.name, "CharacterString", "5", "hello") +
               item(at.oid, "OBJECT_IDENTIFIER", "3", "1.2.840") + item(at.seqof, "SEQUENCE_OF", count, "") +
               item(at.element, "INTEGER", "1", "7");
    }

    static Index at;
};

// Starts with every index at 0, which the checks in SetUpTestSuite treat as not found.
Index SimpleRun::at{};

// The BER encoding of the Rec value of recInput(), written out by hand.
const std::string kRecBer =
    "301e" "0201fb" "010131" "160568656c6c6f" "06032a8648" "300a" "020107" "0202012c" "0201ff";

TEST_F(SimpleRun, BerRoundTripMatches) {
    Outcome r = roundTrip("simple", recInput(), "Rec");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Array successfull filled. End of file reached.\n"), std::string::npos);
    // 30 is the length of the SEQUENCE contents: 3 + 3 + 7 + 5 for id, flag, name and oid, and 12
    // for nums. The 32 bytes reported below include the two octets of the outer tag and length.
    EXPECT_NE(r.out.find("\nlength of encoded data: 30\n"), std::string::npos) << r.out;
    // The count appears twice because the value is written once from the tree built from the input
    // and once more from the decoded tree.
    EXPECT_EQ(count(r.out, "\nnumber of encoded bytes: 32\n"), 2) << r.out;
    EXPECT_NE(r.out.find("\nnumber of decoded bytes: 32\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nZELdecode OK\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n THE STREAMS MATCH.\n"), std::string::npos);
    // Library failures are reported with the words "return code", so their absence shows that none
    // was reported in the whole run.
    EXPECT_EQ(r.out.find("return code"), std::string::npos) << r.out;
    // The BOOLEAN appears as 010131: in BER any nonzero contents octet means TRUE, and this tool
    // writes 31.
    EXPECT_EQ(hex(file("simple.str")), kRecBer);
    EXPECT_EQ(file("usrdec1.out"), file("simple.str"));
    std::string trace = file("simple.trc");
    size_t encoded = trace.find("\n** trace of encoded ZEL structures tree **\n");
    size_t decoded = trace.find("\n** trace of decoded ZEL structures tree **\n");
    ASSERT_NE(encoded, std::string::npos);
    ASSERT_NE(decoded, std::string::npos);
    EXPECT_LT(encoded, decoded);
    // Once in the trace of the encoded tree and once in that of the decoded tree, which shows that
    // the value survived decoding.
    EXPECT_EQ(count(trace, "contents=300 ('012C'H)"), 2) << trace;
    EXPECT_EQ(count(trace, "{ 1 2 840}"), 2);
}

TEST_F(SimpleRun, BannerAndInvocationLine) {
    Outcome r = roundTrip("simple", recInput(), "Rec");
    zeltooltest::bannerEnd(r.out, "ZELTTOOL");
}

TEST_F(SimpleRun, ValueFromTheContentFile) {
    std::string data = "0123456789abcdefghijklmno";  // 25 octets: pieces of 10, 10, 5
    writeAll(dir + "/content.bin", data);
    Outcome r = roundTrip("simple", recInput(item(at.data, "OCTET_STRING", "25", "", "content_user_exit")), "Rec",
                          "ber", "content.bin");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\n THE STREAMS MATCH.\n"), std::string::npos) << r.out;
    std::string stream = file("simple.str");
    // 04 is the OCTET STRING tag and 19 the length, 25 in hexadecimal. The pieces read from the
    // content file must therefore end up as one unbroken string in the stream.
    EXPECT_NE(stream.find("\x04\x19" + data), std::string::npos) << hex(stream);
    // The 32 bytes of the plain Rec plus 2 + 25 for data. The SEQUENCE contents are then 57
    // octets, still below 128, so the outer length keeps its single octet.
    EXPECT_EQ(count(r.out, "\nnumber of encoded bytes: 59\n"), 2) << r.out;
}

// The input names the content exit while the content parameter stays at its default "NULL". The
// tree can still be built, since the length 25 is given; the failure shows up when the stream is
// written and the exit has to deliver octets.
TEST_F(SimpleRun, ContentExitWithoutAContentFileFailsTheStreamWrite) {
    Outcome r = roundTrip("simple", recInput(item(at.data, "OCTET_STRING", "25", "", "content_user_exit")), "Rec");
    EXPECT_GE(r.status, 0) << r.out << r.err;  // ended, not killed
    EXPECT_NE(r.out.find("content file not available\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nZELencber return code: -3\nmodule name: Simple\ntype name: Rec\n"), std::string::npos) << r.out;
}

TEST_F(SimpleRun, ContentFileReadErrorEndsTheRun) {
    // A directory opens for reading, but reading it fails.
    Outcome r = roundTrip("simple", recInput(item(at.data, "OCTET_STRING", "25", "", "content_user_exit")), "Rec",
                          "ber", dir);
    EXPECT_EQ(r.status, 255) << r.out << r.err;
    EXPECT_NE(r.out.find("error reading content file\n"), std::string::npos) << r.out;
}

TEST_F(SimpleRun, MissingMandatoryComponentIsReportedAndTheRunGoesOn) {
    // No id: the SEQUENCE stops at the id COMPONENT record, 4 bytes in front of
    // the INTEGER record.
    std::string input = recInput();
    // 12 is the length of "Content: -5\n". Only the id block has this value, so the first match is
    // the right one. The new line has no blank after the colon, because a blank would itself count
    // as the value.
    input.replace(input.find("Content: -5\n"), 12, "Content:\n");
    Outcome r = roundTrip("simple", input, "Rec");
    EXPECT_GE(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\nZELencode return code: -13\n\nmetatable type index where error occurred: " +
                         std::to_string(at.id - 4) + "\n"),
              std::string::npos)
        << r.out;
    // The length line comes after the encoding step, so finding it proves that the error did not
    // end the run.
    EXPECT_NE(r.out.find("\nlength of encoded data: "), std::string::npos) << r.out;
}

// A BOOLEAN written with no contents octets does not match its type when
// decoded: the failure is reported, "ZELdecode OK" still follows, and the
// whole decoded tree is traced and written again.
TEST_F(SimpleRun, DecodeMismatchIsReportedAndTheRunGoesOn) {
    std::string input = recInput();
    std::string flag = "BaseType: BOOLEAN\nNumOfContents: 1\nContLength: 1\n";
    ASSERT_NE(input.find(flag), std::string::npos);
    // Only the length changes; the Content line still says true. The encoder goes by ContLength
    // and writes the BOOLEAN without contents octets.
    input.replace(input.find(flag), flag.size(), "BaseType: BOOLEAN\nNumOfContents: 1\nContLength: 0\n");
    Outcome r = roundTrip("simple", input, "Rec");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::string report = "\nZELdecode return code: -1\nmetatable type index where error occurred: " +
                         std::to_string(at.flag) + "\nmodule name: ";
    size_t failed = r.out.find(report);
    ASSERT_NE(failed, std::string::npos) << r.out;
    // Each search starts where the previous one ended, so the order is tested as well: failure
    // report, then "ZELdecode OK", then the comparison.
    size_t ok = r.out.find("\nZELdecode OK\n", failed);
    EXPECT_NE(ok, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n THE STREAMS MATCH.\n", ok), std::string::npos) << r.out;
    std::string trace = file("simple.trc");
    size_t decoded = trace.find("\n** trace of decoded ZEL structures tree **\n");
    ASSERT_NE(decoded, std::string::npos);
    // The trace starts at the root, in front of the BOOLEAN, and goes on
    // past it to the SEQUENCE OF elements.
    EXPECT_NE(trace.find("\nSimple.Rec [UNIVERSAL 16] type=SEQUENCE log=31 ", decoded), std::string::npos) << trace;
    EXPECT_NE(trace.find("('012C'H)", decoded), std::string::npos) << trace;
}

// Untagged INTEGERs have no ZELD form: the encoder and the ZELD decoder fail,
// both are reported, and the run goes on to the comparison.
TEST_F(SimpleRun, ZeldFailuresAreReportedAndTheRunGoesOn) {
    Outcome r = roundTrip("simple", recInput(), "Rec", "zeld");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The encoder's code is fixed at -2, whereas for the decoder just the presence of a report is
    // required, whatever its number.
    EXPECT_NE(r.out.find("\nZELencode return code: -2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nZELdeczeld return code: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n The streams do NOT match \n"), std::string::npos) << r.out;
    std::string trace = file("simple.trc");
    EXPECT_NE(trace.find("\n** trace of decoded ZEL structures tree **\n"), std::string::npos);
}

TEST_F(SimpleRun, NothingEncodedEndsTheRun) {
    // The input consists of a comment line alone, so no alternative of the CHOICE has a value and
    // there is no tree to encode. The run has to stop before it prints a length.
    Outcome r = roundTrip("simple", "* nothing selected\n", "Pick");
    EXPECT_EQ(r.status, 255) << r.out;
    EXPECT_NE(r.out.find("\nno ZEL structures tree was built\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("length of encoded data"), std::string::npos);
}

// Both components reach the same INTEGER record, so both structures refer to
// one value block; releasing the tree must not release it twice.
TEST_F(SimpleRun, OneValueBlockSharedByTwoStructures) {
    Outcome r = roundTrip("simple", item(at.small, "INTEGER", "2", "258"), "Pair");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\n THE STREAMS MATCH.\n"), std::string::npos) << r.out;
    // 258 is 0102, so each component encodes as 02 02 01 02 and the SEQUENCE contents are 8
    // octets. The one input block supplies both.
    EXPECT_EQ(hex(file("simple.str")), "3008" "02020102" "02020102");
}

// The skeleton as the translator writes it, Item lines longer than 80
// characters included: read without error, and since its values are blanks
// every item is an empty repeated item, so nothing is encoded.
TEST_F(SimpleRun, UnfilledSkeletonIsAccepted) {
    std::string skeleton = file("simple.tti");
    // Makes sure that the skeleton really contains the long line; without it the test would pass
    // without trying one. Hyphens of the schema names appear as underscores.
    ASSERT_NE(skeleton.find("Item: Simple_Long_Named_Container_Type_SEQUENCE_a_component_with_a_rather_long_name_INTEGER\n"),
              std::string::npos) << skeleton;
    Outcome r = roundTrip("simple", skeleton, "Long-Named-Container-Type");
    EXPECT_NE(r.out.find("Array successfull filled. End of file reached.\n"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("\nZELencode return code: -13\n"), std::string::npos) << r.out;
}

TEST_F(SimpleRun, BadInputFileEndsWithItsCode) {
    // In order: a missing colon, an index beyond the table, an entry inside a repeated item that
    // has a count of its own other than 1, a Content line of 71 characters that counts as
    // continued but is followed by nothing, and two oversized element counts.
    struct Case {
        std::string input;
        int status;
        const char* message;
    } cases[] = {
        {"TableIndex 4\n", 4, "Identifier not recognized"},
        {"TableIndex: 65535\n", 5, "TableIndex outside the contents array"},
        {item(at.element, "INTEGER", "", "") + "NumOfContents: 2\nItem: o\nNumOfContents: 3\n", 6,
         "NumOfContent must be equal 1"},
        {"TableIndex: 4\nContent: " + std::string(71, 'x'), 7, "End of file after a continued Content line"},
        // One Content line would serve every element of a count that the
        // few hundred octets of the file cannot back.
        {bigList("1000000"), 5, "SEQUENCE OF or SET OF counts too large for the input file: a file of "},
        {bigList("2147483647"), 5, "SEQUENCE OF or SET OF counts too large for the input file: a file of "},
    };
    for (const Case& c : cases) {
        Outcome r = roundTrip("simple", c.input, "Rec");
        EXPECT_EQ(r.status, c.status) << c.input << r.out << r.err;
        // rfind with position 0 matches at the start only, so the message must be the first thing
        // on stderr. Input file errors go there, while the failures in ParameterAndFileFailures
        // are looked for in the normal output.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.out.find("length of encoded data"), std::string::npos);
    }
    Outcome missing = ttool({"simple.dat", "no-such.in", "t", "s", "ber", "Rec", "NULL"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("Can't open input file \n", 0), 0u) << missing.err;
}

TEST_F(SimpleRun, UsageText) {
    const std::string usage =
        "\n Syntax:\n\tZELTTOOL parameters\n\twhere parameters are in the order:\n"
        "\t1. name of .DAT file\n\t2. name of .IMP file\n\t3. name of trace file\n"
        "\t4. name of encoded data stream file\n\t5. type of encoding (ber or zeld)\n"
        "\t6. name of type to be codified\n\t7. name of content file\n";
    // No parameters at all, a "?" in first place even with the seven others behind it, and one
    // parameter too few. All three print the help and end with 0.
    const std::vector<std::vector<std::string>> calls = {
        {},
        {"?", "simple.dat", "simple.in", "t", "s", "ber", "Rec", "NULL"},
        {"simple.dat", "simple.in", "t", "s", "ber", "Rec"},
    };
    for (const auto& args : calls) {
        Outcome r = ttool(args);
        EXPECT_EQ(r.status, 0);
        // Without this check a shorter output would make the subtraction below wrap around and
        // substr throw. Comparing the tail leaves room for whatever is printed before the usage
        // text.
        ASSERT_GE(r.out.size(), usage.size());
        EXPECT_EQ(r.out.substr(r.out.size() - usage.size()), usage);
    }
}

TEST_F(SimpleRun, ParameterAndFileFailures) {
    // A valid input file without any items, so that each case fails for the one parameter it
    // spoils and not for its input.
    writeAll(dir + "/ok.in", "* nothing\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"simple.dat", "ok.in", "t", "s", "BER", "Rec", "NULL"}, 255, "invalid type of encoding parameter\n"},
        {{"simple.dat", "ok.in", "no/dir/t", "s", "ber", "Rec", "NULL"}, 255, "open enc/dec trace file failed\n"},
        {{"simple.dat", "ok.in", "t", "no/dir/s", "ber", "Rec", "NULL"}, 255,
         "open input/output encoded data stream file failed\n"},
        {{"simple.dat", "ok.in", "t", "s", "ber", "Rec", "no-content.bin"}, 255, "open content file failed\n"},
        {{"missing.dat", "ok.in", "t", "s", "ber", "Rec", "NULL"}, zeltooltest::exitStatus(ZEL_LOAD_OPEN),
         "ZELreaddatfile return code: -3\n"},
        {{"simple.dat", "ok.in", "t", "s", "ber", "NoSuchType", "NULL"}, 255, "\nType not found; rc = -1\n"},
    };
    for (const Case& c : cases) {
        Outcome r = ttool(c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

TEST_F(SimpleRun, DecodeOutputThatCannotBeOpened) {
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    // A directory with the name of the output file cannot be opened for writing, whatever rights
    // the user has. The tool creates usrdec1.out in its current directory, so running it in sub
    // leaves the other tests' output alone.
    ASSERT_EQ(mkdir((dir + "/sub/usrdec1.out").c_str(), 0755), 0);
    writeAll(dir + "/sub/ok.in", "* nothing\n");
    Outcome r = shell("cd sub && " + std::string(ZELTTOOL_PATH) + " ../simple.dat ok.in t s ber Rec NULL");
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("open decoding user-exit output file failed\n"), std::string::npos) << r.out;
}

// UTF8String, BMPString and UniversalString used without a definition
// encode with the universal tags 12, 30 and 28.
TEST_F(Ttool, LaterStringTypesEncodeWithTheirUniversalTags) {
    compile("later", "Later DEFINITIONS ::= BEGIN\n"
                     "  R ::= SEQUENCE { u UTF8String, b BMPString, un UniversalString }\n"
                     "END\n");
    std::istringstream skeleton(file("later.tti"));
    std::string line, name, input = "* filled for Later.R\n";
    // One BMPString character takes two octets and one UniversalString character four, so "wxyz"
    // is a single character. The length is taken from a C string below, so a fill must not contain
    // a zero octet.
    const std::pair<const char*, const char*> fills[] = {{"Later_R_SEQUENCE_u_CharacterString", "hi"},
                                                         {"Later_R_SEQUENCE_b_CharacterString", "\x01\x02"},
                                                         {"Later_R_SEQUENCE_un_OCTET_STRING", "wxyz"}};
    int filled = 0;
    while (std::getline(skeleton, line)) {
        if (line.rfind("Item: ", 0) == 0) name = line.substr(6);
        if (line.rfind("TableIndex: ", 0) != 0) continue;
        for (const auto& [item, content] : fills) {
            if (name != item) continue;
            // The skeleton lists the UniversalString as an OCTET_STRING item and the other two as
            // CharacterString, and the BaseType has to agree with that.
            const bool octets = name.find("OCTET") != std::string::npos;
            input += "Item: " + name + "\n" + line + "\nBaseType: " + (octets ? "OCTET_STRING" : "CharacterString") +
                     "\nNumOfContents: 1\nContLength: " + std::to_string(std::string(content).size()) +
                     "\nContent: " + content + "\nUsrContent:\n";
            ++filled;
        }
    }
    // Fewer than three means that an item name in `fills` no longer matches the skeleton.
    ASSERT_EQ(filled, 3) << file("later.tti");
    Outcome r = roundTrip("later", input, "R");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\n THE STREAMS MATCH.\n"), std::string::npos) << r.out;
    // 0c, 1e and 1c are the tags 12, 30 and 28. The contents add up to 4 + 4 + 6 = 14 octets, the
    // 0e of the header.
    EXPECT_EQ(hex(file("later.str")), "300e" "0c026869" "1e020102" "1c047778797a");
}

TEST_F(Ttool, UnresolvedImportsEndWithTheLibraryCode) {
    // Compiling and translating succeed although Elsewhere does not exist; the missing import is
    // noticed when zelttool resolves it, and the report names it as module and type.
    compile("needs",
            "Needs DEFINITIONS ::= BEGIN\n  IMPORTS Far FROM Elsewhere;\n  Near ::= SEQUENCE { x Far }\nEND\n");
    writeAll(dir + "/needs.in", "* nothing\n");
    Outcome r = ttool({"needs.dat", "needs.in", "t", "s", "ber", "Near", "NULL"});
    EXPECT_EQ(r.status, zeltooltest::exitStatus(ZEL_RESOLVE_UNRESOLVED));
    EXPECT_NE(r.out.find("ZELresolveallimports return code: -2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n--->Elsewhere.Far"), std::string::npos) << r.out;
}

// The shipped examples with a filled TEST TOOL input file next to them
// (examples/<name>.tti). Its first lines name the type to encode:
// "* zelttool type: <name>".
TEST_F(Ttool, ShippedExamplesRoundTrip) {
    const char* names[] = {"snmp-smi-and-messages", "kerberos-tickets", "all-constructs", "x509-certificates",
                           "record-layout-zeld", "zeld-payment-records"};
    // Components that the trace of the decoded tree must show: an optional
    // one that only a look-ahead finds.
    const std::vector<std::pair<std::string, std::string>> decodedShows = {
        {"record-layout-zeld", "Customer-Record-Layout.last-payment [ZELOccursWhenLKAHD 224]"}};
    int tried = 0;
    for (const char* name : names) {
        std::string input = readAll(std::string(ZEL_EXAMPLES_DIR) + "/" + name + ".tti");
        // An example without an input file is passed over. The check of `tried` at the end keeps
        // the test from passing when none was found, for instance with a wrong directory.
        if (input.empty()) continue;
        ++tried;
        std::string key = "* zelttool type: ";
        size_t at = input.find(key);
        ASSERT_NE(at, std::string::npos) << name;
        // Takes the rest of the line behind the key. With the key at 0, its 17 characters and
        // "Rec", the newline is at 20 and the length is 20 - 0 - 17 = 3.
        std::string type = input.substr(at + key.size(), input.find('\n', at) - at - key.size());
        // The example's name decides both the /ZELD switch for the compiler and the encoding for
        // the run, so a new ZELD example needs "zeld" in its name.
        bool zeld = std::string(name).find("zeld") != std::string::npos;
        compile(name, readAll(std::string(ZEL_EXAMPLES_DIR) + "/" + name + ".asn"), zeld);
        Outcome r = roundTrip(name, input, type, zeld ? "zeld" : "ber");
        EXPECT_EQ(r.status, 0) << name << r.out << r.err;
        EXPECT_EQ(r.out.find("return code"), std::string::npos) << name << r.out;
        EXPECT_NE(r.out.find("\n THE STREAMS MATCH.\n"), std::string::npos) << name << r.out;
        // Two empty streams would be equal too, so a match counts only if something was written.
        EXPECT_GT(file(std::string(name) + ".str").size(), 0u) << name;
        for (const auto& [example, line] : decodedShows) {
            if (example != name) continue;
            std::string trace = file(example + ".trc");
            // Searching from this heading on is essential: the trace of the encoded tree comes
            // first and could contain the same line even if decoding had lost the component.
            size_t decoded = trace.find("** trace of decoded ZEL structures tree **");
            ASSERT_NE(decoded, std::string::npos) << name;
            EXPECT_NE(trace.find(line, decoded), std::string::npos) << trace.substr(decoded);
        }
    }
    EXPECT_GT(tried, 0);
}

}  // namespace
