// Lookup by name (binary search of the index) and module loading (linear in
// the file size), on generated modules of growing size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>
#include <unistd.h>

#include "datbuilder.h"

using namespace zeltest;

namespace {

// A module of n types (at most 4095: the metatable stays below 32768 bytes), T00000.. each TYPE_HEAD + BOOLEAN.
Bytes bigFile(int n) {
    // One symbol table serves the whole module, and moduleFile needs it together with the
    // metatable that refers to its names.
    Symbols s;
    Module m;
    m.name = s.name("Big");
    uint16_t boolean = s.name("BOOLEAN");
    for (int i = 0; i < n; ++i) {
        char name[16];
        // Zero padding makes name order equal number order, as the binary search needs: unpadded,
        // T10 would sort before T9.
        std::snprintf(name, sizeof name, "T%05d", i);
        // Taken before typeHead appends, so the index entry is the offset where this type's head
        // starts.
        m.index.push_back(static_cast<uint16_t>(m.meta.at()));
        m.meta.typeHead(s.name(name));
        m.meta.simple(7, boolean);
    }
    return moduleFile(s, {m});
}

// Process id and size in the name keep parallel runs and different sizes apart. The caller removes
// the file.
std::string writeBig(int n) {
    std::string path = "/tmp/zelbench_" + std::to_string(getpid()) + "_" + std::to_string(n) + ".dat";
    writeFile(path, bigFile(n));
    return path;
}

void BM_findtype(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    std::string path = writeBig(n);
    zelenv* env = nullptr;
    ZELinitEnvironment(&env);
    if (ZELreaddatfile(path.c_str(), &env->modules) != 0) state.SkipWithError("module file not loaded");
    std::vector<std::string> names;
    // Names are formatted ahead, exactly as in bigFile, so that the timed loop holds little but
    // the lookup.
    for (int k = 0; k < n; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "T%05d", k);
        names.push_back(name);
    }
    size_t i = 0;
    for (auto _ : state) {
        unsigned short off = 0;
        benchmark::DoNotOptimize(ZELfindtype(env->modules, names[i].c_str(), &off));
        // 7919 is prime and larger than any n used here, so the steps reach every name before
        // repeating: for n = 16 they go 0, 15, 14 and so on.
        i = (i + 7919) % names.size();
    }
    ZELunloadmodule(env->modules, &env->modules);
    ZELfreeEnvironment(env);
    std::remove(path.c_str());
    state.SetComplexityN(n);
}
// Runs with 16, 64, 256, 1024 and 4000 types, within the limit of 4095 that bigFile allows.
BENCHMARK(BM_findtype)->RangeMultiplier(4)->Range(16, 4000)->Complexity(benchmark::oLogN);

void BM_readdatfile(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    std::string path = writeBig(n);
    zelenv* env = nullptr;
    ZELinitEnvironment(&env);
    for (auto _ : state) {
        if (ZELreaddatfile(path.c_str(), &env->modules) != 0) state.SkipWithError("module file not loaded");
        // Unloading in each round keeps modules from piling up, and its time is part of the
        // measurement.
        ZELunloadmodule(env->modules, &env->modules);
    }
    ZELfreeEnvironment(env);
    std::remove(path.c_str());
    state.SetComplexityN(n);
}
BENCHMARK(BM_readdatfile)->RangeMultiplier(4)->Range(16, 4000)->Complexity(benchmark::oN);

}  // namespace
