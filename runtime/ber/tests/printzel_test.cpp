// Trace printer: header, BER and ZELD structure lines, contents by base
// type and the wrapping rule; base type names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_support.h"
#include "tree_util.h"

using namespace zeltest;

namespace {

// Builds small structure trees by hand, prints them through ZELprintzel and compares the text with
// literal expected output. prim makes a named leaf and sets the fields the printer shows; trace
// prints a tree into memory and hands the text back as a string. BER lines are the default, and
// format 1 selects ZELD lines. A tree stays owned by the test that built it, which releases it
// with ZELfreezel after its last trace.
std::string trace(zelstruct* t, int indent, unsigned char format = 0, int bufsize = 400, int width = 79) {
    char* text = nullptr;
    size_t size = 0;
    // The stream allocates text itself; text and size are only dependable after fclose, so the
    // copy into s comes later and the buffer is then freed here.
    FILE* f = open_memstream(&text, &size);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile in a
    // function returning a string.
    EXPECT_EQ(ZELprintzel(t, indent, bufsize, width, f, format), 0);
    std::fclose(f);
    std::string s(text, size);
    std::free(text);
    return s;
}

// The tag is [UNIVERSAL 4] whatever basetype says, so the traces show that tag even for a BOOLEAN.
// Only the pointer to name is stored, so the name must outlive the structure. The total length
// allows one identifier and one length octet, which holds for contents up to 127 octets.
zelstruct* prim(zelenv* env, int basetype, const unsigned char* c, int len, const char* name = "v") {
    zelstruct* z = mk(env, 1, 4, 0, c, len);
    z->basetype = basetype;
    z->modname = const_cast<char*>("M");
    z->typname = const_cast<char*>(name);
    z->log = len + 2;
    return z;
}

TEST(PrintZel, TypeNames) {
    EXPECT_STREQ(ZELtypestr(0), "***UNKNOWN***");
    EXPECT_STREQ(ZELtypestr(12), "OBJECT IDENTIFIER");
    EXPECT_STREQ(ZELtypestr(15), "character/useful string");
    EXPECT_STREQ(ZELtypestr(17), "EXPLICIT TAG");
    EXPECT_STREQ(ZELtypestr(18), "***ERROR***");
    EXPECT_STREQ(ZELtypestr(-1), "***ERROR***");
}

TEST(PrintZel, HeaderAndStructureLines) {
    Env env;
    const unsigned char ff[] = {0xFF};
    zelstruct* seq = mk(env, 1, 16, 1);
    seq->modname = const_cast<char*>("Mod");
    seq->typname = const_cast<char*>("Rec");
    seq->basetype = ZEL_BT_SEQUENCE;
    add(seq, prim(env, ZEL_BT_BOOLEAN, ff, 1, "flag"));
    add(seq, prim(env, ZEL_BT_INTEGER, ff, 1, "num"));
    fixLengths(seq);
    std::string s = trace(seq, 0);
    const std::string stars(80, '*');
    EXPECT_EQ(s.rfind(stars + "\n", 0), 0u);
    EXPECT_NE(s.find("Kodrex version 1.00 - 4172-309\n"), std::string::npos);
    EXPECT_NE(s.find("\nTrace of the ZEL structure tree generated on "), std::string::npos);
    EXPECT_NE(s.find("Type: Rec of Module: Mod\n" + stars + "\n\n"), std::string::npos);
    // 82 skips the 80 stars and two newlines. The opening star line has a single newline after it,
    // so the search finds the closing one.
    const std::string body = s.substr(s.find(stars + "\n\n") + 82);
    // log=8 is two children of 3 octets each plus the sequence's own 2.
    EXPECT_EQ(body,
              "Mod.Rec [UNIVERSAL 16] type=SEQUENCE log=8 id.len=''H \n"
              "  M.flag [UNIVERSAL 4] type=BOOLEAN log=3 id.len=''H loc=1\n"
              "    contents=TRUE ('FF'H)\n"
              "  M.num [UNIVERSAL 4] type=INTEGER log=3 id.len=''H loc=1\n"
              "    contents=-1 ('FF'H)\n");

    // Written in keep mode, the prefix octets show.
    unsigned char* kept = nullptr;
    unsigned int count = 0;
    Sink sink;
    // The encoder gets the address of a copy, so seq still names the root for the trace and the
    // release.
    zelstruct* t = seq;
    ASSERT_EQ(ZELencber(&t, 150, &kept, &count, 0, env, &sink), 0);
    EXPECT_NE(trace(seq, 2).find("  Mod.Rec [UNIVERSAL 16] type=SEQUENCE log=8 id.len='3006'H \n"), std::string::npos);
    ZELfreezel(seq, env);
    std::free(kept);
}

TEST(PrintZel, ContentsByBaseType) {
    Env env;
    // In oid, 42 is 1*40+2, giving 1 2; 134,72 is 6*128+72 = 840; 130,44 is 2*128+44 = 300.
    const unsigned char oid[] = {42, 134, 72, 130, 44}, nul[] = {1}, text[] = "Hi", zero[] = {0};
    struct Case {
        int basetype;
        const unsigned char* c;
        int len;
        std::string contents;
    } cases[] = {
        {ZEL_BT_BOOLEAN, zero, 1, "FALSE ('00'H)\n"},
        {ZEL_BT_OBJECT_IDENTIFIER, oid, 5, " { 1 2 840 300} ('2A8648822C'H)\n"},
        {ZEL_BT_NULL, nul, 0, "NONE\n"},
        {ZEL_BT_NULL, nul, 1, "'01'H ***ERROR*** - should be NONE\n"},
        {ZEL_BT_REAL, nul, 1, "*** NOT IMPLEMENTED\n"},
        {ZEL_BT_STRING, text, 2, "\"Hi\" ('4869'H)\n"},
        {ZEL_BT_ANY, nul, 1, "*** UNKNOWN *** ('01'H)\n"},
        {ZEL_BT_OCTET_STRING, nullptr, 0, "\n"},
    };
    for (auto& c : cases) {
        zelstruct* z = prim(env, c.basetype, c.c, c.len);
        std::string s = trace(z, 2);
        size_t at = s.find("contents=");
        ASSERT_NE(at, std::string::npos);
        // 9 is the length of "contents=". Comparing to the end of the text also proves that
        // nothing follows the contents.
        EXPECT_EQ(s.substr(at + 9), c.contents) << c.basetype;
        ZELfreezel(z, env);
    }
}

TEST(PrintZel, LongHexTextWraps) {
    Env env;
    unsigned char data[100];
    for (int k = 0; k < 100; ++k) data[k] = static_cast<unsigned char>(k);
    zelstruct* z = prim(env, ZEL_BT_OCTET_STRING, data, 100);
    std::string s = trace(z, 4);
    std::string hex;
    for (int k = 0; k < 100; ++k) {
        static const char d[] = "0123456789ABCDEF";
        hex += d[k >> 4];
        hex += d[k & 15];
    }
    size_t at = s.find("contents=");
    ASSERT_NE(at, std::string::npos);
    // The first line holds 6 blanks, "contents=" and the quote, 16 characters, then 62 digits.
    // Continuation lines start at column 0 and take the full width of 79, so the break at digit
    // 141 falls inside octet 46.
    EXPECT_EQ(s.substr(at + 9), "'" + hex.substr(0, 62) + "\n" + hex.substr(62, 79) + "\n" + hex.substr(141) + "'H\n");
    ZELfreezel(z, env);
    // A small buffer shows at most bufsize - 1 octets.
    zelstruct* y = prim(env, ZEL_BT_OCTET_STRING, data, 100);
    std::string t = trace(y, 0, 0, 4);
    EXPECT_NE(t.find("contents='000102'H\n"), std::string::npos);
    ZELfreezel(y, env);
}

TEST(PrintZel, ZeldLines) {
    Env env;
    const unsigned char c[] = {1, 2};
    // A context-specific structure has no ZELD line, but its contents show.
    zelstruct* z = prim(env, ZEL_BT_OCTET_STRING, c, 2);
    z->tagclass = 0;
    std::string s = trace(z, 0, 1);
    EXPECT_NE(s.find("\n\nloc=2\n  contents='0102'H\n"), std::string::npos);
    ZELfreezel(z, env);
    // ZELLT with a 2-octet identifier and a 2-octet length field.
    zelstruct* lt = prim(env, ZEL_BT_OCTET_STRING, c, 2, "lt");
    lt->tagclass = 5;
    lt->tagnum = 7;
    lt->idlen = 2;
    // Replaces the 4 set by prim: 2 identifier, 2 length and 2 contents octets. The length field
    // prints this total, '0006', not the contents length shown as loc=2.
    lt->log = 6;
    s = trace(lt, 0, 1);
    EXPECT_NE(s.find("M.lt [ZELLT 7] type=OCTET STRING id='0007'H len='0006'H log=6 loc=2\n"), std::string::npos) << s;
    ZELfreezel(lt, env);
}

}  // namespace
