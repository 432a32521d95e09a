// The small lists: cursors, keyed lists, value and pending-check cells.
#include "../src/tokens/fe_lists.h"
#include "fe/fe_decl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

// A counted object that logs its destruction.
struct Logged : FeCounted {
  // The log is held by reference, so the vector must outlive each object that writes to it when it
  // is destroyed.
  Logged(int id, std::vector<int> &log) : id(id), log(log) {}
  ~Logged() override { log.push_back(id); }
  int id;
  std::vector<int> &log;
};

TEST(FeLists, CursorsWalkAndRestAtNull) {
  int a = 1, b = 2;
  // The cells are built tail first because each takes the address of the next. They live on the
  // stack, so a cursor may only walk them and must not free them.
  FeListCell second{&b, {}, nullptr};
  FeListCell firstCell{&a, {}, &second};
  // The first argument is where the cursor rests, the second the head it returns to. Resting at
  // null, it has no current item until first() is called.
  FeListCursor c(nullptr, &firstCell);
  EXPECT_EQ(c.current(), nullptr);
  EXPECT_EQ(c.first(), &a);
  EXPECT_EQ(c.currentData(), firstCell.data);
  EXPECT_EQ(c.next(), &b);
  EXPECT_EQ(c.next(), nullptr);
  EXPECT_EQ(c.next(), nullptr); // after the end it keeps answering null
  EXPECT_EQ(c.currentData(), nullptr);
  FeListCursor empty(nullptr, nullptr);
  EXPECT_EQ(empty.first(), nullptr);
  EXPECT_EQ(empty.next(), nullptr);

  FeChainCell tail{&b, {}, nullptr};
  FeChainCell head{&a, {}, &tail};
  head.record.words[4] = 9;
  FeChainCursor chain(nullptr, &head);
  EXPECT_EQ(chain.first(), &a);
  EXPECT_EQ(chain.currentData()->words[4], 9u);
  EXPECT_EQ(chain.next(), &b);
  EXPECT_EQ(chain.next(), nullptr);
  EXPECT_EQ(chain.next(), nullptr);
  EXPECT_EQ(FeChainCursor(nullptr, nullptr).first(), nullptr);
}

TEST(FeLists, CellChains) {
  int items[3] = {1, 2, 3};
  FeListCell *head = nullptr;
  // Each new cell goes in front of the head, so running i from 2 down to 0 leaves the chain in the
  // order 1, 2, 3.
  for (int i = 2; i >= 0; --i) {
    auto cell = std::make_unique<FeListCell>();
    cell->item = &items[i];
    cell->next = head;
    head = cell.release();
  }
  EXPECT_EQ(feListCellCount(head), 3u);
  EXPECT_EQ(feListCellCount(nullptr), 0u);
  std::vector<int> seen;
  feForEachListItem(head, [&seen](void *item) { seen.push_back(*static_cast<int *>(item)); });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  feFreeListCells(head); // LeakSanitizer checks that every cell went
}

TEST(FeLists, KeyedListsKeepTheFirstValueOfAKey) {
  int k1 = 0, k2 = 0, v1 = 0, v2 = 0;
  FeKeyedList list;
  EXPECT_EQ(list.head, nullptr);
  list.add(&k1, {&v1, nullptr});
  list.add(&k2, {&v2, &v1});
  list.add(&k1, {&v2, &v2}); // existing key: unchanged
  ASSERT_EQ(list.count, 2u);
  EXPECT_EQ(list.find(&k1)->value.first, &v1);
  EXPECT_EQ(list.find(&k1)->value.second, nullptr);
  EXPECT_EQ(list.head->key, &k1);
  EXPECT_EQ(list.tail->key, &k2);
  // Onto itself nothing changes.
  list.addAll(list);
  EXPECT_EQ(list.count, 2u);
  // With count 2 and the head linked straight to the tail, adding the list to itself neither grew
  // nor relinked the chain.
  EXPECT_EQ(list.head->next, list.tail);
  FeKeyedList other;
  int k3 = 0;
  other.add(&k3, {});
  other.add(&k1, {&v2, &v2});
  // The other list holds k3 and k1. Only k3 is new, so it becomes the tail, while k1 keeps the v1
  // it was first added with.
  list.addAll(other);
  ASSERT_EQ(list.count, 3u);
  EXPECT_EQ(list.tail->key, &k3);
  EXPECT_EQ(list.find(&k1)->value.first, &v1);
  list.clear();
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(list.count, 0u);
  // An add after a clear must start a new chain, which works only if clear() reset head and tail
  // along with the count.
  list.add(&k2, {});
  EXPECT_EQ(list.count, 1u);
}

TEST(FeLists, RecordListsMarkFlaggedDeclarations) {
  FeVarDecl plain(nullptr, nullptr), flagged(nullptr, nullptr), partly(nullptr, nullptr);
  // The two masks differ only in 0x00100000. The second declaration has the other two bits and
  // still leaves the list unmarked, so those two alone are not enough.
  flagged.flags |= 0x01100100;
  partly.flags |= 0x01000100;
  FeKeyRecord r;
  // The OR is zero only if every one of the five words is, so a new record starts out cleared.
  EXPECT_EQ(r.words[0] | r.words[1] | r.words[2] | r.words[3] | r.words[4], 0u);
  r.words[2] = 7;
  FeRecordList list;
  list.addDecl(&plain, r);
  list.addDecl(&partly, r);
  EXPECT_EQ(list.flags & FeRecordList::kFlaggedDecl, 0u);
  list.addDecl(&flagged, r);
  EXPECT_EQ(list.flags & FeRecordList::kFlaggedDecl, FeRecordList::kFlaggedDecl);
  EXPECT_EQ(list.count, 3u);
  EXPECT_EQ(list.find(&plain)->value.words[2], 7u);
  FeKeyRecord other;
  list.add(&plain, other); // kept
  EXPECT_EQ(list.find(&plain)->value.words[2], 7u);
  // This constructor takes over the flags alone; the new list has no entries of the old one.
  FeRecordList same(list.flags);
  EXPECT_EQ(same.flags, list.flags);
  EXPECT_EQ(same.head, nullptr);
}

TEST(FeLists, ValueAndTripleCellsCountTheirObjects) {
  std::vector<int> log;
  Logged *a = std::make_unique<Logged>(1, log).release(); // owned through its count from here on
  FeValueCell first, second;
  // Storing an object in a cell takes a count: 1 here, 2 once the second cell holds the same
  // object. No other owner exists, so the last cell to let go destroys it.
  feSetValueCell(first, 5, a);
  EXPECT_EQ(a->refCount, 1);
  feSetValueCell(second, 6, a);
  EXPECT_EQ(a->refCount, 2);
  FeValueCell *head = nullptr;
  feAppendValueCell(head, &first);
  feAppendValueCell(head, &second);
  EXPECT_EQ(head, &first);
  EXPECT_EQ(first.next, &second);
  // The count falls from 2 to 1, so the object lives on in the second cell. Because the link is
  // cleared too, a cell that is refilled must be appended again to be in a chain.
  feSetValueCell(first, 7, nullptr); // releases what it held, clears the link
  EXPECT_EQ(first.next, nullptr);
  EXPECT_EQ(a->refCount, 1);
  // This drops the last count, so the object is destroyed and logs its 1; the raw pointer must not
  // be used after this.
  feSetValueCell(second, 0, nullptr);
  EXPECT_EQ(log, std::vector<int>{1});

  log.clear();
  // The cell is made on the heap because feReleaseTripleCell takes over the cell itself as well as
  // the three objects in it.
  auto cell = std::make_unique<FeTripleCell>();
  for (int i = 0; i < 3; ++i)
    feStoreCounted(cell->objects[i],
                   static_cast<FeCounted *>(std::make_unique<Logged>(i, log).release()));
  feReleaseTripleCell(cell.release());
  // Stored as 0, 1, 2, the objects are let go from the last slot to the first.
  EXPECT_EQ(log, (std::vector<int>{2, 1, 0}));
}

} // namespace
} // namespace orx::fe
