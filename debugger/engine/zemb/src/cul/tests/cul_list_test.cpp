/*
 * Checks the growth, bounds, removal, copying and self-append behaviour of CUL_List and the typed
 * lists. A parameterised table fixes the exact capacity after given numbers of appends, and the
 * other tests pin down single rules. Sources inside a list's own storage get special attention,
 * because growing the list replaces that storage.
 */
#include "cul/cul_exception.hpp"
#include "cul/cul_list.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One starting capacity with checkpoints in rising order of appends, as the test only ever adds
// elements between them.
struct Growth_Case {
  uint32_t initial;
  std::vector<std::pair<uint32_t, uint32_t>> after_appends; // {appends so far, capacity}
};

// Found by the test framework when it prints a parameter, giving readable text in place of raw
// bytes.
void PrintTo(const Growth_Case &c, std::ostream *os) { *os << "initial capacity " << c.initial; }

class CUL_List_Growth : public ::testing::TestWithParam<Growth_Case> {};

TEST_P(CUL_List_Growth, CapacityAfterAppends) {
  const Growth_Case &c = GetParam();
  CUL_List list(4, c.initial);
  EXPECT_EQ(list.capacity(), c.initial);
  uint32_t appended = 0;
  for (auto [appends, capacity] : c.after_appends) {
    while (appended < appends) {
      uint32_t v = appended * 3 + 1;
      list.append(&v);
      ++appended;
    }
    EXPECT_EQ(list.capacity(), capacity) << "after " << appends << " appends";
    EXPECT_EQ(list.count(), appends);
  }
  // Reads everything back after the last growth, to show that the elements survived each move to
  // new storage.
  for (uint32_t i = 0; i < appended; ++i) {
    uint32_t v;
    std::memcpy(&v, list.element_at(i), 4);
    EXPECT_EQ(v, i * 3 + 1);
  }
}

// The expected capacities fit growth to the larger of capacity + 8 and twice the capacity. From 3
// the fourth append gives 11, since 3 + 8 beats 6, and the twelfth gives 22, since 2 * 11 beats
// 19.
INSTANTIATE_TEST_SUITE_P(
    Table, CUL_List_Growth,
    ::testing::Values(Growth_Case{0, {{1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {33, 64}}},
                      Growth_Case{10, {{10, 10}, {11, 20}, {21, 40}}},
                      Growth_Case{3, {{3, 3}, {4, 11}, {12, 22}}}, Growth_Case{8, {{9, 16}}},
                      Growth_Case{9, {{10, 18}}}),
    [](const ::testing::TestParamInfo<Growth_Case> &info) {
      // Test names must be unique within the suite, so two cases cannot share an initial capacity.
      return "initial_" + std::to_string(info.param.initial);
    });

TEST(CUL_List, ReserveFollowsFreeRoom) {
  CUL_List list(4, 10);
  for (uint32_t i = 0; i < 9; ++i)
    list.append(&i);
  // The argument counts free places beyond the elements held. Nine elements and one more fit in
  // 10; three more need 12, and the capacity becomes exactly that.
  list.reserve(1);
  EXPECT_EQ(list.capacity(), 10u);
  list.reserve(3);
  EXPECT_EQ(list.capacity(), 12u);
  for (uint32_t i = 0; i < 9; ++i)
    EXPECT_EQ(*static_cast<uint32_t *>(list.element_at(i)), i);
}

TEST(CUL_List, ElementAtCountThrowsCode6NamingListCode) {
  CUL_List empty(4, 0);
  // The valid indices end at count - 1, so index 0 of an empty list already throws.
  try {
    empty.element_at(0);
    FAIL() << "no exception";
  } catch (const CUL_Exception &e) {
    EXPECT_EQ(e.code(), 6);
    EXPECT_NE(e.file().find("cul_list"), std::string::npos) << e.file();
    EXPECT_GT(e.line(), 0u);
  }
  CUL_List list(4, 0);
  uint32_t v = 1;
  list.append(&v);
  EXPECT_NO_THROW(list.element_at(0));
  EXPECT_THROW(list.element_at(1), CUL_Exception);
}

TEST(CUL_List, RemoveAtShiftsAndIgnoresOutOfRange) {
  CUL_U32_List list;
  for (uint32_t v : {10u, 20u, 30u, 40u})
    list.append(v);
  // Index 4 equals the count and is ignored; index 1 then closes the gap, giving 10, 30, 40.
  list.remove_at(4);
  EXPECT_EQ(list.count(), 4u);
  list.remove_at(1);
  ASSERT_EQ(list.count(), 3u);
  EXPECT_EQ(list.at(0), 10u);
  EXPECT_EQ(list.at(1), 30u);
  EXPECT_EQ(list.at(2), 40u);
  list.remove_at(2);
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(list.at(1), 30u);
}

TEST(CUL_List, AppendOwnElementWhenFull) {
  CUL_List list(4, 0);
  for (uint32_t i = 0; i < 8; ++i) {
    uint32_t v = 0xA0 + i;
    list.append(&v);
  }
  // Confirms that the list is full, so the next append must replace the storage that holds its
  // source.
  ASSERT_EQ(list.count(), list.capacity());
  list.append(list.element_at(3)); // the source lies in the storage being replaced
  ASSERT_EQ(list.count(), 9u);
  EXPECT_EQ(*static_cast<uint32_t *>(list.element_at(8)), 0xA3u);

  CUL_U32_List typed(2);
  typed.append(7);
  typed.append(9);
  typed.append(typed.at(0));
  EXPECT_EQ(typed.at(2), 7u);
}

TEST(CUL_List, AppendListIncludingItself) {
  CUL_U32_List a, b;
  for (uint32_t v : {1u, 2u, 3u})
    a.append(v);
  b.append(9);
  b.append_list(a);
  // Only the four elements present at the start are appended, so the list doubles once and does
  // not chase its own growing end.
  b.append_list(b);
  std::vector<uint32_t> got;
  for (uint32_t i = 0; i < b.count(); ++i)
    got.push_back(b.at(i));
  EXPECT_EQ(got, (std::vector<uint32_t>{9, 1, 2, 3, 9, 1, 2, 3}));
  CUL_U32_List empty;
  b.append_list(empty);
  EXPECT_EQ(b.count(), 8u);
}

TEST(CUL_List, CopyAndAssign) {
  CUL_U32_List a(20);
  for (uint32_t v : {5u, 6u, 7u})
    a.append(v);
  CUL_U32_List copy(a);
  // The copy has room for its three elements and does not take over the room for 20.
  EXPECT_EQ(copy.capacity(), 3u);
  EXPECT_EQ(copy.count(), 3u);
  EXPECT_EQ(copy.at(2), 7u);
  CUL_U32_List target;
  for (uint32_t v = 0; v < 12; ++v)
    target.append(v);
  // The longer target shrinks from twelve elements to three.
  target = a;
  EXPECT_EQ(target.count(), 3u);
  EXPECT_EQ(target.at(0), 5u);
  auto &self = target;
  target = self;
  EXPECT_EQ(target.count(), 3u);
  EXPECT_EQ(target.at(1), 6u);
}

TEST(CUL_List, PointerListKeepsHighPointers) {
  struct Thing {};
  CUL_Pointer_List<Thing> list(1);
  static_assert(sizeof(Thing *) == 8);
  // This address needs more than 32 bits; stored in four bytes it would come back as 0x12345678.
  // The pointers are compared but never dereferenced.
  auto *high = reinterpret_cast<Thing *>(uintptr_t(0x00007FAB12345678));
  auto *low = reinterpret_cast<Thing *>(uintptr_t(0x1000));
  list.append(high);
  list.append(low);
  EXPECT_EQ(list.raw().element_size(), sizeof(void *));
  EXPECT_EQ(list.at(0), high);
  EXPECT_EQ(list.at(1), low);
  CUL_Byte_List bytes;
  EXPECT_EQ(bytes.raw().element_size(), 1u);
}

} // namespace
