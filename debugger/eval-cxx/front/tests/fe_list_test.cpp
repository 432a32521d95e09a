// The front end's lists: cursors, appending, copying and clearing.
#include "fe/fe_list.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

// The cursor starts null and feListNext alone leaves it there: only feListFirst puts it on the
// head, so a walk must begin with that call. Once past the last node it is null again and stays
// null.
TEST(FeListTest, CursorWalk) {
  FeList list;
  EXPECT_EQ(feListLength(list), 0u);
  EXPECT_EQ(feListNext(list), nullptr); // never set: stays null
  EXPECT_EQ(list.cursor, nullptr);
  EXPECT_EQ(feListFirst(list), nullptr);
  int a = 0, b = 0, c = 0;
  feListAppendUnique(list, &a);
  feListAppendPair(list, &b, 5);
  feListAppendUnique(list, &c);
  EXPECT_EQ(feListLength(list), 3u);
  EXPECT_EQ(feListFirst(list), &a);
  EXPECT_EQ(feListNext(list), &b);
  // The slot is the current node's own value, so the 6 stored through it lands in the middle node,
  // as the last check of this test reads back.
  EXPECT_EQ(*feListCurrentSlot(list), 5u);
  *feListCurrentSlot(list) = 6;
  EXPECT_EQ(feListNext(list), &c);
  EXPECT_EQ(feListCurrent(list), &c);
  EXPECT_EQ(feListNext(list), nullptr);
  EXPECT_EQ(feListNext(list), nullptr);
  EXPECT_EQ(feListCurrent(list), nullptr);
  // With the cursor at null there is no node whose value could be handed out, so this throws
  // instead of answering null.
  EXPECT_THROW(feListCurrentSlot(list), std::logic_error);
  EXPECT_EQ(list.head->next->value, 6u);
}

TEST(FeListTest, AppendKeepsOneNodeAndTheFirstValue) {
  FeList list;
  int a = 0, b = 0;
  feListAppendPair(list, &a, 1);
  feListAppendPair(list, &a, 2);
  feListAppendUnique(list, &a);
  EXPECT_EQ(feListLength(list), 1u);
  EXPECT_EQ(list.head->value, 1u);
  EXPECT_TRUE(feListContains(list, &a));
  EXPECT_FALSE(feListContains(list, &b));

  FeList other;
  feListAppendPair(other, &b, 9);
  feListAppendPair(other, &a, 8);
  // The other list holds b with 9 and a with 8. Since a is already present with 1, only b is
  // added, giving length 2.
  feListAppendAll(list, other);
  ASSERT_EQ(feListLength(list), 2u);
  EXPECT_EQ(list.head->value, 1u);
  EXPECT_EQ(list.tail->item, &b);
  EXPECT_EQ(list.tail->value, 9u);
}

TEST(FeListTest, CopyAndClear) {
  FeList list;
  int items[3];
  for (int &i : items)
    feListAppendPair(list, &i, static_cast<uintptr_t>(&i - items));
  FeListNode *copy = feListCopyNodes(list.head);
  int n = 0;
  for (FeListNode *p = copy; p; p = p->next, ++n) {
    EXPECT_EQ(p->item, &items[n]);
    EXPECT_EQ(p->value, static_cast<uintptr_t>(n));
  }
  EXPECT_EQ(n, 3);
  EXPECT_EQ(feListCopyNodes(nullptr), nullptr);
  feListFreeChain(copy);
  // Rests the cursor on a node first, so that the null cursor after the clear shows a real reset.
  feListFirst(list);
  feListClear(list);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.cursor, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  feListAppendUnique(list, &items[0]); // usable again
  EXPECT_EQ(feListLength(list), 1u);
}

} // namespace
} // namespace orx::fe
