// ZELdeczeld on metatables built record by record and hand-made streams:
// prefixes of every class, segments, look-ahead, the constructed types, and
// the answers to damaged streams.
#include <gtest/gtest.h>

#include <memory>

#include "schema_builder.h"
#include "zeld/zeldlimits.h"
#include "zeld_support.h"

namespace {

using namespace zeldtest;
namespace meta = zel::meta;
using zeltest::Fn;

// It also stands for a missing V: ZELSEGLL with N and width 0 describes segments that carry a
// length field but no identifier.
constexpr int N = -1;  // parameter not given

// One module with the types a test defines; loaded into the environment.
class Schema {
 public:
    explicit Schema(zelenv* env) : env_(env), m_(syms_, "M", ZEL_IMPLICIT) {}
    zeltest::Module& m() { return m_; }
    // Tag record around `t`: class, value V, P1, P2.
    void tag(uint8_t cls, int32_t v, int32_t p1, int32_t p2, const Fn& t) { m_.tag(false, "IMPLICIT", cls, v, t, p1, p2); }
    // The same as the first record of a component or alternative, which
    // carries the component's identifier.
    void named(const std::string& id, uint8_t cls, int32_t v, int32_t p1, int32_t p2, const Fn& t) {
        // The identifier takes the place of "IMPLICIT" in the first record and comes back as
        // typname in the decoded structure, which is how the tests tell components and
        // alternatives apart.
        m_.tag(false, id, cls, v, t, p1, p2);
    }
    // Closes the definition, so it is called once, after the last type of the test has been added.
    // A failed ZELaddmodule is reported by EXPECT_EQ but does not stop the test, and the module is
    // returned either way.
    moddef* load() {
        // The symbols are frozen before finish() builds the module.
        syms_.freeze();
        moddef* def = m_.finish();
        EXPECT_EQ(ZELaddmodule(def, &env_->modules), 0);
        return def;
    }
    // Gives the position of a type in the metatable. decode() takes it as the start type, and the
    // offsets reported with errors are compared against positions derived from it.
    uint16_t head(const std::string& n) const { return m_.head(n); }

 private:
    zelenv* env_;
    // Must stay declared before m_, whose constructor is handed syms_; members are initialised in
    // declaration order.
    zeltest::Symbols syms_;
    zeltest::Module m_;
};

// ---------------------------------------------------------------------------
// Primitive types: the prefix of every class they accept
// ---------------------------------------------------------------------------

struct PrimCase {
    const char* name;
    uint8_t code;   // type record
    uint8_t cls;    // tag class (CLASS_NONE: untagged)
    // The meaning depends on the class. For ZELTL and ZELLT they are identifier, identifier width
    // and length width; for ZELLENGTH V is the width of the length field, for ZELFLEN the number
    // of octets. ZELUNKNLT takes V to P2 as a range of identifiers, and the segmented classes take
    // the segment size in P1.
    int32_t v, p1, p2;
    // May run on behind the element, as the 9 in IntTL does; consumed then shows that the rest was
    // left alone.
    Bytes stream;
    int rc;
    Bytes contents;  // rc 0
    // Usually the identifier, but the value read rather than V: IntUnknownInRange has V B1 and
    // expects B3. IntFixed has no identifier and expects V, 3, while an untagged BOOLEAN expects
    // 1.
    int tagnum;      // rc 0
    // Prefix and contents together, compared with both the decoder's count and the log field of
    // the structure. It is not looked at when rc is negative.
    unsigned consumed;
    Bytes error;     // error value octets when rc < 0
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of a dump of
// the structure's octets.
void PrintTo(const PrimCase& c, std::ostream* os) { *os << c.name; }

class Primitive : public ::testing::TestWithParam<PrimCase> {};

// Builds a module with the single type T from the case, decodes the stream and compares the
// outcome. A negative rc ends the test after the error value; the other fields are checked only
// for a decode that succeeded.
TEST_P(Primitive, ReadsItsPrefixAndContents) {
    const PrimCase& t = GetParam();
    Env env;
    Schema s(env);
    // Kept apart from the type definition because it serves twice: as the whole of T when there is
    // no tag, or as the body inside the tag record.
    auto type = [&] {
        switch (t.code) {
            case meta::INTEGER: s.m().integer("INTEGER"); break;
            case meta::BOOLEAN: s.m().boolean("BOOLEAN"); break;
            case meta::NULL_TYPE: s.m().null("NULL"); break;
            default: s.m().octetString("OCTET STRING"); break;
        }
    };
    s.m().type("T", [&] {
        // CLASS_NONE adds no tag record at all, so T starts directly with its type record.
        if (t.cls == meta::CLASS_NONE) type();
        else s.tag(t.cls, t.v, t.p1, t.p2, type);
    });
    moddef* mod = s.load();
    Decoded d = decode(env, mod, s.head("T"), t.stream);
    // Set up before the first ASSERT, since a failing ASSERT returns from the test at once.
    Freer f{env, d.tree};
    ASSERT_EQ(d.rc, t.rc);
    if (t.rc < 0) {
        EXPECT_EQ(d.error, t.error);
        return;
    }
    EXPECT_EQ(d.count, t.consumed);
    // An untagged NULL occupies no octets and yields no structure, so success comes with a null
    // tree. With a tag, as in NullUnique, there is a structure to check.
    if (t.code == meta::NULL_TYPE && t.cls == meta::CLASS_NONE) {
        EXPECT_EQ(d.tree, nullptr);
        return;
    }
    ASSERT_NE(d.tree, nullptr);
    EXPECT_EQ(valueOf(d.tree), t.contents);
    EXPECT_EQ(d.tree->tagnum, t.tagnum);
    // log counts the prefix too: IntTL has 2 octets of prefix and 2 of contents, which gives 4.
    EXPECT_EQ(d.tree->log, static_cast<int>(t.consumed));
    EXPECT_STREQ(d.tree->typname, "T");
}

// As the streams show, ZELTL puts the identifier before the length, while ZELLT and ZELUNKNLT put
// the length first. ZELLENGTH has only a length, ZELUNIQUE only an identifier and ZELFLEN neither.
// Both segmented classes open with a 2-octet length.
const uint8_t TL = meta::CLASS_ZELTL, LT = meta::CLASS_ZELLT, LEN = meta::CLASS_ZELLENGTH,
              FLEN = meta::CLASS_ZELFLEN, UNIQ = meta::CLASS_ZELUNIQUE, UNK = meta::CLASS_ZELUNKNLT,
              ISS = meta::CLASS_ZELSEGISS, SLL = meta::CLASS_ZELSEGLL, NONE = meta::CLASS_NONE;

// A length counts its own prefix: in IntLT the 5 covers 2 octets of length, 1 of identifier and 2
// of contents. The code for a wrong identifier differs by kind: -5 for IntWrongId, -6 for
// NullUniqueWrong, -9 for SegLLWrongId. The -2 rows pair a type with a prefix not accepted for it,
// such as an INTEGER with nothing that gives its length, or ask for a 5-octet length.
INSTANTIATE_TEST_SUITE_P(
    Classes, Primitive,
    ::testing::Values(
        PrimCase{"IntTL", meta::INTEGER, TL, 0xC1, 1, 1, {0xC1, 4, 1, 2, 9}, 0, {1, 2}, 0xC1, 4, {}},
        PrimCase{"IntLT", meta::INTEGER, LT, 0xC1, 1, 2, {0, 5, 0xC1, 1, 2}, 0, {1, 2}, 0xC1, 5, {}},
        PrimCase{"IntLength", meta::INTEGER, LEN, 2, N, N, {0, 4, 1, 2}, 0, {1, 2}, 2, 4, {}},
        PrimCase{"IntFixed", meta::INTEGER, FLEN, 3, N, N, {1, 2, 3, 4}, 0, {1, 2, 3}, 3, 3, {}},
        PrimCase{"IntUnknownInRange", meta::INTEGER, UNK, 0xB1, 1, 0xB5, {4, 0xB3, 1, 2}, 0, {1, 2}, 0xB3, 4, {}},
        PrimCase{"IntUnknownOutOfRange", meta::INTEGER, UNK, 0xB1, 1, 0xB5, {4, 0xB9, 1, 2}, -5, {}, 0, 0, {0xB9}},
        PrimCase{"IntWrongId", meta::INTEGER, TL, 0xC1, 1, 1, {0xC2, 3, 1}, -5, {}, 0, 0, {0xC2}},
        PrimCase{"IntUntagged", meta::INTEGER, NONE, 0, 0, 0, {1}, -2, {}, 0, 0, {}},
        PrimCase{"IntUnique", meta::INTEGER, UNIQ, 1, 1, N, {1}, -2, {}, 0, 0, {}},
        PrimCase{"LengthBelowPrefix", meta::INTEGER, TL, 0xC1, 1, 1, {0xC1, 1, 1}, -7, {}, 0, 0, {1}},
        PrimCase{"TruncatedPrefix", meta::INTEGER, TL, 0xC1, 1, 2, {0xC1, 0}, -4, {}, 0, 0, {}},
        // A length of 2 GB in a stream of 8 octets: the stream ends, nothing
        // of that size is allocated.
        PrimCase{"LengthBeyondStream", meta::INTEGER, TL, 0xC1, 1, 4, {0xC1, 0x7F, 0xFF, 0, 0, 1, 2, 3}, -4, {}, 0, 0, {}},
        PrimCase{"WidthBeyond4", meta::INTEGER, TL, 0xC1, 1, 5, {0xC1, 0, 0, 0, 0, 7}, -2, {}, 0, 0, {}},
        PrimCase{"BoolUntagged", meta::BOOLEAN, NONE, 0, 0, 0, {0xFF, 0}, 0, {0xFF}, 1, 1, {}},
        PrimCase{"BoolUnique", meta::BOOLEAN, UNIQ, 0xD1, 1, N, {0xD1, 0xFF}, 0, {0xFF}, 0xD1, 2, {}},
        PrimCase{"BoolTooLong", meta::BOOLEAN, TL, 0xC1, 1, 1, {0xC1, 4, 0, 0}, -7, {}, 0, 0, {4}},
        PrimCase{"BoolFixed", meta::BOOLEAN, FLEN, 1, N, N, {0xFF}, -2, {}, 0, 0, {}},
        PrimCase{"NullUntagged", meta::NULL_TYPE, NONE, 0, 0, 0, {0x55}, 0, {}, 0, 0, {}},
        PrimCase{"NullUnique", meta::NULL_TYPE, UNIQ, 0xD5, 1, N, {0xD5}, 0, {}, 0xD5, 1, {}},
        PrimCase{"NullUniqueWrong", meta::NULL_TYPE, UNIQ, 0xD5, 1, N, {0xD6}, -6, {}, 0, 0, {0xD6}},
        // Bit 8 of the third identifier octet clear: one unsegmented element,
        // its identifier not compared.
        PrimCase{"SegIssUnsegmented", meta::OCTET_STRING, ISS, 0xF1F2F3, 100, N, {0, 8, 0x12, 0x34, 0x56, 7, 8, 9},
                 0, {7, 8, 9}, 0x123456, 8, {}},
        PrimCase{"SegLLWrongId", meta::OCTET_STRING, SLL, 0xE1E2, 64, 2, {0, 6, 0xE1, 0xE3, 1, 2}, -9, {}, 0, 0,
                 {0xE1, 0xE3}},
        PrimCase{"SegLLShortLL", meta::OCTET_STRING, SLL, N, 64, 0, {0, 1, 5}, -7, {}, 0, 0, {0, 1}},
        PrimCase{"OctetsUnique", meta::OCTET_STRING, UNIQ, 1, 1, N, {1}, -2, {}, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Segmented strings
// ---------------------------------------------------------------------------

class SegmentedString : public ::testing::Test {
 protected:
    // T ::= [class V, P1 (, P2)] OCTET STRING
    moddef* build(uint8_t cls, int32_t v, int32_t p1, int32_t p2) {
        // The name T can be used by each test, because GoogleTest creates a new fixture, and with
        // it a new module, for each TEST_F.
        s_.m().type("T", [&] { s_.tag(cls, v, p1, p2, [&] { s_.m().octetString("OCTET STRING"); }); });
        return s_.load();
    }
    // Must stay declared before s_, whose initialiser uses it.
    Env env_;
    Schema s_{env_};
};

TEST_F(SegmentedString, SegLLThreeSegmentsBecomeThreePieces) {
    moddef* mod = build(SLL, 0xE1E2, 10, 2);
    // The first octet of a length field is 80 when another segment follows and 0 in the last one.
    // Segment 1 has 10 octets: 2 of length, 2 of identifier and 6 of data. Segment 2 has no
    // identifier and so holds 8 data octets, and segment 3 has 4 - 2 = 2. That makes 16 data
    // octets out of 24 read; AA lies behind the string.
    Bytes stream = {0x80, 10, 0xE1, 0xE2, 1, 2, 3, 4, 5, 6, 0x80, 10, 7, 8, 9, 10, 11, 12, 13, 14, 0, 4, 15, 16, 0xAA};
    Decoded d = decode(env_, mod, s_.head("T"), stream);
    Freer f{env_, d.tree};
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.count, 24u);
    // With several pieces the data hangs on the segments list and contents stays null, so code
    // that reads contents alone would miss the value.
    EXPECT_EQ(d.tree->contents, nullptr);
    int pieces = 0;
    for (zelsegment* p = d.tree->segments; p != nullptr; p = p->segnext) ++pieces;
    EXPECT_EQ(pieces, 3);
    EXPECT_EQ(valueOf(d.tree), filled(16));
    EXPECT_EQ(d.tree->loc, 16);
    // For this class idlen holds the segment size P1, 10 here, and not the identifier's width,
    // which is 2.
    EXPECT_EQ(d.tree->idlen, 10);
    EXPECT_EQ(d.tree->tagnum, 0xE1E2);
    // Written again with the same segment size: the same octets.
    int rc = 0;
    // The trailing AA is cut off the expected octets since it was never part of the element.
    EXPECT_EQ(encode(env_, d.tree, &rc), Bytes(stream.begin(), stream.end() - 1));
    EXPECT_EQ(rc, 0);
}

struct Delivered {
    std::vector<Bytes> blocks;
};
// Decode exit that copies each delivered block into the Delivered object passed as user data.
// Returning 0 lets the decoder go on; a nonzero result ends it with ZEL_DECZELD_EXIT, as the Exits
// test shows.
int collectExit(unsigned short, zelstruct* z, unsigned char* data, int len, void* ud) {
    // Calls without a structure are left out, so that only blocks belonging to a value are
    // collected.
    if (z != nullptr) static_cast<Delivered*>(ud)->blocks.emplace_back(data, data + len);
    return 0;
}

TEST_F(SegmentedString, SegIssSegmentsGoToTheDecodeExit) {
    moddef* mod = build(ISS, 0x010203, 11, N);
    // Each segment has an 8-octet header: length (2), identifier (3), a flag octet that is 32 when
    // another segment follows, and a segment number (2). The third identifier octet is 83, which
    // is 03 with bit 8 set to mark a segmented element. So 11 = 8 + 3 data octets, then 10 = 8 +
    // 2.
    Bytes stream = {0, 11, 1, 2, 0x83, 32, 0, 1, 1, 2, 3, 0, 10, 1, 2, 0x83, 0, 0, 2, 4, 5};
    ZELsetUsrDec(collectExit, env_);
    Delivered got;
    // 300 is the buffer size and SIZE_MAX puts no limit on a single read; the last argument
    // reaches collectExit as its user data.
    Decoded d = decode(env_, mod, s_.head("T"), stream, 300, SIZE_MAX, nullptr, &got);
    Freer f{env_, d.tree};
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(got.blocks, (std::vector<Bytes>{{1, 2, 3}, {4, 5}}));
    // The structure keeps the last block.
    EXPECT_EQ(valueOf(d.tree), (Bytes{4, 5}));
    // With an exit installed the blocks are not chained as pieces; the data of segment 1 can be
    // had only from the exit.
    EXPECT_EQ(d.tree->segments, nullptr);
}

TEST_F(SegmentedString, DamagedSegmentHeaders) {
    moddef* mod = build(ISS, 0x010203, 11, N);
    // The error value repeats the offending octets as they stand in the stream: the segment number
    // for -10, the identifier for -11, the length for -7. LLBelowHeader announces 7 octets where
    // the header alone needs 8. A stream that ends too early, -4, has no error value.
    struct Case {
        const char* name;
        Bytes stream;
        int rc;
        Bytes error;
    } cases[] = {
        {"NumberOutOfSequence", {0, 11, 1, 2, 0x83, 32, 0, 1, 1, 2, 3, 0, 10, 1, 2, 0x83, 0, 0, 3, 4, 5}, -10, {0, 3}},
        {"FirstNumberNotOne", {0, 11, 1, 2, 0x83, 0, 0, 2, 1, 2, 3}, -10, {0, 2}},
        {"WrongIdentifier", {0, 11, 1, 2, 0x84, 0, 0, 1, 1, 2, 3}, -11, {1, 2, 0x84}},
        {"WrongIdentifierLater", {0, 11, 1, 2, 0x83, 32, 0, 1, 1, 2, 3, 0, 10, 1, 9, 0x83, 0, 0, 2, 4, 5}, -11,
         {1, 9, 0x83}},
        {"LLBelowHeader", {0, 7, 1, 2, 0x83, 0, 0, 1}, -7, {0, 7}},
        {"SegmentBeyondStream", {0, 200, 1, 2, 0x83, 0, 0, 1, 1, 2, 3}, -4, {}},
    };
    // The cases share one module and use EXPECT, so a failing case does not hide those after it;
    // each tree is therefore freed inside the loop.
    for (const Case& t : cases) {
        Decoded d = decode(env_, mod, s_.head("T"), t.stream);
        EXPECT_EQ(d.rc, t.rc) << t.name;
        EXPECT_EQ(d.error, t.error) << t.name;
        EXPECT_EQ(d.offset, s_.head("T") + 4 + 24) << t.name;  // the OCTET STRING record
        ZELfreezel(d.tree, env_);
    }
}

TEST_F(SegmentedString, SegmentsThatNeverEndStopAtTheStreamEnd) {
    moddef* mod = build(SLL, N, 64, 0);
    Bytes stream;
    // A length of 2 covers just the length field itself, so each segment is valid but brings no
    // data. The 5000 segments make 10000 octets.
    for (int i = 0; i < 5000; ++i) stream.insert(stream.end(), {0x80, 2});  // empty segments, always "more"
    // Reads of at most 61 octets into a buffer of 300 force many refills, with length fields split
    // between two reads since 61 is odd.
    Decoded d = decode(env_, mod, s_.head("T"), stream, 300, 61);
    Freer f{env_, d.tree};
    EXPECT_EQ(d.rc, ZEL_DECZELD_END);
    // The decoder went through all 10000 octets before it gave up, so empty segments alone are no
    // error.
    EXPECT_EQ(d.count, stream.size());
}

// ---------------------------------------------------------------------------
// SEQUENCE, SET, SEQUENCE OF and CHOICE
// ---------------------------------------------------------------------------

TEST(Sequence, LengthMustMatchTheComponents) {
    Env env;
    Schema s(env);
    s.m().type("T", [&] {
        s.tag(TL, 0xA0, 1, 1, [&] {
            s.m().sequence("SEQUENCE", [&] {
                // This component takes 5 octets in the streams below: a 2-octet prefix and 3 of
                // contents.
                s.m().component([&] { s.tag(TL, 0xC1, 1, 1, [&] { s.m().integer("a"); }); });
                s.m().optional([&] { s.tag(UNIQ, 0xD1, 1, N, [&] { s.m().boolean("b"); }); });
            });
        });
    });
    moddef* mod = s.load();
    // Announced 10 octets (8 contents), the components give 5 + 2 = 7.
    Decoded d = decode(env, mod, s.head("T"), {0xA0, 10, 0xC1, 5, 1, 2, 3, 0xD1, 0xFF, 0, 0});
    EXPECT_EQ(d.rc, ZEL_DECZELD_LENGTH);
    // The value is the sum of the components without the outer prefix, 7, to be held against the 8
    // octets of contents that the length 10 announces.
    EXPECT_EQ(d.error, (Bytes{7}));
    EXPECT_EQ(d.offset, s.head("T") + 4 + 24);  // the SEQUENCE record
    ZELfreezel(d.tree, env);
    // The optional component absent: it is skipped after its presence test
    // and nothing after the announced length is read.
    d = decode(env, mod, s.head("T"), {0xA0, 7, 0xC1, 5, 1, 2, 3, 0xD1, 0xFF});
    ASSERT_EQ(d.rc, 0);
    // The length 7 leaves 5 octets of contents and the INTEGER uses all of them. D1 FF behind it
    // would match the optional component but lies outside the element.
    EXPECT_EQ(d.count, 7u);
    ASSERT_NE(d.tree->child, nullptr);
    EXPECT_EQ(d.tree->child->next, nullptr);
    // loc is the contents alone, 5; log adds the 2-octet prefix.
    EXPECT_EQ(d.tree->loc, 5);
    EXPECT_EQ(d.tree->log, 7);
    ZELfreezel(d.tree, env);
}

TEST(Sequence, OptionalAndMandatoryComponents) {
    Env env;
    Schema s(env);
    // Filled in while the type is built, and used later to work out which slot of the tree array
    // belongs to this component.
    uint16_t second = 0;
    s.m().type("T", [&] {
        s.m().sequence("SEQUENCE", [&] {
            s.m().optional([&] { s.named("opt", UNIQ, 0xD1, 1, N, [&] { s.m().boolean("BOOLEAN"); }); });
            second = s.m().component([&] { s.named("must", TL, 0xC1, 1, 1, [&] { s.m().integer("INTEGER"); }); });
            s.m().optional([&] {
                // The component is present when the octet at offset 1 from the read position is
                // EE. After C1 03 09 the stream goes on with 77 EE, so the test succeeds and the
                // inner SEQUENCE then reads only the marker 77.
                s.tag(meta::CLASS_ZELOccursWhenLKAHD, 0xEE, 1, 1, [&] {
                    s.m().sequence("SEQUENCE", [&] {
                        s.m().component([&] { s.tag(UNIQ, 0x77, 1, N, [&] { s.m().null("marker"); }); });
                    });
                });
            });
        });
    });
    moddef* mod = s.load();
    // Frees the slot array even when an ASSERT leaves the test early. While it is empty the
    // deleter is not called, so a failed allocation needs no special handling.
    std::unique_ptr<zelstruct*, void (*)(zelstruct**)> slots(nullptr, [](zelstruct** a) { ZELfreeZelTreeArray(a); });
    zelstruct** array = nullptr;
    ASSERT_EQ(ZELallocateZelTreeArray(mod, &array), 0);
    // From here on slots owns the array; the raw pointer is only used to pass it on and read it.
    slots.reset(array);

    // The first octet is not D1, so the optional component is skipped and decoding goes straight
    // on to the mandatory one.
    Decoded d = decode(env, mod, s.head("T"), {0xC1, 3, 9, 0x77, 0xEE}, 300, SIZE_MAX, array);
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.count, 4u);  // the look-ahead octet EE is seen, not consumed
    ASSERT_NE(d.tree, nullptr);
    zelstruct* must = d.tree->child;
    ASSERT_NE(must, nullptr);
    EXPECT_STREQ(must->typname, "must");
    EXPECT_EQ(must->parent, d.tree);
    ASSERT_NE(must->next, nullptr);
    EXPECT_EQ(must->next->tagclass, meta::CLASS_ZELOccursWhenLKAHD);
    EXPECT_EQ(must->next->tagnum, 0xEE);
    EXPECT_EQ(must->next->idlen, 1);
    // The array is indexed by record position, so a decoded structure can be found without walking
    // the tree.
    EXPECT_EQ(array[second + 4 + 24], must);  // slot of the INTEGER record
    ZELfreezel(d.tree, env);

    // The mandatory component missing.
    d = decode(env, mod, s.head("T"), {0xD1, 0xFF, 0xC2, 3, 9});
    // The optional BOOLEAN has been read when C2 turns up in place of C1. A mandatory component is
    // read without regard to presence, so the answer is a wrong identifier.
    EXPECT_EQ(d.rc, ZEL_DECZELD_IDENTIFIER);
    ZELfreezel(d.tree, env);
    d = decode(env, mod, s.head("T"), {0xD1, 0xFF});
    // Here the stream ends where the mandatory component should start, which gives a different
    // code from a wrong identifier.
    EXPECT_EQ(d.rc, ZEL_DECZELD_END);
    ZELfreezel(d.tree, env);
}

TEST(Sequence, MandatoryComponentAfterTheAnnouncedLength) {
    Env env;
    Schema s(env);
    // T and U differ only in their second component: in T it needs octets and in U it needs none.
    // Both are decoded from the same stream.
    s.m().type("T", [&] {
        s.tag(TL, 0xA0, 1, 1, [&] {
            s.m().sequence("SEQUENCE", [&] {
                s.m().component([&] { s.tag(TL, 0xC1, 1, 1, [&] { s.m().integer("a"); }); });
                s.m().component([&] {
                    // The presence test looks at offset 0, so it sees the C2 that stands behind
                    // the announced end of the element.
                    s.tag(meta::CLASS_ZELOccursWhenLKAHD, 0xC2, 0, 1, [&] {
                        s.m().sequence("SEQUENCE", [&] {
                            s.m().component([&] { s.tag(TL, 0xC2, 1, 1, [&] { s.m().integer("b"); }); });
                        });
                    });
                });
            });
        });
    });
    s.m().type("U", [&] {
        s.tag(TL, 0xA0, 1, 1, [&] {
            s.m().sequence("SEQUENCE", [&] {
                s.m().component([&] { s.tag(TL, 0xC1, 1, 1, [&] { s.m().integer("a"); }); });
                s.m().component([&] { s.m().null("NULL"); });
            });
        });
    });
    moddef* mod = s.load();
    // The element ends after its first component: its mandatory second
    // component is not silently dropped; read from the octets behind the
    // element, it overruns the announced length.
    Decoded d = decode(env, mod, s.head("T"), {0xA0, 5, 0xC1, 3, 1, 0xC2, 3, 2});
    EXPECT_EQ(d.rc, ZEL_DECZELD_LENGTH);
    EXPECT_EQ(d.offset, s.head("T") + 4 + 24);
    // The length 5 announces 3 octets of contents; reading both components gives 3 + 3 = 6.
    EXPECT_EQ(d.error, (Bytes{6}));
    ZELfreezel(d.tree, env);
    // A mandatory component of no octets completes the element.
    d = decode(env, mod, s.head("U"), {0xA0, 5, 0xC1, 3, 1, 0xC2, 3, 2});
    EXPECT_EQ(d.rc, 0);
    // The NULL adds nothing to the 3 octets already read, so the length fits and C2 03 02 stays
    // unread.
    EXPECT_EQ(d.count, 5u);
    ZELfreezel(d.tree, env);
}

TEST(Set, MembersInAnyOrder) {
    Env env;
    Schema s(env);
    // Position of the mandatory member, which the decoder has to report when that member is
    // missing.
    uint16_t needed = 0;
    s.m().type("T", [&] {
        s.m().set("SET", [&] {
            needed = s.m().component([&] { s.named("a", TL, 0xC1, 1, 1, [&] { s.m().integer("INTEGER"); }); });
            // Its length comes first, so the presence test for this member has to compare the
            // second octet and not the first.
            s.m().optional([&] { s.named("b", LT, 0xC2, 1, 1, [&] { s.m().octetString("OCTET STRING"); }); });
            s.m().optional([&] { s.named("c", UNIQ, 0xC3, 1, N, [&] { s.m().boolean("BOOLEAN"); }); });
        });
    });
    moddef* mod = s.load();
    // The members arrive as c (C3 00), b (03 C2 07) and a (C1 03 05), 2 + 3 + 3 = 8 octets. 99
    // matches no member and ends the SET.
    Decoded d = decode(env, mod, s.head("T"), {0xC3, 0, 3, 0xC2, 7, 0xC1, 3, 5, 0x99});
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.count, 8u);
    std::vector<std::string> order;
    for (zelstruct* c = d.tree->child; c != nullptr; c = c->next) order.push_back(c->typname);
    // The children are linked in stream order, not in the order of the definition.
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
    ZELfreezel(d.tree, env);
    // Complete once no further member is present.
    d = decode(env, mod, s.head("T"), {0xC1, 3, 5, 0x99});
    EXPECT_EQ(d.rc, 0);
    EXPECT_EQ(d.count, 3u);
    ZELfreezel(d.tree, env);
    d = decode(env, mod, s.head("T"), {0xC3, 0, 0x99});
    EXPECT_EQ(d.rc, ZEL_DECZELD_MANDATORY);
    // The offset names the missing member itself, not the SET.
    EXPECT_EQ(d.offset, needed);
    ZELfreezel(d.tree, env);
}

// T ::= [class V, P1, P2] SEQUENCE OF [ZELTL 'C1'H] INTEGER
moddef* listOf(Schema& s, uint8_t cls, int32_t v, int32_t p1, int32_t p2) {
    s.m().type("T", [&] {
        s.tag(cls, v, p1, p2, [&] {
            // An element with one octet of contents takes 3 octets, such as C1 03 01; the consumed
            // counts in the repetition cases are multiples of that.
            s.m().sequenceOf("SEQUENCE OF", [&] { s.tag(TL, 0xC1, 1, 1, [&] { s.m().integer("INTEGER"); }); });
        });
    });
    return s.load();
}

int childCount(const zelstruct* z) {
    int n = 0;
    for (const zelstruct* c = z->child; c != nullptr; c = c->next) ++n;
    return n;
}

// Runs the three ways in which a repetition is ended: a test value that must be there, one that
// must not, and the element's own identifier. A list that would have no element is answered with
// -13, while the stream's end is a proper end for "until" once an element has been read.
TEST(SequenceOf, RepetitionByLookAhead) {
    struct Case {
        const char* name;
        uint8_t cls;
        int32_t v, p1, p2;
        Bytes stream;
        int rc;
        // This and consumed are compared only when rc is 0. ByIdentifierShort lists 2 elements
        // because both are read: 6 octets against the 5 that its length 7 leaves for contents.
        int elements;
        unsigned consumed;
    } cases[] = {
        // While the next octet is C1 (test value 1 octet at offset 0).
        {"While", meta::CLASS_ZELOccursWhileLKAHD, 0xC1, 0, 1, {0xC1, 3, 1, 0xC1, 3, 2, 0xEE}, 0, 2, 6},
        {"WhileNone", meta::CLASS_ZELOccursWhileLKAHD, 0xC1, 0, 1, {0xEE}, -13, 0, 0},
        // Until the marker EE stands at the read position.
        {"Until", meta::CLASS_ZELOccursUntilLKAHD, 0xEE, 0, 1, {0xC1, 3, 1, 0xC1, 3, 2, 0xEE}, 0, 2, 6},
        {"UntilStreamEnd", meta::CLASS_ZELOccursUntilLKAHD, 0xEE, 0, 1, {0xC1, 3, 1}, 0, 1, 3},
        {"UntilAtOnce", meta::CLASS_ZELOccursUntilLKAHD, 0xEE, 0, 1, {0xEE}, -13, 0, 0},
        // Test value two octets at offset 1: the length octet and the next.
        {"WhileOffset", meta::CLASS_ZELOccursWhileLKAHD, 0x0301, 1, 2, {0xC1, 3, 1, 0xC1, 3, 2}, 0, 1, 3},
        {"OffsetTooFar", meta::CLASS_ZELOccursWhileLKAHD, 1, 256, 1, {0xC1, 3, 1}, -2, 0, 0},
        // By the element identifier, inside an announced length.
        {"ByIdentifier", TL, 0xA0, 1, 1, {0xA0, 8, 0xC1, 3, 1, 0xC1, 3, 2, 0xC1, 3, 3}, 0, 2, 8},
        {"ByIdentifierShort", TL, 0xA0, 1, 1, {0xA0, 7, 0xC1, 3, 1, 0xC1, 3, 2}, -7, 2, 0},
    };
    for (const Case& t : cases) {
        // listOf defines T anew for each case, so each one needs its own environment and module.
        Env env;
        Schema s(env);
        moddef* mod = listOf(s, t.cls, t.v, t.p1, t.p2);
        Decoded d = decode(env, mod, s.head("T"), t.stream);
        Freer f{env, d.tree};
        EXPECT_EQ(d.rc, t.rc) << t.name;
        if (t.rc == 0) {
            ASSERT_NE(d.tree, nullptr) << t.name;
            EXPECT_EQ(childCount(d.tree), t.elements) << t.name;
            EXPECT_EQ(d.count, t.consumed) << t.name;
            EXPECT_EQ(d.tree->basetype, meta::BT_SEQUENCE_OF) << t.name;
        }
    }
}

TEST(SequenceOf, ElementsOfNoOctetsDoNotRepeatForEver) {
    Env env;
    Schema s(env);
    s.m().type("T", [&] {
        // The look-ahead octet C1 is never consumed by a NULL, so the "while" condition would hold
        // again after each element.
        s.tag(meta::CLASS_ZELOccursWhileLKAHD, 0xC1, 0, 1, [&] { s.m().sequenceOf("SEQUENCE OF", [&] { s.m().null("NULL"); }); });
    });
    moddef* mod = s.load();
    Decoded d = decode(env, mod, s.head("T"), {0xC1});
    // The decoder has to refuse an element that does not move the read position; without that the
    // loop would not end.
    EXPECT_EQ(d.rc, ZEL_DECZELD_MISPLACED);
    ZELfreezel(d.tree, env);
}

TEST(Choice, AlternativeFoundByItsPresenceTest) {
    Env env;
    Schema s(env);
    s.m().type("T", [&] {
        s.m().choice("CHOICE", [&] {
            s.m().alternative([&] { s.named("first", UNIQ, 0xA2, 1, N, [&] { s.m().boolean("BOOLEAN"); }); });
            // In 04 A3 01 02 the first octet rules out the first alternative, and A3 in second
            // place, behind the length, selects this one.
            s.m().alternative([&] { s.named("second", LT, 0xA3, 1, 1, [&] { s.m().octetString("OCTET STRING"); }); });
            s.m().alternative([&] {
                s.m().choice("CHOICE", [&] {
                    s.m().alternative([&] { s.named("inner", ISS, 0xF4F5F6, 100, N, [&] { s.m().octetString("OCTET STRING"); }); });
                });
            });
        });
    });
    moddef* mod = s.load();
    Decoded d = decode(env, mod, s.head("T"), {4, 0xA3, 1, 2});
    ASSERT_EQ(d.rc, 0);
    // The root of the tree is the chosen alternative; the CHOICE adds no structure of its own.
    EXPECT_STREQ(d.tree->typname, "second");
    EXPECT_EQ(valueOf(d.tree), (Bytes{1, 2}));
    ZELfreezel(d.tree, env);
    // A CHOICE as an alternative is present when one of its alternatives is;
    // the presence test of ZELSEGISS ignores bit 8 of the identifier's third octet.
    d = decode(env, mod, s.head("T"), {0, 6, 0xF4, 0xF5, 0x76, 9});
    // F4 F5 76 is the defined identifier F4 F5 F6 with bit 8 of the last octet clear, so the
    // string is one unsegmented element: 2 of length, 3 of identifier and 1 of data make 6.
    ASSERT_EQ(d.rc, 0);
    EXPECT_STREQ(d.tree->typname, "inner");
    ZELfreezel(d.tree, env);
    d = decode(env, mod, s.head("T"), {0xA4, 0});
    // None of the alternatives, including the nested one, is present, so there is nothing to
    // decode.
    EXPECT_EQ(d.rc, ZEL_DECZELD_MANDATORY);
    ZELfreezel(d.tree, env);
}

// ---------------------------------------------------------------------------
// Look-ahead across segment boundaries, refills and limits
// ---------------------------------------------------------------------------

TEST(SegmentedSequence, PresenceTestLooksPastTheNextSegmentHeader) {
    Env env;
    Schema s(env);
    s.m().type("T", [&] {
        // Segments of at most 7 octets with no identifier, which leaves 5 for data. Component a
        // fills the first one exactly.
        s.tag(SLL, N, 7, 0, [&] {
            s.m().sequence("SEQUENCE", [&] {
                s.m().component([&] { s.tag(TL, 0xC1, 1, 1, [&] { s.m().octetString("a"); }); });
                s.m().optional([&] { s.named("b", UNIQ, 0xD1, 1, N, [&] { s.m().boolean("BOOLEAN"); }); });
                s.m().optional([&] { s.named("c", UNIQ, 0xD2, 1, N, [&] { s.m().boolean("BOOLEAN"); }); });
            });
        });
    });
    moddef* mod = s.load();
    // Segment 1 ends right after a; b starts behind the next LL; the last
    // segment is used up after b, so c is absent whatever follows.
    Bytes stream = {0x80, 7, 0xC1, 5, 1, 2, 3, 0, 4, 0xD1, 0xFF, 0xD2, 0xFF};
    Decoded d = decode(env, mod, s.head("T"), stream);
    Freer f{env, d.tree};
    ASSERT_EQ(d.rc, 0);
    // 7 octets of the first segment and 4 of the second; D2 FF is not touched.
    EXPECT_EQ(d.count, 11u);
    // D2 would satisfy the presence test of c, but the last segment has no octets left, and a test
    // must not look beyond it.
    ASSERT_EQ(childCount(d.tree), 2);
    EXPECT_STREQ(d.tree->child->next->typname, "b");
    int rc = 0;
    EXPECT_EQ(encode(env, d.tree, &rc), Bytes(stream.begin(), stream.begin() + 11));
    EXPECT_EQ(rc, 0);
    // Contents run past the last segment.
    Decoded bad = decode(env, mod, s.head("T"), {0, 5, 0xC1, 5, 1, 2, 3});
    // The only segment holds 3 data octets while the component's length 5 needs 5.
    EXPECT_EQ(bad.rc, ZEL_DECZELD_PAST_SEGMENTS);
    ZELfreezel(bad.tree, env);
    // Octets left in the last segment after the last component.
    bad = decode(env, mod, s.head("T"), {0, 8, 0xC1, 3, 1, 0x99, 0x99, 0x99});
    // Of the 6 data octets the component takes 3. Neither optional component matches 99, so 3
    // octets are left over.
    EXPECT_EQ(bad.rc, ZEL_DECZELD_LENGTH);
    ZELfreezel(bad.tree, env);
}

TEST(Stream, LongStreamAcrossRefillsWithSmallReads) {
    Env env;
    Schema s(env);
    moddef* mod = listOf(s, meta::CLASS_ZELOccursUntilLKAHD, 0xEE, 0, 1);
    Bytes stream;
    // Each element carries its own index in two octets, so a lost, repeated or shifted element
    // shows up in the comparison below. 700 elements of 4 octets make 2800, many times the
    // smallest buffer.
    for (int i = 0; i < 700; ++i) stream.insert(stream.end(), {0xC1, 4, static_cast<unsigned char>(i >> 8),
                                                               static_cast<unsigned char>(i)});
    stream.push_back(0xEE);
    for (size_t chunk : {size_t(1), size_t(7), size_t(299), SIZE_MAX}) {
        // 300 is a multiple of the element size and 301 is not, so the buffer's end falls at
        // different places in an element. 4096 holds the whole stream.
        for (unsigned bufsize : {300u, 301u, 4096u}) {
            Decoded d = decode(env, mod, s.head("T"), stream, bufsize, chunk);
            Freer f{env, d.tree};
            ASSERT_EQ(d.rc, 0) << chunk << " " << bufsize;
            // The marker EE is only looked at, which leaves it out of the count.
            EXPECT_EQ(d.count, stream.size() - 1);
            ASSERT_EQ(childCount(d.tree), 700);
            int i = 0;
            for (zelstruct* c = d.tree->child; c != nullptr; c = c->next, ++i)
                ASSERT_EQ(valueOf(c), (Bytes{static_cast<unsigned char>(i >> 8), static_cast<unsigned char>(i)}));
        }
    }
}

TEST(Stream, BufferAndEmptyStream) {
    Env env;
    Schema s(env);
    moddef* mod = listOf(s, meta::CLASS_ZELOccursUntilLKAHD, 0xEE, 0, 1);
    // One octet less than the smallest buffer used in the other tests is refused, even though the
    // stream is a single octet.
    EXPECT_EQ(decode(env, mod, s.head("T"), {0xEE}, 299).rc, ZEL_DECZELD_SMALL_BUFFER);
    Decoded d = decode(env, mod, s.head("T"), {});
    // An empty stream is reported as its end, not as a list without elements, which gives -13 when
    // the marker comes at once.
    EXPECT_EQ(d.rc, ZEL_DECZELD_END);
    EXPECT_EQ(d.tree, nullptr);
    EXPECT_EQ(d.error, Bytes{});
}

TEST(Depth, RecursionWithoutConsumptionAndDeepNesting) {
    Env env;
    Schema s(env);
    // A ::= SEQUENCE { a A }: each level consumes nothing.
    s.m().type("A", [&] { s.m().sequence("SEQUENCE", [&] { s.m().component([&] { s.m().ref("a", "A"); }); }); });
    // R ::= [ZELUNIQUE 'C1'H] SEQUENCE { r R OPTIONAL }
    s.m().type("R", [&] {
        // Each level consumes one C1, so the number of octets in the stream sets the depth of the
        // nesting.
        s.tag(UNIQ, 0xC1, 1, N, [&] { s.m().sequence("SEQUENCE", [&] { s.m().optional([&] { s.m().ref("r", "R"); }); }); });
    });
    moddef* mod = s.load();
    Decoded d = decode(env, mod, s.head("A"), {1});
    // Only the depth limit can stop this type: no octet is consumed, so the stream's end is never
    // reached.
    EXPECT_EQ(d.rc, zel::zeld::kDecodeTooDeep);
    ZELfreezel(d.tree, env);
    d = decode(env, mod, s.head("R"), Bytes(100000, 0xC1));
    EXPECT_EQ(d.rc, zel::zeld::kDecodeTooDeep);
    ZELfreezel(d.tree, env);
    // 50 levels are within the limit. At the end of the stream the optional r counts as absent,
    // and all the levels finish normally.
    d = decode(env, mod, s.head("R"), Bytes(50, 0xC1));
    EXPECT_EQ(d.rc, 0);
    EXPECT_EQ(d.count, 50u);
    ZELfreezel(d.tree, env);
}

TEST(Constraints, ValuesOutsideTheirConstraint) {
    Env env;
    Schema s(env);
    s.m().type("I", [&] {
        s.tag(TL, 0xC1, 1, 1, [&] {
            // The lower bound is excluded, so 1 fails and 2 to 5 are accepted; the cases test 1,
            // 2, 5 and 6.
            s.m().integer("INTEGER", [&] { s.m().constraint([&] { s.m().valueRange(meta::kLowerExcluded, 1, 5); }); });
        });
    });
    s.m().type("O", [&] {
        s.tag(LEN, 1, N, N, [&] {
            s.m().octetString("OCTET STRING", [&] {
                // The size counts contents without the prefix: a length octet of 4 stands for 3
                // octets and passes, while 5 stands for 4 and fails.
                s.m().constraint([&] { s.m().sizeConstraint([&] { s.m().intValue(3); }); });
            });
        });
    });
    // EXTERNAL: the reference to its ANY table stands between the record and
    // its constraints.
    s.m().type("Tbl", [&] { s.tag(LEN, 1, N, N, [&] { s.m().octetString("OCTET STRING"); }); });
    s.m().type("X", [&] {
        s.tag(LEN, 1, N, N, [&] {
            s.m().charString("EXTERNAL", 8, [&] {
                s.m().ref("Tbl", "Tbl");
                s.m().constraint([&] { s.m().sizeConstraint([&] { s.m().intValue(2); }); });
            });
        });
    });
    moddef* mod = s.load();
    struct Case {
        const char* type;
        Bytes stream;
        int rc;
    } cases[] = {
        {"I", {0xC1, 3, 2}, 0}, {"I", {0xC1, 3, 5}, 0},
        {"I", {0xC1, 3, 1}, ZEL_DECZELD_CONSTRAINT}, {"I", {0xC1, 3, 6}, ZEL_DECZELD_CONSTRAINT},
        {"O", {4, 1, 2, 3}, 0}, {"O", {5, 1, 2, 3, 4}, ZEL_DECZELD_CONSTRAINT},
        {"X", {3, 1, 2}, 0}, {"X", {4, 1, 2, 3}, ZEL_DECZELD_CONSTRAINT},
    };
    for (const Case& t : cases) {
        Decoded d = decode(env, mod, s.head(t.type), t.stream);
        // The last octet of the stream is printed to tell apart the cases of one type.
        EXPECT_EQ(d.rc, t.rc) << t.type << " " << int(t.stream.back());
        ZELfreezel(d.tree, env);
    }
}

// Fails only when it is given a structure, so the error comes from the delivery of a value; calls
// without one succeed.
int failingDecodeExit(unsigned short, zelstruct* z, unsigned char*, int, void*) { return z != nullptr ? 1 : 0; }

TEST(Exits, DecodeExitFailureAndRestoredExit) {
    Env env;
    Schema s(env);
    s.m().type("T", [&] { s.tag(TL, 0xC1, 1, 1, [&] { s.m().integer("INTEGER"); }); });
    moddef* mod = s.load();
    ZELsetUsrDec(failingDecodeExit, env);
    Decoded d = decode(env, mod, s.head("T"), {0xC1, 3, 1});
    EXPECT_EQ(d.rc, ZEL_DECZELD_EXIT);
    // Even after a failed decode the environment must still hold the caller's exit, or later
    // decodes would run without it.
    EXPECT_EQ(env->decexit, static_cast<zeldecexit>(failingDecodeExit));
    ZELfreezel(d.tree, env);
}

}  // namespace

namespace {

TEST(UnknownLayout, IdentifiersInsideAreNotCompared) {
    Env env;
    Schema s(env);
    // R ::= [ZELUNKNLT] SEQUENCE { flag [ZELTL 'C0'H] BOOLEAN }
    s.m().type("R", [&] {
        // The tag gives neither an identifier nor a length, so R has no prefix of its own and the
        // stream begins with the component's.
        s.tag(UNK, N, N, N, [&] {
            s.m().sequence("SEQUENCE", [&] { s.m().component([&] { s.tag(TL, 0xC0, 1, 1, [&] { s.m().boolean("flag"); }); }); });
        });
    });
    // E ::= [ZELTL 'C1'H] INTEGER wrapped in an explicit tag (no prefix of its own)
    s.m().type("E", [&] {
        s.m().explicitTag("EXPLICIT", meta::CLASS_ZELTL, 5, [&] { s.tag(TL, 0xC1, 1, 1, [&] { s.m().integer("INTEGER"); }); });
    });
    moddef* mod = s.load();
    Decoded d = decode(env, mod, s.head("R"), {0xC9, 3, 0xFF});
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.tree->tagclass, meta::CLASS_ZELUNKNLT);
    ASSERT_NE(d.tree->child, nullptr);
    // The definition says C0 and the stream says C9. Inside this class the difference is no error,
    // and the structure records what was read.
    EXPECT_EQ(d.tree->child->tagnum, 0xC9);  // the identifier read
    int rc = 0;
    // The encoder writes the recorded C9 and not the C0 of the definition, so an unknown layout is
    // written back unchanged.
    EXPECT_EQ(encode(env, d.tree, &rc), (Bytes{0xC9, 3, 0xFF}));
    EXPECT_EQ(rc, 0);
    ZELfreezel(d.tree, env);

    d = decode(env, mod, s.head("E"), {0xC1, 3, 7});
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.tree->form, 1);
    // The wrapper's structure has class UNIVERSAL although the tag was built with ZELTL; only the
    // number 5 is carried over.
    EXPECT_EQ(d.tree->tagclass, meta::CLASS_UNIVERSAL);
    EXPECT_EQ(d.tree->tagnum, 5);
    EXPECT_EQ(d.tree->basetype, meta::BT_INTEGER);
    ASSERT_NE(d.tree->child, nullptr);
    EXPECT_EQ(d.tree->child->parent, d.tree);
    // The wrapper reads no octets itself, so its contents are the whole inner element C1 03 07,
    // prefix included.
    EXPECT_EQ(d.tree->loc, 3);
    ZELfreezel(d.tree, env);
}

}  // namespace
