// The keep and scratch pools: block sizes, new areas, merging, area release
// and the scratch reset.
#include "pli_eval.hpp"

#include <gtest/gtest.h>

namespace {

using namespace plieval;

// Each test starts from freshly made pools, since the expected area counts and offsets hold only
// when nothing is left from an earlier test. TearDown also sets the heap limit back to 0, because
// one test lowers it to what the pools hold at that moment.
class Pools : public ::testing::Test {
protected:
  void SetUp() override {
    FREE_ALL_STG();
    ASSERT_TRUE(INIT_STG());
  }
  void TearDown() override {
    FREE_ALL_STG();
    setHeapLimit(0);
  }
  // Allocations need a guarded entry: a refused area ends it.
  template <class Fn> bool entry(Fn &&fn) {
    // The false is what a body gives when it is ended early, by a refused area or by fail; only a
    // body that runs to its end gives true.
    return guarded("TEST", false, [&] {
      fn();
      return true;
    });
  }
};

TEST_F(Pools, FirstAreas) {
  auto keep = poolAreas(keep_pool);
  auto scratch = poolAreas(scratch_pool);
  ASSERT_EQ(keep.size(), 1u);
  ASSERT_EQ(scratch.size(), 1u);
  EXPECT_EQ(keep[0].size, 1024000u);
  EXPECT_EQ(scratch[0].size, 61440u);
  ASSERT_EQ(keep[0].free_blocks.size(), 1u);
  EXPECT_EQ(keep[0].free_blocks[0].offset, 24u);
  // The first 24 bytes of an area are never on the free list, so an untouched area shows one free
  // block of 1024000 - 24 = 1023976 bytes.
  EXPECT_EQ(keep[0].free_blocks[0].size, 1024000u - 24);
}

TEST_F(Pools, SizesRoundToEight) {
  struct Case {
    // Even a request for 0 bytes takes 8, so two live blocks never share an address.
    size_t asked, taken;
  } cases[] = {{0, 8}, {1, 8}, {8, 8}, {9, 16}, {13, 16}, {16, 16}, {17, 24}};
  for (const Case &c : cases) {
    const size_t before = poolUsedBytes(keep_pool);
    void *a = nullptr, *b = nullptr;
    ASSERT_TRUE(entry([&] {
      a = GET_STG(c.asked, keep_pool);
      // The second block marks where the first one ends: for 13 bytes asked, b lies 16 past a and
      // the used bytes grow by 16 + 8 = 24.
      b = GET_STG(8, keep_pool);
    }));
    EXPECT_EQ(poolUsedBytes(keep_pool) - before, c.taken + 8) << c.asked;
    EXPECT_EQ(static_cast<uint8_t *>(b) - static_cast<uint8_t *>(a),
              static_cast<std::ptrdiff_t>(c.taken))
        << c.asked;
    FREE_STG(b, 8);
    // Freed with the size asked, not the size taken: the release has to round the same way as the
    // request, or the used bytes would not return to where they were.
    FREE_STG(a, c.asked);
    EXPECT_EQ(poolUsedBytes(keep_pool), before);
  }
}

TEST_F(Pools, LargeRequestAddsAreaAtHead) {
  void *big = nullptr;
  ASSERT_TRUE(entry([&] { big = GET_STG(2000000, keep_pool); }));
  auto keep = poolAreas(keep_pool);
  ASSERT_EQ(keep.size(), 2u);
  // The request and the 24 bytes at the start make 2000024; the next multiple of 4096 is 489 *
  // 4096 = 2002944.
  EXPECT_EQ(keep[0].size, 2002944u);
  EXPECT_EQ(big, static_cast<const uint8_t *>(keep[0].start) + 24);
  EXPECT_EQ(keep[1].size, 1024000u);
}

TEST_F(Pools, NeighboursMergeInEitherOrder) {
  for (bool forward : {true, false}) {
    void *a = nullptr, *b = nullptr, *guard = nullptr;
    ASSERT_TRUE(entry([&] {
      a = GET_STG(40, keep_pool);
      b = GET_STG(24, keep_pool);
      guard = GET_STG(8, keep_pool); // keeps the pair apart from the area's tail
    }));
    // Freeing the lower block first makes the second release merge with the block before it; the
    // other order makes it merge with the block after it.
    if (forward) {
      FREE_STG(a, 40);
      FREE_STG(b, 24);
    } else {
      FREE_STG(b, 24);
      FREE_STG(a, 40);
    }
    auto keep = poolAreas(keep_pool);
    // The merged pair covers offsets 24 to 88, the guard 88 to 96, and the second free block is
    // the tail from 96 on.
    ASSERT_EQ(keep[0].free_blocks.size(), 2u) << forward;
    EXPECT_EQ(keep[0].free_blocks[0].offset, 24u);
    EXPECT_EQ(keep[0].free_blocks[0].size, 64u);
    // The guard has a free block on both sides, so this one release has to join three pieces into
    // one.
    FREE_STG(guard, 8);
    keep = poolAreas(keep_pool);
    ASSERT_EQ(keep[0].free_blocks.size(), 1u);
    EXPECT_EQ(keep[0].free_blocks[0].size, 1024000u - 24);
  }
}

TEST_F(Pools, OlderAreaReturnedHeadKept) {
  void *small = nullptr, *big = nullptr;
  ASSERT_TRUE(entry([&] {
    small = GET_STG(100, keep_pool);   // in the first area
    big = GET_STG(2000000, keep_pool); // a new head area
  }));
  ASSERT_EQ(poolAreas(keep_pool).size(), 2u);
  FREE_STG(small, 100); // the first area is now older and wholly free
  auto keep = poolAreas(keep_pool);
  ASSERT_EQ(keep.size(), 1u);
  EXPECT_EQ(keep[0].size, 2002944u);
  // The head is now wholly free as well, yet it is not given back, so the pool keeps one area.
  FREE_STG(big, 2000000); // the head stays
  keep = poolAreas(keep_pool);
  ASSERT_EQ(keep.size(), 1u);
  EXPECT_EQ(keep[0].free_blocks.size(), 1u);
  EXPECT_EQ(keep[0].free_blocks[0].size, 2002944u - 24);
}

TEST_F(Pools, FirstFitSearchesOlderAreas) {
  void *a = nullptr, *big = nullptr, *again = nullptr;
  ASSERT_TRUE(entry([&] {
    a = GET_STG(64, keep_pool);
    big = GET_STG(2000000, keep_pool);
  }));
  // The new head is nearly full; a block freed in the older area is found again.
  ASSERT_TRUE(entry([&] {
    FREE_STG(a, 64);
    again = GET_STG(64, keep_pool);
  }));
  auto keep = poolAreas(keep_pool);
  // The head has 2002944 - 24 - 2000000 = 2920 bytes left behind the big block, enough for 64.
  EXPECT_TRUE(again >= keep[0].start &&
              again < static_cast<const uint8_t *>(keep[0].start) + keep[0].size)
      << "the head area's tail comes first";
  FREE_STG(again, 64);
  FREE_STG(big, 2000000);
}

TEST_F(Pools, ScratchResetLeavesOneFreeArea) {
  ASSERT_TRUE(entry([&] {
    // 50 * 5000 = 250000 bytes cannot fit in the first area of 61440, so the pool has to grow.
    for (int i = 0; i < 50; ++i)
      GET_SCRATCH_ZERO(5000);
  }));
  EXPECT_GT(poolAreas(scratch_pool).size(), 1u);
  RESET_SCRATCH();
  auto scratch = poolAreas(scratch_pool);
  ASSERT_EQ(scratch.size(), 1u);
  EXPECT_EQ(scratch[0].size, 61440u);
  ASSERT_EQ(scratch[0].free_blocks.size(), 1u);
  EXPECT_EQ(scratch[0].free_blocks[0].size, 61416u);
}

TEST_F(Pools, ZeroedBlocks) {
  ASSERT_TRUE(entry([&] {
    auto *a = static_cast<uint8_t *>(GET_STG(32, keep_pool));
    // The block is made dirty and then freed, so that the zeroed request gets the same address and
    // the check on its bytes cannot pass on memory that was zero anyway.
    std::fill(a, a + 32, 0xAB);
    FREE_STG(a, 32);
    auto *b = static_cast<uint8_t *>(GET_STG_ZERO(32));
    ASSERT_EQ(a, b);
    for (int i = 0; i < 32; ++i)
      EXPECT_EQ(b[i], 0) << i;
    FREE_STG(b, 32);
  }));
}

TEST_F(Pools, RefusedAreaEndsTheEntryAndReleasesNothing) {
  void *held = nullptr;
  ASSERT_TRUE(entry([&] { held = GET_STG(64, keep_pool); }));
  // The limit equals what both pools hold now, so existing areas stay usable while a request that
  // needs a new one is refused.
  setHeapLimit(poolAreaBytes(keep_pool) + poolAreaBytes(scratch_pool));
  EXPECT_FALSE(entry([&] { GET_STG(2000000, keep_pool); }));
  EXPECT_EQ(lastMessage(), 1003);
  // The block the engine still holds is intact and the pools are as they were.
  EXPECT_EQ(poolAreas(keep_pool).size(), 1u);
  EXPECT_EQ(poolAreas(scratch_pool).size(), 1u);
  EXPECT_EQ(poolUsedBytes(keep_pool), 64u);
  FREE_STG(held, 64);
}

TEST_F(Pools, FailedEntryGivesBackWhatItTook) {
  void *held = nullptr;
  ASSERT_TRUE(entry([&] { held = GET_STG(64, keep_pool); }));
  const size_t before = poolUsedBytes(keep_pool);
  // Without the release each round would leave 200 + 3000 bytes in use, 32000000 over the loop,
  // and new areas would show up as well.
  for (int i = 0; i < 10000; ++i) {
    EXPECT_FALSE(entry([&] {
      GET_STG(200, keep_pool);
      // A block the body has freed itself must not be given back a second time when the entry
      // fails.
      void *freed = GET_STG(16, keep_pool);
      FREE_STG(freed, 16);
      GET_STG(3000, keep_pool);
      fail(1041);
    }));
  }
  EXPECT_EQ(poolUsedBytes(keep_pool), before);
  EXPECT_EQ(poolAreas(keep_pool).size(), 1u);
  FREE_STG(held, 64);
  EXPECT_EQ(poolUsedBytes(keep_pool), 0u);
}

} // namespace
