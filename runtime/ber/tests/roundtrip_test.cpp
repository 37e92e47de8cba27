// Round trip: values in a contents array go through ZELencode + ZELencber,
// come back through ZELdecber + ZELdecode in both decoding modes as the same
// values, and the decoded tree (and a contents array refilled from it)
// writes the same octets again; in both length forms, every stream checked
// against openssl asn1parse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "schema_builder.h"
#include "test_support.h"
#include "tree_util.h"

using namespace zeltest;
namespace mt = zel::meta;

namespace {

// Values the user decode exit hands over: record offset and contents.
using Values = std::vector<std::pair<int, std::vector<unsigned char>>>;

// ZELsetUsrDec registers this exit and ZELdecode hands it &got as ud. A null z brings no value, so
// it returns before touching the vector; returning 0 otherwise lets the decode go on.
int collect(unsigned short off, zelstruct* z, unsigned char* contents, int length, void* ud) {
    if (z == nullptr) return 0;  // a type head
    auto* v = static_cast<Values*>(ud);
    // The octets are copied, so the recorded values stay valid after the tree or its input buffer
    // is released. Null contents become an empty vector, without looking at length.
    v->push_back({off, contents != nullptr ? std::vector<unsigned char>(contents, contents + length)
                                           : std::vector<unsigned char>{}});
    return 0;
}

// The record offsets that the builder returns double as indexes into the contents array, so the
// test can fill c[s.num] directly. syms is declared before m because m takes a reference to it
// during construction.
struct Schema {
    Symbols syms;
    Module m{syms, "Sample", ZEL_EXPLICIT};
    moddef* def = nullptr;
    uint16_t num, flag, text, bits, name, list, item, oid, none, alt2, setInt, setStr, kind, longTag, blob, seqof;

    Schema() {
        m.type("Record", [&] {
            m.sequence("SEQUENCE", [&] {
                m.component([&] { num = m.integer("num"); });
                m.component([&] { flag = m.boolean("flag"); });
                m.component([&] { text = m.octetString("text"); });
                // The offset kept is that of the BIT STRING record inside the tag, not of the tag
                // record: the value belongs to the tagged type.
                m.optional([&] { m.implicitTag("bits", 0, 0, [&] { bits = m.bitString("BIT STRING"); }); });
                m.component([&] { m.explicitTag("name", 0, 1, [&] { name = m.charString("PrintableString", 19); }); });
                m.component([&] { list = m.sequenceOf("list", [&] { item = m.integer("INTEGER"); }); });
                m.component([&] {
                    m.choice("pick", [&] {
                        m.alternative([&] { none = m.null("nothing"); });
                        m.alternative([&] { alt2 = m.oid("oid"); });
                    });
                });
                m.component([&] {
                    m.set("pair", [&] {
                        m.component([&] { setInt = m.integer("p"); });
                        m.component([&] { setStr = m.octetString("q"); });
                    });
                });
                m.component([&] { kind = m.enumerated("kind", {{"red", 0}, {"blue", 1}}); });
                // Tag number 300 does not fit the short identifier form. Split as 2 * 128 + 44 it
                // gives the identifier octets 5F 82 2C, which exercises the long form.
                m.component([&] { m.implicitTag("big", 2, 300, [&] { longTag = m.integer("INTEGER"); }); });
                m.component([&] { blob = m.octetString("blob"); });
                // This optional list gets no count and no values in the test, so it adds no entry
                // to the expected values.
                m.optional([&] { seqof = m.sequenceOf("empty", [&] { m.boolean("BOOLEAN"); }); });
            });
        });
        // Freezing comes first because finish() stores raw pointers into the symbol text, which a
        // later added name could move.
        syms.freeze();
        def = m.finish();
        oid = alt2;
    }
};

class RoundTrip : public ::testing::TestWithParam<bool> {};  // parameter: indefinite lengths

TEST_P(RoundTrip, ValuesComeBackAndStreamsRepeat) {
    const bool indefinite = GetParam();
    Schema s;
    Env env;
    ASSERT_EQ(ZELaddmodule(s.def, &env->modules), 0);
    contentsitem* c = nullptr;
    ASSERT_EQ(ZELallocateContentsArray(s.def, &c), 0);

    // The values.
    unsigned char num[4];
    int numLen = 0;
    // -129 is just outside the one-octet range of -128 to 127, so its shortest two's complement
    // form is FF 7F, two octets.
    ZELlongtoINTEGER(-129, num, &numLen);
    // In bits the first octet counts the unused bits: 04 F0 is the four-bit string 1111. The array
    // text also holds a closing zero, which is why its length is given as 5 below instead of by
    // sizeof.
    unsigned char flag[] = {0xFF}, text[] = "hello", bits[] = {0x04, 0xF0}, name[] = "Test Name";
    unsigned char setInt[] = {0x2A}, setStr[] = {1, 2, 3}, kind[] = {1}, longTag[] = {0x7F, 0xFF};
    int arcs[] = {1, 2, 840, 113549, -1};
    unsigned char oid[16];
    int oidLen = 0;
    ASSERT_EQ(ZELlngs2OID(arcs, oid, sizeof oid, &oidLen, 1), 0);
    // 300 octets need the long length form, 82 01 2C, where the other values get by with a single
    // length octet.
    static unsigned char blob[300];
    for (int k = 0; k < 300; ++k) blob[k] = static_cast<unsigned char>(k);
    // Rows shorter than two octets are filled up with zero, so itemLen must say how much of a row
    // counts. The value 128 needs 00 80, since 80 alone would be -128.
    static unsigned char items[4][2] = {{0}, {0x7F}, {0x00, 0x80}, {0xFF}};
    const int itemLen[4] = {1, 1, 2, 1};
    // Just the pointer is stored and owned is left untouched, so the arrays must outlive the
    // encoding, and releasing the tree must not be expected to free them.
    auto put = [&](uint16_t off, unsigned char* p, int len) {
        c[off].content = p;
        c[off].contlength = len;
    };
    put(s.num, num, numLen);
    put(s.flag, flag, 1);
    put(s.text, text, 5);
    put(s.bits, bits, 2);
    put(s.name, name, 9);
    // Of the two alternatives of the CHOICE, this one alone gets contents; the NULL alternative's
    // entry stays as allocated.
    put(s.alt2, oid, oidLen);
    put(s.setInt, setInt, 1);
    put(s.setStr, setStr, 3);
    put(s.kind, kind, 1);
    put(s.longTag, longTag, 2);
    put(s.blob, blob, 300);
    contlistitem* cl = nullptr;
    ASSERT_EQ(ZELallocateContListArray(4, &cl), 0);
    for (int k = 0; k < 4; ++k) {
        cl[k].content = items[k];
        cl[k].contlength = itemLen[k];
    }
    // A list is split over two entries: the element's record carries the array of occurrences, the
    // list's own record carries their number.
    c[s.item].contlist = cl;
    c[s.list].contlength = 4;

    // Values are expected in table order, with the element offset repeated for its four
    // occurrences. A pair such as {num, num + numLen} is a pointer range, not two octets.
    const Values want = {
        {s.num, {num, num + numLen}}, {s.flag, {0xFF}}, {s.text, {'h', 'e', 'l', 'l', 'o'}}, {s.bits, {0x04, 0xF0}},
        {s.name, {name, name + 9}}, {s.item, {0}}, {s.item, {0x7F}}, {s.item, {0x00, 0x80}}, {s.item, {0xFF}},
        {s.alt2, {oid, oid + oidLen}}, {s.setInt, {0x2A}}, {s.setStr, {1, 2, 3}}, {s.kind, {1}},
        {s.longTag, {0x7F, 0xFF}}, {s.blob, {blob, blob + 300}},
    };

    // ZELencode and ZELdecode take this offset by address, so it is set to the type head again
    // before each further call.
    unsigned short off = s.m.head("Record");
    zelstruct* tree = nullptr;
    ASSERT_EQ(ZELencode(s.def, &off, c, &tree, 0, env, nullptr), 0);
    auto stream = encodeTree(env, tree, indefinite);
    ASSERT_FALSE(stream.empty());
    bool ok = false;
    EXPECT_EQ(oracleParse(stream, &ok), expectedElements(tree, indefinite));
    EXPECT_TRUE(ok);
    // log counts the definite form. With indefinite lengths the stream also carries
    // end-of-contents octets, so the two sizes need not agree.
    if (!indefinite) {
        EXPECT_EQ(static_cast<int>(stream.size()), tree->log);
    }
    ZELfreezel(tree, env);

    ZELsetUsrDec(collect, env);
    for (bool inPlace : {false, true}) {
        zelstruct* back = nullptr;
        unsigned char* buf = nullptr;
        ASSERT_EQ(decodeStream(env, stream, inPlace, &back, &buf, 4096), 0);
        Values got;
        off = s.m.head("Record");
        // ZELdecode gets the address of a second pointer, so back keeps naming the root for
        // encoding and release whatever happens to z.
        zelstruct* z = back;
        ASSERT_EQ(ZELdecode(s.def, &off, &z, nullptr, env, &got), 0) << off;
        EXPECT_EQ(got, want) << (inPlace ? "in place" : "copy");
        // The decoded tree writes the same octets.
        EXPECT_EQ(encodeTree(env, back, indefinite), stream);

        // A contents array refilled from the decoded values encodes to the
        // same stream as well.
        contentsitem* again = nullptr;
        ASSERT_EQ(ZELallocateContentsArray(s.def, &again), 0);
        contlistitem* l = nullptr;
        ASSERT_EQ(ZELallocateContListArray(4, &l), 0);
        int occurrence = 0;
        for (auto& [o, v] : got) {
            // The extra octet keeps the requested size above zero even for an empty value.
            unsigned char* copy = static_cast<unsigned char*>(mallocate(v.size() + 1));
            std::memcpy(copy, v.data(), v.size());
            if (o == s.item) {
                l[occurrence].content = copy;
                l[occurrence].contlength = static_cast<int>(v.size());
                l[occurrence].owned = 1;
                ++occurrence;
            } else {
                again[o].content = copy;
                again[o].contlength = static_cast<int>(v.size());
                again[o].owned = 1;
            }
        }
        again[s.item].contlist = l;
        again[s.list].contlength = occurrence;
        off = s.m.head("Record");
        zelstruct* t2 = nullptr;
        ASSERT_EQ(ZELencode(s.def, &off, again, &t2, 0, env, nullptr), 0);
        EXPECT_EQ(encodeTree(env, t2, indefinite), stream);
        ZELfreezel(t2, env);  // releases the owned copies
        ZELfreeContentsArray(s.def, again);
        ZELfreezel(back, env);
        // The buffer goes after the tree, because structures decoded in place have contents that
        // point into it.
        std::free(buf);
    }
    ZELfreeContentsArray(s.def, c);
}

INSTANTIATE_TEST_SUITE_P(Lengths, RoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Indefinite" : "Definite"; });

}  // namespace
