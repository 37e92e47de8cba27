// Real data: every certificate that Debian's ca-certificates installs is
// decoded with ZELdecber + ZELdecode against the certificate schema, in copy
// and in-place mode, and written again with ZELencber byte for byte. The
// schema comes from the metatable built in test code and, when the compiler
// and the translator are built, from data/x509.asn and from the shipped
// example examples/x509-certificates.asn through zelasn1 and zeltable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "ber/berlimits.h"
#include "certs.h"
#include "test_support.h"
#include "tree_util.h"
#include "x509_schema.h"

using namespace zeltest;

namespace {

const std::vector<Cert>& certs() {
    static const std::vector<Cert> all = loadCerts();
    return all;
}

bool isExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

int run(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Where the schema comes from.
enum class Source { Built, Compiled, Example };

class Certificates : public ::testing::TestWithParam<Source> {
 protected:
    void SetUp() override {
        ASSERT_FALSE(certs().empty()) << "no certificates in " << kCertDir;
        if (GetParam() == Source::Built) {
            built = std::make_unique<X509Module>();
            ASSERT_EQ(ZELaddmodule(built->def, &env->modules), 0);
            module = built->def;
        } else {
            const std::string build = ZELBER_BUILD_DIR;
            const std::string zelasn1 = build + "/compiler/zelasn1", zeltable = build + "/translator/zeltable";
            if (!isExecutable(zelasn1) || !isExecutable(zeltable))
                GTEST_SKIP() << "zelasn1 or zeltable is not built in " << build;
            char dir[] = "/tmp/zelber-x509-XXXXXX";
            ASSERT_NE(mkdtemp(dir), nullptr);
            workdir = dir;
            const std::string table = workdir + "/x509.tbl", dat = workdir + "/x509.dat";
            // The compiler takes an argument that starts with '/' for an
            // option, so the source is named relative to its directory.
            const bool example = GetParam() == Source::Example;
            const std::string source = example ? std::string(ZELBER_EXAMPLES_DIR) + "/x509-certificates.asn"
                                               : std::string(ZELBER_TEST_DATA) + "/x509.asn";
            int rc = run(zelasn1 + " /T" + table + " /E" + workdir + "/zelasn1.lst -- " + source + " >/dev/null");
            ASSERT_TRUE(rc >= 0 && rc <= 3) << "zelasn1 returned " << rc << ", see " << workdir << "/zelasn1.lst";
            rc = run(zeltable + " /T" + table + " /D" + dat + " /E" + workdir + "/zeltable.lst >/dev/null");
            ASSERT_EQ(rc, 0) << "zeltable failed, see " << workdir << "/zeltable.lst";
            ASSERT_EQ(ZELreaddatfile(dat.c_str(), &env->modules), 0);
            if (example) {
                moduleName = "Example-Certificates";
                tbsName = "toBeSigned";
            }
            module = ZELfindmodule(moduleName.c_str(), &env->modules);
            ASSERT_NE(module, nullptr);
            ASSERT_EQ(ZELresolveallimports(&env->modules), 0);
        }
        ASSERT_EQ(ZELfindtype(module, "Certificate", &certType), 0);
    }
    void TearDown() override {
        if (!workdir.empty()) run("rm -rf " + workdir);
    }

    // Decodes one certificate; 0 when stream and type both match, with the
    // tree (and in place the buffer) for the caller to release.
    int decodeCert(const Cert& c, bool inPlace, zelstruct** tree, unsigned char** buffer, unsigned* consumed) {
        int rc = decodeStream(env, c.der, inPlace, tree, buffer, static_cast<unsigned>(c.der.size() + 150), SIZE_MAX,
                              consumed);
        if (rc != 0) return 100 + rc;
        unsigned short off = certType;
        zelstruct* t = *tree;
        return ZELdecode(module, &off, &t, nullptr, env, nullptr);
    }

    std::unique_ptr<X509Module> built;
    Env env;
    std::string workdir;
    moddef* module = nullptr;
    unsigned short certType = 0;
    // Names that differ between the test schema and the shipped example.
    std::string moduleName = "CertificateModule", tbsName = "tbsCertificate";
};

TEST_P(Certificates, AllDecodeAndReencodeByteForByte) {
    size_t good = 0;
    for (const Cert& c : certs()) {
        ASSERT_FALSE(c.der.empty()) << c.name;
        bool ok = true;
        for (bool inPlace : {false, true}) {
            zelstruct* tree = nullptr;
            unsigned char* buffer = nullptr;
            unsigned consumed = 0;
            int rc = decodeCert(c, inPlace, &tree, &buffer, &consumed);
            EXPECT_EQ(rc, 0) << c.name << (inPlace ? " in place" : " copy");
            EXPECT_EQ(consumed, c.der.size()) << c.name;
            if (rc == 0) {
                EXPECT_STREQ(tree->typname, "Certificate");
                EXPECT_EQ(tree->basetype, ZEL_BT_SEQUENCE);
                auto again = encodeTree(env, tree, false, &rc, 4096);
                EXPECT_EQ(rc, 0) << c.name;
                EXPECT_TRUE(again == c.der) << c.name << (inPlace ? " in place" : " copy") << " re-encodes differently";
                ok = ok && again == c.der;
            } else {
                ok = false;
            }
            ZELfreezel(tree, env);
            std::free(buffer);
        }
        if (ok) ++good;
    }
    EXPECT_EQ(good, certs().size());
    std::cout << "[ certificates ] " << good << " of " << certs().size()
              << " decoded in both modes and re-encoded byte for byte\n";
    RecordProperty("certificates", static_cast<int>(good));
}

TEST_P(Certificates, MatchedStructuresCarryNamesAndBaseTypes) {
    const Cert& c = certs().front();
    zelstruct* tree = nullptr;
    unsigned char* buffer = nullptr;
    unsigned consumed = 0;
    ASSERT_EQ(decodeCert(c, false, &tree, &buffer, &consumed), 0);
    std::free(buffer);
    zelstruct* tbs = tree->child;
    ASSERT_NE(tbs, nullptr);
    EXPECT_EQ(tbs->typname, tbsName);
    EXPECT_EQ(tbs->modname, moduleName);
    ASSERT_NE(tbs->next, nullptr);
    EXPECT_STREQ(tbs->next->typname, "signatureAlgorithm");
    ASSERT_NE(tbs->next->next, nullptr);
    EXPECT_STREQ(tbs->next->next->typname, "signatureValue");
    EXPECT_EQ(tbs->next->next->basetype, ZEL_BT_BIT_STRING);
    // Walk the body: version (explicit [0]) if present, then the serial number.
    zelstruct* f = tbs->child;
    if (f->tagclass == 0 && f->tagnum == 0) {
        EXPECT_STREQ(f->typname, "version");
        EXPECT_EQ(f->basetype, ZEL_BT_INTEGER);
        f = f->next;
    }
    EXPECT_STREQ(f->typname, "serialNumber");
    EXPECT_EQ(f->basetype, ZEL_BT_INTEGER);
    zelstruct* validity = f->next->next->next;
    EXPECT_STREQ(validity->typname, "validity");
    const char* when = validity->child->typname;
    EXPECT_TRUE(std::string(when) == "utcTime" || std::string(when) == "generalTime") << when;
    EXPECT_EQ(validity->child->basetype, ZEL_BT_STRING);
    ZELfreezel(tree, env);
}

TEST_P(Certificates, ReencodedStreamsMatchTheIndependentParser) {
    for (const Cert& c : certs()) {
        zelstruct* tree = nullptr;
        unsigned char* buffer = nullptr;
        unsigned consumed = 0;
        ASSERT_EQ(decodeCert(c, true, &tree, &buffer, &consumed), 0) << c.name;
        int rc = 0;
        auto again = encodeTree(env, tree, false, &rc, 4096);
        bool ok = false;
        auto parsed = oracleParse(again, &ok);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(parsed, expectedElements(tree, false)) << c.name;
        ZELfreezel(tree, env);
        std::free(buffer);
    }
}

// A DER element's header at `at`: its header octets and contents length.
struct DerHeader {
    size_t header, length;
};
DerHeader derHeader(const std::vector<unsigned char>& d, size_t at) {
    size_t n = 2, len = d[at + 1];
    if (len & 0x80) {
        const size_t k = len & 0x7F;
        len = 0;
        for (size_t i = 0; i < k; ++i) len = len << 8 | d[at + 2 + i];
        n += k;
    }
    return {n, len};
}

// Definite length octets in the shortest form, or (longForm) in the long
// form even where one octet would do.
std::vector<unsigned char> berLength(size_t len, bool longForm = false) {
    if (len < 128 && !longForm) return {static_cast<unsigned char>(len)};
    std::vector<unsigned char> v;
    for (size_t x = len; x != 0 || v.empty(); x >>= 8) v.insert(v.begin(), static_cast<unsigned char>(x));
    v.insert(v.begin(), static_cast<unsigned char>(0x80 | v.size()));
    return v;
}

// `tag`, the length octets and the contents `body`.
std::vector<unsigned char> element(unsigned char tag, const std::vector<unsigned char>& len,
                                   const std::vector<unsigned char>& body) {
    std::vector<unsigned char> e(1 + len.size() + body.size());
    e[0] = tag;
    std::copy(len.begin(), len.end(), e.begin() + 1);
    std::copy(body.begin(), body.end(), e.begin() + 1 + static_cast<long>(len.size()));
    return e;
}

// The same certificate in valid BER that is not DER: (a) the outer SEQUENCE
// in the indefinite length form; (b) the serialNumber's length in the long
// form (02 81 nn), the lengths around it grown to match.
std::vector<unsigned char> indefiniteOuter(const std::vector<unsigned char>& der) {
    const DerHeader h = derHeader(der, 0);
    std::vector<unsigned char> body(der.begin() + static_cast<long>(h.header), der.end());
    body.push_back(0);
    body.push_back(0);
    return element(0x30, {0x80}, body);
}

std::vector<unsigned char> longFormSerial(const std::vector<unsigned char>& der) {
    const DerHeader cert = derHeader(der, 0);
    const size_t tbsAt = cert.header;
    const DerHeader tbs = derHeader(der, tbsAt);
    size_t at = tbsAt + tbs.header;
    if (der[at] == 0xA0) at += derHeader(der, at).header + derHeader(der, at).length;  // version
    const DerHeader serial = derHeader(der, at);
    EXPECT_EQ(der[at], 0x02);
    EXPECT_EQ(serial.header, 2u);
    const auto from = [&](size_t a, size_t b) {
        return std::vector<unsigned char>(der.begin() + static_cast<long>(a), der.begin() + static_cast<long>(b));
    };
    std::vector<unsigned char> tbsBody = from(tbsAt + tbs.header, at);
    const auto longSerial = element(0x02, berLength(serial.length, true), from(at + 2, at + 2 + serial.length));
    tbsBody.insert(tbsBody.end(), longSerial.begin(), longSerial.end());
    const auto rest = from(at + 2 + serial.length, tbsAt + tbs.header + tbs.length);
    tbsBody.insert(tbsBody.end(), rest.begin(), rest.end());
    std::vector<unsigned char> certBody = element(0x30, berLength(tbsBody.size()), tbsBody);
    const auto tail = from(tbsAt + tbs.header + tbs.length, der.size());
    certBody.insert(certBody.end(), tail.begin(), tail.end());
    return element(0x30, berLength(certBody.size()), certBody);
}

// Both decode, in both modes; written again in the definite form they give
// the DER certificate byte for byte, in the indefinite form a stream that
// the independent parser reads as the same structure.
TEST_P(Certificates, ValidBerThatIsNotDerIsWrittenAgain) {
    const std::vector<unsigned char>& der = certs().front().der;
    const std::vector<unsigned char> variants[] = {indefiniteOuter(der), longFormSerial(der)};
    EXPECT_EQ(variants[0].size(), der.size() - derHeader(der, 0).header + 4);
    EXPECT_GT(variants[1].size(), der.size());
    for (const auto& ber : variants) {
        for (bool inPlace : {false, true}) {
            zelstruct* tree = nullptr;
            unsigned char* buffer = nullptr;
            Cert c{"variant", ber};
            unsigned consumed = 0;
            ASSERT_EQ(decodeCert(c, inPlace, &tree, &buffer, &consumed), 0) << ber.size();
            EXPECT_EQ(consumed, ber.size());
            int rc = 0;
            EXPECT_TRUE(encodeTree(env, tree, false, &rc, 4096) == der) << ber.size() << " re-encodes differently";
            EXPECT_EQ(rc, 0);
            auto indefinite = encodeTree(env, tree, true, &rc, 4096);
            EXPECT_EQ(rc, 0);
            bool ok = false;
            EXPECT_EQ(oracleParse(indefinite, &ok), expectedElements(tree, true));
            EXPECT_TRUE(ok);
            // Written through a buffer smaller than the certificate too.
            EXPECT_TRUE(encodeTree(env, tree, false, &rc, 150) == der);
            ZELfreezel(tree, env);
            std::free(buffer);
        }
    }
}

TEST_P(Certificates, MismatchReportsTheRecordAndTheStructure) {
    std::vector<unsigned char> der = certs().front().der;
    // The last element of the outer SEQUENCE is the signature BIT STRING;
    // turn its tag into an OCTET STRING.
    zelstruct* tree = nullptr;
    unsigned char* buffer = nullptr;
    ASSERT_EQ(decodeStream(env, der, true, &tree, &buffer, static_cast<unsigned>(der.size() + 150)), 0);
    zelstruct* sig = tree->child->next->next;
    size_t at = static_cast<size_t>(sig->encoding - buffer);
    ZELfreezel(tree, env);
    std::free(buffer);
    ASSERT_EQ(der[at], 0x03);
    der[at] = 0x04;

    ASSERT_EQ(decodeStream(env, der, false, &tree, &buffer, static_cast<unsigned>(der.size() + 150)), 0);
    std::free(buffer);
    zelstruct* root = tree;
    unsigned short off = certType;
    EXPECT_EQ(ZELdecode(module, &off, &tree, nullptr, env, nullptr), ZEL_DECODE_NOT_THIS_TYPE);
    EXPECT_EQ(module->metatbl[off], zel::meta::BIT_STRING);
    EXPECT_EQ(tree, root->child->next->next);
    ZELfreezel(root, env);
}

INSTANTIATE_TEST_SUITE_P(Schema, Certificates, ::testing::Values(Source::Built, Source::Compiled, Source::Example),
                         [](const auto& info) {
                             return info.param == Source::Built ? "Built"
                                    : info.param == Source::Compiled ? "Compiled" : "Example";
                         });

}  // namespace

namespace {

// Damaged certificates (random octets changed, streams cut short) never
// crash the codecs or make them read outside the stream: every result is one
// of the documented codes, and what decodes still writes and matches.
TEST(DamagedCertificates, AnswerWithResultCodes) {
    ASSERT_FALSE(certs().empty());
    X509Module x509;
    Env env;
    ASSERT_EQ(ZELaddmodule(x509.def, &env->modules), 0);
    unsigned short certType = 0;
    ASSERT_EQ(ZELfindtype(x509.def, "Certificate", &certType), 0);
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int decoded = 0, refused = 0;
    for (int round = 0; round < 600; ++round) {
        const Cert& c = certs()[next() % certs().size()];
        std::vector<unsigned char> s = c.der;
        if (round % 3 == 0) {
            s.resize(next() % s.size());  // cut short
        } else {
            for (int k = 0, n = 1 + static_cast<int>(next() % 4); k < n; ++k)
                s[next() % s.size()] = static_cast<unsigned char>(next());
        }
        s.shrink_to_fit();
        for (bool inPlace : {false, true}) {
            zelstruct* tree = nullptr;
            unsigned char* buf = nullptr;
            unsigned consumed = 0;
            int rc = decodeStream(env, s, inPlace, &tree, &buf, 150 + static_cast<unsigned>(s.size()), 97, &consumed);
            EXPECT_TRUE(rc == 0 || rc == -1 || rc == -3 || rc == zel::ber::kDecberMalformed ||
                        rc == zel::ber::kDecberTooDeep)
                << rc;
            EXPECT_LE(consumed, s.size());
            if (rc == 0) {
                ++decoded;
                unsigned short off = certType;
                zelstruct* t = tree;
                int m = ZELdecode(x509.def, &off, &t, nullptr, env, nullptr);
                EXPECT_TRUE(m == 0 || m == 1 || m == -1 || m == -2) << m;
                EXPECT_LT(off, x509.def->tblsize);
                int wrc = 0;
                auto again = encodeTree(env, tree, false, &wrc, 4096);
                // Every tree read from a valid stream has a definite form,
                // also one read from the indefinite form.
                EXPECT_EQ(wrc, 0);
                // Written again (lengths in their shortest form), it reads
                // back as the same tree.
                zelstruct* back = nullptr;
                ASSERT_EQ(decodeStream(env, again, false, &back, nullptr, 150 + static_cast<unsigned>(again.size())), 0);
                std::string why;
                EXPECT_TRUE(sameTree(tree, back, &why)) << why;
                ZELfreezel(back, env);
            } else {
                ++refused;
            }
            ZELfreezel(tree, env);
            std::free(buf);
        }
    }
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
