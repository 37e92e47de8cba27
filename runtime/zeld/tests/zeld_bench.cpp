// Cost of the ZELD stream codec per element: a SEQUENCE OF of n ZELTL
// INTEGER elements repeated until a look-ahead marker, written and read back
// through small buffers. The time per element should not grow with n.
#include <benchmark/benchmark.h>

#include "schema_builder.h"
#include "zeld_support.h"

namespace {

using namespace zeldtest;
namespace meta = zel::meta;

// Members are built in declaration order, so syms must stay ahead of m, which is constructed from
// it. The constructor describes the type first, then freezes the symbols, finishes the module and
// adds it to the environment's list.
struct Fixture {
    Env env;
    zeltest::Symbols syms;
    zeltest::Module m{syms, "M", ZEL_IMPLICIT};
    moddef* mod = nullptr;
    Fixture() {
        m.type("T", [&] {
            // The repetition ends where 0xEE is next in the stream, so the element identifier 0xC1
            // must differ from it.
            m.tag(false, "IMPLICIT", meta::CLASS_ZELOccursUntilLKAHD, 0xEE, [&] {
                m.sequenceOf("SEQUENCE OF", [&] {
                    m.tag(false, "IMPLICIT", meta::CLASS_ZELTL, 0xC1, [&] { m.integer("INTEGER"); }, 1, 1);
                });
            }, 0, 1);
        });
        syms.freeze();
        mod = m.finish();
        ZELaddmodule(mod, &env->modules);
    }
};

Bytes streamOf(int n) {
    Bytes s;
    s.reserve(static_cast<size_t>(n) * 4 + 1);
    // The length octet counts itself and the identifier: 2 + 2 value octets = 4. For i = 300 the
    // element is C1 04 01 2C; from 65536 on the values repeat, but the size stays the same.
    for (int i = 0; i < n; ++i) s.insert(s.end(), {0xC1, 4, static_cast<unsigned char>(i >> 8), static_cast<unsigned char>(i)});
    s.push_back(0xEE);
    return s;
}

void BM_Decode(benchmark::State& state) {
    Fixture f;
    const int n = static_cast<int>(state.range(0));
    Bytes s = streamOf(n);
    for (auto _ : state) {
        Decoded d = decode(f.env, f.mod, f.m.head("T"), s, 4096);
        if (d.rc != 0) state.SkipWithError("decode failed");
        // Each pass builds a new tree, so freeing it belongs to the measured time and keeps memory
        // from piling up.
        ZELfreezel(d.tree, f.env);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.size()));
}

void BM_Encode(benchmark::State& state) {
    Fixture f;
    const int n = static_cast<int>(state.range(0));
    Bytes s = streamOf(n);
    Decoded d = decode(f.env, f.mod, f.m.head("T"), s, 4096);
    for (auto _ : state) {
        int rc = 0;
        Bytes out = encode(f.env, d.tree, &rc, 4096);
        // The look-ahead marker is not part of the value: for n = 1000 the input has 4001 octets
        // and the output 4000.
        if (rc != 0 || out.size() + 1 != s.size()) state.SkipWithError("encode failed");
    }
    ZELfreezel(d.tree, f.env);
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.size()));
}

BENCHMARK(BM_Decode)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_Encode)->RangeMultiplier(10)->Range(1000, 1000000);

}  // namespace

BENCHMARK_MAIN();
