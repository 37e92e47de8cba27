// Compiler arena: zero-filled, aligned, non-overlapping areas; requests of
// every size, including ones larger than a block, are served soundly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "front/arena.h"
#include "front/compilation.h"

TEST(Arena, ZeroBytesGiveNoArea) {
  Compilation comp;
  EXPECT_EQ(arenaAlloc(comp, 0), nullptr);
}

TEST(Arena, AreasAreZeroedAlignedAndDisjoint) {
  Compilation comp;
  // Sizes chosen to cross many block boundaries, odd ones included.
  const size_t sizes[] = {1, 3, 7, 16, 17, 100, 1023, 4096, 29000, 29990, 5};
  struct Area {
    uint8_t* p;
    size_t n;
    uint8_t fill;
  };
  std::vector<Area> areas;
  for (int round = 0; round < 20; ++round) {
    for (size_t n : sizes) {
      auto* p = static_cast<uint8_t*>(arenaAlloc(comp, n));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << n;
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(p[i], 0) << "size " << n << " byte " << i;
      uint8_t fill = static_cast<uint8_t>(areas.size() * 31 + 1);
      std::memset(p, fill, n);
      areas.push_back({p, n, fill});
    }
  }
  // No later area overwrote an earlier one.
  for (const Area& a : areas)
    for (size_t i = 0; i < a.n; ++i) ASSERT_EQ(a.p[i], a.fill);
}

TEST(Arena, RequestsLargerThanABlockGetTheirOwnBlock) {
  Compilation comp;
  const size_t sizes[] = {kArenaBlockSize - 1, kArenaBlockSize, kArenaBlockSize + 1,
                          10 * kArenaBlockSize + 3};
  for (size_t n : sizes) {
    auto* small1 = static_cast<uint8_t*>(arenaAlloc(comp, 8));
    auto* big = static_cast<uint8_t*>(arenaAlloc(comp, n));
    auto* small2 = static_cast<uint8_t*>(arenaAlloc(comp, 8));
    ASSERT_NE(big, nullptr);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(big[i], 0);
    std::memset(big, 0xAB, n);  // the whole area is writable
    std::memset(small1, 1, 8);
    std::memset(small2, 2, 8);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(big[i], 0xAB);
    EXPECT_EQ(small1[0], 1);
    EXPECT_EQ(small2[7], 2);
  }
}

TEST(Arena, SmallRequestsShareBlocks) {
  Compilation comp;
  size_t before = arenaBlockCount(comp);
  for (int i = 0; i < 1000; ++i) arenaAlloc(comp, 10);
  // 1000 areas of 10 bytes (plus overhead and alignment) fit in a few blocks.
  EXPECT_LE(arenaBlockCount(comp) - before, 2u);
}

TEST(Arena, CopyIsTerminated) {
  Compilation comp;
  char* copy = arenaCopy(comp, "abcdef", 3);
  EXPECT_STREQ(copy, "abc");
  EXPECT_STREQ(arenaCopy(comp, "", 0), "");
}

TEST(Arena, ReleaseAllStartsAfresh) {
  Compilation comp;
  for (size_t n : {size_t{100}, 3 * kArenaBlockSize}) std::memset(arenaAlloc(comp, n), 0x5A, n);
  arenaReleaseAll(comp);
  EXPECT_EQ(arenaBytesUsed(comp), 0u);
  EXPECT_EQ(arenaBlockCount(comp), 0u);
  // Fresh areas are zero-filled again, also a large one.
  for (size_t n : {size_t{100}, 3 * kArenaBlockSize}) {
    auto* area = static_cast<uint8_t*>(arenaAlloc(comp, n));
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(area[i], 0);
  }
  EXPECT_EQ(arenaBlockCount(comp), 2u);
}
