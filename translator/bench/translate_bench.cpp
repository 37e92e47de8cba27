// Translation cost of zeltable over table files of growing size; all four
// outputs are written (to /dev/null).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "translator.h"

namespace {

constexpr int kTypesPerModule = 909;  // 11 records each: 9,999 records per module

// A table file of `modules` blocks, each of 909 types of the form
// SEQUENCE { c0 INTEGER, .., c3 INTEGER } (TYPE_HEAD, SEQUENCE, 4 x
// (COMPONENT, INTEGER), SEQUENCE_END) and one extra record.
std::string makeTable(int modules, long* records) {
    std::string symbols = "GLOBAL-MODULE\nSEQUENCE\nINTEGER\nc\n";
    size_t seqName = 14, intName = 23, compName = 31;
    size_t next = 33;
    // Appends `name` to the symbol table; returns its offset.
    auto addSymbol = [&](const std::string& name) {
        size_t offset = next;
        symbols += name + "\n";
        next += name.size() + 1;
        return offset;
    };
    std::vector<size_t> typeNames;
    for (int t = 0; t < kTypesPerModule; ++t) typeNames.push_back(addSymbol("T" + std::to_string(t)));
    std::vector<size_t> moduleNames;
    for (int m = 0; m < modules; ++m) moduleNames.push_back(addSymbol("Mod" + std::to_string(m)));
    std::string text = std::string(zel::kVersionLine) + "\nsymbol table len: " + std::to_string(next) +
                       "\nsymbol table name: Mod0\n" + symbols;
    *records = 0;
    for (int m = 0; m < modules; ++m) {
        const int n = kTypesPerModule * 11 + 1;
        text += "module: Mod" + std::to_string(m) + "\nnumber of elements: " + std::to_string(n) + "\n";
        std::string index;
        for (int t = 0; t < kTypesPerModule; ++t) {
            int base = t * 11;
            text += "-2 type: T" + std::to_string(t) + "\n2 " + std::to_string(typeNames[t]) + "\n11 " +
                    std::to_string(seqName) + " 0 " + std::to_string(base + 10) + "\n";
            for (int c = 0; c < 4; ++c) {
                int comp = base + 2 + 2 * c;
                text += "15 " + std::to_string(comp + 2) + "\n3 " + std::to_string(compName) + " " +
                        std::to_string(comp + 2) + "\n";
            }
            text += "18\n";
            index += std::to_string(base) + "\n";
        }
        text += "-2 type: Tail\n2 " + std::to_string(intName) + "\n-1\n";
        text += "types/values/tables: " + std::to_string(kTypesPerModule) + "\n" + index +
                "imports: 0\nexports: 0\nModule: Mod" + std::to_string(m) + "\n" + std::to_string(moduleNames[m]) +
                "\nexplicit\n";
        *records += n;
    }
    return text;
}

void BM_Translate(benchmark::State& state) {
    long records = 0;
    std::string table = makeTable(static_cast<int>(state.range(0)), &records);
    FILE* null = std::fopen("/dev/null", "w");
    zel::table::Streams s{null, null, null, null, null};
    for (auto _ : state) {
        int rc = zel::table::translate(table, s);
        if (rc != 0) state.SkipWithError("translation failed");
        benchmark::DoNotOptimize(rc);
    }
    std::fclose(null);
    state.SetComplexityN(records);
    state.counters["records"] = static_cast<double>(records);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(table.size()));
}
// 1, 5, 10 (100,000 records) and 20 modules of 10,000 records.
BENCHMARK(BM_Translate)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
