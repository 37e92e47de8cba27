// ZELenczeld: element layouts of every tag class, segmentation, and the
// refusals of trees that cannot be written.
#include <gtest/gtest.h>

#include "zeld/zeldlimits.h"
#include "zeld_support.h"

namespace {

using namespace zeldtest;
namespace meta = zel::meta;

struct LayoutCase {
    const char* name;
    uint8_t cls;
    int tagnum;
    int idlen;
    int contents;   // contents octets 1, 2, ...
    int log;
    int rc;
    Bytes prefix;   // expected octets in front of the contents (rc 0)
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, WritesThePrefixOfItsClass) {
    const LayoutCase& t = GetParam();
    Env env;
    zelstruct* z = node(env, t.cls, t.tagnum, filled(static_cast<size_t>(t.contents)), t.idlen, t.log);
    int rc = 0;
    Bytes out = encode(env, z, &rc);
    EXPECT_EQ(rc, t.rc);
    if (t.rc == 0) {
        EXPECT_EQ(out, cat({t.prefix, filled(static_cast<size_t>(t.contents))}));
    }
    ZELfreezel(z, env);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, Layout,
    ::testing::Values(
        LayoutCase{"TL", meta::CLASS_ZELTL, 193, 2, 5, 9, 0, {0, 193, 0, 9}},
        LayoutCase{"LT", meta::CLASS_ZELLT, 193, 2, 5, 9, 0, {0, 9, 0, 193}},
        LayoutCase{"TLLengthTooWide", meta::CLASS_ZELTL, 1, 1, 255, 257, -7, {}},
        LayoutCase{"TLPrefixOver8", meta::CLASS_ZELTL, 1, 4, 1, 10, -1, {}},
        LayoutCase{"TLIdWiderThanPrefix", meta::CLASS_ZELTL, 1, 3, 1, 3, -1, {}},
        LayoutCase{"TLUnknownLength", meta::CLASS_ZELTL, 1, 1, 1, -1, -9, {}},
        LayoutCase{"LengthTooNarrow", meta::CLASS_ZELLENGTH, 1, -1, 298, 300, -7, {}},
        LayoutCase{"LengthTwo", meta::CLASS_ZELLENGTH, 2, -1, 298, 300, 0, {1, 44}},
        LayoutCase{"LengthWidth5", meta::CLASS_ZELLENGTH, 5, -1, 1, 6, -8, {}},
        LayoutCase{"Unique", meta::CLASS_ZELUNIQUE, 0xD5, 1, 2, 3, 0, {0xD5}},
        LayoutCase{"FixedLength", meta::CLASS_ZELFLEN, 4, -1, 4, 4, 0, {}},
        LayoutCase{"FixedLengthWrong", meta::CLASS_ZELFLEN, 4, -1, 5, 5, -5, {}},
        LayoutCase{"SegIssUnsegmented", meta::CLASS_ZELSEGISS, 12345, 100, 3, 8, 0, {0, 8, 0, 48, 57}},
        LayoutCase{"SegIssBit8Cleared", meta::CLASS_ZELSEGISS, 0xF1F2F3, 100, 1, 6, 0, {0, 6, 0xF1, 0xF2, 0x73}},
        LayoutCase{"SegIssTooLong", meta::CLASS_ZELSEGISS, 1, 100, 65531, 65536, -7, {}},
        LayoutCase{"Universal", meta::CLASS_UNIVERSAL, 4, -1, 3, 3, 0, {}},
        LayoutCase{"LookAhead", meta::CLASS_ZELOccursWhenLKAHD, 0xA1, 1, 3, 3, 0, {}},
        LayoutCase{"UnknownLayoutWithId", meta::CLASS_ZELUNKNLT, 0xB1, 1, 3, 5, 0, {5, 0xB1}},
        LayoutCase{"UnknownLayoutWithoutId", meta::CLASS_ZELUNKNLT, -1, -1, 3, 3, 0, {}},
        LayoutCase{"Application", meta::CLASS_APPLICATION, 1, -1, 1, 1, -4, {}},
        LayoutCase{"ContextSpecific", meta::CLASS_CONTEXT_SPECIFIC, 1, -1, 1, 1, -4, {}},
        LayoutCase{"ClassNone", meta::CLASS_NONE, 1, -1, 1, 1, -4, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Segmented ZELSEGLL: a segment holds at most the segment size, the LL of
// every segment but the last has bit 16 set.
TEST(EncodeSegments, SegLLSplitsContentsIntoSegments) {
    Env env;
    zelstruct* z = node(env, meta::CLASS_ZELSEGLL, -1, filled(20), 10, 22);
    int rc = 0;
    Bytes out = encode(env, z, &rc);
    ASSERT_EQ(rc, 0);
    Bytes c = filled(20);
    EXPECT_EQ(out, cat({{128, 10}, Bytes(c.begin(), c.begin() + 8), {128, 10}, Bytes(c.begin() + 8, c.begin() + 16),
                        {0, 6}, Bytes(c.begin() + 16, c.end())}));
    ZELfreezel(z, env);
}

TEST(EncodeSegments, SegLLIdentifierInFirstSegmentOnly) {
    Env env;
    // log - loc - 2 gives the identifier width: 2.
    zelstruct* z = node(env, meta::CLASS_ZELSEGLL, 0xE1E2, filled(8), 8, 12);
    int rc = 0;
    Bytes out = encode(env, z, &rc);
    ASSERT_EQ(rc, 0);
    Bytes c = filled(8);
    EXPECT_EQ(out, cat({{0x80, 8, 0xE1, 0xE2}, Bytes(c.begin(), c.begin() + 4), {0, 6}, Bytes(c.begin() + 4, c.end())}));
    ZELfreezel(z, env);
}

TEST(EncodeSegments, SegIssSegmentedHeadersCarryNumbers) {
    Env env;
    zelstruct* z = node(env, meta::CLASS_ZELSEGISS, 0x010203, filled(5), 11, 10);
    int rc = 0;
    Bytes out = encode(env, z, &rc, 512, 1);
    ASSERT_EQ(rc, 0);
    // Segments of 11 octets: 8 header octets and 3 contents octets each.
    EXPECT_EQ(out, cat({{0, 11, 1, 2, 0x83, 32, 0, 1, 1, 2, 3}, {0, 10, 1, 2, 0x83, 0, 0, 2, 4, 5}}));
    // The segment header has 3 octets more than the unsegmented prefix.
    EXPECT_EQ(z->log, 13);
    // Unsegmented, and with an unknown total length, log stays as it was.
    zelstruct* u = node(env, meta::CLASS_ZELSEGISS, 0x010203, filled(5), 11, 10);
    out = encode(env, u, &rc, 512, 0);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(u->log, 10);
    out = encode(env, u, &rc, 512, 1);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(u->log, 13);
    u->log = -1;
    out = encode(env, u, &rc, 512, 1);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(u->log, -1);
    ZELfreezel(u, env);
    ZELfreezel(z, env);
}

TEST(EncodeSegments, InnerHeadersAreNeverSplit) {
    Env env;
    // A ZELSEGLL sequence of segment size 8 holding two TL elements of 5
    // octets: the second header does not fit behind the first element.
    zelstruct* a = node(env, meta::CLASS_ZELTL, 0xC1, {1, 2, 3}, 1, 5);
    zelstruct* b = node(env, meta::CLASS_ZELTL, 0xC2, {4, 5, 6}, 1, 5);
    zelstruct* seq = parent(env, meta::CLASS_ZELSEGLL, -1, {a, b}, 8, 2);
    int rc = 0;
    Bytes out = encode(env, seq, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out, (Bytes{0x80, 7, 0xC1, 5, 1, 2, 3, 0, 7, 0xC2, 5, 4, 5, 6}));
    ZELfreezel(seq, env);
}

TEST(EncodeSegments, SegmentTooSmallForAnyProgressIsRefused) {
    Env env;
    struct Case {
        uint8_t cls;
        int size;
        unsigned char segmode;
        int rc;
    } cases[] = {
        {meta::CLASS_ZELSEGISS, 8, 1, ZEL_ENCZELD_SEGMENT_SIZE},     // header only: contents can never be written
        {meta::CLASS_ZELSEGISS, 7, 1, ZEL_ENCZELD_SEGMENT_SIZE},     // below the header size
        {meta::CLASS_ZELSEGLL, 2, 0, ZEL_ENCZELD_SEGMENT_SIZE},
        {meta::CLASS_ZELSEGLL, 32768, 0, ZEL_ENCZELD_SEGMENT_SIZE},  // beyond the 15 bits of an LL
    };
    for (const Case& t : cases) {
        zelstruct* z = node(env, t.cls, -1, filled(4), t.size, 9);
        int rc = 0;
        encode(env, z, &rc, 512, t.segmode);
        EXPECT_EQ(rc, t.rc) << "class " << int(t.cls) << " size " << t.size;
        ZELfreezel(z, env);
    }
    // An empty value fits a header-only segment.
    zelstruct* z = node(env, meta::CLASS_ZELSEGISS, 7, {}, 8, 8);
    int rc = 0;
    Bytes out = encode(env, z, &rc, 512, 1);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, (Bytes{0, 8, 0, 0, 0x87, 0, 0, 1}));
    ZELfreezel(z, env);
}

TEST(EncodeSegments, SegmentedInsideLengthOrSegmentIsRefused) {
    Env env;
    struct Case {
        uint8_t outer;
        int outerId;
        uint8_t inner;
        unsigned char segmode;
        int rc;
    } cases[] = {
        {meta::CLASS_ZELTL, 1, meta::CLASS_ZELSEGLL, 0, ZEL_ENCZELD_NESTED_SEGMENTS},
        {meta::CLASS_ZELLENGTH, 2, meta::CLASS_ZELSEGLL, 0, ZEL_ENCZELD_NESTED_SEGMENTS},
        {meta::CLASS_ZELFLEN, 9, meta::CLASS_ZELSEGLL, 0, ZEL_ENCZELD_NESTED_SEGMENTS},
        {meta::CLASS_ZELTL, 1, meta::CLASS_ZELSEGISS, 0, ZEL_ENCZELD_NESTED_SEGMENTS},
        {meta::CLASS_ZELSEGLL, -1, meta::CLASS_ZELSEGLL, 0, ZEL_ENCZELD_NESTED_SEGMENTS},
        {meta::CLASS_ZELSEGLL, -1, meta::CLASS_ZELSEGISS, 1, ZEL_ENCZELD_NESTED_SEGMENTS},
        // An unsegmented LL counts the contents.
        {meta::CLASS_ZELSEGISS, 5, meta::CLASS_ZELSEGLL, 0, ZEL_ENCZELD_NESTED_SEGMENTS},
        {meta::CLASS_ZELSEGLL, -1, meta::CLASS_ZELSEGISS, 0, 0},  // unsegmented inside a segmented element
    };
    for (const Case& t : cases) {
        zelstruct* in = node(env, t.inner, 7, filled(3), 50, t.inner == meta::CLASS_ZELSEGLL ? 5 : 8);
        int prefix = t.outer == meta::CLASS_ZELTL ? 2 : t.outer == meta::CLASS_ZELLENGTH ? 2
                     : t.outer == meta::CLASS_ZELFLEN ? 0 : t.outer == meta::CLASS_ZELSEGISS ? 5 : 2;
        zelstruct* out = parent(env, t.outer, t.outerId, {in}, t.outer == meta::CLASS_ZELTL ? 1 : 50, prefix);
        if (t.outer == meta::CLASS_ZELFLEN) out->tagnum = out->log;
        int rc = 0;
        zelstruct* failed = nullptr;
        encode(env, out, &rc, 512, t.segmode, nullptr, &failed);
        EXPECT_EQ(rc, t.rc) << int(t.outer) << " around " << int(t.inner);
        if (t.rc != 0) {
            EXPECT_EQ(failed, in);
        }
        ZELfreezel(out, env);
    }
}

// Outside segmentation the buffer goes to the write exit when a prefix does
// not fit and whenever it is full; the octets are the same for every size.
TEST(EncodeBuffer, SmallBuffersGiveTheSameStream) {
    Env env;
    std::vector<zelstruct*> kids;
    for (int i = 0; i < 12; ++i) kids.push_back(node(env, meta::CLASS_ZELTL, 0xC0 + i, filled(7, 10 * i), 1, 9));
    zelstruct* seq = parent(env, meta::CLASS_ZELLENGTH, 2, kids, -1, 2);
    int rc = 0;
    Bytes big = encode(env, seq, &rc, 4096);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(big.size(), 110u);
    for (unsigned size : {9u, 10u, 13u, 64u}) {
        Sink sink;
        Bytes small = encode(env, seq, &rc, size, 0, &sink);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(small, big) << "buffer " << size;
        for (unsigned n : sink.calls) EXPECT_LE(n, size);
    }
    EXPECT_EQ(-2, (encode(env, seq, &rc, 8), rc));
    ZELfreezel(seq, env);
}

TEST(EncodeBuffer, ShortWriteIsReported) {
    Env env;
    zelstruct* z = node(env, meta::CLASS_ZELSEGLL, -1, filled(20), 10, 22);
    Sink sink;
    sink.failAt = 2;
    int rc = 0;
    encode(env, z, &rc, 512, 0, &sink);
    EXPECT_EQ(rc, ZEL_ENCZELD_WRITE);
    ZELfreezel(z, env);
}

// Contents come from the structure, a content user exit, or the pieces the
// decoder kept; missing contents are refused.
unsigned char gPieces[6] = {9, 8, 7, 6, 5, 4};
int gPieceCalls = 0;
int piecesExit(unsigned char** piece, unsigned int* length, unsigned char* last) {
    *piece = gPieces + 2 * gPieceCalls;
    *length = 2;
    *last = ++gPieceCalls == 3;
    return 0;
}
int failingExit(unsigned char**, unsigned int*, unsigned char*) { return 1; }

TEST(EncodeContents, SourcesOfContents) {
    Env env;
    int rc = 0;
    zelstruct* z = node(env, meta::CLASS_ZELTL, 1, {}, 1, 8);
    z->loc = 6;
    z->usrcontent = piecesExit;
    gPieceCalls = 0;
    EXPECT_EQ(encode(env, z, &rc), (Bytes{1, 8, 9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(rc, 0);
    z->usrcontent = failingExit;
    encode(env, z, &rc);
    EXPECT_EQ(rc, ZEL_ENCZELD_CONTENT_EXIT);
    z->usrcontent = nullptr;
    encode(env, z, &rc);
    EXPECT_EQ(rc, ZEL_ENCZELD_CONTENTS);  // contents missing
    // Pieces kept by the decoder.
    for (int i = 2; i >= 0; --i) {
        auto* s = static_cast<zelsegment*>(mallocate(sizeof(zelsegment)));
        s->seglen = 2;
        s->segdata = static_cast<unsigned char*>(mallocate(2));
        std::memcpy(s->segdata, gPieces + 2 * i, 2);
        s->segnext = z->segments;
        z->segments = s;
    }
    EXPECT_EQ(encode(env, z, &rc), (Bytes{1, 8, 9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(rc, 0);
    // A NULL and an empty value have no contents.
    zelstruct* n = node(env, meta::CLASS_ZELUNIQUE, 0xD5, {}, 1, 1, meta::BT_NULL);
    EXPECT_EQ(encode(env, n, &rc), (Bytes{0xD5}));
    EXPECT_EQ(rc, 0);
    ZELfreezel(z, env);
    ZELfreezel(n, env);
}

TEST(EncodeTree, FailingStructureIsHandedBackAndDepthIsBounded) {
    Env env;
    zelstruct* bad = node(env, meta::CLASS_PRIVATE, 1, {1}, -1, 1);
    zelstruct* seq = parent(env, meta::CLASS_UNIVERSAL, 16, {node(env, meta::CLASS_ZELUNIQUE, 1, {2}, 1, 2), bad}, -1, 0);
    int rc = 0;
    zelstruct* failed = nullptr;
    encode(env, seq, &rc, 512, 0, nullptr, &failed);
    EXPECT_EQ(rc, ZEL_ENCZELD_BAD_CLASS);
    EXPECT_EQ(failed, bad);
    seq->form = 2;
    encode(env, seq, &rc, 512, 0, nullptr, &failed);
    EXPECT_EQ(rc, ZEL_ENCZELD_PREFIX);
    seq->form = 1;
    ZELfreezel(seq, env);

    // A chain deeper than the limit, and a cycle of child pointers.
    zelstruct* root = node(env, meta::CLASS_ZELUNIQUE, 1, {7}, 1, 2);
    zelstruct* deepest = root;
    for (int i = 0; i < zel::zeld::kMaxNesting; ++i) deepest = parent(env, meta::CLASS_UNIVERSAL, 16, {deepest}, -1, 0);
    encode(env, deepest, &rc);
    EXPECT_EQ(rc, zel::zeld::kEncodeTooDeep);
    ZELfreezel(deepest, env);
    zelstruct* loop = parent(env, meta::CLASS_UNIVERSAL, 16, {}, -1, 0);
    loop->child = loop;
    encode(env, loop, &rc);
    EXPECT_EQ(rc, zel::zeld::kEncodeTooDeep);
    loop->child = nullptr;
    ZELfreezel(loop, env);
    zelstruct* none = nullptr;
    unsigned count = 7;
    EXPECT_EQ(ZELenczeld(&none, 512, &count, 0, env, nullptr), ZEL_ENCZELD_PREFIX);
    EXPECT_EQ(count, 0u);
}

}  // namespace
