// One compilation of zelasn1: every piece of state a run of the compiler
// keeps -- settings and streams, diagnostic counts, the arena, the lexer, the
// syntax tree's tables and the indexes of the semantic pass -- in one object.
//
// Every phase takes the Compilation it works on as an argument (the parser
// through its %param): the lexer, the tree builders, the checks, the
// fragment generators and the table writer reach their state through it,
// and a run has no state outside it. Each phase's state that only its own
// file knows is a CompilationPart, created on first use and dropped by
// resetRunState(), so a fresh run starts from empty tables.
//
// Two compilations live side by side: each phase call works on its own
// object, so their phases may be interleaved on one thread, and compilations
// on different threads never share state.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <type_traits>

#include "front/arena.h"
#include "front/diag.h"
#include "front/settings.h"
#include "front/tree.h"

// State of one phase, known only to the file that defines it.
struct CompilationPart {
  virtual ~CompilationPart() = default;
};

// The parts, one per file that keeps state of its own.
enum class PartId : int {
  kLexer,            // front/lexer.cpp
  kTree,             // front/tree.cpp: names, symbols, duplicate indexes
  kConstraintSeries, // grammar/parser_support.cpp
  kMacros,           // grammar/macros.cpp: the macro filter
  kSemanticIndex,    // semantic/semantic.cpp
  kTypeCheck,        // semantic/typecheck.cpp
  kValueCheck,       // semantic/valuecheck.cpp
  kZeldCheck,        // semantic/zeldcheck.cpp
  kCopyIndex,        // semantic/fragments.cpp
  kCount,
};

class Compilation {
 public:
  Compilation() = default;
  ~Compilation();
  Compilation(const Compilation&) = delete;
  Compilation& operator=(const Compilation&) = delete;

  CompilerSettings settings;
  CompilerStreams streams;
  DiagnosticCounts counts{0, 0, 0};
  TreeState tree{nullptr, nullptr, nullptr, nullptr};
  ArenaState arena;
  // Nonzero once the compilation was ended early (an over-long item): the
  // exit code. Nothing is reported after it; the driver skips the later
  // phases and the trailer.
  int abortCode = 0;

  bool aborted() const { return abortCode != 0; }

  // The part `id` of type T (a CompilationPart), created on first use.
  template <class T>
  T& part(PartId id) {
    CompilationPart* p = parts_[static_cast<size_t>(id)].get();
    if (p) [[likely]]
      return static_cast<T&>(*p);
    return makePart<T>(id);
  }

  // Run state before parsing: counts 0, no modules, every part dropped.
  // Settings, streams and the arena are kept.
  void resetRunState();

  // Drops the given parts; each starts empty at its next use.
  void dropParts(std::initializer_list<PartId> ids) {
    for (PartId id : ids) parts_[static_cast<size_t>(id)].reset();
  }

 private:
  template <class T>
  [[gnu::noinline]] T& makePart(PartId id) {
    // A part that reports or allocates on its own keeps its compilation.
    std::unique_ptr<T> made;
    if constexpr (std::is_constructible_v<T, Compilation&>)
      made = std::make_unique<T>(*this);
    else
      made = std::make_unique<T>();
    T& part = *made;
    parts_[static_cast<size_t>(id)] = std::move(made);
    return part;
  }

  std::array<std::unique_ptr<CompilationPart>, static_cast<size_t>(PartId::kCount)> parts_;
};
