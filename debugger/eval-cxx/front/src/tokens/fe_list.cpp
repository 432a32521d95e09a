// Short lists.
#include "fe/fe_list.h"

#include <memory>
#include <stdexcept>

namespace orx::fe {
namespace {

// Compares addresses, not what the items contain, and walks from the head, so each append costs
// time in proportion to the list's length.
FeListNode *find(const FeList &list, const void *item) {
  for (FeListNode *n = list.head; n; n = n->next)
    if (n->item == item)
      return n;
  return nullptr;
}

} // namespace

FeList::~FeList() { feListClear(*this); }

size_t feListLength(const FeList &list) {
  size_t n = 0;
  for (const FeListNode *p = list.head; p; p = p->next)
    ++n;
  return n;
}

// Starts a walk by placing the list's own cursor; feListNext then advances it. Since the cursor is
// stored in the list, two walks over one list cannot be nested.
void *feListFirst(FeList &list) {
  list.cursor = list.head;
  return list.cursor ? list.cursor->item : nullptr;
}

// Once past the end the cursor stays null and further calls keep answering null. A stored null
// item looks the same as the end.
void *feListNext(FeList &list) {
  if (!list.cursor)
    return nullptr;
  list.cursor = list.cursor->next;
  return list.cursor ? list.cursor->item : nullptr;
}

void *feListCurrent(const FeList &list) { return list.cursor ? list.cursor->item : nullptr; }

// Gives write access to the value beside the current item. The address is good while that node
// exists; without a current node this throws, where feListCurrent would answer null.
uintptr_t *feListCurrentSlot(FeList &list) {
  if (!list.cursor)
    throw std::logic_error("front end: list without a cursor");
  return &list.cursor->value;
}

// The first value wins: appending (p, 1) and then (p, 2) leaves 1 stored. The cursor is not moved.
void feListAppendPair(FeList &list, void *item, uintptr_t value) {
  if (find(list, item))
    return;
  auto node = std::make_unique<FeListNode>();
  node->item = item;
  node->value = value;
  FeListNode *n = node.release();
  if (list.tail)
    list.tail->next = n;
  else
    list.head = n;
  list.tail = n;
}

void feListAppendUnique(FeList &list, void *item) { feListAppendPair(list, item, 0); }

void feListAppendAll(FeList &list, const FeList &other) {
  for (const FeListNode *n = other.head; n; n = n->next)
    feListAppendPair(list, n->item, n->value);
}

// Copies the item pointers and values, not the items themselves. The caller owns the new chain and
// gets just its head, so any tail must be found by walking.
FeListNode *feListCopyNodes(const FeListNode *node) {
  FeListNode *first = nullptr;
  FeListNode **link = &first;
  for (; node; node = node->next) {
    auto copy = std::make_unique<FeListNode>();
    copy->item = node->item;
    copy->value = node->value;
    *link = copy.release();
    link = &(*link)->next;
  }
  return first;
}

void feListFreeChain(FeListNode *node) {
  while (node) {
    std::unique_ptr<FeListNode> gone(node);
    node = node->next;
  }
}

bool feListContains(const FeList &list, const void *item) { return find(list, item) != nullptr; }

void feListClear(FeList &list) {
  feListFreeChain(list.head);
  // The nodes are gone, so the cursor and tail must be reset with the head or they would dangle.
  list.head = list.cursor = list.tail = nullptr;
}

} // namespace orx::fe
