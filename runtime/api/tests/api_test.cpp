// The C++ interface: certificates of ca-certificates decoded and re-encoded,
// values built by path (lists of different lengths inside lists), typed
// reads with their failures, errors with their whereabouts, ZELD trees and
// elements read one after the other from a stream.
#include <gtest/gtest.h>

#include <zeled.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "certs.h"

namespace {

std::vector<std::byte> bytes(const std::vector<unsigned char>& v) {
    std::vector<std::byte> out(v.size());
    std::memcpy(out.data(), v.data(), v.size());
    return out;
}
std::vector<std::byte> hex(std::string_view h) {
    std::vector<std::byte> out;
    for (size_t k = 0; k + 1 < h.size(); k += 2) out.push_back(static_cast<std::byte>(std::stoi(std::string(h.substr(k, 2)), nullptr, 16)));
    return out;
}
std::string hex(std::span<const std::byte> b) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::byte x : b) {
        s += digits[static_cast<unsigned>(x) >> 4];
        s += digits[static_cast<unsigned>(x) & 15];
    }
    return s;
}

const std::vector<zeltest::Cert>& certs() {
    static const std::vector<zeltest::Cert> all = zeltest::loadCerts();
    return all;
}

class Api : public ::testing::Test {
 protected:
    void SetUp() override {
        env.load(API_SCHEMA_DIR "/orders.dat");
        env.load(API_SCHEMA_DIR "/x509.dat");
        env.load(API_SCHEMA_DIR "/payment.dat");
    }
    zel::Environment env;
};

// Every certificate decodes in both modes, re-encodes to the same octets, and
// reads back values that agree with each other.
TEST_F(Api, CertificatesDecodeAndReencode) {
    ASSERT_FALSE(certs().empty());
    zel::Type cert = env.type("CertificateModule.Certificate");
    for (const zeltest::Cert& c : certs()) {
        SCOPED_TRACE(c.name);
        for (zel::Mode mode : {zel::Mode::ber, zel::Mode::ber_in_place}) {
            zel::Tree tree = zel::decode(bytes(c.der), cert, mode);
            EXPECT_EQ(tree.consumed(), c.der.size());
            EXPECT_EQ(zel::encode(tree), bytes(c.der));
            zel::Node tbs = tree.find("tbsCertificate");
            EXPECT_EQ(tbs.basetype(), ZEL_BT_SEQUENCE);
            // A DER serial number has no redundant leading octet.
            std::span<const std::byte> serial = tbs.find("serialNumber").contents();
            ASSERT_FALSE(serial.empty());
            if (serial.size() > 1) {
                EXPECT_FALSE(serial[0] == std::byte{0} && (static_cast<unsigned>(serial[1]) & 0x80) == 0);
            }
            // The inner and the outer signature algorithm are the same.
            EXPECT_EQ(tbs.find("signature.algorithm").as_oid(), tree.find("signatureAlgorithm.algorithm").as_oid());
            EXPECT_EQ(tree.find("signatureAlgorithm.algorithm").as_oid().arcs.front(), 1u);
            // The validity holds two times, each a CHOICE of two forms.
            zel::Node validity = tbs.find("validity");
            std::vector<std::string> names;
            for (zel::Node t : validity.children()) {
                ASSERT_TRUE(t.is_choice());
                zel::Node form = *t.children().begin();
                EXPECT_TRUE(form.name() == "utcTime" || form.name() == "generalTime") << form.name();
                EXPECT_EQ(form.path(), "tbsCertificate.validity." + std::string(t.name()) + "." + std::string(form.name()));
                EXPECT_EQ(t.as_string(), form.as_string());
                EXPECT_EQ(t.as_string().back(), 'Z');
                names.emplace_back(t.name());
            }
            EXPECT_EQ(names, (std::vector<std::string>{"notBefore", "notAfter"}));
            // Issuer and subject are told apart though both are rdnSequence.
            EXPECT_EQ(tbs.find("issuer").basetype(), ZEL_BT_CHOICE);
            EXPECT_EQ(tbs.find("issuer.rdnSequence").raw(), tbs.child(3).raw());
            EXPECT_EQ(tbs.find("subject.rdnSequence").raw(), tbs.child(5).raw());
            if (zel::Node v = tbs.try_find("version")) {
                EXPECT_EQ(v.as_int64(), 2);
            }
            EXPECT_EQ(tree.find("signatureValue").as_bit_string().unused, 0u);
            EXPECT_EQ(tbs.find("subject.rdnSequence[0][0].type").path(), "tbsCertificate.subject.rdnSequence[0][0].type");
        }
    }
}

// Values that the contents array cannot express: each order has its own
// number of lines, each line its own number of tags (none for one of them).
TEST_F(Api, BuildNestedListsOfDifferentLengths) {
    zel::Type batch = env.type("Orders.Batch");
    zel::Values v;
    v.set("id", INT64_C(-9000000000))
        .set("created", "20261224094500Z")
        .set("orders[0].number", 1)
        .set("orders[0].state", 1)
        .set("orders[0].customer.person", "Ann")
        .set("orders[0].lines[0].item", "bolt")
        .set("orders[0].lines[0].quantity", 100)
        .set("orders[0].lines[0].tags[0]", "steel")
        .set("orders[0].lines[0].tags[1]", "m6")
        .set("orders[0].lines[0].tags[2]", "zinc")
        .set("orders[0].lines[1].item", "nut")
        .set("orders[0].lines[1].quantity", 200)
        .present("orders[0].lines[1].tags")
        .set("orders[0].scheme", zel::Oid{{1, 2, 840, 113549}})
        .set("orders[0].flags", zel::BitString{{std::byte{0xA0}}, 5})
        .present("orders[0].confirmed")
        .set("orders[1].number", 2)
        .set("orders[1].urgent", true)
        .set("orders[1].state", 2)
        .set("orders[1].customer.company.name", "ACME")
        .set("orders[1].lines[0].item", "gear")
        .set("orders[1].lines[0].quantity", 1)
        .set("orders[1].lines[0].tags[0]", "brass")
        .set("note", "")
        .set("attachment", std::span<const std::byte>(hex("cafe")))
        .set_encoded("extra", hex("0101ff"));
    zel::Tree built = zel::build(batch, v);
    std::vector<std::byte> der = zel::encode(built);

    zel::Tree t = zel::decode(der, batch);
    EXPECT_EQ(zel::encode(t), der);
    EXPECT_EQ(t.find("id").as_int64(), INT64_C(-9000000000));
    EXPECT_EQ(t.find("created").as_string(), "20261224094500Z");
    zel::Node orders = t.find("orders");
    ASSERT_EQ(std::distance(orders.children().begin(), orders.children().end()), 2);
    zel::Node o0 = orders.find("[0]"), o1 = orders.find("[1]");
    EXPECT_EQ(o0.find("number").as_int64(), 1);
    EXPECT_FALSE(o0.try_find("urgent"));
    EXPECT_TRUE(o1.find("urgent").as_bool());
    EXPECT_EQ(o0.find("state").as_int64(), 1);
    EXPECT_EQ(o0.find("customer.person").as_string(), "Ann");
    EXPECT_EQ(o0.find("customer").as_string(), "Ann");
    EXPECT_EQ(o1.find("customer.company.name").as_string(), "ACME");
    EXPECT_EQ(o1.find("customer.company.name").path(), "orders[1].customer.company.name");
    EXPECT_FALSE(o1.try_find("customer.company.vat"));
    EXPECT_FALSE(o1.try_find("customer.person"));
    auto count = [](zel::Node n) { return std::distance(n.children().begin(), n.children().end()); };
    EXPECT_EQ(count(o0.find("lines")), 2);
    EXPECT_EQ(count(o0.find("lines[0].tags")), 3);
    EXPECT_EQ(count(o0.find("lines[1].tags")), 0);
    EXPECT_EQ(count(o1.find("lines")), 1);
    EXPECT_EQ(count(o1.find("lines[0].tags")), 1);
    EXPECT_EQ(o0.find("lines[0].tags[2]").as_string(), "zinc");
    EXPECT_EQ(o1.find("lines[0].tags[0]").as_string(), "brass");
    EXPECT_EQ(o0.find("scheme").as_oid().str(), "1.2.840.113549");
    EXPECT_EQ(o0.find("flags").as_bit_string(), (zel::BitString{{std::byte{0xA0}}, 5}));
    EXPECT_EQ(o0.find("confirmed").basetype(), ZEL_BT_NULL);
    EXPECT_FALSE(o1.try_find("confirmed"));
    EXPECT_EQ(t.find("note").as_string(), "");
    EXPECT_EQ(hex(t.find("attachment").contents()), "cafe");
    EXPECT_EQ(t.find("extra").tag_number(), 2);
}

// An OPTIONAL CHOICE left out is not taken for the component after it, and
// one that is there is named with its alternative.
TEST_F(Api, OptionalChoiceBesideAComponent) {
    zel::Type contact = env.type("Orders.Contact");
    zel::Values without, with;
    without.set("name", "Ann");
    with.set("via.mail", "ann@example.org").set("name", "Ann");
    zel::Tree a = zel::decode(zel::encode(zel::build(contact, without)), contact);
    EXPECT_FALSE(a.try_find("via"));
    EXPECT_FALSE(a.find("name").is_choice());
    EXPECT_EQ(a.find("name").path(), "name");
    zel::Tree b = zel::decode(zel::encode(zel::build(contact, with)), contact);
    EXPECT_EQ(b.find("via").basetype(), ZEL_BT_CHOICE);
    EXPECT_EQ(b.find("via.mail").as_string(), "ann@example.org");
    EXPECT_EQ(b.find("name").as_string(), "Ann");
    EXPECT_FALSE(b.find("name").is_choice());
}

// A small value written out by hand: tags, lengths and the order of
// components come out as DER has them.
TEST_F(Api, BuildGivesTheExpectedOctets) {
    zel::Values v;
    v.set("id", 5).set("created", "2026Z").present("orders");
    EXPECT_EQ(hex(zel::encode(zel::build(env.type("Orders.Batch"), v))), "300c" "020105" "18053230323" "65a" "3000");
}

// The library's contents array, filled by the offsets of the translator's
// skeleton, gives the same octets as the values by path.
TEST_F(Api, ContentsArrayByOffset) {
    std::map<std::string, unsigned short> at;
    std::ifstream skeleton(API_SCHEMA_DIR "/orders.tti");
    std::string line, item;
    while (std::getline(skeleton, line)) {
        if (line.rfind("Item: ", 0) == 0) item = line.substr(6);
        if (line.rfind("TableIndex: ", 0) == 0) at[item] = static_cast<unsigned short>(std::stoi(line.substr(12)));
    }
    const unsigned short id = at.at("Orders_Batch_SEQUENCE_id_INTEGER"), created = at.at("Orders_Batch_SEQUENCE_created_CharacterString"),
                         orders = at.at("Orders_Batch_SEQUENCE_orders_SEQUENCE_OF");
    zel::Type batch = env.type("Orders.Batch");
    zel::ContentsArray items(env.module("Orders"));
    items.set(id, hex("05")).set(created, std::as_bytes(std::span("2026Z", 5))).set(orders, {}).set_count(orders, 0);
    zel::Tree t = zel::build(batch, items);
    EXPECT_EQ(hex(zel::encode(t)), "300c" "020105" "18053230323" "65a" "3000");
    EXPECT_EQ(t.find("created").as_string(), "2026Z");
    // An occurrence beyond the ContList array is refused.
    const unsigned short tag = at.at("Orders_Line_SEQUENCE_tags_SEQUENCE_OF_IA5String_CharacterString");
    items.set_element(tag, 1, 2, hex("41"));
    EXPECT_THROW(items.set_element(tag, 2, 2, hex("41")), zel::Error);
}

// Integers over the whole 64-bit range, in the fewest octets.
TEST_F(Api, IntegersRoundTrip) {
    const struct {
        int64_t value;
        const char* contents;
    } cases[] = {
        {0, "00"}, {127, "7f"}, {128, "0080"}, {-128, "80"}, {-129, "ff7f"}, {-1, "ff"},
        {INT64_MAX, "7fffffffffffffff"}, {INT64_MIN, "8000000000000000"},
    };
    zel::Type batch = env.type("Orders.Batch");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        zel::Values v;
        v.set("id", c.value).set("created", "Z").present("orders");
        zel::Tree t = zel::decode(zel::encode(zel::build(batch, v)), batch);
        EXPECT_EQ(hex(t.find("id").contents()), c.contents);
        EXPECT_EQ(t.find("id").as_int64(), c.value);
    }
}

// Reads of the wrong kind, values that do not fit, paths that name nothing.
TEST_F(Api, ReadFailures) {
    zel::Type batch = env.type("Orders.Batch");
    // id is a 9-octet INTEGER; created is no number.
    zel::Tree t = zel::decode(hex("30140209010000000000000000" "18015a" "3000" "a0021600"), batch);
    auto code = [](auto&& f) {
        try {
            f();
        } catch (const zel::Error& e) {
            return e.code();
        }
        return 0;
    };
    EXPECT_EQ(code([&] { (void)t.find("id").as_int64(); }), static_cast<int>(zel::ApiCode::out_of_range));
    EXPECT_EQ(code([&] { (void)t.find("created").as_int64(); }), static_cast<int>(zel::ApiCode::wrong_type));
    EXPECT_EQ(code([&] { (void)t.find("id").as_bool(); }), static_cast<int>(zel::ApiCode::wrong_type));
    EXPECT_EQ(code([&] { (void)t.find("orders[0]"); }), static_cast<int>(zel::ApiCode::not_found));
    EXPECT_EQ(code([&] { (void)t.find("orders..x"); }), static_cast<int>(zel::ApiCode::bad_path));
    EXPECT_EQ(code([&] { (void)t.find("orders[x]"); }), static_cast<int>(zel::ApiCode::bad_path));
    EXPECT_EQ(code([&] { (void)env.type("Orders.Nothing"); }), ZEL_FIND_ABSENT);
    EXPECT_EQ(code([&] { (void)env.type("Nowhere.Batch"); }), static_cast<int>(zel::ApiCode::not_found));
    try {
        (void)t.find("id").as_int64();
    } catch (const zel::Error& e) {
        EXPECT_EQ(e.where().path, "id");
        EXPECT_NE(std::string(e.what()).find("9-octet INTEGER"), std::string::npos) << e.what();
    }
}

// Failures of the library carry the function, the code with its text and
// where in the value and the stream they happened.
TEST_F(Api, DecodeFailuresSayWhere) {
    zel::Type cert = env.type("CertificateModule.Certificate");
    const std::vector<std::byte> der = bytes(certs().at(0).der);
    struct Case {
        const char* what;
        std::vector<std::byte> stream;
        const char* function;
        int code;
    };
    std::vector<std::byte> cut(der.begin(), der.begin() + 100);
    // The serial number (the second element of the body) retagged as a BOOLEAN.
    std::vector<std::byte> retagged = der;
    zel::Tree good = zel::decode(der, cert);
    const uint64_t serialAt = good.find("tbsCertificate.serialNumber").stream_offset();
    retagged[serialAt] = std::byte{0x01};
    const Case cases[] = {
        {"cut short", cut, "ZELdecber", ZEL_DECBER_READ},
        {"retagged serial number", retagged, "ZELdecode", ZEL_DECODE_NOT_THIS_TYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)zel::decode(c.stream, cert);
            ADD_FAILURE() << "decoded";
        } catch (const zel::Error& e) {
            EXPECT_EQ(e.function(), c.function);
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.text(), zel::result_text(c.function, c.code));
            EXPECT_EQ(e.where().type, "Certificate");
            EXPECT_EQ(e.where().module, "CertificateModule");
            ASSERT_TRUE(e.where().offset.has_value());
            if (std::string(c.function) == "ZELdecode") {
                EXPECT_EQ(*e.where().offset, serialAt);
                EXPECT_EQ(e.where().path, "tbsCertificate.serialNumber");
            } else {
                EXPECT_LE(*e.where().offset, 100u);
            }
            EXPECT_NE(std::string(e.what()).find(e.text()), std::string::npos);
        }
    }
    // Cut inside the serial number: the path names the component being read.
    try {
        (void)zel::decode(std::span(der).first(serialAt + 3), cert);
        ADD_FAILURE() << "decoded";
    } catch (const zel::Error& e) {
        EXPECT_EQ(e.function(), "ZELdecber");
        EXPECT_EQ(e.where().path, "tbsCertificate.serialNumber");
        EXPECT_EQ(e.where().offset, serialAt + 3);
    }
    // A certificate is no Batch.
    try {
        (void)zel::decode(der, env.type("Orders.Batch"));
        ADD_FAILURE() << "decoded";
    } catch (const zel::Error& e) {
        EXPECT_EQ(e.function(), "ZELdecode");
        EXPECT_EQ(e.where().type, "Batch");
    }
}

// Building fails where a mandatory component has no value, where a value
// names no component, and where a value is of the wrong kind.
TEST_F(Api, BuildFailures) {
    zel::Type batch = env.type("Orders.Batch");
    struct Case {
        const char* what;
        zel::Values values;
        int code;
        const char* path;
    };
    auto base = [] {
        zel::Values v;
        v.set("id", 1).set("created", "Z");
        return v;
    };
    Case cases[] = {
        {"orders missing", base(), -13, "orders"},
        {"state missing", base().set("orders[0].number", 1).set("orders[0].customer.person", "x").present("orders[0].lines"), -13,
         "orders[0].state"},
        {"no such component", base().present("orders").set("colour", 1), static_cast<int>(zel::ApiCode::unused_value), "colour"},
        {"gap in a list", base().set("orders[1].number", 1), static_cast<int>(zel::ApiCode::unused_value), "orders[1].number"},
        {"text for an INTEGER", base().present("orders").set("id", "one"), static_cast<int>(zel::ApiCode::wrong_type), "id"},
        {"octets for a NULL",
         base().set("orders[0].number", 1).set("orders[0].state", 0).set("orders[0].customer.person", "x")
             .present("orders[0].lines").set("orders[0].confirmed", std::span<const std::byte>(hex("00"))),
         static_cast<int>(zel::ApiCode::bad_value), "orders[0].confirmed"},
    };
    // The gap case encodes an empty list: orders[0] has no value.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)zel::build(batch, c.values);
            ADD_FAILURE() << "built";
        } catch (const zel::Error& e) {
            EXPECT_EQ(e.code(), c.code) << e.what();
            EXPECT_EQ(e.where().path, c.path) << e.what();
        }
    }
}

// A ZELD type: built with ZELD lengths, written and read back.
TEST_F(Api, ZeldRoundTrip) {
    zel::Type labels = env.type("Payment-Records.Labels");
    zel::Values v;
    v.set("name", "Quarterly-Q3").set("code", "0042");
    zel::Tree built = zel::build(labels, v, zel::Mode::zeld);
    std::vector<std::byte> stream = zel::encode(built);
    ASSERT_FALSE(stream.empty());
    zel::Tree t = zel::decode(stream, labels, zel::Mode::zeld);
    EXPECT_EQ(t.consumed(), stream.size());
    EXPECT_EQ(t.find("name").as_string(), "Quarterly-Q3");
    EXPECT_EQ(t.find("code").as_string(), "0042");
    EXPECT_EQ(zel::encode(t), stream);
}

// Elements in a row, handed out by the source in small pieces: each is
// decoded in turn and its offset is where it starts.
TEST_F(Api, StreamOfElements) {
    std::vector<std::byte> all;
    std::vector<size_t> starts;
    for (size_t k = 0; k < 3; ++k) {
        starts.push_back(all.size());
        std::vector<std::byte> der = bytes(certs().at(k).der);
        all.insert(all.end(), der.begin(), der.end());
    }
    size_t at = 0;
    zel::Stream s([&](std::byte* buf, size_t max) {
        size_t n = std::min<size_t>({max, 7, all.size() - at});
        std::memcpy(buf, all.data() + at, n);
        at += n;
        return n;
    }, 1024);
    zel::Type cert = env.type("Certificate");
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(s.at_end());
        EXPECT_EQ(s.offset(), starts[k]);
        // Copy mode, and in place with a buffer the size of the element.
        zel::Tree t = s.next(cert, k == 1 ? zel::Mode::ber_in_place : zel::Mode::ber);
        EXPECT_EQ(t.mode(), k == 1 ? zel::Mode::ber_in_place : zel::Mode::ber);
        EXPECT_EQ(t.raw()->encoding != nullptr, k == 1);
        EXPECT_EQ(zel::encode(t), bytes(certs().at(k).der));
    }
    EXPECT_TRUE(s.at_end());
    // Structure only, then a cut element: the error names its offset.
    at = 0;
    all.resize(starts[1] + 10);
    zel::Stream s2([&](std::byte* buf, size_t max) {
        size_t n = std::min(max, all.size() - at);
        std::memcpy(buf, all.data() + at, n);
        at += n;
        return n;
    });
    EXPECT_EQ(s2.next_structure(env).consumed(), starts[1]);
    try {
        (void)s2.next(cert);
        ADD_FAILURE() << "decoded";
    } catch (const zel::Error& e) {
        EXPECT_EQ(e.function(), "ZELdecber");
        ASSERT_TRUE(e.where().offset.has_value());
        EXPECT_GE(*e.where().offset, starts[1]);
        EXPECT_LE(*e.where().offset, starts[1] + 10);
    }
}

// Owners release what they hold when they go; a moved-from tree holds nothing.
TEST_F(Api, OwnersMove) {
    zel::Type cert = env.type("Certificate");
    zel::Tree a = zel::decode(bytes(certs().at(0).der), cert, zel::Mode::ber_in_place);
    zel::Tree b = std::move(a);
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    a = zel::decode(bytes(certs().at(1).der), cert);
    b = std::move(a);
    EXPECT_EQ(zel::encode(b), bytes(certs().at(1).der));
    zel::Environment other;
    EXPECT_EQ(other.load(API_SCHEMA_DIR "/x509.dat").size(), 1u);
    other.unload(other.module("CertificateModule"));
    EXPECT_TRUE(other.modules().empty());
}

// Environments of their own serve threads of their own: each thread decodes,
// names and re-encodes every certificate while the others do the same.
TEST(ApiThreads, EnvironmentPerThread) {
    std::atomic<size_t> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            zel::Environment env;
            env.load(API_SCHEMA_DIR "/x509.dat");
            zel::Type cert = env.type("Certificate");
            for (const zeltest::Cert& c : certs()) {
                zel::Tree tree = zel::decode(bytes(c.der), cert);
                if (zel::encode(tree) == bytes(c.der) && tree.find("tbsCertificate.issuer").is_choice()) ++good;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(good.load(), 4 * certs().size());
}

}  // namespace
