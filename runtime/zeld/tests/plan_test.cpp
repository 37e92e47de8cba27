// Decode plans against the record walk: ZELdeczeld with plans (the default)
// must give exactly what the record walk alone gives: the result, the octets
// consumed, the returned offset, the error value, every structure's fields
// (tag, form, lengths, base type, names, contents, owned, SET flag,
// identifier width, segments, parent), the tree array, the trace, the calls
// of the read exit (sizes asked and delivered) and of the decode exit
// (offset, structure, octets) in their order, and the decode exit left in
// the environment. The contract runs over every stream of the ZELD fuzz
// corpus (the streams of the compiled example schemas, plain and segmented)
// and its regression inputs: whole against every type of its schema, then
// against its own type cut short at every length and with each of its bits
// flipped in turn, through four ways of reading (buffer sizes, read sizes, a
// decode exit from the start or appearing midway, with and without a tree
// array). A recursive type then takes the two to the walk's depth limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

#include "fuzz_support.h"
#include "seed_inputs.h"
#include "schema_builder.h"
#include "zeld/zeldlimits.h"
#include "zeld/zeldplan.h"

namespace {

namespace fs = std::filesystem;

// With ZELD_TESTS_WALK_ONLY set (a second registration of this suite) every
// test runs with plans turned off, so that the suite's expectations hold for
// the record walk alone as well; the comparisons below then skip.
bool walkOnly() { return std::getenv("ZELD_TESTS_WALK_ONLY") != nullptr; }

class WalkOnly : public ::testing::Environment {
 public:
    void SetUp() override {
        if (walkOnly()) zel::zeld::usePlans(false);
    }
};
[[maybe_unused]] ::testing::Environment* const kWalkOnly = ::testing::AddGlobalTestEnvironment(new WalkOnly);

namespace mt = zel::meta;
using Bytes = std::vector<unsigned char>;

// How a stream is read.
struct Way {
    const char* name;
    bool smallBuffer;  // the smallest buffer (else one larger than the stream)
    size_t chunk;      // octets the read exit hands out per call
    int exitFrom;      // decode exit: 0 none, 1 from the start, k > 1 set by the k-th read
    bool withArray;
};
constexpr Way kWays[] = {
    {"large buffer", false, SIZE_MAX, 0, true},
    {"small buffer, 13-octet reads, no tree array", true, 13, 0, false},
    {"small buffer, decode exit from the second read", true, SIZE_MAX, 2, true},
    {"13-octet reads, decode exit failing on the sixth value", false, 13, 1, true},
};

// The exits' record of one decode.
struct Exits {
    zelfuzz::Source src;
    zelenv* env = nullptr;
    int exitFrom = 0;
    int reads = 0;
    int accept = 5;  // values the decode exit accepts before it fails
    std::vector<std::string> calls;
    std::vector<const zelstruct*> structures;  // of the decode exit calls, in order
};

std::string hex(const unsigned char* p, long n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (long i = 0; p != nullptr && i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

int decodeExit(unsigned short off, zelstruct* z, unsigned char* block, int length, void* ud) {
    auto* x = static_cast<Exits*>(ud);
    x->calls.push_back("exit " + std::to_string(off) + " " + std::to_string(length) + " " + hex(block, length));
    x->structures.push_back(z);
    return x->accept-- == 0 ? 1 : 0;
}

int readExit(unsigned char* buf, unsigned int max, void* ud) {
    auto* x = static_cast<Exits*>(ud);
    ++x->reads;
    if (x->exitFrom > 1 && x->reads == x->exitFrom) ZELsetUsrDec(decodeExit, x->env);
    const int n = zelfuzz::readExit(buf, max, &x->src);
    x->calls.push_back("read " + std::to_string(max) + " " + std::to_string(n));
    return n;
}

void flatten(zelstruct* z, std::vector<zelstruct*>& out, int depth = 0) {
    for (; z != nullptr && depth < 10000; z = z->next) {
        out.push_back(z);
        flatten(z->child, out, depth + 1);
    }
}

int indexOf(const std::vector<zelstruct*>& all, const zelstruct* z) {
    if (z == nullptr) return -1;
    auto it = std::find(all.begin(), all.end(), z);
    return it == all.end() ? -2 : static_cast<int>(it - all.begin());
}

std::string str(const char* s) { return s != nullptr ? s : "-"; }

struct Outcome {
    int rc = 0;
    unsigned count = 0;
    unsigned short offset = 0;
    std::string error;               // the error value's octets
    std::vector<std::string> fields;  // one line per structure
    std::vector<int> slots;           // slot * 1000 + structure
    std::vector<std::string> calls;   // read and decode exit calls
    std::string trace;
    bool exitLeft = false;            // a decode exit is set after the call
    bool operator==(const Outcome&) const = default;
};

std::string describe(const Outcome& o) {
    std::string s = "rc " + std::to_string(o.rc) + " count " + std::to_string(o.count) + " at " +
                    std::to_string(o.offset) + " error " + o.error + (o.exitLeft ? " exit left" : "") + "\n";
    for (auto& f : o.fields) s += f + "\n";
    for (auto& c : o.calls) s += c + "\n";
    return s + o.trace;
}

std::string printed(zelstruct* tree) {
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    if (f == nullptr) return "(no trace)";
    ZELprintzel(tree, 0, 400, 79, f, 0);
    std::fclose(f);
    // (Without the header line: it tells the time.)
    std::string s(text, size);
    std::free(text);
    const size_t at = s.find(" generated on ");
    if (at != std::string::npos) s.erase(s.rfind('\n', at) + 1, s.find('\n', at) - s.rfind('\n', at));
    return s;
}

Outcome decodeOnce(const zelfuzz::TypeRef& type, const Bytes& stream, const Way& way, bool plans) {
    Exits x;
    x.src = {stream.data(), stream.size()};
    x.src.chunk = way.chunk;
    x.env = type.env;
    x.exitFrom = way.exitFrom;
    ZELsetUsrRead(readExit, type.env);
    ZELsetUsrDec(way.exitFrom == 1 ? decodeExit : nullptr, type.env);
    zelstruct** array = nullptr;
    if (way.withArray) {
        EXPECT_EQ(ZELallocateZelTreeArray(type.module, &array), 0);
    }
    Outcome o;
    zelstruct* tree = nullptr;
    unsigned short off = type.offset;
    zelerrorvalue ev{nullptr, -1};
    const unsigned bufsize = way.smallBuffer ? 300u : static_cast<unsigned>(stream.size()) + 300u;
    zel::zeld::usePlans(plans);
    o.rc = ZELdeczeld(&tree, bufsize, &o.count, type.module, &off, array, &ev, type.env, &x, &x);
    zel::zeld::usePlans(true);
    o.exitLeft = type.env->decexit != nullptr;
    ZELsetUsrDec(nullptr, type.env);
    ZELsetUsrRead(zelfuzz::readExit, type.env);
    o.offset = off;
    o.error = std::to_string(ev.length) + ":" + hex(ev.value, ev.length);
    std::vector<zelstruct*> all;
    flatten(tree, all);
    for (const zelstruct* z : all) {
        std::string segs;
        for (const zelsegment* g = z->segments; g != nullptr; g = g->segnext)
            segs += " [" + std::to_string(g->seglen) + " " + hex(g->segdata, g->seglen) + "]";
        o.fields.push_back(std::to_string(z->tagclass) + " " + std::to_string(z->tagnum) + " " +
                           std::to_string(z->form) + " " + std::to_string(z->loc) + " " + std::to_string(z->log) +
                           " " + std::to_string(z->basetype) + " " + str(z->modname) + " " + str(z->typname) +
                           (z->encoding != nullptr ? " encoding" : "") + " " +
                           hex(z->contents, z->contents != nullptr ? z->loc : 0) + " allocated " +
                           std::to_string(z->allocated) + " owned " +
                           std::to_string(z->owned) + " set " + std::to_string(z->pending) + " idlen " +
                           std::to_string(z->idlen) + (z->usrcontent != nullptr ? " usrcontent" : "") +
                           " parent " + std::to_string(indexOf(all, z->parent)) + segs);
    }
    for (unsigned k = 0; array != nullptr && k < type.module->tblsize; ++k)
        if (array[k] != nullptr) o.slots.push_back(static_cast<int>(k) * 1000 + indexOf(all, array[k]));
    o.calls = x.calls;
    for (size_t k = 0, e = 0; k < o.calls.size(); ++k)
        if (o.calls[k].rfind("exit", 0) == 0) o.calls[k] += " on " + std::to_string(indexOf(all, x.structures[e++]));
    if (!all.empty()) o.trace = printed(tree);
    ZELfreezel(tree, type.env);
    ZELfreeZelTreeArray(array);
    return o;
}

// Under valgrind the contract takes every 13th cut and flips the bits of
// every 29th octet only (the full run takes seconds natively, many minutes
// there).
size_t stride(size_t full) {
#ifdef RUNNING_ON_VALGRIND
    if (RUNNING_ON_VALGRIND) return full;
#endif
    (void)full;
    return 1;
}

// The way each flipped bit is read with: mostly the two without a decode
// exit, under which the plan path does its own work.
constexpr int kFlipWays[8] = {0, 1, 0, 1, 0, 1, 2, 3};

// Decodes `stream` as `type` with plans and by the walk alone and expects
// the same outcome; returns the walk's result.
int sameByBoth(const zelfuzz::TypeRef& type, const Bytes& stream, const Way& way, const std::string& what) {
    const Outcome walk = decodeOnce(type, stream, way, false);
    const Outcome plan = decodeOnce(type, stream, way, true);
    EXPECT_EQ(plan, walk) << what << " as " << type.name << ", " << way.name << "\nwith plans:\n"
                          << describe(plan) << "walk:\n" << describe(walk);
    return walk.rc;
}

using Input = zelfuzz::SeedInput;

std::vector<Input> zeldInputs(const std::vector<zelfuzz::TypeRef>& types) {
    return zelfuzz::seedInputs({ZELD_FUZZ_SEEDS "/zeld", ZELD_FUZZ_REGRESSIONS "/zeld"}, types);
}

TEST(ZeldPlans, ContractOverTheExampleSchemasAndTheFuzzInputs) {
    if (walkOnly()) GTEST_SKIP() << "plans are off";
    if (!fs::exists(ZELD_FUZZ_SEEDS "/.done")) GTEST_SKIP() << "no fuzz seeds in " << ZELD_FUZZ_SEEDS;
    const zelfuzz::Schemas& schemas = zelfuzz::Schemas::get();
    const std::vector<zelfuzz::TypeRef>& types = schemas.types(true);
    const std::vector<Input> inputs = zeldInputs(types);
    ASSERT_FALSE(inputs.empty());
    const uint64_t before = zel::zeld::planElements();
    std::map<int, int> results;  // walk result -> inputs that gave it
    std::vector<bool> schemaSeen(std::size(zelfuzz::kSchemaFiles), false);
    for (const Input& in : inputs) {
        const zelfuzz::TypeRef& own = *in.type;
        schemaSeen[static_cast<size_t>(own.schema)] = true;
        for (const Way& way : kWays)
            for (const zelfuzz::TypeRef& t : types)
                if (t.schema == own.schema) ++results[sameByBoth(t, in.stream, way, in.name + " whole")];
        for (size_t n = 0; n < in.stream.size(); n += stride(13))
            ++results[sameByBoth(own, Bytes(in.stream.begin(), in.stream.begin() + static_cast<long>(n)),
                                 kWays[n % 2], in.name + " cut to " + std::to_string(n))];
        for (size_t at = 0; at < in.stream.size(); at += stride(29))
            for (int bit = 0; bit < 8; ++bit) {
                Bytes flipped = in.stream;
                flipped[at] ^= static_cast<unsigned char>(1u << bit);
                ++results[sameByBoth(own, flipped, kWays[kFlipWays[bit]],
                                     in.name + " octet " + std::to_string(at) + " bit " + std::to_string(bit))];
            }
    }
    // The corpus reaches every ZELD schema, the plan path decoded elements
    // itself, and the inputs reach success and the stream failures, so the
    // two were compared on each.
    for (size_t k = 0; k < std::size(zelfuzz::kSchemaFiles); ++k)
        EXPECT_EQ(schemaSeen[k], zelfuzz::kSchemaFiles[k].zeld) << zelfuzz::kSchemaFiles[k].name;
    EXPECT_GT(zel::zeld::planElements() - before, 10000u);
    for (int rc : {0, ZEL_DECZELD_END, ZEL_DECZELD_IDENTIFIER, ZEL_DECZELD_UNIQUE,
                   ZEL_DECZELD_LENGTH, ZEL_DECZELD_MANDATORY, ZEL_DECZELD_EXIT})
        EXPECT_GT(results[rc], 0) << "no input gave " << rc;
}

// A type that holds itself: List ::= [ZELTL 'A1'H] SEQUENCE { n [ZELTL
// 'A2'H] INTEGER, rest List OPTIONAL }. Nested deeper than the walk's
// handler limit, the plan path must stop where the walk stops, with the same
// partial tree; just below the limit both decode the whole stream.
TEST(ZeldPlans, RecursionMeetsTheDepthLimitAsByTheWalk) {
    if (walkOnly()) GTEST_SKIP() << "plans are off";
    zeltest::Symbols syms;
    zeltest::Module m(syms, "Lists", ZEL_IMPLICIT);
    m.type("List", [&] {
        m.tag(false, "IMPLICIT", mt::CLASS_ZELTL, 0xA1, [&] {
            m.sequence("SEQUENCE", [&] {
                m.component([&] { m.tag(false, "n", mt::CLASS_ZELTL, 0xA2, [&] { m.integer("INTEGER"); }, 1, 1); });
                m.optional([&] { m.ref("rest", "List"); });
            });
        }, 1, 2);
    });
    syms.freeze();
    moddef* def = m.finish();
    zelenv* env = nullptr;
    ASSERT_EQ(ZELinitEnvironment(&env), 0);
    ASSERT_EQ(ZELaddmodule(def, &env->modules), 0);
    const zelfuzz::TypeRef type{0, env, def, m.head("List"), "List"};
    auto nested = [](int levels) {
        Bytes s;
        for (int k = levels; k > 0; --k) {
            Bytes inner = {0xA1, 0, 0, 0xA2, 3, static_cast<unsigned char>(k)};
            inner.insert(inner.end(), s.begin(), s.end());
            inner[1] = static_cast<unsigned char>(inner.size() >> 8);
            inner[2] = static_cast<unsigned char>(inner.size());
            s = inner;
        }
        return s;
    };
    std::map<int, int> results;
    for (int levels : {1, 2, 100, 200, 250, 253, 254, 255, 256, 257, 300})
        for (const Way& way : kWays)
            ++results[sameByBoth(type, nested(levels), way, std::to_string(levels) + " levels")];
    EXPECT_GT(results[0], 0);
    EXPECT_GT(results[zel::zeld::kDecodeTooDeep], 0);
    while (env->modules != nullptr) ZELunloadmodule(env->modules, &env->modules);
    ZELfreeEnvironment(env);
}

// Files of records whose components are all mandatory primitives (the
// plan's own loop for them), after the record-layout example: File ::=
// [ZELOccursUntilLKAHD 'EE'H, 0] SEQUENCE OF Record, Record ::= [tag]
// SEQUENCE { id [ZELTL 'C1'H] INTEGER, branch [ZELTL 'C2'H] NumericString,
// surname [ZELLT 'C5'H] IA5String, title [ZELFLEN 4] PrintableString,
// balance [ZELTL 'CB'H] INTEGER, currency [ZELFLEN 3] PrintableString }, the
// record tagged ZELTL with a one- or two-octet length, or ZELLT. Whole, cut
// at every length and with every bit flipped, by both.
// Record files after the record-layout example: a file of records ending in
// 0xEE, each record six fields, in three record layouts.
struct Layout {
    const char* name;
    uint8_t cls;
    int id, lengthWidth;
};
constexpr Layout kLayouts[] = {{"Wide", mt::CLASS_ZELTL, 0xD0, 2},
                               {"Narrow", mt::CLASS_ZELTL, 0xD1, 1},
                               {"Reversed", mt::CLASS_ZELLT, 0xD2, 2}};

void recordFileType(zeltest::Module& m, const Layout& l) {
    m.type(l.name, [&] {
        m.tag(false, "IMPLICIT", mt::CLASS_ZELOccursUntilLKAHD, 0xEE, [&] {
            m.sequenceOf("SEQUENCE OF", [&] {
                m.tag(false, "IMPLICIT", l.cls, l.id, [&] {
                    m.sequence("SEQUENCE", [&] {
                        auto field = [&](const char* name, uint8_t cls, int v, auto&& type) {
                            m.component([&] { m.tag(false, name, cls, v, type, 1, 1); });
                        };
                        field("id", mt::CLASS_ZELTL, 0xC1, [&] { m.integer("INTEGER"); });
                        field("branch", mt::CLASS_ZELTL, 0xC2, [&] { m.charString("NumericString", 18); });
                        field("surname", mt::CLASS_ZELLT, 0xC5, [&] { m.charString("IA5String", 22); });
                        field("title", mt::CLASS_ZELFLEN, 4, [&] { m.charString("PrintableString", 19); });
                        field("balance", mt::CLASS_ZELTL, 0xCB, [&] { m.integer("INTEGER"); });
                        field("currency", mt::CLASS_ZELFLEN, 3, [&] { m.charString("PrintableString", 19); });
                    });
                }, 1, l.lengthWidth);
            });
        }, 0, 1);
    });
}

// A file of `records` records in layout `l`; record k carries k (and `mark`)
// in its numbers.
Bytes recordFile(const Layout& l, int records, unsigned char mark = 0) {
    Bytes file;
    for (int k = 0; k < records; ++k) {
        const Bytes body = {0xC1, 6, 0x10, mark, 0, static_cast<unsigned char>(k), 0xC2, 6, '0', '0', '4', '2',
                            10, 0xC5, 'L', 'o', 'v', 'e', 'l', 'a', 'c', 'e', 'M', 'r', 's', ' ',
                            0xCB, 4, static_cast<unsigned char>(0x20 + k), 0x40, 'E', 'U', 'R'};
        const size_t total = body.size() + 1 + static_cast<size_t>(l.lengthWidth);
        Bytes prefix;
        if (l.lengthWidth == 2) prefix = {static_cast<unsigned char>(total >> 8), static_cast<unsigned char>(total)};
        else prefix = {static_cast<unsigned char>(total)};
        if (l.cls == mt::CLASS_ZELTL) prefix.insert(prefix.begin(), static_cast<unsigned char>(l.id));
        else prefix.push_back(static_cast<unsigned char>(l.id));
        file.insert(file.end(), prefix.begin(), prefix.end());
        file.insert(file.end(), body.begin(), body.end());
    }
    file.push_back(0xEE);
    return file;
}

TEST(ZeldPlans, RecordFilesAsByTheWalk) {
    if (walkOnly()) GTEST_SKIP() << "plans are off";
    zeltest::Symbols syms;
    zeltest::Module m(syms, "Files", ZEL_IMPLICIT);
    for (const Layout& l : kLayouts) recordFileType(m, l);
    syms.freeze();
    moddef* def = m.finish();
    zelenv* env = nullptr;
    ASSERT_EQ(ZELinitEnvironment(&env), 0);
    ASSERT_EQ(ZELaddmodule(def, &env->modules), 0);
    const uint64_t before = zel::zeld::planElements();
    std::map<int, int> results;
    for (const Layout& l : kLayouts) {
        const Bytes file = recordFile(l, 3);
        const zelfuzz::TypeRef type{0, env, def, m.head(l.name), l.name};
        for (const Way& way : kWays) ++results[sameByBoth(type, file, way, "whole")];
        for (size_t n = 0; n < file.size(); n += stride(7))
            ++results[sameByBoth(type, Bytes(file.begin(), file.begin() + static_cast<long>(n)), kWays[n % 4],
                                 "cut to " + std::to_string(n))];
        for (size_t at = 0; at < file.size(); at += stride(5))
            for (int bit = 0; bit < 8; ++bit) {
                Bytes flipped = file;
                flipped[at] ^= static_cast<unsigned char>(1u << bit);
                ++results[sameByBoth(type, flipped, kWays[kFlipWays[bit]],
                                     "octet " + std::to_string(at) + " bit " + std::to_string(bit))];
            }
    }
    EXPECT_GT(zel::zeld::planElements() - before, 1000u);
    for (int rc : {0, ZEL_DECZELD_END, ZEL_DECZELD_IDENTIFIER, ZEL_DECZELD_LENGTH})
        EXPECT_GT(results[rc], 0) << "no input gave " << rc;
    while (env->modules != nullptr) ZELunloadmodule(env->modules, &env->modules);
    ZELfreeEnvironment(env);
}

// Copy-mode trees carve their contents out of the calling thread's shared
// block, beside the pieces of other decodes: of decodes run from the read
// exit while a decode carves (between the refills of a 300-octet buffer)
// and of the trees released meanwhile, every tree of the block now and then,
// so that the block would be filled again from its start. The trees go on
// another thread and on this one, in any order; each keeps its own octets
// until then. With plans and by the walk alone (which the read exit's decodes
// use).
TEST(ZeldCopies, TreesKeepTheirPiecesWhileOtherDecodesShareTheBlock) {
    zeltest::Symbols syms;
    zeltest::Module m(syms, "Shared", ZEL_IMPLICIT);
    const Layout& l = kLayouts[0];
    recordFileType(m, l);
    syms.freeze();
    moddef* def = m.finish();
    zelenv* env = nullptr;
    zelenv* inner = nullptr;
    ASSERT_EQ(ZELinitEnvironment(&env), 0);
    ASSERT_EQ(ZELinitEnvironment(&inner), 0);
    ASSERT_EQ(ZELaddmodule(def, &env->modules), 0);
    const unsigned short head = m.head(l.name);
    auto file = [&](int k) { return recordFile(l, 1 + k % 12, static_cast<unsigned char>(k)); };
    auto contents = [](zelstruct* tree) {
        std::vector<zelstruct*> all;
        flatten(tree, all);
        std::string s;
        for (const zelstruct* z : all) s += hex(z->contents, z->contents != nullptr ? z->loc : 0) + "/";
        return s;
    };
    struct Reader {
        Bytes data;
        size_t pos = 0;
        std::function<void()> during;  // run from the reads after the buffer's first filling
    };
    auto read = [](unsigned char* buf, unsigned int max, void* ud) {
        auto* r = static_cast<Reader*>(ud);
        if (r->pos >= 300 && r->during) r->during();
        const size_t n = std::min<size_t>({max, 50, r->data.size() - r->pos});
        std::memcpy(buf, r->data.data() + r->pos, n);
        r->pos += n;
        return static_cast<int>(n);
    };
    ZELsetUsrRead(read, env);
    ZELsetUsrRead(read, inner);
    auto decode = [&](zelenv* e, int k, std::function<void()> during) {
        Reader r{file(k), 0, std::move(during)};  // (files of 9 records and more need a second filling)
        zelstruct* tree = nullptr;
        unsigned count = 0;
        unsigned short off = head;
        zelerrorvalue ev{nullptr, -1};
        EXPECT_EQ(ZELdeczeld(&tree, 300, &count, def, &off, nullptr, &ev, e, nullptr, &r), 0) << k;
        EXPECT_EQ(count, r.data.size() - 1) << k;  // (the 0xEE that ends the file stays)
        return tree;
    };
    constexpr int kTrees = 300;
    std::vector<std::string> want;
    for (int k = 0; k < 2 * kTrees; ++k) {
        zelstruct* t = decode(env, k, nullptr);
        want.push_back(contents(t));
        ZELfreezel(t, env);
    }
    std::vector<std::pair<int, zelstruct*>> live;
    for (int k = 0; k < kTrees; ++k) {
        if (k % 25 == 0) {
            for (auto& [j, t] : live) {
                EXPECT_EQ(contents(t), want[static_cast<size_t>(j)]) << j;
                ZELfreezel(t, env);
            }
            live.clear();
        }
        live.push_back({k, decode(env, k, [&, k] { live.push_back({kTrees + k, decode(inner, kTrees + k, nullptr)}); })});
    }
    int faults = 0;
    std::thread other([&] {
        zelenv* own = nullptr;
        if (ZELinitEnvironment(&own) != 0) return;
        for (size_t i = 0; i < live.size(); i += 2) {
            if (contents(live[i].second) != want[static_cast<size_t>(live[i].first)]) ++faults;
            ZELfreezel(live[i].second, own);
        }
        ZELfreeEnvironment(own);
    });
    other.join();
    EXPECT_EQ(faults, 0);
    for (size_t i = live.size(); i-- > 0;) {
        if (i % 2 == 0) continue;
        EXPECT_EQ(contents(live[i].second), want[static_cast<size_t>(live[i].first)]) << live[i].first;
        ZELfreezel(live[i].second, env);
    }
    while (env->modules != nullptr) ZELunloadmodule(env->modules, &env->modules);
    ZELfreeEnvironment(inner);
    ZELfreeEnvironment(env);
}

// Threads decoding with one module at once, each with an environment of its
// own: each builds and uses plans of its own and gets what the walk gives.
TEST(ZeldPlans, ThreadsShareAModule) {
    if (walkOnly()) GTEST_SKIP() << "plans are off";
    if (!fs::exists(ZELD_FUZZ_SEEDS "/.done")) GTEST_SKIP() << "no fuzz seeds in " << ZELD_FUZZ_SEEDS;
    const zelfuzz::Schemas& schemas = zelfuzz::Schemas::get();
    const std::vector<Input> inputs = zeldInputs(schemas.types(true));
    std::vector<const Input*> files;
    for (const Input& in : inputs)
        if (in.name.find("File") != std::string::npos || in.name.find("Batch") != std::string::npos)
            files.push_back(&in);
    ASSERT_FALSE(files.empty());
    std::vector<Outcome> want[2];  // by the walk, read the first and the second way
    for (int w = 0; w < 2; ++w)
        for (const Input* in : files) want[w].push_back(decodeOnce(*in->type, in->stream, kWays[w], false));
    constexpr int kThreads = 4, kRounds = 50;
    std::vector<int> faults(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            zelenv* env = nullptr;
            if (ZELinitEnvironment(&env) != 0) {
                ++faults[static_cast<size_t>(t)];
                return;
            }
            for (int r = 0; r < kRounds; ++r)
                for (size_t k = 0; k < files.size(); ++k) {
                    zelfuzz::TypeRef type = *files[k]->type;
                    type.env = env;
                    const int w = (r + t) % 2;
                    if (!(decodeOnce(type, files[k]->stream, kWays[w], true) == want[w][k]))
                        ++faults[static_cast<size_t>(t)];
                }
            ZELfreeEnvironment(env);
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[static_cast<size_t>(t)], 0) << "thread " << t;
}

}  // namespace
