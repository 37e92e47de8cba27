// Parse cost against input size: a generated schema of `scale` blocks, each
// a module with a mix of types, values, tags and constraints. Run with
// scales 1 and 10; the time per byte should stay the same.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "front/diag.h"
#include "front/tests/memory_run.h"
#include "grammar/parser.h"

namespace {

std::string generatedSchema(int scale) {
  std::string text;
  for (int m = 0; m < scale; ++m) {
    std::string id = std::to_string(m);
    text += "Bench-Module-" + id + " { iso standard " + id + " } DEFINITIONS IMPLICIT TAGS ::= BEGIN\n";
    text += "  EXPORTS Record0, value0;\n";
    text += "  IMPORTS Other FROM Elsewhere;\n";
    for (int i = 0; i < 200; ++i) {
      std::string n = std::to_string(i);
      text += "  Record" + n + " ::= [APPLICATION " + n + "] SEQUENCE {\n"
              "    id      INTEGER (0..65535),\n"
              "    name    [0] IA5String (SIZE (1..64)) OPTIONAL,\n"
              "    kind    ENUMERATED { a(0), b(1), c(2) } DEFAULT a,\n"
              "    items   SEQUENCE SIZE (0..8) OF CHOICE { x [1] INTEGER, y [2] OCTET STRING },\n"
              "    next    Record" + std::to_string(i + 1) + " OPTIONAL\n"
              "  }\n";
      text += "  value" + n + " Record" + n + " ::= { id " + n + ", name \"r" + n +
              "\", items { x : 1, y : 'ABCD'H } }\n";
      text += "  oid" + n + " OBJECT IDENTIFIER ::= { iso member-body(2) " + n + " 1 }\n";
    }
    text += "END\n";
  }
  return text;
}

void parseOnce(Compilation& comp, std::string& source, FILE* sink) {
  FILE* in = fmemopen(source.data(), source.size(), "r");
  startRun(comp, in, sink, RunOptions{});
  benchmark::DoNotOptimize(parseInput(comp));
  comp.streams.input = nullptr;
  std::fclose(in);
}

void BM_ParseGeneratedSchema(benchmark::State& state) {
  std::string source = generatedSchema(static_cast<int>(state.range(0)));
  FILE* sink = std::fopen("/dev/null", "w");
  Compilation comp;
  for (auto _ : state) parseOnce(comp, source, sink);
  std::fclose(sink);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(source.size()));
  state.counters["bytes"] = static_cast<double>(source.size());
  state.counters["errors"] = errorCount(comp);
}

// The compiler arena never releases memory, so the iteration count is fixed
// to keep the benchmark's footprint bounded.
BENCHMARK(BM_ParseGeneratedSchema)->Arg(1)->Arg(10)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
