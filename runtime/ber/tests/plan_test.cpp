// Decode plans against the record walk: ZELdecode with plans (the default)
// must give exactly what the record walk alone gives, for matching trees and
// for every kind of damage to them: the result, the error report, every
// structure's name, module name, base type and SET flag, and the tree array.
// The trees are the certificates and a schema that holds the constructs the
// plans fold or test (tags, references with constraints, SET, DEFAULT,
// CHOICE with recursion, strings in segments, SEQUENCE OF, ANY); each tree is
// matched whole and with each of its structures damaged in turn. The contract
// at the end holds the two matchers to the same results over the compiled
// example schemas: every stream of the BER fuzz corpus and its regression
// inputs, whole, cut short and with bits flipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ber/berlimits.h"
#include "ber/decodeplan.h"
#include "certs.h"
#include "fuzz_support.h"
#include "seed_inputs.h"
#include "schema_builder.h"
#include "test_support.h"
#include "tree_util.h"
#include "x509_schema.h"

using namespace zeltest;
namespace mt = zel::meta;

namespace {

void flatten(zelstruct* z, std::vector<zelstruct*>& out) {
    for (; z != nullptr; z = z->next) {
        out.push_back(z);
        flatten(z->child, out);
    }
}

int indexOf(const std::vector<zelstruct*>& all, const zelstruct* z) {
    for (size_t k = 0; k < all.size(); ++k)
        if (all[k] == z) return static_cast<int>(k);
    return z == nullptr ? -1 : -2;
}

// Damage done to structure number `at` (pre-order) before matching.
// (TagNumberHigh leaves the low octet of the tag number as it was.)
enum class Damage { None, TagNumber, TagNumberHigh, TagClass, Form, Unlink, Length, BaseType };
constexpr Damage kDamages[] = {Damage::TagNumber, Damage::TagNumberHigh, Damage::TagClass, Damage::Form,
                               Damage::Unlink,    Damage::Length,        Damage::BaseType};

struct Outcome {
    int rc = 0;
    unsigned short erroff = 0;
    int errzel = 0;
    std::vector<std::string> fields;  // one line per structure
    std::vector<int> slots;           // structure number per tree array slot
    bool operator==(const Outcome&) const = default;
};

std::string describe(const Outcome& o) {
    std::string s = "rc " + std::to_string(o.rc) + " at " + std::to_string(o.erroff) + " on " +
                    std::to_string(o.errzel) + "\n";
    for (auto& f : o.fields) s += f + "\n";
    return s;
}

// (Without `withArray`, ZELdecode gets no tree array and the slots stay empty.)
Outcome matchOnce(zelenv* env, moddef* def, unsigned short type, zelstruct* tree, bool plans, bool withArray = true) {
    std::vector<zelstruct*> all;
    flatten(tree, all);
    zelstruct** array = nullptr;
    if (withArray) {
        EXPECT_EQ(ZELallocateZelTreeArray(def, &array), 0);
    }
    zel::ber::usePlans(plans);
    unsigned short off = type;
    zelstruct* z = tree;
    Outcome o;
    o.rc = ZELdecode(def, &off, &z, array, env, nullptr);
    zel::ber::usePlans(true);
    o.erroff = off;
    o.errzel = indexOf(all, z);
    for (zelstruct* s : all)
        o.fields.push_back(std::string(s->typname != nullptr ? s->typname : "-") + " " +
                           (s->modname != nullptr ? s->modname : "-") + " " + std::to_string(s->basetype) + " " +
                           std::to_string(s->pending));
    for (unsigned k = 0; array != nullptr && k < def->tblsize; ++k)
        if (array[k] != nullptr) o.slots.push_back(static_cast<int>(k) * 1000 + indexOf(all, array[k]));
    ZELfreeZelTreeArray(array);
    return o;
}

// Decodes `stream` and damages structure `at` (pre-order) of the tree; the
// caller releases both returned trees (the second is a cut-off branch).
std::pair<zelstruct*, zelstruct*> damaged(zelenv* env, const std::vector<unsigned char>& stream, Damage d, size_t at) {
    zelstruct* tree = nullptr;
    EXPECT_EQ(decodeStream(env, stream, false, &tree, nullptr, static_cast<unsigned>(stream.size() + 150)), 0);
    std::vector<zelstruct*> all;
    flatten(tree, all);
    zelstruct* cut = nullptr;
    if (at < all.size()) {
        zelstruct* z = all[at];
        switch (d) {
            case Damage::None: break;
            case Damage::TagNumber: z->tagnum += 1; break;
            case Damage::TagNumberHigh: z->tagnum += 256; break;
            case Damage::TagClass: z->tagclass = static_cast<unsigned char>((z->tagclass + 1) % 4); break;
            case Damage::Form: z->form = static_cast<unsigned char>(1 - z->form); break;
            case Damage::Length:
                if (z->loc > 0) z->loc -= 1;  // (never past the contents)
                break;
            case Damage::BaseType: z->basetype = ZEL_BT_INTEGER; break;
            case Damage::Unlink:
                if (z->parent != nullptr) {
                    zelstruct** link = &z->parent->child;
                    while (*link != z) link = &(*link)->next;
                    *link = z->next;
                    z->next = nullptr;
                    cut = z;
                }
                break;
        }
    }
    return {tree, cut};
}

// The same damaged tree matched with plans and by the walk alone must come
// out the same. Every construct of the test schemas has a plan, so the plan
// path itself must also match exactly the trees that the walk matches.
void compare(zelenv* env, moddef* def, unsigned short type, const std::vector<unsigned char>& stream, Damage d,
             size_t at, const std::string& what) {
    Outcome out[2];
    for (int plans = 0; plans < 2; ++plans) {
        auto [tree, cut] = damaged(env, stream, d, at);
        out[plans] = matchOnce(env, def, type, tree, plans == 1);
        ZELfreezel(tree, env);
        ZELfreezel(cut, env);
    }
    EXPECT_EQ(out[1], out[0]) << what << "\nwith plans:\n" << describe(out[1]) << "walk:\n" << describe(out[0]);

    auto [tree, cut] = damaged(env, stream, d, at);
    const int rc = zel::ber::planDecode(def, type, tree, nullptr, env);
    EXPECT_EQ(rc == 0, out[0].rc == 0) << what << ": plan path " << rc << ", walk " << out[0].rc;
    ZELfreezel(tree, env);
    ZELfreezel(cut, env);
}

// Every tree whole, then every structure of it damaged in every way.
void compareAll(zelenv* env, moddef* def, unsigned short type, const std::vector<unsigned char>& stream,
                const std::string& what) {
    compare(env, def, type, stream, Damage::None, 0, what);
    zelstruct* tree = nullptr;
    ASSERT_EQ(decodeStream(env, stream, false, &tree, nullptr, static_cast<unsigned>(stream.size() + 150)), 0);
    std::vector<zelstruct*> all;
    flatten(tree, all);
    ZELfreezel(tree, env);
    for (size_t at = 0; at < all.size(); ++at)
        for (Damage d : kDamages)
            compare(env, def, type, stream, d, at,
                    what + " structure " + std::to_string(at) + " damage " + std::to_string(static_cast<int>(d)));
}

TEST(Plans, CertificatesMatchAsByTheWalk) {
    const std::vector<Cert> all = loadCerts();
    ASSERT_FALSE(all.empty());
    X509Module x509;
    Env env;
    ASSERT_EQ(ZELaddmodule(x509.def, &env->modules), 0);
    unsigned short type = 0;
    ASSERT_EQ(ZELfindtype(x509.def, "Certificate", &type), 0);
    for (size_t k = 0; k < all.size(); ++k) {
        if (k < 12) compareAll(env, x509.def, type, all[k].der, all[k].name);
        else compare(env, x509.def, type, all[k].der, Damage::None, 0, all[k].name);
    }
}

// BER helpers for the hand-made trees.
std::vector<unsigned char> tlv(int id, const std::vector<unsigned char>& body) {
    std::vector<unsigned char> out{static_cast<unsigned char>(id)};
    if (body.size() < 128) {
        out.push_back(static_cast<unsigned char>(body.size()));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<unsigned char>(body.size() >> 8));
        out.push_back(static_cast<unsigned char>(body.size()));
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
std::vector<unsigned char> cat(std::initializer_list<std::vector<unsigned char>> parts) {
    std::vector<unsigned char> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Rec ::= SEQUENCE {
//     a  INTEGER (1..5),
//     b  [0] IMPLICIT OCTET STRING (SIZE (2..3)) OPTIONAL,
//     c  BOOLEAN DEFAULT TRUE,
//     d  CHOICE { x [1] IMPLICIT NULL, y UTF8String, z Rec },
//     e  SET { p [2] INTEGER, q [3] IMPLICIT BIT STRING OPTIONAL },
//     f  SEQUENCE OF Pair,
//     h  Small (2..4) OPTIONAL,
//     g  ANY OPTIONAL }
// Pair ::= SET OF [4] ENUMERATED
// Small ::= INTEGER (0..10)
struct Constructs {
    Symbols syms;
    Module m{syms, "Constructs", ZEL_EXPLICIT};
    Env env;
    moddef* def = nullptr;

    Constructs() {
        m.type("Rec", [&] {
            m.sequence("SEQUENCE", [&] {
                m.component([&] { m.integer("a", [&] { m.constraint([&] { m.valueRange(0, 1, 5); }); }); });
                m.optional([&] {
                    m.implicitTag("b", 0, 0, [&] {
                        m.octetString("OCTET STRING",
                                      [&] { m.constraint([&] { m.sizeConstraint([&] { m.valueRange(0, 2, 3); }); }); });
                    });
                });
                m.defaulted([&] { m.boolean("c"); }, [&] { m.booleanValue(true); });
                m.component([&] {
                    m.choice("d", [&] {
                        m.alternative([&] { m.implicitTag("x", 0, 1, [&] { m.null("NULL"); }); });
                        m.alternative([&] { m.charString("y", 12); });
                        m.alternative([&] { m.ref("z", "Rec"); });
                    });
                });
                m.component([&] {
                    m.set("e", [&] {
                        m.component([&] { m.explicitTag("p", 0, 2, [&] { m.integer("INTEGER"); }); });
                        m.optional([&] { m.implicitTag("q", 0, 3, [&] { m.bitString("BIT STRING"); }); });
                    });
                });
                m.component([&] { m.sequenceOf("f", [&] { m.ref("Pair", "Pair"); }); });
                m.optional([&] {
                    m.ref("h", "Small");
                    m.constraint([&] { m.valueRange(0, 2, 4); });
                });
                m.optional([&] { m.any("g"); });
            });
        });
        m.type("Pair", [&] { m.setOf("SET OF", [&] { m.explicitTag("ENUMERATED", 0, 4, [&] { m.enumerated("ENUMERATED", {{"one", 1}, {"two", 2}}); }); }); });
        m.type("Small", [&] { m.integer("INTEGER", [&] { m.constraint([&] { m.valueRange(0, 0, 10); }); }); });
        syms.freeze();
        def = m.finish();
        EXPECT_EQ(ZELaddmodule(def, &env->modules), 0);
    }

    static std::vector<unsigned char> rec(const std::vector<unsigned char>& b, const std::vector<unsigned char>& d,
                                          bool withH, bool withG, int h = 3) {
        auto e = tlv(0x31, cat({tlv(0x83, {0x00, 0xFF}), tlv(0xA2, tlv(0x02, {0x07}))}));
        auto pair = tlv(0x31, cat({tlv(0xA4, tlv(0x0A, {1})), tlv(0xA4, tlv(0x0A, {2}))}));
        auto f = tlv(0x30, cat({pair, pair}));
        std::vector<unsigned char> body = cat({tlv(0x02, {0x03}), b, tlv(0x01, {0xFF}), d, e, f});
        if (withH || h != 3) body = cat({body, tlv(0x02, {static_cast<unsigned char>(h)})});
        if (withG) body = cat({body, tlv(0x04, {0x00})});
        return tlv(0x30, body);
    }
};

TEST(Plans, ConstructsMatchAsByTheWalk) {
    Constructs c;
    const unsigned short type = c.m.head("Rec");
    const auto primitiveB = tlv(0x80, {0x41, 0x42});
    const auto segmentedB = tlv(0xA0, cat({tlv(0x04, {0x41}), tlv(0x04, {0x42, 0x43})}));
    const auto inner = Constructs::rec({}, tlv(0x81, {}), false, false);
    const std::vector<std::pair<std::string, std::vector<unsigned char>>> streams = {
        {"primitive b, NULL alternative, h and g", Constructs::rec(primitiveB, tlv(0x81, {}), true, true)},
        {"segmented b, string alternative", Constructs::rec(segmentedB, tlv(0x0C, {0x68, 0x69}), false, true)},
        {"no b, recursive alternative, h", Constructs::rec({}, inner, true, false)},
        {"b too long", Constructs::rec(tlv(0x80, {1, 2, 3, 4}), tlv(0x81, {}), false, false)},
        {"h outside its own range", Constructs::rec({}, tlv(0x81, {}), false, false, 5)},
        {"h outside the range of Small", Constructs::rec({}, tlv(0x81, {}), false, false, 11)},
    };
    for (auto& [what, s] : streams) compareAll(c.env, c.def, type, s, what);
}

// An ANY in a CHOICE alternative that fails after it matched, and a later
// alternative that writes into the same structure and fails too: the walk
// that runs after the plan path declined must see the base types as they
// were on entry (ANY keeps the one it finds, and the explicit tag passes it
// on to its own structure).
//   Outer ::= SEQUENCE { d Alt, e BOOLEAN }
//   Alt ::= CHOICE { a SEQUENCE { x [0] ANY, y BOOLEAN },
//                    b SEQUENCE { x [0] IMPLICIT SEQUENCE OF SEQUENCE { i INTEGER } } }
TEST(Plans, AnyInARetriedAlternativeAsByTheWalk) {
    Symbols syms;
    Module m(syms, "Retry", ZEL_EXPLICIT);
    m.type("Outer", [&] {
        m.sequence("SEQUENCE", [&] {
            m.component([&] { m.ref("d", "Alt"); });
            m.component([&] { m.boolean("e"); });
        });
    });
    m.type("Alt", [&] {
        m.choice("CHOICE", [&] {
            m.alternative([&] {
                m.sequence("a", [&] {
                    m.component([&] { m.explicitTag("x", 0, 0, [&] { m.any("ANY"); }); });
                    m.component([&] { m.boolean("y"); });
                });
            });
            m.alternative([&] {
                m.sequence("b", [&] {
                    m.component([&] {
                        m.implicitTag("x", 0, 0, [&] {
                            m.sequenceOf("SEQUENCE OF", [&] {
                                m.sequence("SEQUENCE", [&] { m.component([&] { m.integer("i"); }); });
                            });
                        });
                    });
                });
            });
        });
    });
    syms.freeze();
    moddef* def = m.finish();
    Env env;
    ASSERT_EQ(ZELaddmodule(def, &env->modules), 0);
    const auto z = tlv(0x30, tlv(0x01, {0xFF}));
    const auto alt = tlv(0x30, cat({tlv(0xA0, z), tlv(0x02, {5})}));
    compareAll(env, def, m.head("Outer"), tlv(0x30, alt), "retried alternative");
    compareAll(env, def, m.head("Outer"), tlv(0x30, cat({alt, tlv(0x01, {0})})), "retried alternative, e present");
}

// A recursive type whose handler chain grows by four records per level: deep
// trees reach the walk's depth limit, where the plan path must decline too.
TEST(Plans, DepthLimitAsByTheWalk) {
    Symbols syms;
    Module m(syms, "Deep", ZEL_EXPLICIT);
    m.type("Deep", [&] {
        m.choice("CHOICE", [&] {
            m.alternative([&] {
                m.implicitTag("a", 0, 0, [&] {
                    m.sequence("SEQUENCE", [&] { m.optional([&] { m.ref("d", "Deep"); }); });
                });
            });
        });
    });
    syms.freeze();
    moddef* def = m.finish();
    Env env;
    ASSERT_EQ(ZELaddmodule(def, &env->modules), 0);
    for (int levels : {200, 254, 255, 256, 300}) {
        Outcome out[2];
        for (int plans = 0; plans < 2; ++plans) {
            zelstruct* root = mk(env, 0, 0, 1);
            zelstruct* z = root;
            for (int k = 1; k < levels; ++k) {
                zelstruct* c = mk(env, 0, 0, 1);
                add(z, c);
                z = c;
            }
            out[plans] = matchOnce(env, def, m.head("Deep"), root, plans == 1);
            ZELfreezel(root, env);
        }
        EXPECT_EQ(out[1], out[0]) << levels << " levels";
        // Level k (from 0) runs its SEQUENCE handler at depth 4k + 3.
        EXPECT_EQ(out[0].rc, 4 * levels - 1 < zel::ber::kMaxHandlerDepth ? 0 : zel::ber::kDecodeTooDeep) << levels;
    }
}

// A module changed in place (or unloaded, with another loaded at the same
// address) gets a new plan: the cached one is not used for it.
TEST(Plans, ChangedModuleIsNotMatchedByAnOldPlan) {
    Symbols syms;
    Module m(syms, "Tagged", ZEL_EXPLICIT);
    uint16_t tag = 0;
    m.type("T", [&] {
        m.sequence("SEQUENCE", [&] {
            m.component([&] { tag = m.implicitTag("n", 0, 5, [&] { m.integer("INTEGER"); }); });
        });
    });
    syms.freeze();
    moddef* def = m.finish();
    Env env;
    ASSERT_EQ(ZELaddmodule(def, &env->modules), 0);
    const auto five = tlv(0x30, tlv(0x85, {1})), six = tlv(0x30, tlv(0x86, {1}));
    auto match = [&](const std::vector<unsigned char>& s) {
        zelstruct* tree = nullptr;
        EXPECT_EQ(decodeStream(env, s, false, &tree, nullptr), 0);
        unsigned short off = m.head("T");
        zelstruct* z = tree;
        int rc = ZELdecode(def, &off, &z, nullptr, env, nullptr);
        ZELfreezel(tree, env);
        return rc;
    };
    EXPECT_EQ(match(five), 0);
    EXPECT_EQ(match(six), ZEL_DECODE_NOT_THIS_TYPE);
    mt::put32(m.bytes().data(), tag + 8, 6);  // now [6] IMPLICIT INTEGER
    EXPECT_EQ(match(five), ZEL_DECODE_NOT_THIS_TYPE);
    EXPECT_EQ(match(six), 0);
}

// ---------------------------------------------------------------------------
// The contract over the example schemas
// ---------------------------------------------------------------------------

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A stream input of the BER fuzz target: the type its selector picks and
// the stream after the selector and flag octets.
using Input = zelfuzz::SeedInput;

std::vector<Input> berInputs(const std::vector<zelfuzz::TypeRef>& types) {
    return zelfuzz::seedInputs({ZELBER_FUZZ_SEEDS "/ber", ZELBER_FUZZ_REGRESSIONS "/ber"}, types);
}

// ZELdecber's result on `stream` (copy mode), and the tree when it is 0.
int readTree(zelenv* env, const Bytes& stream, zelstruct** tree) {
    zelfuzz::Source src{stream.data(), stream.size()};
    unsigned char flag = 0;
    unsigned char* io = &flag;
    unsigned int count = 0;
    *tree = nullptr;
    int rc = ZELdecber(tree, static_cast<unsigned>(stream.size() + 150), &count, &io, env, &src);
    if (io != &flag) std::free(io);
    return rc;
}

// Matches the tree of `stream` against `type` by the walk alone and with
// plans, each on a tree of its own, with a tree array and without, and
// expects the same outcome: result, returned offset and structure, every
// structure's name, module name, base type and SET flag, and the tree array.
// Returns the result (1000 when the stream gives no tree).
int sameByBoth(const zelfuzz::TypeRef& type, const Bytes& stream, const std::string& what) {
    Outcome out[2][2];
    for (int withArray = 0; withArray < 2; ++withArray)
        for (int plans = 0; plans < 2; ++plans) {
            zelstruct* tree = nullptr;
            if (readTree(type.env, stream, &tree) != 0 || tree == nullptr) {
                ZELfreezel(tree, type.env);
                return 1000;
            }
            out[withArray][plans] = matchOnce(type.env, type.module, type.offset, tree, plans == 1, withArray == 1);
            ZELfreezel(tree, type.env);
        }
    for (int withArray = 0; withArray < 2; ++withArray)
        EXPECT_EQ(out[withArray][1], out[withArray][0])
            << what << " as " << type.name << (withArray ? "" : ", no tree array") << "\nwith plans:\n"
            << describe(out[withArray][1]) << "walk:\n" << describe(out[withArray][0]);
    return out[1][0].rc;
}

// Every BER input of the fuzz corpus (the stream of every example type, the
// example test-tool inputs, certificates) and the regression inputs: each
// whole against every type of its schema, then against its own type cut
// short at every length and with each of its bits flipped in turn.
TEST(Plans, ContractOverTheExampleSchemasAndTheFuzzInputs) {
    if (!fs::exists(ZELBER_FUZZ_SEEDS "/.done")) GTEST_SKIP() << "no fuzz seeds in " << ZELBER_FUZZ_SEEDS;
    const zelfuzz::Schemas& schemas = zelfuzz::Schemas::get();
    const std::vector<zelfuzz::TypeRef>& types = schemas.types(false);
    const std::vector<Input> inputs = berInputs(types);
    ASSERT_FALSE(inputs.empty());
    std::map<int, int> results;  // walk result -> inputs that gave it
    std::vector<bool> schemaSeen(std::size(zelfuzz::kSchemaFiles), false);
    for (const Input& in : inputs) {
        const zelfuzz::TypeRef& own = *in.type;
        schemaSeen[static_cast<size_t>(own.schema)] = true;
        for (const zelfuzz::TypeRef& t : types)
            if (t.schema == own.schema) ++results[sameByBoth(t, in.stream, in.name + " whole")];
        for (size_t n = 0; n < in.stream.size(); ++n)
            ++results[sameByBoth(own, Bytes(in.stream.begin(), in.stream.begin() + static_cast<long>(n)),
                                 in.name + " cut to " + std::to_string(n))];
        for (size_t at = 0; at < in.stream.size(); ++at)
            for (int bit = 0; bit < 8; ++bit) {
                Bytes flipped = in.stream;
                flipped[at] ^= static_cast<unsigned char>(1u << bit);
                ++results[sameByBoth(own, flipped,
                                     in.name + " octet " + std::to_string(at) + " bit " + std::to_string(bit))];
            }
    }
    // The corpus reaches every BER schema, and the inputs reach both matches
    // and each kind of refusal, so both matchers were compared on each.
    for (size_t k = 0; k < std::size(zelfuzz::kSchemaFiles); ++k)
        EXPECT_EQ(schemaSeen[k], !zelfuzz::kSchemaFiles[k].zeld) << zelfuzz::kSchemaFiles[k].name;
    for (int rc : {0, ZEL_DECODE_NOT_THIS_TYPE, ZEL_DECODE_MISMATCH})
        EXPECT_GT(results[rc], 0) << "no input gave " << rc;
}

}  // namespace
