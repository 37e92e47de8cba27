// Cost per assignment of the front door's tables: interning the name,
// registering its symbol, the duplicate check and appending to the module's
// list, and lexing. The per-item time must not grow with the schema size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "front/compilation.h"
#include "front/diag.h"
#include "front/lexer.h"
#include "front/settings.h"
#include "front/tree.h"

namespace {

// The names are built before the timed loop, so string building is not measured. Each iteration
// starts from resetTree and a new global module; without that, the second pass would register the
// same n names again and measure the duplicate path instead of n distinct assignments.
void BM_TypeAssignments(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("Type" + std::to_string(i));
  Compilation comp;
  // Sends the listing to the null device, so a message would have a stream to go to without
  // disturbing the benchmark's output.
  comp.streams.listing = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    resetTree(comp);
    newGlobalModule(comp);
    for (const std::string& name : names) {
      TokenValue t{};
      t.code = TK_TYPEREFERENCE;
      t.text = internName(comp, name.c_str());
      TypeNode* type = newBuiltinType(comp, t, kTypeInteger, nullptr);
      benchmark::DoNotOptimize(newTypeAssignment(comp, t, type));
    }
  }
  std::fclose(comp.streams.listing);
  comp.streams.listing = nullptr;
  // Counting n items per iteration makes the rates of the different sizes comparable: a constant
  // cost per assignment shows as the same items per second at 1000 and at 400000.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TypeAssignments)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_LexAssignments(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string source = "M DEFINITIONS ::= BEGIN\n";
  for (int i = 0; i < n; ++i)
    source += "  T" + std::to_string(i) + " ::= SEQUENCE { a INTEGER (1..10), b BOOLEAN } -- c\n";
  source += "END\n";
  Compilation comp;
  for (auto _ : state) {
    resetTree(comp);
    // The lexer consumes its stream, so every iteration opens the same text anew.
    FILE* in = fmemopen(source.data(), source.size(), "r");
    lexerReset(comp, in, false);
    int tokens = 0;
    while (nextToken(comp) != TK_EOF) ++tokens;
    benchmark::DoNotOptimize(tokens);
    std::fclose(in);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LexAssignments)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
