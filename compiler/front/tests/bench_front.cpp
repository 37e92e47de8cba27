// Cost per assignment of the front door's tables: interning the name,
// registering its symbol, the duplicate check and appending to the module's
// list, and lexing. The per-item time must not grow with the schema size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "front/diag.h"
#include "front/lexer.h"
#include "front/settings.h"
#include "front/tree.h"

namespace {

void BM_TypeAssignments(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("Type" + std::to_string(i));
  compilerStreams().listing = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    resetTree();
    newGlobalModule();
    for (const std::string& name : names) {
      TokenValue t{};
      t.code = TK_TYPEREFERENCE;
      t.text = internName(name.c_str());
      TypeNode* type = newBuiltinType(t, kTypeInteger, nullptr);
      benchmark::DoNotOptimize(newTypeAssignment(t, type));
    }
  }
  std::fclose(compilerStreams().listing);
  compilerStreams().listing = nullptr;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TypeAssignments)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_LexAssignments(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string source = "M DEFINITIONS ::= BEGIN\n";
  for (int i = 0; i < n; ++i)
    source += "  T" + std::to_string(i) + " ::= SEQUENCE { a INTEGER (1..10), b BOOLEAN } -- c\n";
  source += "END\n";
  for (auto _ : state) {
    resetTree();
    FILE* in = fmemopen(source.data(), source.size(), "r");
    lexerReset(in, false);
    int tokens = 0;
    while (nextToken() != TK_EOF) ++tokens;
    benchmark::DoNotOptimize(tokens);
    std::fclose(in);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LexAssignments)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
