// Short unsorted lists of items with an optional value each, in the order of appending.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orx::fe {

struct FeListNode {
  void *item = nullptr;
  uintptr_t value = 0;
  FeListNode *next = nullptr;
};

class FeList {
public:
  FeList() = default;
  virtual ~FeList();
  FeList(const FeList &) = delete;
  FeList &operator=(const FeList &) = delete;

  FeListNode *head = nullptr;
  FeListNode *cursor = nullptr;
  FeListNode *tail = nullptr;
};

size_t feListLength(const FeList &list);
// Cursor to the head; its item, or null for an empty list.
void *feListFirst(FeList &list);
// Cursor to its next node when there is a cursor; that node's item, or null.
void *feListNext(FeList &list);
void *feListCurrent(const FeList &list);
// The cursor's value word; the list must have a cursor.
uintptr_t *feListCurrentSlot(FeList &list);
// Append at the tail unless a node already holds ITEM (whose value then stays).
void feListAppendUnique(FeList &list, void *item);
void feListAppendPair(FeList &list, void *item, uintptr_t value);
void feListAppendAll(FeList &list, const FeList &other);
// A new chain with the items and values of the chain from NODE on; freed with feListFreeChain.
FeListNode *feListCopyNodes(const FeListNode *node);
void feListFreeChain(FeListNode *node);
bool feListContains(const FeList &list, const void *item);
void feListClear(FeList &list);

} // namespace orx::fe
