// Certificate decoding and encoding, side by side with libtasn1 (a
// table-driven DER codec) on the same certificates and an equivalent schema,
// the same decoding through the C++ interface (zeled.hpp), and the
// per-element cost of long SEQUENCE OF values.
//
//   zeled_bench                       Google Benchmark run
//   zeled_bench --phases              each phase once, with callgrind marks
//                                     (see callgrind.sh)
//   zeled_bench --profile PHASE       the same, collecting only PHASE:
//     valgrind --tool=callgrind --collect-atstart=no zeled_bench --profile zel-decode-inplace
#include <benchmark/benchmark.h>
#include <libtasn1.h>
#include <valgrind/callgrind.h>

#include <zeled.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "certs.h"
#include "schema_builder.h"
#include "test_support.h"
#include "x509_schema.h"

using namespace zeltest;

namespace {

// Each of the five fixtures Zel, Cpp, Tasn1, Sequence and Records sets up one codec with its
// schema. The BM_ functions time them and runPhases counts their instructions, depending on the
// first argument main gets. The certificate fixtures share the list that certs() loads on first
// use, while Sequence and Records make up their own streams. A zelstruct tree goes back to the
// environment it was decoded with, and the stream buffer that comes with it is freed separately. A
// decode or encode call that reports failure aborts the process, so no figure comes from a failed
// run.
const std::vector<Cert>& certs() {
    static const std::vector<Cert> all = loadCerts();
    return all;
}

// ---------------------------------------------------------------------------
// This library
// ---------------------------------------------------------------------------

struct Zel {
    // Members are destroyed in reverse order, so the module definition is still there while env,
    // whose module list holds x509.def, is torn down.
    X509Module x509;
    Env env;
    unsigned short certType = 0;
    Source src;
    Sink sink;

    Zel() {
        ZELaddmodule(x509.def, &env->modules);
        ZELfindtype(x509.def, "Certificate", &certType);
        // Room for 65,536 octets is taken once, and clear() in encode() keeps it. The sink
        // therefore does not grow while an encoding is being timed, as long as a certificate fits.
        sink.out.reserve(1 << 16);
    }

    // Stream to matched tree. In place the buffer is handed back in *buf.
    zelstruct* decode(const Cert& c, bool inPlace, unsigned char** buf) {
        src = Source{c.der.data(), c.der.size(), 0, SIZE_MAX};
        // ZELdecber reads its mode from the octet that *bufferio points to, where nonzero means in
        // place, and then replaces the pointer with its own heap buffer. So io goes in as the
        // address of this local and comes out as memory the caller must free.
        unsigned char flag = inPlace ? 1 : 0;
        unsigned char* io = &flag;
        zelstruct* tree = nullptr;
        unsigned int count = 0;
        // The buffer is larger than the certificate, so one call of the read exit can deliver all
        // of it. In place this is required, because the decoder never refills there and reports a
        // short stream instead. In copy mode it lets decodeCopyWhole take the whole element in one
        // step once the free node list has records; with an empty list the general copy loop runs.
        if (ZELdecber(&tree, static_cast<unsigned>(c.der.size() + 150), &count, &io, env, &src) != 0) std::abort();
        // ZELdecode takes the type offset and the tree by address. It gets copies, so certType
        // serves the next certificate and the root that is returned is the one ZELdecber built.
        unsigned short off = certType;
        zelstruct* t = tree;
        if (ZELdecode(x509.def, &off, &t, nullptr, env, nullptr) != 0) std::abort();
        *buf = io;
        return tree;
    }

    void encode(zelstruct* tree) {
        sink.out.clear();
        unsigned int count = 0;
        zelstruct* t = tree;
        // Without a place to hand the buffer back, ZELencber keeps no encoding: it sets the
        // `encoding` pointers to null and sends the octets to the sink in pieces of at most 4096.
        // When the root's total is larger than that, the whole tree is checked before the first
        // piece goes out, and this pass is part of the measured cost. It gets a copy of the
        // pointer because on failure it stores the faulty structure there.
        if (ZELencber(&t, 4096, nullptr, &count, 0, env, &sink) != 0) std::abort();
    }
};

// Decodes every certificate, keeping trees and buffers.
struct Decoded {
    // Entry k of both vectors belongs to certificate k. After an in-place decode the contents of
    // trees[k] point into buffers[k], so the tree must not be used once that buffer is freed.
    std::vector<zelstruct*> trees;
    std::vector<unsigned char*> buffers;
};

// Appends without clearing first. Call freeTrees and freeBuffers between two calls, or the older
// trees stay in the lists and are released or encoded along with the new ones.
void decodeAll(Zel& z, bool inPlace, Decoded& d) {
    for (const Cert& c : certs()) {
        unsigned char* buf = nullptr;
        d.trees.push_back(z.decode(c, inPlace, &buf));
        d.buffers.push_back(buf);
    }
}

// Releases every tree (its structures go to the free node list for the next
// certificate) and every stream buffer.
void freeTrees(Zel& z, Decoded& d) {
    for (zelstruct* t : d.trees) ZELfreezel(t, z.env);
    d.trees.clear();
}
// Needed after copy mode as well: ZELdecber hands back its stream buffer in both modes, although a
// copied tree no longer refers to it.
void freeBuffers(Decoded& d) {
    for (unsigned char* b : d.buffers) std::free(b);
    d.buffers.clear();
}

// ---------------------------------------------------------------------------
// The floor: a bare walk over every identifier and length of a DER element,
// building nothing (definite lengths, as certificates have; short and long
// forms of both). Returns the number of elements, 0 when the octets are not
// one well-formed element.
// ---------------------------------------------------------------------------

[[gnu::noinline]] size_t tlvWalk(const unsigned char* p, size_t n) {
    const unsigned char* const end = p + n;
    const unsigned char* ends[64];  // end of each open constructed element
    int depth = 0;
    size_t count = 0;
    // `limit` is the end of the innermost open element, or of the input while none is open. For 30
    // 03 02 01 05 the SEQUENCE sets it to offset 5, the INTEGER moves p there, the SEQUENCE is
    // closed, and the count is 2.
    const unsigned char* limit = end;
    while (p < limit || depth > 0) {
        // Closes one level per pass. When several elements end at the same octet, the loop comes
        // back here until it reaches a parent with octets left or depth 0.
        if (p == limit) {
            limit = --depth > 0 ? ends[depth - 1] : end;
            continue;
        }
        if (limit - p < 2) return 0;
        const unsigned char id = *p++;
        if ((id & 0x1F) == 0x1F) {
            do {
                if (p == limit) return 0;
            } while (*p++ & 0x80);
            if (p == limit) return 0;
        }
        // The checks above have made sure that this octet exists: two octets were there for a
        // short tag, and the test after the tag loop covers the long one.
        size_t len = *p++;
        if (len & 0x80) {
            size_t k = len & 0x7F;
            // k is 0 for the indefinite form, which is refused, as are lengths of more than four
            // octets. The comparison with the remaining octets comes before the loop reads them.
            // 82 01 2C gives k = 2 and a length of 300.
            if (k == 0 || k > 4 || static_cast<size_t>(limit - p) < k) return 0;
            for (len = 0; k > 0; --k) len = len << 8 | *p++;
        }
        // Compares with what is left of the enclosing element, so a child that overruns its parent
        // fails even if the input goes on. Comparing lengths also avoids forming a pointer past
        // the buffer from a huge length.
        if (static_cast<size_t>(limit - p) < len) return 0;
        ++count;
        if (id & 0x20) {
            // Tested before the store, since `ends` has 64 entries. An empty constructed element
            // is pushed too; its end equals p, so the next pass closes it.
            if (depth == 64) return 0;
            ends[depth++] = limit = p + len;
        } else {
            p += len;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------
// The same decoding through the C++ interface
// ---------------------------------------------------------------------------

struct Cpp {
    X509Module x509;  // outlives the environment, which unlinks it
    zel::Environment env;
    zel::Type cert;

    Cpp() {
        env.add(*x509.def);
        cert = env.type("CertificateModule.Certificate");
    }
    zel::Tree decode(const Cert& c, bool inPlace) {
        return zel::decode(std::as_bytes(std::span(c.der)), cert, inPlace ? zel::Mode::ber_in_place : zel::Mode::ber);
    }
};

// ---------------------------------------------------------------------------
// libtasn1 with the same schema text
// ---------------------------------------------------------------------------

struct Tasn1 {
    asn1_node defs = nullptr;
    std::vector<asn1_node> elems;
    std::vector<unsigned char> out;

    Tasn1() {
        char err[ASN1_MAX_ERROR_DESCRIPTION_SIZE];
        if (asn1_parser2tree(ZELBER_TEST_DATA "/x509.asn", &defs, err) != ASN1_SUCCESS) {
            std::fprintf(stderr, "libtasn1 cannot read the schema: %s\n", err);
            std::abort();
        }
        out.resize(1 << 16);
    }
    ~Tasn1() {
        // The elements go before the definitions they were created from. Entries that create() set
        // to null and never filled are harmless here, as asn1_delete_structure only returns an
        // error code for them.
        for (auto& e : elems) asn1_delete_structure(&e);
        asn1_delete_structure(&defs);
    }
    // Gives every certificate a fresh, empty structure, because asn1_der_decoding fills an
    // existing one. It must run before decodeAll(), which loops over `elems` and would otherwise
    // do nothing. A second call first deletes the structures of the previous one.
    void create() {
        for (auto& e : elems) asn1_delete_structure(&e);
        elems.assign(certs().size(), nullptr);
        for (auto& e : elems)
            if (asn1_create_element(defs, "CertificateModule.Certificate", &e) != ASN1_SUCCESS) std::abort();
    }
    void decodeAll() {
        char err[ASN1_MAX_ERROR_DESCRIPTION_SIZE];
        for (size_t k = 0; k < elems.size(); ++k) {
            const Cert& c = certs()[k];
            if (asn1_der_decoding(&elems[k], c.der.data(), static_cast<int>(c.der.size()), err) != ASN1_SUCCESS) {
                std::fprintf(stderr, "libtasn1: %s: %s\n", c.name.c_str(), err);
                std::abort();
            }
        }
    }
    void encodeAll() {
        char err[ASN1_MAX_ERROR_DESCRIPTION_SIZE];
        for (size_t k = 0; k < elems.size(); ++k) {
            // `len` is the room on input and the octets written on output, so it is set again for
            // each certificate. Anything longer than the 65,536 octets of `out` makes the call
            // fail and the process abort.
            int len = static_cast<int>(out.size());
            if (asn1_der_coding(elems[k], "", out.data(), &len, err) != ASN1_SUCCESS) std::abort();
            // DER has one encoding for a value, so writing a decoded certificate again must give
            // the original size. A difference means that something was lost or changed on the way.
            if (static_cast<size_t>(len) != certs()[k].der.size()) std::abort();
        }
    }
};

// ---------------------------------------------------------------------------
// SEQUENCE OF INTEGER with n elements
// ---------------------------------------------------------------------------

struct Sequence {
    // Declared before `m`, whose initializer refers to it; members are initialized in order of
    // declaration, not in the order they are used.
    Symbols syms;
    Module m{syms, "Numbers", ZEL_EXPLICIT};
    Env env;
    moddef* def = nullptr;
    unsigned short type = 0;

    Sequence() {
        m.type("Numbers", [&] { m.sequenceOf("SEQUENCE OF", [&] { m.integer("INTEGER"); }); });
        syms.freeze();
        def = m.finish();
        ZELaddmodule(def, &env->modules);
        type = m.head("Numbers");
    }

    static std::vector<unsigned char> stream(int n) {
        std::vector<unsigned char> body;
        // Every element takes four octets whatever k is, so n elements give a body of 4n. The OR
        // with 1 keeps the first contents octet from being zero. k = 5 gives 02 02 01 05, and
        // values repeat: k = 0 and k = 256 both give 01 00.
        for (int k = 0; k < n; ++k) body.insert(body.end(), {0x02, 0x02, static_cast<unsigned char>(k >> 8 | 1),
                                                              static_cast<unsigned char>(k)});
        // The length is written in four octets even where fewer would do, so the header takes six
        // octets for every n. With n = 1000 the body is 4000 octets and the length is 00 00 0F A0.
        std::vector<unsigned char> s = {0x30, 0x84};
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<unsigned char>(body.size() >> shift));
        s.insert(s.end(), body.begin(), body.end());
        return s;
    }

    // Stream to matched tree, in place; the buffer comes back in *io.
    zelstruct* decode(const std::vector<unsigned char>& s, unsigned char** io) {
        Source src{s.data(), s.size(), 0, SIZE_MAX};
        // The caller's *io points to this local only during the call. ZELdecber has replaced it
        // with the heap buffer by the time it succeeds, and a failure aborts, so the address does
        // not get out of the function.
        unsigned char flag = 1;
        *io = &flag;
        zelstruct* tree = nullptr;
        unsigned int count = 0;
        if (ZELdecber(&tree, static_cast<unsigned>(s.size() + 150), &count, io, env, &src) != 0) std::abort();
        unsigned short off = type;
        zelstruct* t = tree;
        if (ZELdecode(def, &off, &t, nullptr, env, nullptr) != 0) std::abort();
        return tree;
    }
    void release(zelstruct* tree, unsigned char* io) {
        ZELfreezel(tree, env);
        std::free(io);
    }
    void decodeAndFree(const std::vector<unsigned char>& s) {
        unsigned char* io = nullptr;
        release(decode(s, &io), io);
    }
};

// ---------------------------------------------------------------------------
// The same records as a ZELD stream and as a BER stream: a file of customer
// records (after the record-layout example) with an identifier-and-length
// number, a code, a length-and-identifier name, two fixed-length texts and a
// balance. ZELD:
//   File   ::= [ZELOccursUntilLKAHD 'EE'H, 0] SEQUENCE OF Record
//   Record ::= [ZELTL 'D0'H, 1, 2] SEQUENCE {
//     id [ZELTL 'C1'H] INTEGER, branch [ZELTL 'C2'H] NumericString,
//     surname [ZELLT 'C5'H] IA5String, title [ZELFLEN 4] PrintableString,
//     balance [ZELTL 'CB'H] INTEGER, currency [ZELFLEN 3] PrintableString }
// BER: the same types untagged (SEQUENCE OF SEQUENCE { INTEGER, ... }).
// ---------------------------------------------------------------------------

struct Records {
    Symbols syms;
    Module zm{syms, "Zoned", ZEL_IMPLICIT};
    Module bm{syms, "Tagged", ZEL_IMPLICIT};
    Env env;
    moddef* zeld = nullptr;
    moddef* ber = nullptr;
    unsigned short zeldType = 0, berType = 0;
    // Used for decoding and encoding in both formats, so that they are compared with equal
    // buffering. A file of 10 records fits, while 1000 records take about ten buffer loads.
    static constexpr unsigned kBuffer = 4096;

    Records() {
        namespace meta = zel::meta;
        // For fields with an identifier octet followed by one length octet. The component's name
        // sits on the tag here, and the type inside carries its own name; in the BER module below
        // there is no tag, so the type carries the component's name.
        auto tl = [&](const char* name, int id, auto&& type) {
            zm.component([&] { zm.tag(false, name, meta::CLASS_ZELTL, id, type, 1, 1); });
        };
        zm.type("File", [&] {
            zm.tag(false, "IMPLICIT", meta::CLASS_ZELOccursUntilLKAHD, 0xEE, [&] {
                zm.sequenceOf("SEQUENCE OF", [&] {
                    zm.tag(false, "IMPLICIT", meta::CLASS_ZELTL, 0xD0, [&] {
                        zm.sequence("SEQUENCE", [&] {
                            tl("id", 0xC1, [&] { zm.integer("INTEGER"); });
                            tl("branch", 0xC2, [&] { zm.charString("NumericString", 18); });
                            zm.component([&] {
                                zm.tag(false, "surname", meta::CLASS_ZELLT, 0xC5, [&] { zm.charString("IA5String", 22); }, 1, 1);
                            });
                            zm.component([&] {
                                // For this class the tag number is the field's length: 4 octets
                                // with nothing in front of them. The values made by value() must
                                // have exactly this length, or every field after it is read from
                                // the wrong place.
                                zm.tag(false, "title", meta::CLASS_ZELFLEN, 4, [&] { zm.charString("PrintableString", 19); });
                            });
                            tl("balance", 0xCB, [&] { zm.integer("INTEGER"); });
                            zm.component([&] {
                                zm.tag(false, "currency", meta::CLASS_ZELFLEN, 3, [&] { zm.charString("PrintableString", 19); });
                            });
                        });
                    }, 1, 2);
                });
            }, 0, 1);
        });
        bm.type("File", [&] {
            bm.sequenceOf("SEQUENCE OF", [&] {
                bm.sequence("SEQUENCE", [&] {
                    bm.component([&] { bm.integer("id"); });
                    bm.component([&] { bm.charString("branch", 18); });
                    bm.component([&] { bm.charString("surname", 22); });
                    bm.component([&] { bm.charString("title", 19); });
                    bm.component([&] { bm.integer("balance"); });
                    bm.component([&] { bm.charString("currency", 19); });
                });
            });
        });
        // Both modules share `syms`, so the types of both are declared before this call, and the
        // definitions are finished and added to the environment after it.
        syms.freeze();
        zeld = zm.finish();
        ber = bm.finish();
        ZELaddmodule(zeld, &env->modules);
        ZELaddmodule(ber, &env->modules);
        zeldType = zm.head("File");
        berType = bm.head("File");
    }

    // The values of record k.
    struct Value {
        unsigned char id[4], branch[4], surname[8], title[4], balance[4], currency[3];
    };
    static Value value(int k) {
        Value v{};
        // The record number, most significant octet first, with 0x10 set in the first octet. k = 1
        // gives 10 00 00 01. Without that bit small numbers would start with zero octets, which is
        // not the shortest form of an INTEGER.
        for (int i = 0; i < 4; ++i) v.id[i] = static_cast<unsigned char>(k >> (24 - 8 * i) | (i == 0 ? 0x10 : 0));
        std::memcpy(v.branch, "0042", 4);
        std::memcpy(v.surname, "Lovelace", 8);
        v.surname[0] = static_cast<unsigned char>('A' + k % 26);
        std::memcpy(v.title, "Mrs ", 4);
        // Each octet wraps at 256, so the balance is a bit pattern that varies with k and not a
        // running amount. k = 100 gives 84 E8 4C B0.
        for (int i = 0; i < 4; ++i) v.balance[i] = static_cast<unsigned char>(0x20 + k * (i + 1));
        std::memcpy(v.currency, "EUR", 3);
        return v;
    }
    // A file of n records in either form.
    static std::vector<unsigned char> stream(int n, bool zeld) {
        std::vector<unsigned char> body;
        for (int k = 0; k < n; ++k) {
            const Value v = value(k);
            // Each field's ZELD prefix (identifier and length, length and
            // identifier, or none for a fixed length) and BER tag.
            const struct {
                // The lengths in the ZELD prefixes count the prefix itself: a four-octet id has 6
                // and the eight-octet surname has 10. The BER length counts the contents only.
                // `octets` points into v, so the table is good for this record alone.
                unsigned char zeld[2];
                int zeldOctets;
                unsigned char berTag;
                const unsigned char* octets;
                unsigned char length;
            } fields[] = {{{0xC1, 6}, 2, 0x02, v.id, 4},      {{0xC2, 6}, 2, 0x12, v.branch, 4},
                          {{10, 0xC5}, 2, 0x16, v.surname, 8}, {{}, 0, 0x13, v.title, 4},
                          {{0xCB, 6}, 2, 0x02, v.balance, 4},  {{}, 0, 0x13, v.currency, 3}};
            std::vector<unsigned char> r;
            for (const auto& f : fields) {
                if (zeld) r.insert(r.end(), f.zeld, f.zeld + f.zeldOctets);
                else r.insert(r.end(), {f.berTag, f.length});
                r.insert(r.end(), f.octets, f.octets + f.length);
            }
            if (zeld) {
                // The record's length counts its own three octets of identifier and length. The
                // fields take 6 + 6 + 10 + 4 + 6 + 3 = 35 octets, so the total is 38 and the
                // prefix is D0 00 26.
                const size_t total = r.size() + 3;
                body.insert(body.end(), {0xD0, static_cast<unsigned char>(total >> 8), static_cast<unsigned char>(total)});
            } else {
                // One length octet is enough because the fields take 39 octets in BER. Fields that
                // bring a record to 128 octets or more would need the long form here.
                body.insert(body.end(), {0x30, static_cast<unsigned char>(r.size())});
            }
            body.insert(body.end(), r.begin(), r.end());
        }
        if (zeld) {
            body.push_back(0xEE);  // the trailer that ends the file (not part of it)
            return body;
        }
        // The length in the fewest octets, as the encoder writes it.
        std::vector<unsigned char> s = {0x30};
        // Ten records of 41 octets give 410, which needs two octets: 30 82 01 9A. Below 128
        // `octets` goes back to 0, the length is one plain octet, and the last loop does not run
        // because its shift starts at -8. The length has to be the shortest because runPhases
        // compares the size of this stream with what encodeBer writes.
        int octets = 0;
        for (size_t v = body.size(); v > 0; v >>= 8) ++octets;
        if (body.size() < 128) octets = 0;
        else s.push_back(static_cast<unsigned char>(0x80 | octets));
        if (octets == 0) s.push_back(static_cast<unsigned char>(body.size()));
        for (int shift = 8 * (octets - 1); shift >= 0; shift -= 8) s.push_back(static_cast<unsigned char>(body.size() >> shift));
        s.insert(s.end(), body.begin(), body.end());
        return s;
    }

    zelstruct* decodeZeld(const std::vector<unsigned char>& s) {
        Source src{s.data(), s.size(), 0, SIZE_MAX};
        zelstruct* tree = nullptr;
        unsigned int count = 0;
        unsigned short off = zeldType;
        zelerrorvalue ev{nullptr, -1};
        // Goes from octets to typed tree in one call, where BER needs ZELdecber and then
        // ZELdecode. The count must be one less than the stream, since the trailer 0xEE is only
        // looked at and not consumed.
        if (ZELdeczeld(&tree, kBuffer, &count, zeld, &off, nullptr, &ev, env, nullptr, &src) != 0 ||
            count + 1 != s.size())
            std::abort();
        return tree;
    }
    // Copy mode through a buffer of the same size as the ZELD decoder's.
    zelstruct* decodeBer(const std::vector<unsigned char>& s) {
        Source src{s.data(), s.size(), 0, SIZE_MAX};
        unsigned char flag = 0;
        unsigned char* io = &flag;
        zelstruct* tree = nullptr;
        unsigned int count = 0;
        if (ZELdecber(&tree, kBuffer, &count, &io, env, &src) != 0 || count != s.size()) std::abort();
        // In copy mode the contents belong to the tree, so the buffer can go before the types are
        // matched. The comparison keeps free() away from the local flag, which io points to until
        // a buffer is handed over.
        if (io != &flag) std::free(io);
        unsigned short off = berType;
        zelstruct* t = tree;
        if (ZELdecode(ber, &off, &t, nullptr, env, nullptr) != 0) std::abort();
        return tree;
    }
    size_t encodeZeld(zelstruct* tree) {
        // Each call starts with a new Sink, unlike Zel, so filling an empty one is part of the
        // figure, in encodeBer as well.
        Sink sink;
        unsigned int count = 0;
        zelstruct* t = tree;
        if (ZELenczeld(&t, kBuffer, &count, 0, env, &sink) != 0) std::abort();
        return count;
    }
    size_t encodeBer(zelstruct* tree) {
        Sink sink;
        unsigned int count = 0;
        zelstruct* t = tree;
        // With 10 records (414 octets) everything goes out in one final write. Larger files exceed
        // kBuffer, so their tree is checked completely before the first write, which adds a second
        // pass to the cost.
        if (ZELencber(&t, kBuffer, nullptr, &count, 0, env, &sink) != 0) std::abort();
        return count;
    }
};

// ---------------------------------------------------------------------------
// Benchmarks
// ---------------------------------------------------------------------------

void perCert(benchmark::State& state) {
    // Counts certificates and not passes over the list, so the reported item rate is certificates
    // per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * certs().size()));
    state.counters["certs"] = static_cast<double>(certs().size());
}

void BM_ZelDecode(benchmark::State& state) {
    Zel z;
    const bool inPlace = state.range(0) != 0;
    Decoded d;
    for (auto _ : state) {
        decodeAll(z, inPlace, d);
        // Releasing is kept out of the decode time, but it must happen in every iteration: it
        // refills the free node list that the next iteration takes its structures from, and it
        // keeps memory from growing.
        state.PauseTiming();
        freeTrees(z, d);
        freeBuffers(d);
        state.ResumeTiming();
    }
    perCert(state);
}
BENCHMARK(BM_ZelDecode)->ArgName("inplace")->Arg(0)->Arg(1);

void BM_TlvWalk(benchmark::State& state) {
    // DoNotOptimize makes the result count as used; otherwise the compiler could drop a walk whose
    // value nobody reads.
    for (auto _ : state)
        for (const Cert& c : certs()) benchmark::DoNotOptimize(tlvWalk(c.der.data(), c.der.size()));
    perCert(state);
}
BENCHMARK(BM_TlvWalk);

void BM_CppDecode(benchmark::State& state) {
    Cpp z;
    const bool inPlace = state.range(0) != 0;
    // Declared after z, so any trees left are destroyed before the environment they were decoded
    // with. The reserve() below keeps growth of the vector out of the timing.
    std::vector<zel::Tree> trees;
    trees.reserve(certs().size());
    for (auto _ : state) {
        for (const Cert& c : certs()) trees.push_back(z.decode(c, inPlace));
        state.PauseTiming();
        trees.clear();
        state.ResumeTiming();
    }
    perCert(state);
}
BENCHMARK(BM_CppDecode)->ArgName("inplace")->Arg(0)->Arg(1);

void BM_ZelFreeTree(benchmark::State& state) {
    Zel z;
    Decoded d;
    for (auto _ : state) {
        state.PauseTiming();
        // Copy mode, so that the trees own their contents and releasing those is timed together
        // with the structures.
        decodeAll(z, false, d);
        state.ResumeTiming();
        freeTrees(z, d);
        state.PauseTiming();
        freeBuffers(d);
        state.ResumeTiming();
    }
    perCert(state);
}
BENCHMARK(BM_ZelFreeTree);

void BM_ZelEncode(benchmark::State& state) {
    Zel z;
    Decoded d;
    decodeAll(z, false, d);
    for (auto _ : state)
        for (zelstruct* t : d.trees) z.encode(t);
    freeTrees(z, d);
    freeBuffers(d);
    perCert(state);
}
BENCHMARK(BM_ZelEncode);

void BM_Tasn1Decode(benchmark::State& state) {
    Tasn1 t;
    for (auto _ : state) {
        // Creating the empty structures is left out of the time, as is deleting the previous ones,
        // which create() does first. The figure is for asn1_der_decoding alone.
        state.PauseTiming();
        t.create();
        state.ResumeTiming();
        t.decodeAll();
    }
    perCert(state);
}
BENCHMARK(BM_Tasn1Decode);

void BM_Tasn1Encode(benchmark::State& state) {
    Tasn1 t;
    t.create();
    t.decodeAll();
    for (auto _ : state) t.encodeAll();
    perCert(state);
}
BENCHMARK(BM_Tasn1Encode);

void BM_SequenceOf(benchmark::State& state) {
    Sequence q;
    auto s = Sequence::stream(static_cast<int>(state.range(0)));
    for (auto _ : state) q.decodeAndFree(s);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SequenceOf)->Arg(10)->Arg(1000)->Arg(100000);

void BM_RecordsDecode(benchmark::State& state) {
    Records r;
    const bool zeld = state.range(0) != 0;
    const int n = static_cast<int>(state.range(1));
    const auto s = Records::stream(n, zeld);
    // Here the release is timed together with the decoding, unlike in BM_ZelDecode. It also puts
    // the structures back on the free node list for the next iteration.
    for (auto _ : state) ZELfreezel(zeld ? r.decodeZeld(s) : r.decodeBer(s), r.env);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.size()));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RecordsDecode)->ArgNames({"zeld", "records"})->ArgsProduct({{0, 1}, {10, 1000, 100000}});

void BM_RecordsEncode(benchmark::State& state) {
    Records r;
    const bool zeld = state.range(0) != 0;
    const int n = static_cast<int>(state.range(1));
    const auto s = Records::stream(n, zeld);
    zelstruct* tree = zeld ? r.decodeZeld(s) : r.decodeBer(s);
    for (auto _ : state) benchmark::DoNotOptimize(zeld ? r.encodeZeld(tree) : r.encodeBer(tree));
    ZELfreezel(tree, r.env);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.size()));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RecordsEncode)->ArgNames({"zeld", "records"})->ArgsProduct({{0, 1}, {10, 1000, 100000}});

// ---------------------------------------------------------------------------
// Phases for callgrind: each dump holds exactly one phase's instructions.
// ---------------------------------------------------------------------------

// Instructions of `work` alone go into one dump named after the phase;
// callgrind.sh adds up the dumps of a phase.
// With --profile PHASE (run with valgrind --collect-atstart=no) only that
// phase's calls are collected, into one profile for callgrind_annotate.
const char* gPhase = "";
// Null means that every phase is dumped on its own; main sets it for --profile before runPhases
// starts.
const char* gProfile = nullptr;
template <class F>
inline void measured(F&& work) {
    if (gProfile != nullptr) {
        const bool on = std::strcmp(gPhase, gProfile) == 0;
        // Collection is off at the start, so the first toggle turns it on and the second turns it
        // off again. Phases that do not match still run, so the chosen one finds heap and free
        // node list in the same state as in a full run.
        if (on) CALLGRIND_TOGGLE_COLLECT;
        work();
        if (on) CALLGRIND_TOGGLE_COLLECT;
        return;
    }
    // Drops whatever was counted since the last dump, such as warming and releasing, so that the
    // dump below holds `work` alone. The dump is labelled with gPhase, which the caller must set
    // first. Outside valgrind these requests do nothing and the work simply runs.
    CALLGRIND_ZERO_STATS;
    work();
    CALLGRIND_DUMP_STATS_AT(gPhase);
}

int runPhases() {
    Zel z;
    Tasn1 t;
    // One certificate after the other, as a long-running decoder works: the
    // tree is released and its structures serve the next certificate.
    auto zelLoop = [&](bool inPlace, const char* phase, int which) {
        gPhase = phase;
        for (int round = 0; round < 2; ++round) {  // the first round warms heap and free node list
            // `which` picks the step measured in the second round: 0 decode, 1 encode, 2 free.
            // Decoding and freeing also run unmeasured when they are not picked, since the tree
            // has to be made and given back, while encoding runs only in its own phase.
            for (const Cert& c : certs()) {
                unsigned char* buf = nullptr;
                zelstruct* tree = nullptr;
                if (round == 1 && which == 0) measured([&] { tree = z.decode(c, inPlace, &buf); });
                else tree = z.decode(c, inPlace, &buf);
                if (round == 1 && which == 1) measured([&] { z.encode(tree); });
                if (round == 1 && which == 2) measured([&] { ZELfreezel(tree, z.env); });
                else ZELfreezel(tree, z.env);
                std::free(buf);
            }
        }
    };
    gPhase = "tlv-walk";
    for (const Cert& c : certs()) {
        size_t elements = 0;
        measured([&] { elements = tlvWalk(c.der.data(), c.der.size()); });
        // A count of 0 means the walk refused the certificate, so its instructions would cover
        // only a part of it.
        if (elements == 0) std::abort();
    }
    zelLoop(false, "zel-decode-copy", 0);
    zelLoop(true, "zel-decode-inplace", 0);
    zelLoop(false, "zel-free-copy", 2);
    zelLoop(true, "zel-free-inplace", 2);
    zelLoop(false, "zel-encode", 1);

    // The C++ interface, the same way: a tree goes when the next one comes.
    {
        Cpp cpp;
        for (bool inPlace : {false, true}) {
            gPhase = inPlace ? "cpp-decode-inplace" : "cpp-decode-copy";
            for (int round = 0; round < 2; ++round) {
                for (const Cert& c : certs()) {
                    // Declared outside the measured call, so the tree's destruction at the end of
                    // the loop body is not counted as decoding.
                    zel::Tree tree;
                    if (round == 1) measured([&] { tree = cpp.decode(c, inPlace); });
                    else tree = cpp.decode(c, inPlace);
                }
            }
        }
        // The first path lookup names the CHOICE components of the tree.
        gPhase = "cpp-names";
        for (int round = 0; round < 2; ++round) {
            for (const Cert& c : certs()) {
                zel::Tree tree = cpp.decode(c, false);
                if (round == 1) measured([&] { (void)tree.root(); });
                else (void)tree.root();
            }
        }
    }

    char err[ASN1_MAX_ERROR_DESCRIPTION_SIZE];
    gPhase = "tasn1-decode";
    for (int round = 0; round < 2; ++round) {
        for (const Cert& c : certs()) {
            asn1_node e = nullptr;
            // Creating and deleting the structure stays outside the measured call, as in
            // BM_Tasn1Decode; only the decoding is counted, and only in the second round.
            if (asn1_create_element(t.defs, "CertificateModule.Certificate", &e) != ASN1_SUCCESS) std::abort();
            int rc = 0;
            if (round == 1) measured([&] { rc = asn1_der_decoding(&e, c.der.data(), static_cast<int>(c.der.size()), err); });
            else rc = asn1_der_decoding(&e, c.der.data(), static_cast<int>(c.der.size()), err);
            if (rc != ASN1_SUCCESS) std::abort();
            asn1_delete_structure(&e);
        }
    }
    t.create();
    t.decodeAll();
    gPhase = "tasn1-encode";
    for (size_t k = 0; k < t.elems.size(); ++k) {
        int len = static_cast<int>(t.out.size());
        int rc = 0;
        measured([&] { rc = asn1_der_coding(t.elems[k], "", t.out.data(), &len, err); });
        if (rc != ASN1_SUCCESS || static_cast<size_t>(len) != certs()[k].der.size()) std::abort();
    }

    Sequence q;
    for (int n : {10, 1000, 100000}) {
        auto s = Sequence::stream(n);
        q.decodeAndFree(s);  // warm
        // Every size decodes 100,000 elements in total: 10,000 rounds of 10, 100 rounds of 1000
        // and one round of 100,000. The phase name carries both numbers, as in seqof-1000x100.
        const int rounds = 100000 / n;
        const std::string phase = "seqof-" + std::to_string(n) + "x" + std::to_string(rounds);
        // gPhase only points into `phase`, which must live until the last measured call of this
        // size. It is set again before the next measured call, after this string is gone.
        gPhase = phase.c_str();
        for (int r = 0; r < rounds; ++r) {
            unsigned char* io = nullptr;
            zelstruct* tree = nullptr;
            measured([&] { tree = q.decode(s, &io); });
            q.release(tree, io);
        }
    }
    // The record files: every phase handles 100,000 records (or 10,000 for
    // the smallest files) in files of n records; the log tells the octets.
    Records rec;
    for (int n : {10, 1000, 100000}) {
        const int rounds = n == 10 ? 1000 : 100000 / n;
        for (bool zeld : {true, false}) {
            const auto s = Records::stream(n, zeld);
            const size_t octets = zeld ? s.size() - 1 : s.size();  // (the ZELD trailer is not read)
            const std::string name = std::string(zeld ? "zeld" : "ber") + "-" + std::to_string(n);
            std::printf("records %s %d %zu %d\n", name.c_str(), n, octets, rounds);
            // One decode and release of the same file leaves enough structures on the free node
            // list for the measured rounds, which then need not take them from the heap.
            ZELfreezel(zeld ? rec.decodeZeld(s) : rec.decodeBer(s), rec.env);  // warm
            const std::string dec = "dec-" + name, enc = "enc-" + name;
            for (int k = 0; k < rounds; ++k) {
                zelstruct* tree = nullptr;
                gPhase = dec.c_str();
                measured([&] { tree = zeld ? rec.decodeZeld(s) : rec.decodeBer(s); });
                gPhase = enc.c_str();
                size_t written = 0;
                measured([&] { written = zeld ? rec.encodeZeld(tree) : rec.encodeBer(tree); });
                // Ties both directions together: the encoder must write as many octets as the
                // decoder read. For 10 records that is 380 in ZELD and 414 in BER.
                if (written != octets) std::abort();
                ZELfreezel(tree, rec.env);
            }
        }
    }
    std::printf("certificates: %zu\n", certs().size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--phases") == 0) return runPhases();
    // The phase name is required. With --profile alone, control goes on to Google Benchmark, which
    // does not know the option, and main returns 1.
    if (argc > 2 && std::strcmp(argv[1], "--profile") == 0) {
        gProfile = argv[2];
        return runPhases();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
