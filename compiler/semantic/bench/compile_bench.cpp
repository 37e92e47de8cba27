// Compile cost per assignment of zelasn1 for generated schemas.
//
// Each schema is one module with n assignments: types that each refer to the
// type before them (a SEQUENCE with a constrained INTEGER, an OPTIONAL
// reference and a BOOLEAN; a CHOICE; a SET OF with SIZE; a tagged type) and
// INTEGER values that refer to the value before them, so every reference is
// a hash lookup and every fragment chain an O(1) append. Names are short so
// that the symbol table of the 1,000- and 10,000-assignment schemas stays
// below 65535 bytes and their table files are valid; at 100,000 the symbol
// table cannot fit and the writer's ZELC0202 warning (below the default
// warning level) is the expected outcome.
//
// The counter "ns_per_assignment" is the figure to compare across sizes.
#include <benchmark/benchmark.h>

#include <string>

#include "compile_fixture.h"

namespace {

// Short distinct names: a letter then base-36 digits.
std::string shortName(char first, int n) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s(1, first);
  do {
    s += digits[n % 36];
    n /= 36;
  } while (n);
  return s;
}

std::string generateSchema(int assignments) {
  std::string s = "Bench DEFINITIONS ::= BEGIN\n";
  int types = assignments / 2;
  int values = assignments - types;
  for (int i = 0; i < types; ++i) {
    std::string name = shortName('T', i);
    std::string prev = shortName('T', i > 0 ? i - 1 : 0);
    switch (i % 4) {
      case 0:
        s += name + " ::= SEQUENCE { a INTEGER (0..10), b " + (i ? prev : std::string("OCTET STRING")) +
             " OPTIONAL, c BOOLEAN }\n";
        break;
      case 1:
        s += name + " ::= CHOICE { a [0] INTEGER, b [1] " + prev + " }\n";
        break;
      case 2:
        s += name + " ::= SET SIZE (1..4) OF " + prev + "\n";
        break;
      default:
        s += name + " ::= [APPLICATION 3] IMPLICIT " + prev + "\n";
        break;
    }
  }
  for (int i = 0; i < values; ++i) {
    std::string name = shortName('v', i);
    if (i == 0)
      s += name + " INTEGER ::= 7\n";
    else
      s += name + " INTEGER ::= " + shortName('v', i - 1) + "\n";
  }
  s += "END\n";
  return s;
}

// A MIB-shaped module of n assignments: TEXTUAL-CONVENTION type instances
// and OBJECT-TYPE value instances (SYNTAX, clauses with a long DESCRIPTION,
// an INDEX), so that the macro filter, its dropped clauses and the SYNTAX
// checks are measured too.
std::string generateMibSchema(int assignments) {
  std::string s =
      "Bench-MIB DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE FROM SNMPv2-SMI TEXTUAL-CONVENTION FROM SNMPv2-TC;\n"
      "root OBJECT IDENTIFIER ::= { 1 3 6 1 4 1 99 }\n";
  const std::string description(300, 'd');
  for (int i = 0; i < assignments; ++i) {
    std::string name = shortName(i % 8 ? 'o' : 'T', i);
    if (i % 8 == 0) {
      s += name + " ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"" + description +
           "\" SYNTAX OCTET STRING (SIZE (0..255))\n";
    } else {
      s += name + " OBJECT-TYPE SYNTAX " + shortName('T', i - i % 8) +
           " MAX-ACCESS read-only STATUS current DESCRIPTION \"" + description + "\" INDEX { " + name +
           " } ::= { root " + std::to_string(i) + " }\n";
    }
  }
  s += "END\n";
  return s;
}

void runCompile(benchmark::State& state, const std::string& source) {
  int n = static_cast<int>(state.range(0));
  size_t tableSize = 0;
  int code = 0;
  // One compilation serves every iteration; compileSource resets its run
  // state each time.
  Compilation comp;
  for (auto _ : state) {
    zeltest::Compiled out = zeltest::compileSource(comp, source);
    tableSize = out.table.size();
    code = out.returnCode;
    benchmark::DoNotOptimize(tableSize);
  }
  if (code > 3 || tableSize == 0) state.SkipWithError("the generated schema did not compile");
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_assignment"] =
      benchmark::Counter(static_cast<double>(n) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  state.counters["table_bytes"] = static_cast<double>(tableSize);
  state.counters["symbol_bytes"] = static_cast<double>(symbolTotalLength(comp));
}

void BM_CompileSchema(benchmark::State& state) {
  runCompile(state, generateSchema(static_cast<int>(state.range(0))));
}

void BM_CompileMibSchema(benchmark::State& state) {
  runCompile(state, generateMibSchema(static_cast<int>(state.range(0))));
}

// Schemas of 1,000, 10,000 and 100,000 assignments. The semantic pass runs
// on a thread of its own: measure wall time and the CPU time of the whole
// process.
void compileRuns(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}
BENCHMARK(BM_CompileMibSchema)->Apply(compileRuns);
BENCHMARK(BM_CompileSchema)->Apply(compileRuns);

}  // namespace

BENCHMARK_MAIN();
