// Round trips through the compiled ZELD example schemas: a contents array
// becomes a tree (ZELencode, ZELD lengths), the tree a stream (ZELenczeld),
// the stream a tree again (ZELdeczeld, through small buffers and small
// reads); the two trees agree and the decoded one writes the same octets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zeld_support.h"

#ifdef ZELD_SCHEMA_DIR

namespace {

using namespace zeldtest;

struct RoundTripCase {
    const char* schema;      // module file in ZELD_SCHEMA_DIR
    const char* type;
    std::set<std::string> skip;  // components left absent
    unsigned char segmode;   // ZELSEGISS segmented
    Bytes trailer;           // octets after the value (a look-ahead marker)
    int segmentedLength;     // octets of each segmented string
    std::set<std::string> present = {};  // components the decoded tree must hold
};

// Whether a structure of the tree carries the component name `name`.
bool holds(const zelstruct* z, const std::string& name) {
    for (; z != nullptr; z = z->next)
        if ((z->typname != nullptr && name == z->typname) || holds(z->child, name)) return true;
    return false;
}

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.type; }

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The structures of a tree in preorder.
void preorder(zelstruct* z, std::vector<zelstruct*>& out) {
    for (; z != nullptr; z = z->next) {
        out.push_back(z);
        preorder(z->child, out);
    }
}

TEST_P(RoundTrip, StreamDecodesToTheSameTreeAndOctets) {
    const RoundTripCase& t = GetParam();
    Env env;
    std::string path = std::string(ZELD_SCHEMA_DIR) + "/" + t.schema;
    ASSERT_EQ(ZELreaddatfile(path.c_str(), &env->modules), 0) << path;
    moddef* mod = env->modules;
    unsigned short type = 0;
    ASSERT_EQ(ZELfindtype(mod, t.type, &type), 0);

    contentsitem* contents = nullptr;
    ASSERT_EQ(ZELallocateContentsArray(mod, &contents), 0);
    Filler filler(mod, contents, t.skip, 5, t.segmentedLength);
    filler.fill(type);
    zelstruct* built = nullptr;
    unsigned short off = type;
    ASSERT_EQ(ZELencode(mod, &off, contents, &built, 1, env, nullptr), 0) << "error offset " << off;
    Freer keepBuilt{env, built};

    std::vector<zelstruct*> nodes;
    preorder(built, nodes);
    std::vector<int> logs;
    for (zelstruct* z : nodes) logs.push_back(z->log);

    int rc = 0;
    Bytes stream = encode(env, built, &rc, 512, t.segmode);
    ASSERT_EQ(rc, 0);
    // Writing a ZELSEGISS element segmented adds the 3 octets by which its
    // first segment header exceeds the unsegmented prefix to its log; no
    // other log changes. The decoder works out the unsegmented form, so the
    // trees are compared with the logs as they were before.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const bool grows = t.segmode == 1 && nodes[i]->tagclass == meta::CLASS_ZELSEGISS && logs[i] != -1;
        EXPECT_EQ(nodes[i]->log, grows ? logs[i] + 3 : logs[i]) << "structure " << i;
        nodes[i]->log = logs[i];
    }
    ASSERT_FALSE(stream.empty());
    Bytes input = cat({stream, t.trailer});

    zelstruct** slots = nullptr;
    ASSERT_EQ(ZELallocateZelTreeArray(mod, &slots), 0);
    for (size_t chunk : {SIZE_MAX, size_t(1), size_t(13)}) {
        for (unsigned bufsize : {300u, 8192u}) {
            Decoded d = decode(env, mod, type, input, bufsize, chunk, slots);
            Freer keepDecoded{env, d.tree};
            ASSERT_EQ(d.rc, 0) << "chunk " << chunk << " buffer " << bufsize << " at offset " << d.offset;
            EXPECT_EQ(d.count, stream.size());
            EXPECT_EQ(treeDiff(built, d.tree), "");
            for (const std::string& name : t.present) EXPECT_TRUE(holds(d.tree, name)) << name;
            Bytes again = encode(env, d.tree, &rc, 300, t.segmode);
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(again, stream);
            if (chunk == SIZE_MAX && bufsize == 300u) {
                // Every value of the contents array reached its tree array slot.
                int values = 0;
                for (unsigned i = 0; i < mod->tblsize; ++i) {
                    if (contents[i].content == nullptr || contents[i].contlength <= 0 || slots[i] == nullptr ||
                        slots[i]->form != 0)
                        continue;
                    ++values;
                    EXPECT_EQ(valueOf(slots[i]),
                              Bytes(contents[i].content, contents[i].content + contents[i].contlength))
                        << "record " << i;
                }
                EXPECT_GT(values, 0);
            }
        }
    }
    ZELfreeZelTreeArray(slots);
    ZELfreeContentsArray(mod, contents);
}

const std::set<std::string> kPaymentUnknown = {"extra", "spare", "unknown", "trailer"};

INSTANTIATE_TEST_SUITE_P(
    Examples, RoundTrip,
    ::testing::Values(
        RoundTripCase{"payment.dat", "Payment", kPaymentUnknown, 0, {}, 150},
        RoundTripCase{"payment.dat", "Payment", kPaymentUnknown, 1, {}, 300},
        RoundTripCase{"payment.dat", "Payment", {"extra", "spare", "unknown", "trailer", "memo", "notes", "reference"},
                      1, {}, 40},
        RoundTripCase{"payment.dat", "Batch", kPaymentUnknown, 0, {0xEE}, 70},
        RoundTripCase{"payment.dat", "Selector", kPaymentUnknown, 1, {}, 120},
        RoundTripCase{"payment.dat", "Labels", {}, 0, {}, 10},
        RoundTripCase{"payment.dat", "Kinds", {}, 0, {}, 10},
        // last-payment is found by looking ahead for E0, the identifier of
        // its first field, so it survives the round trip when it is filled.
        RoundTripCase{"layout.dat", "Customer-File", {}, 1, {}, 5000, {"last-payment"}},
        RoundTripCase{"layout.dat", "Customer-File", {"phone", "last-payment", "notes", "photo", "region"}, 0, {}, 90},
        RoundTripCase{"layout.dat", "Customer-Record", {}, 0, {}, 300, {"last-payment"}}),
    [](const auto& info) {
        std::string n = std::string(info.param.type) + "_" + std::to_string(info.index);
        for (char& ch : n)
            if (ch == '-') ch = '_';
        return n;
    });

}  // namespace

#endif  // ZELD_SCHEMA_DIR
