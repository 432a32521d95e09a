// Base class chains and paths, and enum constants.
#include "fakes/fe_test_tables.h"
#include "fe/fe_base_path.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orx::fe {
namespace {

// Checks the list helpers on a small hand-linked chain, then builds base class lists by append,
// merge, copy and remove, and searches them down into the lists that the classes themselves hold.
// The last tests convert integer and floating constants to enum types, where the type letter and
// the sign decide how many bits are kept and which values count as out of range.
struct Node {
  Node *next = nullptr;
  int key = 0;
};

TEST(FeChainTest, LengthAndKeyedSearch) {
  EXPECT_EQ(feChainLength<Node>(nullptr), 0u);
  Node c{nullptr, 3}, b{&c, 2}, a{&b, 1};
  EXPECT_EQ(feChainLength(&a), 3u);
  EXPECT_EQ(feFindByOwner(&a, &Node::key, 2), &b);
  EXPECT_EQ(feFindByOwner(&a, &Node::key, 9), nullptr);
}

TEST(FeBasePathTest, MergeMarksVirtualAndAddsNothing) {
  orx::fe::testing::ScopedIdentTables tables;
  FeClassType a(identLookup("A", -1, true)), b(identLookup("B", -1, true));
  FeBasePath *list = nullptr;
  FeBasePath plainA;
  plainA.base = &a;
  plainA.words[1] = 7;
  plainA.flags = 0x0c; // bits 2 and 3 are not copied
  feBasePathAppend(list, plainA);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->flags, 0);
  EXPECT_EQ(list->words[1], 7u);
  FeBasePath virtualA;
  virtualA.base = &a;
  virtualA.flags = FeBasePath::kVirtual;
  // The list already has an entry for A, so the merge sets the virtual bit on that entry and the
  // length stays 1.
  feBasePathMerge(list, virtualA);
  EXPECT_EQ(feChainLength(list), 1u);
  EXPECT_TRUE(list->flags & FeBasePath::kVirtual);
  FeBasePath plainB;
  plainB.base = &b;
  feBasePathMerge(list, plainB); // a new class goes first
  EXPECT_EQ(list->base, &b);
  EXPECT_EQ(list->next->prev, list);
  FeBasePath *copy = feBasePathCopy(list);
  EXPECT_EQ(feChainLength(copy), 2u);
  EXPECT_EQ(copy->base, &b);
  EXPECT_EQ(copy->next->base, &a);
  EXPECT_EQ(feFindInBaseTree(copy, &a), copy->next);
  // plainB is not itself in the list: the entry to remove is found by its class, not by its
  // address.
  feBasePathRemove(copy, plainB);
  EXPECT_EQ(copy->base, &a);
  EXPECT_EQ(copy->prev, nullptr);
  feBasePathFree(copy);
  feBasePathFree(list);
}

TEST(FeBasePathTest, TreeSearchSkipsMarkedEntriesAndDescends) {
  orx::fe::testing::ScopedIdentTables tables;
  FeClassType a(identLookup("A", -1, true)), v(identLookup("V", -1, true));
  FeBasePath inner;
  inner.base = &v;
  feBasePathAppend(a.basePaths, inner); // A's own tree holds V
  FeBasePath outer;
  outer.base = &a;
  FeBasePath skipped;
  skipped.base = &v;
  skipped.flags = FeBasePath::kSkip;
  skipped.next = &outer;
  // The marked entry names V itself but is passed over. The search goes on to A and returns the
  // entry for V in A's own list.
  EXPECT_EQ(feFindInBaseTree(&skipped, &v), a.basePaths);
  EXPECT_EQ(feFindInBaseTree(&outer, &a), &outer);
  skipped.next = nullptr;
}

TEST(FeEnumTypeTest, IntegerConstants) {
  FeEnumType signedChar(nullptr, 'c', true), unsignedChar(nullptr, 'c', false);
  FeEnumType shortEnum(nullptr, 's', true), intEnum(nullptr, 'i', false), other(nullptr, 'l');
  // 300 - 256 = 44 fits a signed char; 200 does not, and becomes 200 - 256 = -56.
  EXPECT_EQ(signedChar.convertInteger(300), 44);
  EXPECT_EQ(signedChar.convertInteger(200), -56);
  EXPECT_EQ(unsignedChar.convertInteger(-1), 255);
  // The low 16 bits of 0x18000 are 0x8000, which is -32768 as a signed short.
  EXPECT_EQ(shortEnum.convertInteger(0x18000), -32768);
  EXPECT_EQ(intEnum.convertInteger(-1), 0xffffffffLL);
  EXPECT_EQ(other.convertInteger(INT64_MIN), INT64_MIN);
}

TEST(FeEnumTypeTest, FloatingConstantsAreRangeCheckedFirst) {
  FeEnumType s(nullptr, 'i', true), u(nullptr, 'i', false);
  // Too large, too small and not-a-number end in the same bit pattern, compared here as 32
  // unsigned bits.
  EXPECT_EQ(static_cast<uint32_t>(s.convertFloating(3e10L)), 0x80000000u);
  EXPECT_EQ(static_cast<uint32_t>(s.convertFloating(std::numeric_limits<long double>::quiet_NaN())),
            0x80000000u);
  EXPECT_EQ(static_cast<uint32_t>(s.convertFloating(-3e10L)), 0x80000000u);
  EXPECT_EQ(s.convertFloating(-2.9L), -2);
  EXPECT_EQ(s.convertFloating(2147483647.0L), 2147483647);
  EXPECT_EQ(static_cast<uint64_t>(u.convertFloating(1e19L)), 0x8000000000000000ull);
  EXPECT_EQ(static_cast<uint64_t>(u.convertFloating(std::numeric_limits<long double>::infinity())),
            0x8000000000000000ull);
  // 5e9 is above 4294967295 and still comes back whole: the unsigned type is checked against the
  // 64-bit range, which 1e19 exceeds.
  EXPECT_EQ(u.convertFloating(5e9L), 5000000000LL);
}

} // namespace
} // namespace orx::fe
