// Character storage: segment tables, carving, spreading and release.
#include "driver_run_fixture.hpp"
#include "macro_char_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

using pp::macro::load;
using pp::macro::store;
using pp::macro::tableEntry;
using pp::macro::test::DriverRunFixture;

// Exercises the reserving and releasing of character values in static and activation storage. The
// fixture gives both kinds a zeroed storage table with room for 64 value descriptors, and the
// helpers reserve, fill, read back and release a value by its index. Contents are reached by
// following a value's segment links, as a reader of the storage would. Most tests pin exact
// offsets and counters for one situation; the last one runs random operations against plain
// strings and then checks the tables' bookkeeping.
class CharStorage : public DriverRunFixture {
protected:
  void SetUp() override {
    DriverRunFixture::SetUp();
    for (int16_t *table : {&state_.static_storage, &state_.activation_storage}) {
      // Eight bytes precede the descriptors, matching owner(): value i starts at 8 + i *
      // CHAR_VALUE_SIZE, and i must stay below 64.
      int32_t size = 8 + 64 * CHAR_VALUE_SIZE;
      *table = ZAMKUALB(&size, 0, KIND_STOR);
      // A zeroed descriptor has table 0, which segments() takes as a value without any segment.
      std::memset(ZAMKUTR(*table, 0), 0, static_cast<size_t>(size));
    }
  }
  static int32_t owner(int i) { return 8 + i * CHAR_VALUE_SIZE; }
  static uint8_t flags(bool is_static) { return is_static ? 0x80 : 0; }
  int16_t g16(int16_t t, int32_t at) { return load<int16_t>(ZAMKUTR(t, at)); }
  // Sizes are read as unsigned, since a 16-bit size above 32767 would come out negative from g16.
  int32_t size(int16_t t, int32_t b) { return static_cast<uint16_t>(g16(t, b + BK_SIZE)); }
  uint8_t *value(bool is_static, int i) {
    return ZAMKUTR(is_static ? state_.static_storage : state_.activation_storage, owner(i));
  }

  void reserve(bool is_static, int i, int32_t length) {
    VS_REQUEST r{length, owner(i), flags(is_static)};
    ZAMKUAVS(&r);
  }
  void release(bool is_static, int i) {
    VS_REQUEST r{0, owner(i), flags(is_static)};
    ZAMKUDVS(&r);
  }
  // Visits each segment of a value: (table, block, characters in it).
  template <class Visit> void segments(bool is_static, int i, Visit visit) {
    const uint8_t *cv = value(is_static, i);
    int32_t remaining = load<int32_t>(cv + CV_LENGTH);
    int16_t t = load<int16_t>(cv + CV_TABLE);
    int32_t b = static_cast<uint16_t>(load<int16_t>(cv + CV_OFFSET));
    while (t != 0) {
      // A segment can be larger than what is left of the value, so the count is limited by the
      // remaining length.
      const int32_t n = std::min(size(t, b) - BK_HEAD, remaining);
      visit(t, b, n);
      remaining -= n;
      if (*ZAMKUTR(t, b + BK_FLAGS) & BK_LAST)
        break;
      // Both link halves are read before t changes, as they belong to the block just visited. Link
      // table 0 means the next segment is in the same table.
      const int16_t lt = g16(t, b + BK_LINK_TABLE);
      const int32_t lo = static_cast<uint16_t>(g16(t, b + BK_LINK_OFFSET));
      if (lt != 0)
        t = lt;
      b = lo;
    }
  }
  void write(bool is_static, int i, const std::string &text) {
    size_t at = 0;
    segments(is_static, i, [&](int16_t t, int32_t b, int32_t n) {
      std::memcpy(ZAMKUTR(t, b + BK_HEAD), text.data() + at, static_cast<size_t>(n));
      at += static_cast<size_t>(n);
    });
    // Fails if the segments hold fewer characters than were reserved for the text. A failed
    // assertion here leaves write(), not the calling test.
    ASSERT_EQ(at, text.size());
  }
  std::string read(bool is_static, int i) {
    std::string text;
    segments(is_static, i, [&](int16_t t, int32_t b, int32_t n) {
      text.append(reinterpret_cast<char *>(ZAMKUTR(t, b + BK_HEAD)), static_cast<size_t>(n));
    });
    return text;
  }
  std::vector<int16_t> chain(int16_t first) {
    std::vector<int16_t> tables;
    for (int16_t t = first; t != 0; t = g16(t, SG_NEXT))
      tables.push_back(t);
    return tables;
  }
};

// The largest value that fits one small table: 4067 characters and a 7-byte head make 4074, which
// is 4084 less the 10 bytes before the first block. Nothing stays free, so both the free count and
// the list head are 0.
TEST_F(CharStorage, SmallFirstValueMakesOneTable) {
  const size_t gets = compiler_->ledger().size();
  reserve(true, 0, 4067);
  EXPECT_EQ(compiler_->ledger().size(), gets + 1);
  EXPECT_EQ(compiler_->ledger().back().size, 4084 + 12);
  const int16_t t = state_.static_first;
  EXPECT_EQ(chain(t).size(), 1u);
  EXPECT_EQ(load<int16_t>(value(true, 0) + CV_OFFSET), SG_BLOCKS);
  EXPECT_EQ(*ZAMKUTR(t, SG_BLOCKS + BK_FLAGS), BK_LAST | BK_STATIC);
  EXPECT_EQ(g16(t, SG_FREE), 0);
  EXPECT_EQ(g16(t, SG_FIRST), 0);
}

TEST_F(CharStorage, FiveThousandCharactersMakeFourTables) {
  reserve(false, 1, 5000);
  const auto tables = chain(state_.auto_first);
  ASSERT_EQ(tables.size(), 4u);
  for (int16_t t : tables)
    EXPECT_EQ(tableEntry(t).size, 4084 + 12);
  // Made in order A, B, then C and D inserted after A.
  std::vector<int16_t> sorted = tables;
  // Sorting recovers the order of creation, provided later tables get higher numbers. The expected
  // chain A, C, D, B is then indexes 0, 2, 3, 1.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(tables, (std::vector<int16_t>{sorted[0], sorted[2], sorted[3], sorted[1]}));
  EXPECT_EQ(state_.auto_current, sorted[3]);
  const int16_t a = tables[0], c = tables[1];
  // The first segment fills table A: 4074 bytes with 4067 characters. The other 933 need 940 bytes
  // with their head and go to the start of table C.
  EXPECT_EQ(size(a, SG_BLOCKS), 4074);
  EXPECT_EQ(*ZAMKUTR(a, SG_BLOCKS + BK_FLAGS), 0);
  EXPECT_EQ(g16(a, SG_BLOCKS + BK_LINK_TABLE), c);
  EXPECT_EQ(g16(a, SG_BLOCKS + BK_LINK_OFFSET), SG_BLOCKS);
  EXPECT_EQ(size(c, SG_BLOCKS), 940);
  EXPECT_EQ(*ZAMKUTR(c, SG_BLOCKS + BK_FLAGS), BK_LAST);
  const std::string text(5000, 'q');
  write(false, 1, text);
  EXPECT_EQ(read(false, 1), text);
}

TEST_F(CharStorage, GrowthSizesFollowTheFlag) {
  reserve(true, 0, 10);
  EXPECT_EQ(state_.growth_flag, 0);
  // 4070 characters need 4077 bytes, but a 4084-byte table has 4074 to give. The new table is
  // therefore of the next size, and the flag is set afterwards.
  reserve(true, 1, 4070); // more than a 4084-byte table offers
  EXPECT_EQ(tableEntry(state_.static_current).size, 8180 + 12);
  EXPECT_EQ(state_.growth_flag, 1);
  reserve(true, 2, 9000);
  EXPECT_EQ(tableEntry(state_.static_current).size, 16372 + 12);
}

TEST_F(CharStorage, CarvingLeavesSlack) {
  reserve(true, 0, 18);  // a 25-byte segment at 10
  reserve(true, 1, 100); // then 107 bytes at 35
  release(true, 0);      // 25-byte free block at 10, first in the list
  const int16_t t = state_.static_first;
  ASSERT_EQ(g16(t, SG_FIRST), SG_BLOCKS);
  const int16_t free_before = g16(t, SG_FREE), usable_before = g16(t, SG_USABLE);
  reserve(true, 2, 13); // 20 bytes
  EXPECT_EQ(load<int16_t>(value(true, 2) + CV_OFFSET), SG_BLOCKS);
  // The 25-byte block gives 20 bytes and leaves 5, too few for a 7-byte head. Those 5 stay in the
  // free count as slack, while the usable count loses the block's full 18 characters.
  EXPECT_EQ(g16(t, SG_FREE), free_before - 20);
  EXPECT_EQ(g16(t, SG_USABLE), usable_before - 18);
  // The list head must move on to a later block: neither the reused block nor the 5-byte remainder
  // at 30 may be listed.
  EXPECT_NE(g16(t, SG_FIRST), SG_BLOCKS);
  EXPECT_NE(g16(t, SG_FIRST), SG_BLOCKS + 20);
}

TEST_F(CharStorage, TouchingFreeBlocksMergeOnlyWhenSearched) {
  reserve(true, 0, 18); // 25 at 10
  reserve(true, 1, 18); // 25 at 35
  reserve(true, 2, 18); // 25 at 60
  release(true, 0);
  release(true, 1);
  const int16_t t = state_.static_first;
  EXPECT_EQ(g16(t, SG_FIRST), 10);
  EXPECT_EQ(g16(t, 10 + BK_LINK_OFFSET), 35); // not combined on release
  const int16_t usable = g16(t, SG_USABLE);
  reserve(true, 3, 40); // 47 bytes: the search combines 10 and 35 (50 bytes)
  EXPECT_EQ(load<int16_t>(value(true, 3) + CV_OFFSET), 10);
  // Joining the blocks turns one head into usable space, hence + 7. The joined block of 50 then
  // leaves the list with its 43 usable bytes; the 3 bytes beyond the 47 taken are slack.
  EXPECT_EQ(g16(t, SG_USABLE), usable + 7 - (50 - 7));
}

// The value occupied the first two tables of the chain, A and C. Both become empty and are freed,
// while D and B stay and D is current.
TEST_F(CharStorage, ReleasingSpreadValueFreesEmptiedTables) {
  reserve(false, 1, 5000);
  const auto tables = chain(state_.auto_first);
  const size_t held = compiler_->blocksHeld();
  release(false, 1);
  EXPECT_EQ(load<int32_t>(value(false, 1) + CV_LENGTH), 0);
  EXPECT_EQ(compiler_->blocksHeld(), held - 2);
  EXPECT_EQ(chain(state_.auto_first), (std::vector<int16_t>{tables[2], tables[3]}));
  EXPECT_EQ(state_.auto_current, tables[2]);
}

// The last table of a chain is kept although it is empty: it goes back to one free block of 4074
// bytes at offset 10.
TEST_F(CharStorage, OnlyTableStaysResetAsCurrent) {
  reserve(false, 1, 100);
  const int16_t t = state_.auto_first;
  release(false, 1);
  EXPECT_EQ(state_.auto_first, t);
  EXPECT_EQ(state_.auto_current, t);
  EXPECT_EQ(g16(t, SG_FREE), 4084 - 10);
  EXPECT_EQ(g16(t, SG_FIRST), 10);
}

TEST_F(CharStorage, ModelAgreesWithStrings) {
  // The fixed seed and plain remainders make the sequence the same on each run and library, so a
  // failing operation number can be reproduced.
  std::mt19937 random(116);
  std::string model[2][60];
  bool live[2][60] = {};
  for (int op = 0; op < 5000; ++op) {
    const bool is_static = random() % 2;
    const int i = static_cast<int>(random() % 60);
    const int kind = static_cast<int>(random() % 10);
    if (kind < 3) {
      if (live[is_static][i])
        release(is_static, i);
      live[is_static][i] = false;
      model[is_static][i].clear();
    } else {
      // One operation in ten may ask for up to 40000 characters, which forces large tables or
      // spreading; the other reservations stay below 300. Length 0 can occur in both.
      const auto length = static_cast<int32_t>(kind == 9 ? random() % 40001 : random() % 300);
      std::string text(static_cast<size_t>(length), ' ');
      for (auto &ch : text)
        ch = static_cast<char>('A' + random() % 26);
      // An occupied descriptor is released first, as reserving over it would lose the links to its
      // old segments.
      if (live[is_static][i])
        release(is_static, i);
      reserve(is_static, i, length);
      write(is_static, i, text);
      live[is_static][i] = true;
      model[is_static][i] = text;
    }
    // The full check is costly, so it runs at every 50th operation and after the last.
    if (op % 50 != 0 && op != 4999)
      continue;
    for (int p = 0; p < 2; ++p) {
      for (int k = 0; k < 60; ++k)
        if (live[p][k]) {
          ASSERT_EQ(read(p, k), model[p][k]) << op;
        }
      // Each table: free list ascends, usable free adds up, blocks cover the data once.
      std::map<int16_t, std::vector<std::pair<int32_t, int32_t>>> blocks;
      for (int k = 0; k < 60; ++k)
        if (live[p][k])
          segments(p, k, [&](int16_t t, int32_t b, int32_t) {
            blocks[t].push_back({b, size(t, b)});
          });
      for (int16_t t : chain(p ? state_.static_first : state_.auto_first)) {
        int32_t usable = 0, listed = 0, previous = 0;
        for (int32_t b = static_cast<uint16_t>(g16(t, SG_FIRST)); b != 0;
             b = static_cast<uint16_t>(g16(t, b + BK_LINK_OFFSET))) {
          ASSERT_GT(b, previous);
          previous = b;
          usable += size(t, b) - BK_HEAD;
          listed += size(t, b);
          // Free blocks join the live segments in the same list, so the sorted sweep below finds
          // an overlap between any two of them.
          blocks[t].push_back({b, size(t, b)});
        }
        ASSERT_EQ(usable, g16(t, SG_USABLE));
        auto &list = blocks[t];
        std::sort(list.begin(), list.end());
        int32_t at = SG_BLOCKS, slack = 0;
        for (const auto &[b, s] : list) {
          ASSERT_GE(b, at) << "overlap in table " << t;
          // A gap between neighbouring blocks is slack: bytes left by carving that belong to no
          // block.
          slack += b - at;
          at = b + s;
        }
        // The recorded table size is 12 bytes more than the data area, so the tail slack is
        // measured without them.
        const int32_t data = tableEntry(t).size - 12;
        ASSERT_LE(at, data);
        slack += data - at;
        // The free count covers listed blocks with their heads as well as slack; the usable count
        // checked above leaves both heads and slack out.
        ASSERT_EQ(g16(t, SG_FREE), listed + slack);
      }
    }
  }
}

} // namespace
