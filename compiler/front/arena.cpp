// The compiler arena: zero-filled blocks of 30000 bytes from the C heap,
// carved from the top downwards and never released.
//
// Layout of an area inside a block: the 4 bytes just below the area hold its
// size and the byte just above its end is 0xFF. Area starts are aligned to
// alignof(std::max_align_t) so that records holding pointers and 32-bit
// fields are properly aligned. A request that cannot fit an ordinary block
// gets a dedicated block of its own size (linked behind the current block),
// so the current block keeps serving small requests.
#include "front/arena.h"

#include <cstdint>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/compilation.h"

struct ArenaBlock {
  uint8_t* storage;
  size_t size;
  size_t freeCount;  // bytes [0, freeCount) are still free
  ArenaBlock* previous;
};

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kOverhead = 5;  // size word below, guard byte above

ArenaBlock* newBlock(ArenaState& arena, size_t size) {
  auto* block = static_cast<ArenaBlock*>(std::calloc(1, sizeof(ArenaBlock)));
  if (!block) memoryExhausted();
  block->storage = static_cast<uint8_t*>(std::calloc(1, size));
  if (!block->storage) {
    std::free(block);
    memoryExhausted();
  }
  block->size = size;
  block->freeCount = size - 1;
  ++arena.blockCount;
  return block;
}

// Carves `size` bytes below `block->freeCount`; null when they do not fit.
void* carve(ArenaBlock* block, size_t size) {
  if (block->freeCount <= size + kOverhead - 1) return nullptr;
  size_t start = (block->freeCount - size) & ~(kAlign - 1);
  if (start < 4) return nullptr;
  uint8_t* area = block->storage + start;
  area[size] = 0xFF;  // start + size <= freeCount < block->size
  uint32_t word = static_cast<uint32_t>(size);
  std::memcpy(area - 4, &word, 4);
  block->freeCount = start - kOverhead;
  return area;
}

}  // namespace

void memoryExhausted() { throw std::bad_alloc(); }

void* arenaAlloc(Compilation& comp, size_t size) {
  if (size == 0) return nullptr;
  ArenaState& arena = comp.arena;
  ArenaBlock*& currentBlock = arena.currentBlock;
  if (size + kOverhead + kAlign >= kArenaBlockSize) {
    // Too large for an ordinary block: a dedicated block, exactly big enough.
    if (size > SIZE_MAX - 2 * kAlign - kOverhead) memoryExhausted();
    ArenaBlock* block = newBlock(arena, size + kOverhead + 2 * kAlign);
    void* area = carve(block, size);
    if (currentBlock) {
      block->previous = currentBlock->previous;
      currentBlock->previous = block;
    } else {
      currentBlock = block;
    }
    arena.bytesUsed += size;
    return area;
  }
  void* area = currentBlock ? carve(currentBlock, size) : nullptr;
  if (!area) {
    ArenaBlock* block = newBlock(arena, kArenaBlockSize);
    block->previous = currentBlock;
    currentBlock = block;
    area = carve(block, size);
  }
  arena.bytesUsed += size;
  return area;
}

char* arenaCopy(Compilation& comp, const char* text, size_t length) {
  auto* copy = static_cast<char*>(arenaAlloc(comp, length + 1));
  if (length) std::memcpy(copy, text, length);
  return copy;
}

void arenaRelease(ArenaState& arena) {
  // Dedicated blocks are linked behind the current block, so the chain of
  // `previous` reaches every block.
  while (arena.currentBlock) {
    ArenaBlock* previous = arena.currentBlock->previous;
    std::free(arena.currentBlock->storage);
    std::free(arena.currentBlock);
    arena.currentBlock = previous;
  }
  arena.bytesUsed = 0;
  arena.blockCount = 0;
}

void arenaReleaseAll(Compilation& comp) { arenaRelease(comp.arena); }

size_t arenaBytesUsed(Compilation& comp) { return comp.arena.bytesUsed; }
size_t arenaBlockCount(Compilation& comp) { return comp.arena.blockCount; }
