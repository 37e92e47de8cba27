// Decoding on eight threads at once, each thread with its own environment and
// module: BER and ZELD streams, good ones and failing ones, with every result,
// every decoded value and every ZELD error value checked against what the
// thread itself decoded. Built with -DZEL_TSAN=ON it also shows that the
// library's shared state is free of data races.
#include <gtest/gtest.h>

#include <barrier>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "schema_builder.h"
#include "test_support.h"

namespace {

namespace meta = zel::meta;
using Bytes = std::vector<unsigned char>;

constexpr int kThreads = 8;
constexpr int kRounds = 20000;
constexpr int kTraceEvery = 64;  // rounds between two traces
constexpr int kDecodesPerRound = 6;

// The module of one thread: Pair for BER, Rec (a ZELTL element with a 2-octet
// identifier C1C1 and a 1-octet length) for ZELD.
struct Schema {
    zeltest::Symbols syms;
    zeltest::Module m{syms, "Threads", ZEL_IMPLICIT};
    moddef* def = nullptr;

    Schema() {
        m.type("Pair", [&] {
            m.sequence("SEQUENCE", [&] {
                m.component([&] { m.integer("n"); });
                m.component([&] { m.octetString("s"); });
            });
        });
        m.type("Rec", [&] { m.tag(false, "IMPLICIT", meta::CLASS_ZELTL, 0xC1C1, [&] { m.integer("INTEGER"); }, 2, 1); });
        syms.freeze();
        def = m.finish();
    }
};

struct Result {
    int rc = 0;
    zelstruct* tree = nullptr;
    Bytes error;                         // ZELD error value octets, copied
    const unsigned char* value = nullptr;  // where the library keeps them
};

Result decodeZeld(zelenv* env, Schema& s, const Bytes& stream) {
    zeltest::Source src{stream.data(), stream.size()};
    Result r;
    unsigned count = 0;
    unsigned short type = s.m.head("Rec");
    zelerrorvalue ev{nullptr, 0};
    r.rc = ZELdeczeld(&r.tree, 300, &count, s.def, &type, nullptr, &ev, env, nullptr, &src);
    r.value = ev.value;
    if (r.rc != 0 && ev.value != nullptr) r.error.assign(ev.value, ev.value + ev.length);
    return r;
}

// ZELdecber, then ZELdecode against Pair when the stream decoded: the first
// nonzero result, or 0.
Result decodeBer(zelenv* env, Schema& s, const Bytes& stream) {
    Result r;
    r.rc = zeltest::decodeStream(env, stream, false, &r.tree, nullptr);
    if (r.rc == 0) {
        unsigned short type = s.m.head("Pair");
        zelstruct* z = r.tree;
        r.rc = ZELdecode(s.def, &type, &z, nullptr, env, nullptr);
    }
    return r;
}

Bytes contents(const zelstruct* z) {
    return z == nullptr || z->contents == nullptr ? Bytes{} : Bytes(z->contents, z->contents + z->loc);
}

// Streams of thread t, round r. Each carries values of its own thread.
Bytes berGood(int t, int r) {
    return {0x30, 10, 0x02, 2, static_cast<unsigned char>(t << 4), static_cast<unsigned char>(r),
            0x04, 4, 'T', static_cast<unsigned char>(t), static_cast<unsigned char>(r >> 8), static_cast<unsigned char>(r)};
}
Bytes berTruncated(int t, int r) {
    Bytes b = berGood(t, r);
    b.resize(7);
    return b;
}
const Bytes kBerNotAPair = {0x02, 0x01, 0x05};
Bytes zeldGood(int t, int r) { return {0xC1, 0xC1, 5, static_cast<unsigned char>(t), static_cast<unsigned char>(r)}; }
// An identifier that is not C1C1: -5 with the identifier as error value.
Bytes zeldWrongId(int t, int r) {
    return {static_cast<unsigned char>(t + 1), static_cast<unsigned char>(r), 5, 0, 0};
}
// A length below the prefix's 3 octets: -7 with the length as error value.
Bytes zeldShortLength(int r) { return {0xC1, 0xC1, static_cast<unsigned char>(r % 3)}; }

// What one thread saw that it should not have.
struct Report {
    int faults = 0;
    std::string first;
    std::string traces;  // trace and report headers written on the thread
    void fault(const std::string& what) {
        if (faults++ == 0) first = what;
    }
};

// Results the single-threaded run gives for the failing BER streams.
struct Expected {
    int truncated, notAPair;
};

// Module files loaded, resolved, used and unloaded while the other threads do
// the same: Client imports Num from Server. Empty when all went well.
std::string loadAndDecode(int r) {
    zeltest::Env env;
    const std::string dir = ZEL_THREAD_MODULES;
    if (ZELreaddatfile((dir + "/client.dat").c_str(), &env->modules) != 0 ||
        ZELreaddatfile((dir + "/server.dat").c_str(), &env->modules) != 0)
        return "module files not loaded";
    if (ZELresolveallimports(&env->modules) != 0) return "imports not resolved";
    moddef* server = ZELfindmodule("Server", &env->modules);
    unsigned short num = 0;
    if (server == nullptr || ZELfindtype(server, "Num", &num) != 0) return "Server.Num not found";
    const Bytes stream{0x02, 0x01, static_cast<unsigned char>(r & 0x7F)};
    zelstruct* tree = nullptr;
    int rc = zeltest::decodeStream(env, stream, false, &tree, nullptr);
    zelstruct* z = tree;
    if (rc == 0) rc = ZELdecode(server, &num, &z, nullptr, env, nullptr);
    const bool same = rc == 0 && contents(tree) == Bytes{stream[2]};
    ZELfreezel(tree, env);
    return same ? "" : "Server.Num value";
}

// The headers in `text` whose date has the C library's 24-character form
// ("Thu Dec 24 09:42:25 2026"), followed by its newline and the header's.
int datedHeaders(const std::string& text) {
    const std::string lead = "generated on ";
    // A upper-case letter, a lower-case one, 9 a digit, ' ' a blank or a digit.
    const std::string form = "Aaa Aaa  9 99:99:99 9999\n\n";
    int found = 0;
    for (size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
        const size_t date = at + lead.size();
        bool ok = text.size() >= date + form.size();
        for (size_t i = 0; ok && i < form.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[date + i]);
            switch (form[i]) {
                case 'A': ok = std::isupper(c); break;
                case 'a': ok = std::islower(c); break;
                case '9': ok = std::isdigit(c); break;
                case ' ': ok = c == ' ' || (i == 8 && std::isdigit(c)); break;
                default: ok = c == static_cast<unsigned char>(form[i]); break;
            }
        }
        found += ok;
    }
    return found;
}

void work(int t, const Expected& want, std::barrier<>& start, Report& out) {
    Schema schema;
    zeltest::Env env;  // after the schema: unlinks the module while it exists
    if (ZELaddmodule(schema.def, &env->modules) != 0) return out.fault("module not added");

    // Every thread fails once and then waits for all the others to fail too:
    // its error value must still be its own.
    Result first = decodeZeld(env, schema, zeldWrongId(t, 0xEE));
    ZELfreezel(first.tree, env);
    if (first.rc != -5 || first.error.size() != 2) out.fault("first failing decode");
    start.arrive_and_wait();
    if (first.value == nullptr || Bytes(first.value, first.value + 2) != first.error)
        out.fault("error value overwritten by another thread");

    char* traceText = nullptr;
    size_t traceSize = 0;
    FILE* trace = open_memstream(&traceText, &traceSize);
    for (int r = 0; r < kRounds; ++r) {
        const std::string at = " (thread " + std::to_string(t) + ", round " + std::to_string(r) + ")";
        Result b = decodeBer(env, schema, berGood(t, r));
        const Bytes good = berGood(t, r);
        if (b.rc != 0 || b.tree == nullptr || b.tree->child == nullptr ||
            contents(b.tree->child) != Bytes(good.begin() + 4, good.begin() + 6) ||
            contents(b.tree->child->next) != Bytes(good.begin() + 8, good.end()))
            out.fault("BER value" + at);
        if (r % kTraceEvery == 0 && b.tree != nullptr) {
            ZELprintzel(b.tree, 0, 400, 79, trace, 0);
            ZELPrintUnresolvedImports(trace, &env->modules);
            const std::string loaded = loadAndDecode(r);
            if (!loaded.empty()) out.fault(loaded + at);
        }
        ZELfreezel(b.tree, env);
        b = decodeBer(env, schema, berTruncated(t, r));
        if (b.rc != want.truncated) out.fault("truncated BER result " + std::to_string(b.rc) + at);
        ZELfreezel(b.tree, env);
        b = decodeBer(env, schema, kBerNotAPair);
        if (b.rc != want.notAPair) out.fault("BER mismatch result " + std::to_string(b.rc) + at);
        ZELfreezel(b.tree, env);

        Result z = decodeZeld(env, schema, zeldGood(t, r));
        if (z.rc != 0 || contents(z.tree) != Bytes{static_cast<unsigned char>(t), static_cast<unsigned char>(r)})
            out.fault("ZELD value" + at);
        ZELfreezel(z.tree, env);
        z = decodeZeld(env, schema, zeldWrongId(t, r));
        if (z.rc != -5 || z.error != Bytes{static_cast<unsigned char>(t + 1), static_cast<unsigned char>(r)})
            out.fault("ZELD wrong identifier: result " + std::to_string(z.rc) + at);
        ZELfreezel(z.tree, env);
        z = decodeZeld(env, schema, zeldShortLength(r));
        if (z.rc != -7 || z.error != Bytes{static_cast<unsigned char>(r % 3)})
            out.fault("ZELD short length: result " + std::to_string(z.rc) + at);
        ZELfreezel(z.tree, env);
    }
    std::fclose(trace);
    out.traces.assign(traceText, traceSize);
    std::free(traceText);
}

TEST(Threads, EachThreadDecodesWithItsOwnEnvironment) {
    // The failing BER streams' results, from this thread alone.
    Expected want{};
    {
        Schema schema;
        zeltest::Env env;
        ASSERT_EQ(ZELaddmodule(schema.def, &env->modules), 0);
        Result r = decodeBer(env, schema, berTruncated(0, 0));
        want.truncated = r.rc;
        ZELfreezel(r.tree, env);
        r = decodeBer(env, schema, kBerNotAPair);
        want.notAPair = r.rc;
        ZELfreezel(r.tree, env);
    }
    ASSERT_NE(want.truncated, 0);
    ASSERT_NE(want.notAPair, 0);

    std::barrier<> start(kThreads);
    std::vector<Report> reports(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t, std::cref(want), std::ref(start), std::ref(reports[t]));
    for (std::thread& th : threads) th.join();

    const int traces = (kRounds + kTraceEvery - 1) / kTraceEvery;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(reports[t].faults, 0) << "thread " << t << ": " << reports[t].first;
        EXPECT_EQ(datedHeaders(reports[t].traces), 2 * traces) << "thread " << t;
    }
    RecordProperty("decodes", kThreads * (kRounds * kDecodesPerRound + traces));
}

}  // namespace
