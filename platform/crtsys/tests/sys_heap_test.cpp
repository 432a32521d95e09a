// User heaps: allocation on the creator's memory, growth and release through
// the creator's routines, the default heap and the failure switch.
#include "crtsys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

struct Ledger {
  std::vector<size_t> asked;
  std::set<void *> live;
};
Ledger g_ledger;

void *grow(CrtHeap *, size_t *size, int *clean) {
  g_ledger.asked.push_back(*size);
  *size = (*size / 4096 + 1) * 4096;
  void *p = nullptr;
  if (_SysAllocMem(&p, *size, SYS_MEM_COMMIT) != 0)
    return nullptr;
  *clean = 1;
  g_ledger.live.insert(p);
  return p;
}

void release(CrtHeap *, void *block, size_t size) {
  g_ledger.live.erase(block);
  _SysFreeMem(block, size);
}

TEST(CrtHeap, BlocksComeFromTheMemoryThenFromGrowth) {
  g_ledger = {};
  alignas(16) static char memory[1024];
  CrtHeap *heap = _crtHeapCreate(memory, sizeof memory, 0, grow, release);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(_crtHeapAlloc(heap, 8), nullptr); // not open yet
  ASSERT_EQ(_crtHeapOpen(heap), 0);
  char *a = static_cast<char *>(_crtHeapAlloc(heap, 100));
  ASSERT_NE(a, nullptr);
  EXPECT_GE(a, memory);
  EXPECT_LT(a, memory + sizeof memory);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  EXPECT_EQ(_crtHeapOf(a), heap);
  // Too big for the memory: the heap grows.
  char *big = static_cast<char *>(_crtHeapAlloc(heap, 5000));
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(g_ledger.asked.size(), 1u);
  EXPECT_GE(g_ledger.asked[0], 5000u);
  std::memset(big, 0x5A, 5000);
  // A freed block is given out again; neighbours merge.
  _crtFree(a);
  char *b = static_cast<char *>(_crtHeapAlloc(heap, 48));
  char *c = static_cast<char *>(_crtHeapAlloc(heap, 32));
  EXPECT_EQ(b, a);
  _crtFree(b);
  _crtFree(c);
  EXPECT_EQ(_crtHeapAlloc(heap, 700), a); // the merged space holds it
  EXPECT_EQ(_crtHeapClose(heap), 0);
  EXPECT_EQ(_crtHeapClose(heap), -1);
  EXPECT_EQ(_crtHeapDestroy(heap), 0);
  EXPECT_TRUE(g_ledger.live.empty()); // the grown block went back
}

TEST(CrtHeap, RandomBlocksNeverOverlap) {
  g_ledger = {};
  alignas(16) static char memory[4096];
  CrtHeap *heap = _crtHeapCreate(memory, sizeof memory, 1, grow, release);
  ASSERT_EQ(_crtHeapOpen(heap), 0);
  std::mt19937 random(7);
  struct Block {
    unsigned char *p;
    size_t n;
    unsigned char mark;
  };
  std::vector<Block> blocks;
  auto intact = [](const Block &b) {
    for (size_t k = 0; k < b.n; ++k)
      if (b.p[k] != b.mark)
        return false;
    return true;
  };
  for (int step = 0; step < 2000; ++step) {
    if (!blocks.empty() && random() % 3 == 0) {
      const size_t i = random() % blocks.size();
      ASSERT_TRUE(intact(blocks[i]));
      _crtFree(blocks[i].p);
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const size_t n = 1 + random() % 300;
    auto *p = static_cast<unsigned char *>(_crtHeapAlloc(heap, n));
    ASSERT_NE(p, nullptr);
    blocks.push_back({p, n, static_cast<unsigned char>(step)});
    std::memset(p, blocks.back().mark, n);
  }
  for (const Block &b : blocks)
    ASSERT_TRUE(intact(b));
  for (const Block &b : blocks)
    _crtFree(b.p);
  EXPECT_EQ(_crtHeapLive(heap), 0u);
  EXPECT_EQ(_crtHeapDestroy(heap), 0);
}

TEST(CrtHeap, DefaultHeapAndFailureSwitch) {
  alignas(16) static char memory[512];
  CrtHeap *heap = _crtHeapCreate(memory, sizeof memory, 0, nullptr, nullptr);
  ASSERT_EQ(_crtHeapOpen(heap), 0);
  void *plain = _crtAlloc(10);
  EXPECT_EQ(_crtHeapOf(plain), nullptr);
  EXPECT_EQ(_crtHeapSetDefault(heap), nullptr);
  void *in_heap = _crtAlloc(10);
  EXPECT_EQ(_crtHeapOf(in_heap), heap);
  EXPECT_EQ(_crtHeapDestroy(heap), -1);          // the default heap stays
  EXPECT_EQ(_crtHeapAlloc(heap, 1000), nullptr); // no room and no growth
  EXPECT_EQ(_crtHeapSetDefault(nullptr), heap);
  _crtFree(in_heap);
  _crtFree(plain);
  _crtHeapTestFail(1);
  EXPECT_EQ(_crtAlloc(1), nullptr);
  EXPECT_EQ(_crtHeapCreate(memory, sizeof memory, 0, nullptr, nullptr), nullptr);
  _crtHeapTestFail(0);
  EXPECT_EQ(_crtHeapDestroy(heap), 0);
}

} // namespace
