// Pool, containers, output buffers and optimizer lists.
#include "cgtest/support.h"

#include "driver/containers.h"
#include "driver/messages.h"
#include "opt/lists.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The pool's state is global, so it is reset on both sides of each test. pool_init is left to the
// test itself, which lets one test start the pool several times.
class Pool : public ::testing::Test {
protected:
  void SetUp() override { cgtest::reset_all(); }
  void TearDown() override { cgtest::reset_all(); }
};

TEST_F(Pool, FirstRequestsAndTheSeparateBlockRule) {
  // used_after is the fill offset in the current chunk; POOL_CHUNK_SIZE + 1 stands for "no chunk
  // open". Requests are rounded up to 8, so 4 uses 8. One of at least 131072 after rounding gets
  // its own block only if the current chunk cannot hold it: after 8 and 424288 it cannot, the
  // offset stays at 424296, and the next 8 bring it to 424304.
  struct Case {
    std::vector<uint32_t> requests;
    int32_t used_after;
    uint32_t blocks_after;
  };
  const Case cases[] = {
      {{4}, 8, 1},
      {{131072}, POOL_CHUNK_SIZE + 1, 1},  // a separate block; no chunk yet
      {{131072, 8}, 8, 2},                 // the next request opens the first chunk
      {{131064}, 131064, 1},               // below the threshold: a chunk
      {{131065}, POOL_CHUNK_SIZE + 1, 1},  // rounded to 131072: separate
      {{8, 524280}, POOL_CHUNK_SIZE, 1},   // exactly the rest of the chunk
      {{8, 524280, 4}, 8, 2},              // then a new chunk
      {{8, 424288, 131072, 8}, 424304, 2}, // 100000 left: separate, chunk goes on
      {{8, 200000, 131072}, 331080, 1},    // 324280 left: carved from the chunk
  };
  for (const Case &c : cases) {
    // Each row must start without a chunk, or the offsets and block counts of the row before would
    // be carried on.
    cgtest::reset_all();
    pool_init();
    for (uint32_t r : c.requests)
      ASSERT_NE(pool_alloc(r), nullptr);
    EXPECT_EQ(pool_used, c.used_after)
        << c.requests.size() << " requests, last " << c.requests.back();
    EXPECT_EQ(pool_block_count(), c.blocks_after);
  }
}

TEST_F(Pool, FreshStorageIsZeroAndClassesShareBySize) {
  pool_init();
  auto *p = static_cast<uint8_t *>(pool_alloc(64));
  for (int i = 0; i < 64; ++i)
    ASSERT_EQ(p[i], 0);
  // Sizes are rounded up to a multiple of 8 before the lookup: 9 and 16 both give 16, 17 gives 24.
  PoolClass *a = pool_size_class(9);
  PoolClass *b = pool_size_class(16);
  PoolClass *c = pool_size_class(17);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  void *r = pool_class_alloc(a);
  *static_cast<uint64_t *>(r) = 0x1122334455667788;
  pool_class_free(a, r);
  void *again = pool_class_alloc(b);
  EXPECT_EQ(again, r); // recycled through the shared free list
  // The release also empties the free lists, since their cells lie in the blocks given back. The
  // class record is still read afterwards, so it has to outlast them.
  pool_release_all();
  EXPECT_EQ(pool_used, POOL_CHUNK_SIZE + 1);
  EXPECT_EQ(pool_block_count(), 0u);
  EXPECT_EQ(a->free_head, nullptr);
}

TEST_F(Pool, The513thClassIsOutOfMemory) {
  pool_init();
  for (uint32_t i = 1; i <= 512; ++i)
    ASSERT_NE(pool_size_class(i * 8), nullptr);
  // With the table full, a lookup must still succeed for a known size: 4093 rounds to 4096, the
  // last class made.
  EXPECT_EQ(pool_size_class(8 * 512), pool_size_class(8 * 512 - 3)); // existing sizes still found
  // The statement runs in a child process, so its exit does not end the tests. gtest matches the
  // child's standard error, and dup2 sends standard output there because that is where the message
  // goes.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        pool_size_class(8 * 513);
      },
      ::testing::ExitedWithCode(16), "VUX4006: ");
}

TEST(DynArray, GrowthInWholeKilobytes) {
  // Room for ten elements of 4 bytes is asked for, but the block is 1024 - 8 = 1016 bytes. Twelve
  // of those are not elements: (1016 - 12) / 4 = 251, and after growth (2040 - 12) / 4 = 507.
  void *a = darray_new(10, 4);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(darray_block_bytes(a), 1016u);
  EXPECT_EQ(darray_capacity(a), 251u);
  EXPECT_EQ(darray_elem_size(a), 4u);
  EXPECT_EQ(darray_count(a), 0u);
  static_cast<uint32_t *>(a)[250] = 7;
  darray_count(a) = 251;
  // The second argument is an index, not a count: 250 is the last valid one and changes nothing,
  // 251 forces growth. The array is passed by address because the block may move; count and
  // contents go with it.
  darray_grow(&a, 250);
  EXPECT_EQ(darray_capacity(a), 251u);
  darray_grow(&a, 251);
  EXPECT_EQ(darray_block_bytes(a), 2040u);
  EXPECT_EQ(darray_capacity(a), 507u);
  EXPECT_EQ(darray_count(a), 251u);
  EXPECT_EQ(static_cast<uint32_t *>(a)[250], 7u);
  darray_free(a);
}

TEST(ChunkedArray, ChunksOfAPowerOfTwo) {
  ChunkedArray c;
  // A quarter of the last argument, rounded down to a power of two, is the number of entries in a
  // chunk: 1024 gives 256, and 1000 below gives 250 and so 128. The power of two lets shift and
  // mask replace division.
  chunked_make(&c, 16, 1024);
  EXPECT_EQ(c.per_chunk, 256);
  EXPECT_EQ(c.shift, 8);
  EXPECT_EQ(c.mask, 255u);
  EXPECT_EQ(c.chunk_count, 1u);
  EXPECT_EQ(c.dir_capacity, 2u);
  EXPECT_EQ(c.owner, -1);
  chunked_at(&c, 5) = 55;
  uintptr_t *entry = &chunked_at(&c, 5);
  // Index 1283 lies in chunk 1283 >> 8 = 5 at entry 1283 & 255 = 3, so chunks 0 to 5 must exist.
  chunked_ensure(&c, 256 * 5 + 3);
  EXPECT_EQ(c.chunk_count, 6u);
  EXPECT_EQ(c.dir_capacity, 5u + 1 + 1);
  EXPECT_EQ(&chunked_at(&c, 5), entry); // existing entries never move
  chunked_at(&c, 256 * 5 + 3) = 9;
  EXPECT_EQ(chunked_at(&c, 5), 55u);
  chunked_free(&c, 0);
  ChunkedArray empty;
  // With no entries asked for, the chunk size is still worked out but no directory is allocated.
  chunked_make(&empty, 0, 1000);
  EXPECT_EQ(empty.per_chunk, 128);
  EXPECT_EQ(empty.directory, nullptr);
}

TEST(BitScan, Table) {
  // The 64-bit forms take the low half first: (0, 1) has its lowest set bit at 32. Zero is a valid
  // input and gives the full width, 32 or 64.
  EXPECT_EQ(bit_ctz64(0, 1), 32);
  EXPECT_EQ(bit_clz64(1, 0), 63);
  EXPECT_EQ(bit_ctz64(0, 0), 64);
  EXPECT_EQ(bit_clz64(0, 0), 64);
  EXPECT_EQ(bit_ctz32(0), 32);
  EXPECT_EQ(bit_clz32(0x00800000), 8);
  EXPECT_EQ(bit_ceil_pow2(5), 8u);
  EXPECT_EQ(bit_ceil_pow2(8), 8u);
  EXPECT_EQ(bit_floor_pow2(5), 4u);
  EXPECT_EQ(bit_ceil_pow2_64(0x100000001ull), 0x200000000ull);
  EXPECT_EQ(bit_floor_pow2_64(0x300000000ull), 0x200000000ull);
  // Swapping reverses the bytes of each half and also exchanges the halves: the new lo is the old
  // hi, 0x08070605, read backwards.
  uint32_t lo = 0x04030201, hi = 0x08070605;
  bit_bswap64(lo, hi);
  EXPECT_EQ(lo, 0x05060708u);
  EXPECT_EQ(hi, 0x01020304u);
}

struct Sink {
  std::vector<uint8_t> bytes;
  int64_t limit = -1; // bytes accepted before writes fall short
};

// The handle is the address of a Sink, which must therefore outlive the buffer. Past the limit
// just the part that fits is taken and its size returned: with a limit of 100, a first write of
// 256 bytes returns 100.
int64_t sink_write(intptr_t handle, const uint8_t *data, int64_t count) {
  auto *s = reinterpret_cast<Sink *>(handle);
  int64_t take = count;
  if (s->limit >= 0 && static_cast<int64_t>(s->bytes.size()) + count > s->limit)
    take = s->limit - static_cast<int64_t>(s->bytes.size());
  s->bytes.insert(s->bytes.end(), data, data + take);
  return take;
}

std::vector<int> g_kinds;

uint8_t *watch(int kind, OutBuffer *b, int64_t) {
  g_kinds.push_back(kind);
  return b->fill; // every cut closes the record at the fill position
}

TEST(OutBuffer, WatchCutsAtEachLimit) {
  Sink sink;
  OutBuffer *b = outbuf_new(16, 4096, sink_write, reinterpret_cast<intptr_t>(&sink));
  EXPECT_EQ(b->room, 4096);
  EXPECT_EQ(b->watch_limit, OUTBUF_NO_WATCH);
  g_kinds.clear();
  outbuf_set_hook(b, 1024, watch, 0);
  std::vector<uint8_t> data(3000);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint8_t>(i * 7);
  // With a limit of 1024, 3000 bytes are cut at 1024 and 2048, hence two calls of kind 0 after the
  // opening -1. The flush closes the remaining 952 bytes with kind 1 and opens a new record with
  // -1.
  ASSERT_EQ(outbuf_put(b, data.data(), 3000), 0);
  EXPECT_EQ(g_kinds, (std::vector<int>{-1, 0, 0}));
  EXPECT_EQ(outbuf_flush(b), 1);
  EXPECT_EQ(g_kinds, (std::vector<int>{-1, 0, 0, 1, -1}));
  EXPECT_EQ(sink.bytes, data);
  EXPECT_EQ(b->written, 3000);
  outbuf_free(b);
}

TEST(OutBuffer, ShortWriteIsMinusOne) {
  Sink sink;
  sink.limit = 100;
  OutBuffer *b = outbuf_new(0, 256, sink_write, reinterpret_cast<intptr_t>(&sink));
  std::vector<uint8_t> data(300, 1);
  // 300 bytes exceed the 256 of the buffer, so outbuf_put itself has to write and sees the short
  // count. The 20 bytes below fit, so there the failure comes only with the flush.
  EXPECT_EQ(outbuf_put(b, data.data(), 300), -1);
  outbuf_free(b);
  Sink second;
  second.limit = 10;
  b = outbuf_new(0, 256, sink_write, reinterpret_cast<intptr_t>(&second));
  ASSERT_EQ(outbuf_put(b, data.data(), 20), 0);
  EXPECT_EQ(outbuf_flush(b), -1);
  outbuf_free(b);
}

class Lists : public Pool {};

IlSymbol *make(uint32_t number, uint32_t alias_index) {
  SymDeclaration d;
  d.number = number;
  d.storage_class = 4;
  d.data_type = 5;
  d.size = 4;
  d.alias_index = alias_index;
  return sym_declare(d);
}

TEST_F(Lists, AliasSetsAreSortedOnceAndSearched) {
  pool_init();
  sym_init();
  // Set 5 is entered out of order on purpose, and row 2 of the membership table names it. A symbol
  // with alias index 2 thus reaches numbers 9, 3 and 7 through that row; index 0 means no row.
  uint32_t members[] = {9, 3, 7};
  alias_set_add(5, 3, members);
  uint32_t sets[] = {5};
  alias_membership_add(2, 1, sets);
  IlSymbol *s3 = make(3, 1);
  IlSymbol *s9 = make(9, 0);
  IlSymbol *s4 = make(4, 1);
  IlSymbol *holder = make(20, 2);
  EXPECT_FALSE(sym_may_alias(s3, s4)); // b's row 1 is empty
  EXPECT_TRUE(sym_may_alias(s3, holder));
  // Sorting waits for the first search: the set is put in order when s3 is looked up through the
  // holder's row.
  EXPECT_EQ(alias_sort_count, 1u);
  const AliasEntry &set = alias_set_table[5];
  EXPECT_EQ(set.numbers[0], 3u);
  EXPECT_EQ(set.numbers[1], 7u);
  EXPECT_EQ(set.numbers[2], 9u);
  EXPECT_FALSE(sym_may_alias(s9, holder)); // s9 has no index and holder no SYM_ALIAS_BY_SETS
  holder->flags |= SYM_ALIAS_BY_SETS;
  EXPECT_TRUE(sym_may_alias(s9, holder));
  EXPECT_TRUE(sym_may_alias(holder, s9)); // exchanged: the holder's sets are searched
  EXPECT_FALSE(sym_may_alias(s4, holder));
  EXPECT_EQ(alias_sort_count, 1u); // never sorted again
  EXPECT_TRUE(sym_may_alias(s9, s9));
}

TEST_F(Lists, MarkedTestIgnoresReadOnlyEntries) {
  pool_init();
  sym_init();
  IlSymbol *a = make(1, 0);
  IlSymbol *b = make(2, 0);
  // The one-cell list p is compared with lists of two cells. In reads both cells are only read, so
  // the marked test passes over them although a is in both lists; the plain test finds the pair.
  ListCell *p = list_new_cell(a);
  ListCell *reads = list_new_cell(a);
  reads->flags = ALIAS_READ;
  ListCell *rb = list_new_cell(b);
  rb->flags = ALIAS_READ;
  list_append(&reads, rb);
  ListCell *match = nullptr;
  EXPECT_FALSE(opt_lists_may_alias_marked(p, reads, &match));
  EXPECT_TRUE(opt_lists_may_alias(p, reads, &match));
  EXPECT_EQ(match, reads);
  EXPECT_TRUE(opt_lists_may_alias_flagged(p, reads));
  ListCell *writes = list_new_cell(b);
  writes->flags = ALIAS_WRITTEN;
  ListCell *wa = list_new_cell(a);
  wa->flags = ALIAS_WRITTEN;
  list_append(&writes, wa);
  EXPECT_TRUE(opt_lists_may_alias_marked(p, writes, &match));
  // The match is the cell of the second list that fits, here its last one, not the head.
  EXPECT_EQ(match, wa);
  EXPECT_TRUE(opt_symbol_written_in(a, writes));
  EXPECT_FALSE(opt_symbol_read_in(a, writes));
  EXPECT_FALSE(opt_lists_may_alias(nullptr, writes, &match));
  ListCell *copy = list_copy(writes);
  EXPECT_EQ(copy->value, writes->value);
  EXPECT_EQ(copy->next->flags, ALIAS_WRITTEN);
  list_free_chain(&copy);
  EXPECT_EQ(copy, nullptr);
}

TEST_F(Lists, LinkListsKeepTheLastInTheFirst) {
  pool_init();
  int v[5];
  LinkCell *list = nullptr;
  LinkCell *c0 = dlist_append(&v[0], &list);
  EXPECT_EQ(c0->prev, c0);
  LinkCell *c1 = dlist_append(&v[1], &list);
  LinkCell *c2 = dlist_append(&v[2], &list);
  // The first cell's prev holds the last cell, so an append needs no walk. Each change has to keep
  // this up: removing c2 sets it back to c1, and a prepended cell takes it over.
  EXPECT_EQ(list->prev, c2);
  dlist_remove(c2, &list);
  EXPECT_EQ(list->prev, c1);
  LinkCell *p = dlist_prepend(&v[3], &list);
  EXPECT_EQ(list, p);
  EXPECT_EQ(p->prev, c1);
  EXPECT_EQ(dlist_add_unique(&v[0], &list, true), c0);
  // With false an absent value is looked up but not added; the list is empty once p, c0 and c1 are
  // removed below.
  EXPECT_EQ(dlist_add_unique(&v[4], &list, false), nullptr);
  c1->key = 77;
  EXPECT_EQ(dlist_find_key(77, list), c1);
  dlist_remove(p, &list);
  dlist_remove(c0, &list);
  dlist_remove(c1, &list);
  EXPECT_EQ(list, nullptr);
  LinkCell *single = nullptr;
  EXPECT_EQ(dlist_prepend(&v[0], &single)->prev, single);
  dlist_free(single);
}

} // namespace
