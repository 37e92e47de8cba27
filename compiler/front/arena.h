// The compiler arena of zelasn1 -- the interface every compiler phase
// allocates from, one arena per compilation (front/compilation.h). Areas
// are zero-filled and live until their compilation ends; nothing is
// released before.
#pragma once

#include <cstddef>

class Compilation;

// Size of an ordinary arena block.
constexpr size_t kArenaBlockSize = 30000;

// The blocks of one compilation's arena (front/compilation.h holds it).
struct ArenaBlock;
struct ArenaState {
  ArenaBlock* currentBlock = nullptr;
  size_t bytesUsed = 0;
  size_t blockCount = 0;
};
// Returns every block of `arena` to the C heap.
void arenaRelease(ArenaState& arena);

// A zero-filled area of `size` bytes, aligned for any object type; null for
// a request of 0 bytes. A request too large for an ordinary block gets a
// block of its own. Comes from the arena of `comp`; when the C
// heap is exhausted, memoryExhausted() ends the compilation.
void* arenaAlloc(Compilation& comp, size_t size);

// Typed convenience: one zero-filled T (T must be a plain record).
template <class T>
T* arenaNew(Compilation& comp) {
  return static_cast<T*>(arenaAlloc(comp, sizeof(T)));
}

// An arena copy of `length` bytes of `text`, NUL-terminated.
char* arenaCopy(Compilation& comp, const char* text, size_t length);

// Bytes handed out so far and blocks obtained (for tests and statistics).
size_t arenaBytesUsed(Compilation& comp);
size_t arenaBlockCount(Compilation& comp);

// Returns every block of the arena of `comp` to the C heap: all
// areas handed out become invalid and the counts start again at 0. A
// Compilation releases its arena when it ends.
void arenaReleaseAll(Compilation& comp);

// Memory exhaustion: throws std::bad_alloc, which ends the compilation; the
// program entry writes "Memory exhausted\n" to standard error and exits
// with code 1.
[[noreturn]] void memoryExhausted();
