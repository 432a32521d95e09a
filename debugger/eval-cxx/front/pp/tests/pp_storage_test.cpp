// The preprocessor's storage: the block table, pools and growing buffers.
#include "../src/pp_ident.h"
#include "pp/pp_storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace orx::pp;

// Checks the memory layer from the bottom up. PpStorage obtains blocks and records each in a slot
// table, a PpPool is carved into small pieces from such blocks, and the identifier table and the
// buffer list are built over a storage and a pool. Each test makes its own objects, so nothing
// carries over between tests. The block count is the main witness: it tells whether a request took
// a new block or was met from what was there.
TEST(PpStorageTest, The248thBlockGrowsTheTableTo494Slots) {
  PpStorage s;
  std::vector<void *> blocks;
  for (int i = 0; i < 247; ++i)
    blocks.push_back(s.alloc(8));
  EXPECT_EQ(s.capacity(), 247u);
  blocks.push_back(s.alloc(8));
  EXPECT_EQ(s.capacity(), 494u);
  EXPECT_EQ(s.count(), 248u);
  // Growing the table must keep the old entries and their order, as a block is looked up by its
  // slot number.
  for (uint32_t i = 0; i < 248; ++i)
    EXPECT_EQ(s.block(i), blocks[i]) << i;
}

TEST(PpStorageTest, ReallocKeepsItsSlotAndNullTakesANewOne) {
  PpStorage s;
  void *a = s.alloc(4);
  void *b = s.realloc(nullptr, 4);
  EXPECT_EQ(s.count(), 2u);
  EXPECT_EQ(s.block(1), b);
  // The block may move, so slot 0 has to take the new address, and `a` must not be used after this
  // call.
  void *a2 = s.realloc(a, 100000);
  EXPECT_EQ(s.count(), 2u);
  EXPECT_EQ(s.block(0), a2);
}

TEST(PpStorageTest, PoolRefillRules) {
  PpStorage s;
  PpPool pool; // block size 65502: worthwhile room is 655 bytes
  void *first = s.carve(pool, 10);
  EXPECT_EQ(pool.capacity, 65502u);
  EXPECT_EQ(s.count(), 1u);
  // Room left but not enough: a separate block, the pool keeps its block.
  void *big = s.carve(pool, 65500);
  // The first 10 bytes took 12, so 65490 are left: too few for 65500, but well above 655, and
  // giving the pool's block up would waste them.
  EXPECT_EQ(s.count(), 2u);
  EXPECT_EQ(pool.base, static_cast<char *>(first));
  char *small = static_cast<char *>(s.carve(pool, 3));
  // Sizes are rounded up to a multiple of 4, so the second piece starts at offset 12 and not 10.
  // The separate block did not advance the pool.
  EXPECT_EQ(small, static_cast<char *>(first) + 12);
  (void)big;
  // Less than blockSize / 100 left: a new block of blockSize for a small
  // request ...
  pool.used = pool.capacity - 600;
  // 600 bytes are left, under the limit of 655 and too few for 1000, so the pool moves to a new
  // block and its use restarts at 1000.
  s.carve(pool, 1000);
  EXPECT_EQ(pool.capacity, 65502u);
  EXPECT_EQ(pool.used, 1000u);
  EXPECT_EQ(s.count(), 3u);
  // ... and of exactly the size for one larger than blockSize.
  pool.used = pool.capacity;
  s.carve(pool, 70000);
  EXPECT_EQ(pool.capacity, 70000u);
  EXPECT_EQ(s.count(), 4u);
}

// Each growth adds the request and the increment to the capacity: 0 + 10 + 95 = 105, then 105 + 1
// + 95 = 201. The first and the last old byte are checked because the data may move.
TEST(PpStorageTest, BufferGrowKeepsTheOldBytes) {
  PpStorage s;
  PpBuffer b;
  b.increment = 95;
  s.bufferGrow(b, 10);
  EXPECT_EQ(b.capacity, 105u);
  b.data[0] = 'x';
  b.data[104] = 'y';
  s.bufferGrow(b, 1);
  EXPECT_EQ(b.capacity, 201u);
  EXPECT_EQ(b.data[0], 'x');
  EXPECT_EQ(b.data[104], 'y');
}

TEST(PpStorageTest, FailureReports79OnceThenRetriesThenStops) {
  PpStorage s;
  std::vector<int> lines;
  s.storageFailed = [&](const char *source, int line) {
    EXPECT_STREQ(source, "..\\..\\daro\\..\\pp\\ppstor");
    lines.push_back(line);
  };
  // The number of coming system requests that fail. One failure is reported and the retry
  // succeeds; two in a row use up the retry and end in PpFatalStop.
  int failures = 1;
  s.systemAlloc = [&](void *block, size_t size) -> void * {
    if (failures > 0) {
      --failures;
      return nullptr;
    }
    return std::realloc(block, size);
  };
  void *a = s.alloc(16); // the table's growth fails once (137), then the block is obtained
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(lines, std::vector<int>{137});
  failures = 1;
  s.alloc(16);
  EXPECT_EQ(lines, (std::vector<int>{137, 34}));
  failures = 1;
  s.realloc(a, 32);
  EXPECT_EQ(lines, (std::vector<int>{137, 34, 62}));
  failures = 2;
  EXPECT_THROW(s.alloc(16), PpFatalStop);
  // The realloc kept its slot and the request that threw took none, so just the two successful
  // allocs count.
  EXPECT_EQ(s.count(), 2u);
}

TEST(PpIdentTableTest, HashAndChains) {
  EXPECT_EQ(PpIdentTable::hash(""), 0u);
  // Each step multiplies by 33 and adds the character: 97 * 33 + 98 = 3299 for "ab".
  EXPECT_EQ(PpIdentTable::hash("ab"), 97u * 33u + 98u);
  PpStorage s;
  PpPool pool;
  PpIdentTable t(s, pool);
  PpIdent *e1 = nullptr;
  PpIdent *e2 = nullptr;
  EXPECT_EQ(t.add("", 0, &e1), 0);
  // The result tells new (0) from already present (1), and either way the pointer is set to the
  // one entry of that name.
  EXPECT_EQ(t.add("", 0, &e2), 1);
  EXPECT_EQ(e1, e2);
  // "a" + 4231 x ... : find two names in one bucket by search.
  std::string first = "n0";
  std::string second;
  uint32_t want = PpIdentTable::hash(first) % PpIdentTable::kBuckets;
  for (int i = 1; second.empty(); ++i) {
    std::string n = "n" + std::to_string(i);
    if (PpIdentTable::hash(n) % PpIdentTable::kBuckets == want)
      second = n;
  }
  PpIdent *a = t.add(first);
  PpIdent *b = t.add(second);
  EXPECT_EQ(t.find(first), a);
  // Both names share a bucket, so finding the older one means walking past the newer one at the
  // head of the chain.
  EXPECT_EQ(t.find(second), b);
  EXPECT_EQ(b->next, a); // the newest first in its chain
  EXPECT_EQ(t.find("n"), nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a->text) % 4, 0u);
}

TEST(PpIdentTableTest, The501stIdentifierRefills500Entries) {
  PpStorage s;
  PpPool pool;
  PpIdentTable t(s, pool);
  // A set, so that an address handed out twice would leave fewer than 501 members.
  std::set<PpIdent *> entries;
  for (int i = 0; i < 500; ++i)
    entries.insert(t.add("id" + std::to_string(i)));
  EXPECT_EQ(t.refills(), 1u);
  entries.insert(t.add("id500"));
  EXPECT_EQ(t.refills(), 2u);
  EXPECT_EQ(entries.size(), 501u);
  for (PpIdent *e : entries) // records share the pool with odd-length names
    ASSERT_EQ(reinterpret_cast<uintptr_t>(e) % alignof(PpIdent), 0u);
  for (int i = 0; i <= 500; ++i)
    ASSERT_NE(t.find("id" + std::to_string(i)), nullptr) << i;
  t.reset();
  EXPECT_EQ(t.find("id1"), nullptr);
}

TEST(PpIdentTableTest, DirectivesBuiltinsAndOperatorNames) {
  PpStorage s;
  PpPool pool;
  PpIdentTable t(s, pool);
  EXPECT_EQ(t.markDirective("ifdef", 1), 0);
  EXPECT_EQ(t.find("ifdef")->code, 1);
  t.unmarkDirective("ifdef");
  EXPECT_FALSE(t.find("ifdef")->flags & kPpIdentDirective);
  t.unmarkDirective("never");
  EXPECT_EQ(t.find("never"), nullptr);
  PpIdent *line = t.defineBuiltinMacro("__LINE__");
  EXPECT_EQ(line->flags, kPpIdentDefined | kPpIdentBuiltin);
  EXPECT_EQ(line->special, 1);

  // The macro flag is set by hand, to give the operator name a macro to displace. Switching the
  // operator on clears the flag and reports the name once.
  t.add("and")->flags |= kPpIdentDefined;
  std::vector<std::string> reported;
  auto report = [&](std::string_view n) { reported.emplace_back(n); };
  t.setAlternativeOperator("and", 39, true, report);
  PpIdent *a = t.find("and");
  EXPECT_EQ(reported, std::vector<std::string>{"and"});
  EXPECT_FALSE(a->flags & kPpIdentDefined);
  EXPECT_EQ(a->code, 39);
  EXPECT_EQ(a->special, 1);
  EXPECT_TRUE(a->flags2 & kPpIdentAlternativeOperator);
  // Switching off clears just the operator flag. The code 39 stays, so a code alone does not show
  // that the name is an operator now.
  t.setAlternativeOperator("and", 39, false, report);
  EXPECT_FALSE(a->flags2 & kPpIdentAlternativeOperator);
  EXPECT_EQ(a->code, 39);
  EXPECT_EQ(reported.size(), 1u);
  t.setAlternativeOperator("or", 40, false, report);
  EXPECT_EQ(t.find("or"), nullptr);
}

} // namespace

namespace {

using namespace orx::pp;

TEST(PpBufferListTest, SmallestFittingBufferIsReused) {
  PpStorage s;
  PpPool pool;
  PpBufferList list(s, pool);
  uint32_t size = 0;
  char *small = list.acquire(10, size);
  EXPECT_EQ(size, 4100u); // never less than a chunk and its extra bytes
  uint32_t bigSize = 0;
  char *big = list.acquire(9000, bigSize);
  EXPECT_EQ(bigSize, 9000u);
  list.release(big, bigSize);
  list.release(small, size); // descriptors come from the pool (one block for 16)
  // Counted after the releases, because these may take a block for their descriptors.
  uint32_t blocks = s.count();
  EXPECT_EQ(list.freeCount(), 2u);
  uint32_t got = 0;
  EXPECT_EQ(list.acquire(100, got), small); // the smaller one first
  EXPECT_EQ(got, 4100u);
  EXPECT_EQ(list.acquire(5000, got), big);
  EXPECT_EQ(list.freeCount(), 0u);
  EXPECT_EQ(s.count(), blocks); // nothing new obtained
  list.release(big, bigSize);
  // The free buffer of 9000 bytes is too small for 20000, so it stays in the list.
  char *fresh = list.acquire(20000, got); // none large enough: a new block
  EXPECT_NE(fresh, big);
  EXPECT_EQ(got, 20000u);
  EXPECT_EQ(list.freeCount(), 1u);
}

} // namespace
