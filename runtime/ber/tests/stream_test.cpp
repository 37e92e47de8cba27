// BER stream encoder and decoder: identifier and length octets, both length
// forms, keep mode, content user exits, the buffering and refill rules, copy
// and in-place decoding, and a table of malformed streams.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <thread>

#include "ber/berlimits.h"
#include "test_support.h"
#include "tree_util.h"

using namespace zeltest;

namespace {

class BerStream : public ::testing::Test {
 protected:
    Env env;
    std::vector<zelstruct*> trees;
    std::vector<unsigned char*> buffers;

    ~BerStream() override {
        for (zelstruct* t : trees) ZELfreezel(t, env);
        for (unsigned char* b : buffers) std::free(b);
    }
    zelstruct* keep(zelstruct* t) {
        trees.push_back(t);
        return t;
    }
    // Decodes and keeps tree and buffer for release at the end.
    int decode(const std::vector<unsigned char>& s, bool inPlace, zelstruct** t, unsigned bufsize = 4096,
               size_t chunk = SIZE_MAX, unsigned int* consumed = nullptr) {
        unsigned char* buf = nullptr;
        int rc = decodeStream(env, s, inPlace, t, &buf, bufsize, chunk, consumed);
        if (*t != nullptr) trees.push_back(*t);
        if (buf != nullptr) buffers.push_back(buf);
        return rc;
    }
};

const unsigned char kFive[] = {5};

TEST_F(BerStream, IdentifierOctetsForShortAndLongTagNumbers) {
    struct Case {
        unsigned char cls;
        int num;
        std::vector<unsigned char> id;
    } cases[] = {
        {1, 2, {0x02}},
        {0, 30, {0x9E}},
        {0, 31, {0x9F, 31}},
        {2, 200, {0x5F, 129, 72}},
        {3, 16384, {0xDF, 0x81, 0x80, 0x00}},
        {0, 0x7FFFFFFF, {0x9F, 0x87, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (auto& c : cases) {
        zelstruct* z = keep(mk(env, c.cls, c.num, 0, kFive, 1));
        fixLengths(z);
        auto out = encodeTree(env, z, false);
        auto want = c.id;
        want.push_back(1);
        want.push_back(5);
        EXPECT_EQ(out, want) << "tag " << c.num;
        zelstruct* back = nullptr;
        ASSERT_EQ(decode(out, false, &back), 0);
        EXPECT_EQ(back->tagclass, c.cls);
        EXPECT_EQ(back->tagnum, c.num);
        EXPECT_EQ(back->log, static_cast<int>(want.size()));
    }
}

TEST_F(BerStream, LengthOctets) {
    static unsigned char big[70000];
    struct Case {
        int loc;
        std::vector<unsigned char> len;
    } cases[] = {{0, {0}}, {127, {127}}, {128, {129, 128}}, {255, {129, 255}}, {256, {130, 1, 0}},
                 {65536, {131, 1, 0, 0}}};
    for (auto& c : cases) {
        zelstruct* z = keep(mk(env, 1, 4, 0, big, c.loc));
        fixLengths(z);
        auto out = encodeTree(env, z, false);
        ASSERT_EQ(out.size(), 1 + c.len.size() + c.loc);
        EXPECT_EQ(std::vector<unsigned char>(out.begin() + 1, out.begin() + 1 + c.len.size()), c.len);
        zelstruct* back = nullptr;
        ASSERT_EQ(decode(out, false, &back, 150), 0) << c.loc;
        EXPECT_EQ(back->loc, c.loc);
        EXPECT_EQ(back->log, static_cast<int>(out.size()));
    }
}

TEST_F(BerStream, IndefiniteSequenceWithNull) {
    zelstruct* seq = keep(mk(env, 1, 16, 1));
    zelstruct* null = mk(env, 1, 5, 0);
    null->basetype = ZEL_BT_NULL;
    add(seq, null);
    fixLengths(seq);
    auto out = encodeTree(env, seq, true);
    EXPECT_EQ(out, bytes({48, 128, 5, 0, 0, 0}));

    for (bool inPlace : {false, true}) {
        zelstruct* t = nullptr;
        unsigned int consumed = 0;
        ASSERT_EQ(decode(out, inPlace, &t, 4096, SIZE_MAX, &consumed), 0);
        EXPECT_EQ(consumed, 6u);
        EXPECT_EQ(t->form, 1);
        EXPECT_EQ(t->loc, 4);
        EXPECT_EQ(t->log, 6);
        ASSERT_NE(t->child, nullptr);
        EXPECT_EQ(t->child->loc, 0);
        EXPECT_EQ(t->child->log, 2);
        EXPECT_EQ(t->child->parent, t);
        if (!inPlace) {
            EXPECT_EQ(t->child->contents, nullptr);
        }
        // Written again in the same form, the tree gives the same octets.
        // Its contents length counts the end-of-contents octets; the
        // definite form gets the length of the children, and so does the
        // tree.
        EXPECT_EQ(encodeTree(env, t, true), out);
        int rc = 0;
        EXPECT_EQ(encodeTree(env, t, false, &rc), bytes({48, 2, 5, 0}));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(t->loc, 2);
        EXPECT_EQ(t->log, 4);
        EXPECT_EQ(encodeTree(env, t, true), out);
    }
}

// Valid BER in forms that are not the shortest, decoded and written again:
// the definite form with the shortest lengths, and the indefinite form;
// both read by the independent parser.
TEST_F(BerStream, NonMinimalFormsAreWrittenAgain) {
    std::vector<unsigned char> longString = {0x30, 0x80, 0x04, 0x82, 0x00, 0xC8};
    std::vector<unsigned char> longDefinite = {0x30, 0x81, 0xCB, 0x04, 0x81, 0xC8};
    std::vector<unsigned char> longIndefinite = {0x30, 0x80, 0x04, 0x81, 0xC8};
    for (int k = 0; k < 200; ++k)
        for (auto* v : {&longString, &longDefinite, &longIndefinite}) v->push_back(static_cast<unsigned char>(k));
    longString.insert(longString.end(), {0, 0});
    longIndefinite.insert(longIndefinite.end(), {0, 0});
    struct Case {
        const char* what;
        std::vector<unsigned char> in, definite, indefinite;
    } cases[] = {
        {"indefinite outer", {0x30, 0x80, 2, 1, 5, 0, 0}, {0x30, 3, 2, 1, 5}, {0x30, 0x80, 2, 1, 5, 0, 0}},
        {"long-form primitive", {2, 0x81, 1, 5}, {2, 1, 5}, {2, 1, 5}},
        {"long-form constructed", {0x30, 0x81, 3, 2, 1, 5}, {0x30, 3, 2, 1, 5}, {0x30, 0x80, 2, 1, 5, 0, 0}},
        {"four length octets", {0x30, 0x84, 0, 0, 0, 3, 2, 1, 5}, {0x30, 3, 2, 1, 5}, {0x30, 0x80, 2, 1, 5, 0, 0}},
        {"long forms nested", {0x30, 0x82, 0, 5, 2, 0x82, 0, 1, 5}, {0x30, 3, 2, 1, 5}, {0x30, 0x80, 2, 1, 5, 0, 0}},
        {"long form inside indefinite", {0x30, 0x80, 2, 0x81, 1, 5, 5, 0, 0, 0}, {0x30, 5, 2, 1, 5, 5, 0},
         {0x30, 0x80, 2, 1, 5, 5, 0, 0, 0}},
        {"indefinite nested", {0x30, 0x80, 0x31, 0x80, 2, 1, 5, 0, 0, 0, 0}, {0x30, 5, 0x31, 3, 2, 1, 5},
         {0x30, 0x80, 0x31, 0x80, 2, 1, 5, 0, 0, 0, 0}},
        {"indefinite inside definite", {0x30, 7, 0x30, 0x80, 2, 1, 5, 0, 0}, {0x30, 5, 0x30, 3, 2, 1, 5},
         {0x30, 0x80, 0x30, 0x80, 2, 1, 5, 0, 0, 0, 0}},
        {"empty indefinite", {0x30, 0x80, 0, 0}, {0x30, 0}, {0x30, 0x80, 0, 0}},
        {"segmented string", {0x24, 0x80, 4, 0x81, 2, 0xAB, 0xCD, 4, 1, 0xEF, 0, 0},
         {0x24, 7, 4, 2, 0xAB, 0xCD, 4, 1, 0xEF}, {0x24, 0x80, 4, 2, 0xAB, 0xCD, 4, 1, 0xEF, 0, 0}},
        {"long tag number", {0xBF, 0x81, 0x00, 0x81, 3, 2, 1, 5}, {0xBF, 0x81, 0x00, 3, 2, 1, 5},
         {0xBF, 0x81, 0x00, 0x80, 2, 1, 5, 0, 0}},
        {"200 octets", longString, longDefinite, longIndefinite},
    };
    for (const auto& c : cases) {
        for (bool inPlace : {false, true}) {
            zelstruct* t = nullptr;
            ASSERT_EQ(decode(c.in, inPlace, &t), 0) << c.what;
            for (bool indefinite : {false, true}) {
                const auto& want = indefinite ? c.indefinite : c.definite;
                Sink sink;
                unsigned char* kept = nullptr;
                unsigned int count = 0;
                zelstruct* root = t;
                EXPECT_EQ(ZELencber(&root, 4096, &kept, &count, indefinite, env, &sink), 0) << c.what;
                EXPECT_EQ(sink.out, want) << c.what << (indefinite ? " indefinite" : " definite");
                ASSERT_NE(kept, nullptr) << c.what;
                EXPECT_EQ(std::memcmp(kept, want.data(), want.size()), 0);
                std::free(kept);
                bool ok = false;
                EXPECT_EQ(oracleParse(sink.out, &ok), expectedElements(t, indefinite)) << c.what;
                EXPECT_TRUE(ok) << c.what;
            }
            // The tree now holds the definite lengths it was written with.
            EXPECT_EQ(t->log, static_cast<int>(c.definite.size())) << c.what;
        }
    }
}

TEST_F(BerStream, BufferSizeBelow150IsRefused) {
    zelstruct* z = keep(mk(env, 1, 2, 0, kFive, 1));
    fixLengths(z);
    int rc = 0;
    encodeTree(env, z, false, &rc, 149);
    EXPECT_EQ(rc, ZEL_ENCBER_SMALL_BUFFER);
    zelstruct* t = nullptr;
    EXPECT_EQ(decode(bytes({2, 1, 5}), false, &t, 149), ZEL_DECBER_SMALL_BUFFER);
    EXPECT_EQ(t, nullptr);
    encodeTree(env, z, false, &rc, 150);
    EXPECT_EQ(rc, 0);
}

TEST_F(BerStream, KeepModeHandsBackTheEncodingWithPointersIntoIt) {
    zelstruct* seq = keep(mk(env, 1, 16, 1));
    add(seq, mk(env, 1, 2, 0, kFive, 1));
    add(seq, mk(env, 0, 3, 0, kFive, 1));
    fixLengths(seq);
    Sink sink;
    unsigned char* kept = nullptr;
    unsigned int count = 0;
    zelstruct* t = seq;
    ASSERT_EQ(ZELencber(&t, 150, &kept, &count, 0, env, &sink), 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(sink.out, bytes({0x30, 6, 2, 1, 5, 0x83, 1, 5}));
    EXPECT_EQ(std::memcmp(kept, sink.out.data(), 8), 0);
    EXPECT_EQ(seq->encoding, kept);
    EXPECT_EQ(seq->child->encoding, kept + 2);
    EXPECT_EQ(seq->child->next->encoding, kept + 5);
    std::free(kept);

    // Without keep mode (total length above the buffer size) nothing comes
    // back and no structure points into the released buffer.
    static unsigned char big[400];
    zelstruct* s2 = keep(mk(env, 1, 16, 1));
    add(s2, mk(env, 1, 4, 0, big, 400));
    fixLengths(s2);
    Sink sink2;
    t = s2;
    ASSERT_EQ(ZELencber(&t, 150, &kept, &count, 0, env, &sink2), 0);
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(count, 408u);
    EXPECT_EQ(sink2.out.size(), 408u);
    EXPECT_GE(sink2.calls, 3);  // the buffer went out as it filled
    EXPECT_EQ(s2->encoding, nullptr);
    EXPECT_EQ(s2->child->encoding, nullptr);
}

// A buffer that fills exactly on the last octet holds the whole encoding:
// it comes back, and the structures point into it.
TEST_F(BerStream, KeepModeHoldsWhenTheEncodingFillsTheBufferExactly) {
    static unsigned char big[300];
    struct Case {
        bool sequence;    // the OCTET STRING inside a SEQUENCE
        int contents;     // octets of the OCTET STRING
        unsigned bufsize;
        bool kept;
    } cases[] = {
        {false, 147, 150, true},   // 04 81 93 + 147 = 150
        {false, 146, 150, true},
        {false, 148, 150, false},  // one octet over
        {true, 144, 150, true},    // 30 81 93 04 81 90 + 144 = 150
        {false, 252, 256, true},   // 04 81 FC + 252 = 255
        {false, 253, 256, true},   // 04 81 FD + 253 = 256
    };
    for (const auto& c : cases) {
        zelstruct* z = mk(env, 1, 4, 0, big, c.contents);
        zelstruct* root = z;
        if (c.sequence) {
            root = mk(env, 1, 16, 1);
            add(root, z);
        }
        keep(root);
        fixLengths(root);
        Sink sink;
        unsigned char* kept = nullptr;
        unsigned int count = 0;
        zelstruct* t = root;
        ASSERT_EQ(ZELencber(&t, c.bufsize, &kept, &count, 0, env, &sink), 0);
        EXPECT_EQ(count, static_cast<unsigned>(root->log));
        EXPECT_EQ(sink.out.size(), count);
        EXPECT_EQ(kept != nullptr, c.kept) << c.contents << " in " << c.bufsize;
        if (kept != nullptr) {
            EXPECT_EQ(std::memcmp(kept, sink.out.data(), count), 0);
            EXPECT_EQ(root->encoding, kept);
            EXPECT_EQ(z->encoding, kept + (c.sequence ? 3 : 0));
        } else {
            EXPECT_EQ(root->encoding, nullptr);
        }
        std::free(kept);
    }
}

TEST_F(BerStream, KeepModeGivenUpWhenTheTreeUnderstatesItsLength) {
    static unsigned char big[300];
    zelstruct* z = keep(mk(env, 1, 4, 0, big, 300));
    z->log = 10;  // wrong: promises that the encoding fits
    Sink sink;
    unsigned char* kept = nullptr;
    unsigned int count = 0;
    zelstruct* t = z;
    ASSERT_EQ(ZELencber(&t, 150, &kept, &count, 0, env, &sink), 0);
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(z->encoding, nullptr);
    EXPECT_EQ(sink.out.size(), 304u);
}

TEST_F(BerStream, WriteExitFailureAndStructureFailures) {
    static unsigned char big[400];
    zelstruct* z = keep(mk(env, 1, 4, 0, big, 400));
    fixLengths(z);
    Sink sink;
    sink.failAt = 2;
    unsigned char* kept = nullptr;
    unsigned int count = 0;
    zelstruct* t = z;
    EXPECT_EQ(ZELencber(&t, 150, &kept, &count, 0, env, &sink), ZEL_ENCBER_WRITE);

    struct Case {
        unsigned char cls, form;
        int loc;
        bool indefinite;
        int rc;
    } cases[] = {
        {4, 0, 1, false, zel::ber::kEncberBadClass},  // a ZELD class has no BER class bits
        {15, 1, 0, false, zel::ber::kEncberBadClass},
        {1, 2, 1, false, ZEL_ENCBER_LENGTH},          // form neither 0 nor 1
        {1, 0, -3, false, ZEL_ENCBER_LENGTH},         // negative length, definite
        {1, 0, -1, true, ZEL_ENCBER_LENGTH_UNKNOWN},  // unknown primitive length, indefinite
        {1, 0, -2, true, ZEL_ENCBER_LENGTH},
        {1, 0, 3, false, ZEL_ENCBER_CONTENTS},        // contents missing
        {1, 0, 3, true, ZEL_ENCBER_CONTENTS},
    };
    // Each fault sits behind more octets than the buffer holds, and is still
    // found before anything goes to the write exit.
    for (auto& c : cases) {
        zelstruct* seq = keep(mk(env, 1, 16, 1));
        zelstruct* bad = mk(env, c.cls, 1, c.form, c.loc == 3 ? nullptr : kFive, c.loc);
        add(seq, mk(env, 1, 4, 0, big, 400));
        add(seq, bad);
        fixLengths(seq);
        zelstruct* root = seq;
        int rc = 0;
        Sink s;
        kept = nullptr;
        count = 99;
        rc = ZELencber(&root, 150, &kept, &count, c.indefinite ? 1 : 0, env, &s);
        EXPECT_EQ(rc, c.rc) << int(c.cls) << "/" << int(c.form) << "/" << c.loc;
        EXPECT_EQ(root, bad) << "the variable names the failing structure";
        EXPECT_EQ(kept, nullptr);
        EXPECT_EQ(s.calls, 0) << int(c.cls) << "/" << int(c.form) << "/" << c.loc;
        EXPECT_EQ(count, 0u);
    }
}

// The nesting limit holds at every depth: a primitive structure one level
// too deep fails before anything goes out, whether the check runs up front
// (150 octets, behind an OCTET STRING that does not fit) or the encoding
// fits the buffer (4096).
TEST_F(BerStream, NestingBeyondTheLimitIsFoundBeforeAnythingGoesOut) {
    static unsigned char big[400];
    for (int depth : {zel::ber::kMaxNesting, zel::ber::kMaxNesting + 1}) {
        for (unsigned bufsize : {150u, 4096u}) {
            for (int indefinite : {0, 1}) {
                zelstruct* root = keep(mk(env, 1, 16, 1));
                add(root, mk(env, 1, 4, 0, big, 400));
                zelstruct* inner = root;
                for (int d = 2; d < depth; ++d) {
                    zelstruct* c = mk(env, 1, 16, 1);
                    add(inner, c);
                    inner = c;
                }
                zelstruct* deepest = mk(env, 1, 2, 0, kFive, 1);
                add(inner, deepest);
                fixLengths(root);
                Sink sink;
                unsigned int count = 99;
                zelstruct* t = root;
                const int rc = ZELencber(&t, bufsize, nullptr, &count, indefinite, env, &sink);
                if (depth <= zel::ber::kMaxNesting) {
                    EXPECT_EQ(rc, 0) << depth << " " << bufsize << " " << indefinite;
                    EXPECT_EQ(sink.out.size(), count);
                    EXPECT_EQ(count, indefinite ? 4u * depth + 403 : static_cast<unsigned>(root->log));
                } else {
                    EXPECT_EQ(rc, zel::ber::kEncberTooDeep) << bufsize << " " << indefinite;
                    EXPECT_EQ(t, deepest);
                    EXPECT_EQ(sink.calls, 0);
                    if (bufsize == 150) {
                        EXPECT_EQ(count, 0u);  // (found by the check, before any octet)
                    }
                }
            }
        }
    }
}

// Faults of a constructed structure and of its children, one level below
// the root, behind more octets than the buffer holds: found before anything
// goes out, with the failing structure.
TEST_F(BerStream, FaultsOneLevelDownAreFoundBeforeAnythingGoesOut) {
    static unsigned char big[400];
    struct Case {
        bool inner;  // the fault is the SEQUENCE's own, not its second child's
        unsigned char cls;
        int loc;
        bool missing;  // no contents
        bool indefinite;
        int rc;
    } cases[] = {
        {false, 4, 1, false, false, zel::ber::kEncberBadClass},
        {false, 1, -3, false, false, ZEL_ENCBER_LENGTH},
        {false, 1, -1, false, true, ZEL_ENCBER_LENGTH_UNKNOWN},
        {false, 1, 3, true, true, ZEL_ENCBER_CONTENTS},
        {true, 4, 0, false, false, zel::ber::kEncberBadClass},
        {true, 1, -3, false, false, ZEL_ENCBER_LENGTH},
    };
    for (const auto& c : cases) {
        zelstruct* root = keep(mk(env, 1, 16, 1));
        zelstruct* seq = mk(env, c.inner ? c.cls : 1, 16, 1);
        zelstruct* last = mk(env, c.inner ? 1 : c.cls, 2, 0, c.missing ? nullptr : kFive, c.inner ? 1 : c.loc);
        add(seq, mk(env, 1, 2, 0, kFive, 1));
        add(seq, last);
        add(add(root, mk(env, 1, 4, 0, big, 400)), seq);
        fixLengths(root);
        if (c.inner) seq->loc = c.loc;
        Sink sink;
        unsigned int count = 99;
        zelstruct* t = root;
        EXPECT_EQ(ZELencber(&t, 150, nullptr, &count, c.indefinite, env, &sink), c.rc) << int(c.cls) << "/" << c.loc;
        EXPECT_EQ(t, c.inner ? seq : last);
        EXPECT_EQ(sink.calls, 0);
        EXPECT_EQ(count, 0u);
    }
}

// A child whose `log` is wrong while every `loc` adds up, or a SEQUENCE
// whose `loc` is, in a tree that does not fit the buffer: written as the
// consistent tree, and given its lengths.
TEST_F(BerStream, WrongChildLengthOfALargeTreeIsRedone) {
    static unsigned char big[400];
    zelstruct* seq = keep(mk(env, 1, 16, 1));
    zelstruct* octets = mk(env, 1, 4, 0, big, 400);
    zelstruct* five = mk(env, 1, 2, 0, kFive, 1);
    zelstruct* inner = mk(env, 1, 16, 1);
    zelstruct* six = mk(env, 1, 2, 0, kFive, 1);
    add(add(add(seq, octets), five), add(inner, six));
    fixLengths(seq);
    Sink right;
    unsigned int count = 0;
    zelstruct* t = seq;
    ASSERT_EQ(ZELencber(&t, 150, nullptr, &count, 0, env, &right), 0);
    for (zelstruct* wrong : {octets, five, inner, six}) {
        wrong->log += 2;
        Sink sink;
        t = seq;
        ASSERT_EQ(ZELencber(&t, 150, nullptr, &count, 0, env, &sink), 0);
        EXPECT_EQ(sink.out, right.out);
        EXPECT_EQ(wrong->log, wrong == octets ? 404 : wrong == inner ? 5 : 3);
    }
    // A SEQUENCE whose `loc` alone says more than its children hold.
    inner->loc += 2;
    Sink sink;
    t = seq;
    ASSERT_EQ(ZELencber(&t, 150, nullptr, &count, 0, env, &sink), 0);
    EXPECT_EQ(sink.out, right.out);
    EXPECT_EQ(inner->loc, 3);
}

// Content user exit: hands out "abc", "defg", "h" and then fails or repeats.
int gPieceCalls = 0;
int pieces(unsigned char** piece, unsigned int* len, unsigned char* last) {
    static unsigned char text[] = "abcdefgh";
    static const unsigned int starts[] = {0, 3, 7}, lens[] = {3, 4, 1};
    int k = gPieceCalls++;
    if (k >= 3) return 1;
    *piece = text + starts[k];
    *len = lens[k];
    *last = k == 2;
    return 0;
}
int failing(unsigned char**, unsigned int*, unsigned char*) { return 7; }

TEST_F(BerStream, ContentUserExitSuppliesPieces) {
    struct Case {
        int loc;
        zelcontentexit exit;
        int rc;
        std::string written;
    } cases[] = {
        {8, pieces, 0, "abcdefgh"},
        {5, pieces, 0, "abcde"},               // only the octets still missing are written
        {9, pieces, ZEL_ENCBER_CONTENTS, ""},  // the exit's last piece comes too early
        {2, failing, ZEL_ENCBER_CONTENT_EXIT, ""},
    };
    for (auto& c : cases) {
        gPieceCalls = 0;
        zelstruct* z = keep(mk(env, 1, 4, 0, nullptr, c.loc));
        z->usrcontent = c.exit;
        fixLengths(z);
        int rc = 0;
        auto out = encodeTree(env, z, false, &rc);
        EXPECT_EQ(rc, c.rc) << c.loc;
        if (rc == 0) {
            EXPECT_EQ(std::string(out.begin() + 2, out.end()), c.written);
        }
    }
}

// In keep mode the tree is checked before a content user exit runs: a fault
// behind it is reported without a call of the exit, and a tree whose lengths
// are redone calls it once per piece all the same.
TEST_F(BerStream, ContentUserExitRunsOnlyOnceTheTreeIsChecked) {
    for (bool faulty : {true, false}) {
        gPieceCalls = 0;
        zelstruct* seq = keep(mk(env, 1, 16, 1));
        zelstruct* text = mk(env, 1, 4, 0, nullptr, 8);
        text->usrcontent = pieces;
        zelstruct* last = mk(env, faulty ? 4 : 1, 2, 0, kFive, 1);
        add(add(seq, text), last);
        fixLengths(seq);
        if (!faulty) seq->loc += 2;  // as if read from the indefinite form
        zelstruct* root = seq;
        Sink sink;
        unsigned char* kept = nullptr;
        unsigned int count = 0;
        int rc = ZELencber(&root, 4096, &kept, &count, 0, env, &sink);
        std::free(kept);
        if (faulty) {
            EXPECT_EQ(rc, zel::ber::kEncberBadClass);
            EXPECT_EQ(root, last);
            EXPECT_EQ(gPieceCalls, 0);
            EXPECT_EQ(sink.calls, 0);
        } else {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(gPieceCalls, 3);
            EXPECT_EQ(sink.out, bytes({0x30, 13, 4, 8, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 2, 1, 5}));
            EXPECT_EQ(seq->loc, 13);
        }
    }
}

TEST_F(BerStream, InPlaceNeedsTheWholeElementInTheFirstBlock) {
    std::vector<unsigned char> s = {0x04, 0x81, 200};
    s.resize(203, 0x41);
    zelstruct* t = nullptr;
    EXPECT_EQ(decode(s, true, &t, 150), ZEL_DECBER_SHORT);
    zelstruct* c = nullptr;
    ASSERT_EQ(decode(s, false, &c, 150), 0);
    EXPECT_EQ(c->loc, 200);
    EXPECT_EQ(c->owned, 1);
    zelstruct* p = nullptr;
    unsigned char* buf = nullptr;
    ASSERT_EQ(decodeStream(env, s, true, &p, &buf, 512), 0);
    EXPECT_EQ(p->owned, 0);
    EXPECT_EQ(p->contents, buf + 3);
    EXPECT_EQ(p->encoding, buf);
    ZELfreezel(p, env);
    std::free(buf);  // after the tree
}

TEST_F(BerStream, RefillAcrossBufferLoads) {
    // Two children; the first ends exactly at the end of the first load of
    // 150 octets, so the second child's identifier comes from the refill.
    std::vector<unsigned char> first = {0x04, 0x81, 143}, second = {0x04, 0x81, 148};
    first.resize(3 + 143, 0x55);
    second.resize(3 + 148, 0x66);
    const int body = static_cast<int>(first.size() + second.size());
    std::vector<unsigned char> s = {0x30, 0x82, static_cast<unsigned char>(body >> 8), static_cast<unsigned char>(body)};
    s.insert(s.end(), first.begin(), first.end());
    ASSERT_EQ(s.size(), 150u);
    s.insert(s.end(), second.begin(), second.end());
    for (size_t chunk : {SIZE_MAX, size_t{7}, size_t{1}}) {
        zelstruct* t = nullptr;
        unsigned int consumed = 0;
        ASSERT_EQ(decode(s, false, &t, 150, chunk, &consumed), 0) << chunk;
        EXPECT_EQ(consumed, s.size());
        ASSERT_NE(t->child, nullptr);
        ASSERT_NE(t->child->next, nullptr);
        EXPECT_EQ(t->child->loc, 143);
        EXPECT_EQ(t->child->next->loc, 148);
        EXPECT_EQ(t->child->next->contents[147], 0x66);
        EXPECT_EQ(encodeTree(env, t, false), s);
    }
}

TEST_F(BerStream, ElementsAfterTheFirstAreNotRead) {
    auto s = bytes({2, 1, 5, 2, 1, 6});
    zelstruct* t = nullptr;
    unsigned int consumed = 0;
    ASSERT_EQ(decode(s, false, &t, 4096, SIZE_MAX, &consumed), 0);
    EXPECT_EQ(consumed, 3u);
    EXPECT_EQ(t->next, nullptr);
}

// Malformed streams: every one is refused with its code, in both modes and
// with any refill pattern, and never read beyond what the exit delivered.
// A truncated stream ends with -1 in place (the element does not fit the
// first block) and with -1 or -3 in copy mode (-3 when the read exit has
// nothing more at all, -1 when it delivered part of a multi-octet field).
struct BadStream {
    const char* what;
    std::vector<unsigned char> octets;
    bool truncated;
    int rc;  // for streams that are not truncated
};

std::vector<unsigned char> nested(int depth, bool indefinite) {
    std::vector<unsigned char> s;
    for (int k = 0; k < depth; ++k) {
        s.push_back(0x30);
        s.push_back(0x80);
    }
    s.push_back(5);
    s.push_back(0);
    if (indefinite)
        for (int k = 0; k < depth; ++k) s.insert(s.end(), {0, 0});
    return s;
}

constexpr int kMalformed = zel::ber::kDecberMalformed;
const BadStream kBad[] = {
    {"identifier only", {0x04}, true, 0},
    {"long tag number cut off", {0x1F, 0x81}, true, 0},
    {"tag number beyond 31 bits", {0x1F, 0x88, 0x80, 0x80, 0x80, 0x00, 0x01, 0x00}, false, kMalformed},
    {"tag number of endless continuation octets", {0x1F, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, true, 0},
    {"length octets cut off", {0x04, 0x82, 0x01}, true, 0},
    {"contents cut off", {0x04, 0x05, 1, 2}, true, 0},
    {"length beyond the stream", {0x04, 0x84, 0x7F, 0xFF, 0xFF, 0x00, 1}, true, 0},
    {"length beyond 31 bits", {0x04, 0x84, 0x80, 0x00, 0x00, 0x00}, false, kMalformed},
    {"five length octets", {0x04, 0x85, 0x01, 0x00, 0x00, 0x00, 0x00}, false, kMalformed},
    {"127 length octets cut off", {0x04, 0xFF, 0x00}, true, 0},
    {"indefinite primitive", {0x04, 0x80, 1, 0, 0}, false, ZEL_DECBER_SHORT},
    {"indefinite constructed without end", {0x30, 0x80, 0x05, 0x00}, true, 0},
    {"end-of-contents cut in half", {0x30, 0x80, 0x05, 0x00, 0x00}, true, 0},
    {"child overruns its parent", {0x30, 0x03, 0x04, 0x02, 0x41, 0x42}, false, kMalformed},
    {"child cut off inside its parent", {0x30, 0x04, 0x04, 0x02, 0x41}, true, 0},
    {"nesting beyond the limit", nested(zel::ber::kMaxNesting, true), false, zel::ber::kDecberTooDeep},
    {"definite nesting beyond the limit", [] {
         std::vector<unsigned char> s;
         for (int k = 0; k < 300; ++k) s.insert(s.end(), {0x30, 0x84, 0x00, 0x00, 0x10, 0x00});
         return s;
     }(), false, zel::ber::kDecberTooDeep},
};

TEST_F(BerStream, MalformedStreamsAreRefused) {
    for (const BadStream& b : kBad) {
        // Copy mode, with the stream delivered whole and in small pieces.
        for (size_t chunk : {SIZE_MAX, size_t{1}, size_t{3}}) {
            std::vector<unsigned char> exact(b.octets);
            exact.shrink_to_fit();  // a read beyond it shows under the address sanitizer
            zelstruct* t = nullptr;
            unsigned int consumed = 0;
            int rc = decode(exact, false, &t, 150, chunk, &consumed);
            if (b.truncated) {
                EXPECT_TRUE(rc == -1 || rc == -3) << b.what << " chunk " << chunk << ": " << rc;
            } else {
                EXPECT_EQ(rc, b.rc) << b.what << " chunk " << chunk;
            }
            EXPECT_LE(consumed, b.octets.size()) << b.what;
        }
        // In place, the whole stream in the first block.
        std::vector<unsigned char> exact(b.octets);
        exact.shrink_to_fit();
        zelstruct* t = nullptr;
        unsigned int consumed = 0;
        int rc = decode(exact, true, &t, static_cast<unsigned>(150 + exact.size()), SIZE_MAX, &consumed);
        EXPECT_EQ(rc, b.truncated ? -1 : b.rc) << b.what << " in place";
        EXPECT_LE(consumed, b.octets.size()) << b.what;
    }
}

TEST_F(BerStream, EmptyStreamGivesReadExitResult) {
    for (bool inPlace : {false, true}) {
        zelstruct* t = nullptr;
        EXPECT_EQ(decode({}, inPlace, &t), ZEL_DECBER_READ);
        EXPECT_EQ(t, nullptr);
    }
}

TEST_F(BerStream, PartialTreeIsHandedBackAfterAFailure) {
    auto s = bytes({0x30, 0x08, 0x02, 0x01, 0x05, 0x04, 0x05, 0x41});
    zelstruct* t = nullptr;
    unsigned int consumed = 0;
    EXPECT_EQ(decode(s, true, &t, 200, SIZE_MAX, &consumed), ZEL_DECBER_SHORT);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->child, nullptr);
    EXPECT_EQ(t->child->tagnum, 2);
    EXPECT_EQ(t->child->next, nullptr);
    EXPECT_EQ(consumed, 7u);
}

TEST_F(BerStream, NestingUpToTheLimitDecodes) {
    auto s = nested(zel::ber::kMaxNesting - 1, true);
    zelstruct* t = nullptr;
    ASSERT_EQ(decode(s, false, &t, 150), 0);
    int depth = 0;
    for (zelstruct* z = t; z != nullptr; z = z->child) ++depth;
    EXPECT_EQ(depth, zel::ber::kMaxNesting);
    EXPECT_EQ(encodeTree(env, t, true), s);
}

TEST_F(BerStream, ReadExitThatReportsMoreThanAskedIsNotTrusted) {
    struct Liar {
        static int read(unsigned char* buf, unsigned int max, void*) {
            std::memset(buf, 0, max);
            return static_cast<int>(max) + 10;
        }
    };
    ZELsetUsrRead(Liar::read, env);
    unsigned char flag = 0, *io = &flag;
    zelstruct* t = nullptr;
    unsigned int count = 0;
    EXPECT_EQ(ZELdecber(&t, 150, &count, &io, env, nullptr), ZEL_DECBER_READ);
    std::free(io);
    EXPECT_EQ(t, nullptr);
}

// Random trees written in both length forms parse with the same structure
// under openssl asn1parse, and decode back to the same tree.
TEST_F(BerStream, StreamsMatchTheIndependentParser) {
    std::mt19937 rng(20240611);
    static unsigned char pool[1000];
    for (size_t k = 0; k < sizeof pool; ++k) pool[k] = static_cast<unsigned char>(k * 7);
    auto randomTree = [&](auto& self, int depth) -> zelstruct* {
        const unsigned char classes[] = {0, 1, 2, 3};
        unsigned char cls = classes[rng() % 4];
        int num = (rng() % 3 == 0) ? static_cast<int>(rng() % 100000) : static_cast<int>(rng() % 31);
        if (cls == 1) num = (rng() % 2) ? 4 : 16;  // universal tags with a fixed form
        bool constructed = depth < 4 && (cls == 1 ? num == 16 : rng() % 2 == 0);
        if (constructed) {
            zelstruct* z = mk(env, cls, num, 1);
            int n = static_cast<int>(rng() % 4);
            for (int k = 0; k < n; ++k) add(z, self(self, depth + 1));
            return z;
        }
        int len = (rng() % 5 == 0) ? static_cast<int>(rng() % 1000) : static_cast<int>(rng() % 20);
        return mk(env, cls, num, 0, pool, len);
    };
    for (int round = 0; round < 30; ++round) {
        zelstruct* root = mk(env, 1, 16, 1);
        for (int k = 0; k < 3; ++k) add(root, randomTree(randomTree, 1));
        keep(root);
        fixLengths(root);
        for (bool indefinite : {false, true}) {
            auto out = encodeTree(env, root, indefinite);
            ASSERT_FALSE(out.empty());
            bool ok = false;
            auto parsed = oracleParse(out, &ok);
            EXPECT_TRUE(ok) << "round " << round;
            EXPECT_EQ(parsed, expectedElements(root, indefinite)) << "round " << round << " indefinite " << indefinite;
            for (bool inPlace : {false, true}) {
                zelstruct* back = nullptr;
                ASSERT_EQ(decode(out, inPlace, &back, 150 + static_cast<unsigned>(out.size())), 0);
                std::string why;
                EXPECT_TRUE(sameTree(root, back, &why)) << why;
                EXPECT_EQ(encodeTree(env, back, indefinite), out);
            }
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Copy mode with structures waiting on the free node list: an element that
// lies wholly in the first buffer load is copied once and its contents are
// pieces of that copy. Results, trees and the use of the free node list are
// those of the copy loop, which an environment without waiting structures
// takes.
// ---------------------------------------------------------------------------

class CopyModeReuse : public ::testing::Test {
 protected:
    Env env;

    // Puts n fresh structures on the free node list; returns them in the
    // order in which the list hands them out.
    std::vector<zelstruct*> stock(int n) {
        zelstruct* chain = nullptr;
        for (int k = 0; k < n; ++k) {
            zelstruct* z = mk(env, 1, 5, 0);
            z->next = chain;
            chain = z;
        }
        ZELfreezel(chain, env);
        std::vector<zelstruct*> order;
        for (zelstruct* z = env->freelist; z != nullptr; z = z->next) order.push_back(z);
        return order;
    }
    // The structures of a tree: parent, its children, then the next sibling.
    static void preorder(zelstruct* z, std::vector<zelstruct*>& out) {
        for (; z != nullptr; z = z->next) {
            out.push_back(z);
            preorder(z->child, out);
        }
    }
    static void lengthsAgree(const zelstruct* a, const zelstruct* b, const char* what) {
        for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
            EXPECT_EQ(a->loc, b->loc) << what;
            EXPECT_EQ(a->log, b->log) << what;
            lengthsAgree(a->child, b->child, what);
        }
    }
};

TEST_F(CopyModeReuse, SameResultsTreesAndStructuresAsTheCopyLoop) {
    std::vector<BadStream> streams(std::begin(kBad), std::end(kBad));
    streams.push_back({"sequence", bytes({0x30, 0x0A, 0x02, 0x01, 0x05, 0x04, 0x00, 0x31, 0x03, 0x01, 0x01, 0xFF, 0x05,
                                          0x00}), false, 0});
    streams.push_back({"indefinite", nested(3, true), false, 0});
    streams.push_back({"followed by another", bytes({0x04, 0x02, 0x41, 0x42, 0x04, 0x01, 0x43}), false, 0});
    for (const BadStream& b : streams) {
        for (size_t chunk : {SIZE_MAX, size_t{1}}) {
            Env fresh;
            zelstruct* want = nullptr;
            unsigned int wantCount = 0;
            const int wantRc = decodeStream(fresh, b.octets, false, &want, nullptr, 150, chunk, &wantCount);

            std::vector<zelstruct*> order = stock(400);
            zelstruct* got = nullptr;
            unsigned int gotCount = 0;
            std::vector<unsigned char> exact(b.octets);
            exact.shrink_to_fit();
            EXPECT_EQ(decodeStream(env, exact, false, &got, nullptr, 150, chunk, &gotCount), wantRc) << b.what;
            EXPECT_EQ(gotCount, wantCount) << b.what;
            std::string why;
            EXPECT_TRUE(sameTree(want, got, &why)) << b.what << ": " << why;
            lengthsAgree(want, got, b.what);
            // The tree took the first records of the list, in its own order;
            // the rest of the list is as it was.
            std::vector<zelstruct*> used;
            preorder(got, used);
            ASSERT_LE(used.size(), order.size()) << b.what;
            for (size_t k = 0; k < used.size(); ++k) {
                EXPECT_EQ(used[k], order[k]) << b.what << " structure " << k;
                EXPECT_EQ(used[k]->owned, 1);
                EXPECT_EQ(used[k]->encoding, nullptr);
                if (used[k]->form == 0) {
                    EXPECT_EQ(used[k]->contents == nullptr, used[k]->loc == 0) << b.what;
                }
            }
            EXPECT_EQ(env->freelist, used.size() < order.size() ? order[used.size()] : nullptr) << b.what;
            ZELfreezel(want, fresh);
            ZELfreezel(got, env);
        }
    }
}

TEST_F(CopyModeReuse, ShortFreeNodeListStillGivesTheWholeTree) {
    // Five structures, two of them waiting on the list.
    auto s = bytes({0x30, 0x0C, 0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02, 0x04, 0x02, 0x41, 0x42});
    std::vector<zelstruct*> order = stock(2);
    zelstruct* t = nullptr;
    ASSERT_EQ(decodeStream(env, s, false, &t, nullptr), 0);
    std::vector<zelstruct*> used;
    preorder(t, used);
    ASSERT_EQ(used.size(), 5u);
    EXPECT_EQ(used[0], order[0]);
    EXPECT_EQ(used[1], order[1]);
    EXPECT_EQ(env->freelist, nullptr);
    EXPECT_EQ(encodeTree(env, t, false), s);
    ZELfreezel(t, env);
}

// The contents of a copy-mode tree are the tree's in any part: subtrees
// released first, with another environment or none, on another thread,
// mixed with blocks that an application handed over; every block goes back
// to the heap exactly once (the address sanitizer and valgrind see the
// rest).
TEST_F(CopyModeReuse, ContentsAreReleasedWithAnyPartOfTheTree) {
    auto s = bytes({0x30, 0x12, 0x30, 0x06, 0x04, 0x01, 0x41, 0x04, 0x01, 0x42, 0x04, 0x02, 0x43, 0x44, 0x30, 0x04,
                    0x04, 0x02, 0x45, 0x46});
    for (int order = 0; order < 4; ++order) {
        stock(10);
        zelstruct* t = nullptr;
        ASSERT_EQ(decodeStream(env, s, false, &t, nullptr), 0);
        // An owned block of the application's, added as a last child.
        auto* mine = static_cast<unsigned char*>(mallocate(3));
        zelstruct* extra = nullptr;
        ASSERT_EQ(ZELnewzel(&extra, nullptr, nullptr, nullptr, 1, 4, 0, mine, 3, 1, nullptr, env), 0);
        zelstruct* first = t->child;
        zelstruct* middle = first->next;
        zelstruct* last = middle->next;
        last->next = extra;
        extra->parent = t;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(middle->contents), 2), "CD");
        Env other;
        switch (order) {
            case 0:  // the whole tree at once
                ZELfreezel(t, env);
                break;
            case 1:  // the first subtree alone, without an environment
                t->child = middle;
                first->next = nullptr;
                ZELfreezel(first, nullptr);
                ZELfreezel(t, env);
                break;
            case 2:  // the last subtree with another environment, on another thread
                middle->next = nullptr;
                std::thread([&] { ZELfreezel(last, other); }).join();
                ZELfreezel(t, env);
                break;
            default:  // structure by structure, leaves first
                for (zelstruct* z : {first->child->next, first->child, middle, last->child, extra}) {
                    z->next = nullptr;
                    ZELfreezel(z, env);
                }
                for (zelstruct* z : {first, last, t}) {
                    z->child = z->next = nullptr;
                    ZELfreezel(z, env);
                }
                break;
        }
    }
}

// Copy-mode trees that stay alive while many more are decoded, short and
// long elements mixed (more octets than one shared block holds, and single
// elements longer than a block takes): every tree keeps its contents while
// others come and go, in any order, and every block goes back to the heap
// once (the address sanitizer and valgrind see the rest).
TEST_F(CopyModeReuse, TreesKeepTheirContentsWhileOthersComeAndGo) {
    auto tlv = [](unsigned char id, const std::vector<unsigned char>& contents) {
        std::vector<unsigned char> out = {id};
        const size_t len = contents.size();
        if (len < 128) {
            out.push_back(static_cast<unsigned char>(len));
        } else {
            const int n = len < 256 ? 1 : len < 65536 ? 2 : 3;
            out.push_back(static_cast<unsigned char>(0x80 | n));
            for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(len >> (8 * i)));
        }
        out.insert(out.end(), contents.begin(), contents.end());
        return out;
    };
    auto element = [&](int k) {
        const size_t len = k % 50 == 7 ? 40000 + k : 1 + (k * 37) % 2000;
        auto inner = tlv(0x04, std::vector<unsigned char>(len, static_cast<unsigned char>(k)));
        const auto number = tlv(0x02, {static_cast<unsigned char>(k & 0x7F)});
        inner.insert(inner.end(), number.begin(), number.end());
        return tlv(0x30, inner);
    };
    constexpr int kTrees = 400;
    std::vector<zelstruct*> trees(kTrees, nullptr);
    auto decode = [&](int k) {
        stock(3);
        ASSERT_EQ(decodeStream(env, element(k), false, &trees[k], nullptr, 65536), 0) << k;
        ASSERT_NE(trees[k], nullptr);
        EXPECT_EQ(trees[k]->child->owned, 1);
    };
    auto check = [&](int k) { EXPECT_EQ(encodeTree(env, trees[k], false, nullptr, 65536), element(k)) << k; };
    for (int k = 0; k < kTrees / 2; ++k) decode(k);
    for (int k = 0; k < kTrees / 2; k += 2) {  // every other one goes
        ZELfreezel(trees[k], env);
        trees[k] = nullptr;
    }
    for (int k = kTrees / 2; k < kTrees; ++k) decode(k);
    for (int k = 0; k < kTrees; ++k)
        if (trees[k] != nullptr) check(k);
    for (int k = kTrees - 1; k >= 0; --k) ZELfreezel(trees[k], env);
}

// The buffer handed back in keep mode holds the encoding and zeros after
// it; without a place to hand it back, no structure points into it.
TEST_F(BerStream, KeptBufferEndsInZerosAndIsOnlyKeptWhenItCanBeHandedBack) {
    zelstruct* seq = keep(mk(env, 1, 16, 1));
    add(seq, mk(env, 0, 200, 0, kFive, 1));
    fixLengths(seq);
    for (bool handBack : {true, false}) {
        Sink sink;
        unsigned char* kept = nullptr;
        unsigned int count = 0;
        zelstruct* t = seq;
        ASSERT_EQ(ZELencber(&t, 160, handBack ? &kept : nullptr, &count, 0, env, &sink), 0);
        EXPECT_EQ(sink.out, bytes({0x30, 5, 0x9F, 0x81, 0x48, 1, 5}));
        EXPECT_EQ(count, 7u);
        if (handBack) {
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(std::vector<unsigned char>(kept, kept + 7), sink.out);
            EXPECT_EQ(std::vector<unsigned char>(kept + 7, kept + 160), std::vector<unsigned char>(153, 0));
            EXPECT_EQ(seq->child->encoding, kept + 2);
            std::free(kept);
        } else {
            EXPECT_EQ(seq->encoding, nullptr);
            EXPECT_EQ(seq->child->encoding, nullptr);
        }
    }
}

// Environments on several threads decode and release copy-mode trees at the
// same time, and hand trees to each other for release: the shared contents
// blocks stay apart (run under the thread sanitizer to see the locking).
TEST(CopyModeThreads, TreesDecodedAndReleasedOnSeveralThreads) {
    auto s = bytes({0x30, 0x0C, 0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x02, 0x04, 0x02, 0x41, 0x42});
    constexpr int kThreads = 4, kRounds = 200;
    std::vector<zelstruct*> handed[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Env env;
            for (int r = 0; r < kRounds; ++r) {
                zelstruct* tree = nullptr;
                ASSERT_EQ(decodeStream(env, s, false, &tree, nullptr), 0);
                ASSERT_EQ(encodeTree(env, tree, false), s);
                if (r % 10 == 0) handed[t].push_back(tree);  // released on the main thread
                else ZELfreezel(tree, env);
            }
        });
    }
    for (auto& th : threads) th.join();
    Env env;
    for (auto& list : handed)
        for (zelstruct* tree : list) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(tree->child->next->contents), 2), "AB");
            ZELfreezel(tree, env);
        }
}

// The buffering rule, followed call by call: each group of identifier or
// length octets needs room of its own (else the waiting octets go out
// first), contents fill the buffer and a full buffer goes out at once.
// Sequences of primitives of every length up to 200 through a 150-octet
// buffer, in both length forms, against a model of the rule.
TEST_F(BerStream, WriteExitCallsFollowTheBufferingRule) {
    struct Calls {
        std::vector<unsigned> sizes;
        std::vector<unsigned char> out;
        static int write(unsigned char* buf, unsigned int len, void* ud) {
            auto* c = static_cast<Calls*>(ud);
            c->sizes.push_back(len);
            c->out.insert(c->out.end(), buf, buf + len);
            return static_cast<int>(len);
        }
    };
    static unsigned char pool[300];
    for (size_t k = 0; k < sizeof pool; ++k) pool[k] = static_cast<unsigned char>(k);
    ZELsetUsrWrite(Calls::write, env);
    constexpr unsigned kSize = 150;
    for (int len = 0; len <= 200; ++len) {
        for (bool indefinite : {false, true}) {
            zelstruct* seq = keep(mk(env, 1, 16, 1));
            for (int k = 0; k < 7; ++k) add(seq, mk(env, k % 2 ? 0 : 2, 5 + 20 * k, 0, pool, len + k));
            fixLengths(seq);
            // The model: octet groups in the order written.
            std::vector<unsigned> want;
            unsigned used = 0;
            auto group = [&](unsigned n) {
                if (kSize - used < n) {
                    want.push_back(used);
                    used = 0;
                }
                used += n;
            };
            auto contents = [&](unsigned n) {
                while (n > 0) {
                    unsigned part = std::min(kSize - used, n);
                    used += part;
                    n -= part;
                    if (used == kSize) {
                        want.push_back(used);
                        used = 0;
                    }
                }
            };
            group(1);
            group(indefinite ? 1 : static_cast<unsigned>(lengthOctets(seq->loc)));
            for (zelstruct* c = seq->child; c != nullptr; c = c->next) {
                group(static_cast<unsigned>(idOctets(c->tagnum)));
                group(static_cast<unsigned>(lengthOctets(c->loc)));
                contents(static_cast<unsigned>(c->loc));
            }
            if (indefinite) group(2);
            if (used > 0) want.push_back(used);

            Calls calls;
            zelstruct* t = seq;
            unsigned int count = 0;
            ASSERT_EQ(ZELencber(&t, kSize, nullptr, &count, indefinite ? 1 : 0, env, &calls), 0) << len;
            EXPECT_EQ(calls.sizes, want) << "contents of " << len << (indefinite ? ", indefinite" : "");
            if (len % 50 == 0) {  // the octets themselves (the independent parser is slow)
                bool ok = false;
                EXPECT_EQ(oracleParse(calls.out, &ok), expectedElements(seq, indefinite)) << len;
                EXPECT_TRUE(ok) << len;
            }
        }
    }
}
