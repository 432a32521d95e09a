// The front end's small lists and their cursors.
#include "fe/fe_lists.h"

#include "fe/fe_decl.h"

#include <memory>

namespace orx::fe {
namespace {

// Frees a chain of cells one by one (no recursion over long chains).
template <class Cell> void freeChain(Cell *head) {
  while (head) {
    std::unique_ptr<Cell> gone(head);
    // The head moves on before gone goes out of scope, so next is read while its cell still
    // exists.
    head = head->next;
  }
}

// Keys are compared as addresses, never by content, in a linear walk.
template <class List, class Cell> const Cell *findKey(const List &list, const void *key) {
  for (const Cell *c = list.head; c; c = c->next)
    if (c->key == key)
      return c;
  return nullptr;
}

// The list owns the cell from here until clear(). A null tail means an empty list, so the first
// cell becomes head; the cell's own next must already be null.
template <class List, class Cell> void appendCell(List &list, std::unique_ptr<Cell> cell) {
  Cell *c = cell.release();
  (list.tail ? list.tail->next : list.head) = c;
  list.tail = c;
  ++list.count;
}

} // namespace

void *FeListCursor::first() {
  at = head;
  return current();
}

void *FeListCursor::next() {
  // Past the end the cursor keeps giving null; only first() starts it again.
  if (!at)
    return nullptr;
  at = at->next;
  return current();
}

void *FeChainCursor::first() {
  at = head;
  return current();
}

void *FeChainCursor::next() {
  if (!at)
    return nullptr;
  at = at->next;
  return current();
}

unsigned feListCellCount(const FeListCell *head) {
  unsigned n = 0;
  for (; head; head = head->next)
    ++n;
  return n;
}

void feFreeListCells(FeListCell *head) { freeChain(head); }

// The next link is read after the operation returns, so the operation must not free the cell it
// was called for.
void feForEachListItem(FeListCell *head, const std::function<void(void *)> &operation) {
  for (; head; head = head->next)
    operation(head->item);
}

// The first pair added for a key stays; adding the key again changes nothing.
void FeKeyedList::add(const void *key, const FeKeyPair &pair) {
  if (find(key))
    return;
  auto cell = std::make_unique<Cell>();
  cell->key = key;
  cell->pair = pair;
  appendCell(*this, std::move(cell));
}

void FeKeyedList::addAll(const FeKeyedList &other) {
  // Adding a list to itself finds every key present, so the walk never meets a new cell.
  for (const Cell *c = other.head; c; c = c->next)
    add(c->key, c->pair);
}

void FeKeyedList::clear() {
  freeChain(head);
  head = tail = nullptr;
  count = 0;
}

const FeKeyedList::Cell *FeKeyedList::find(const void *key) const {
  return findKey<FeKeyedList, Cell>(*this, key);
}

void FeRecordList::add(const void *key, const FeKeyRecord &record) {
  if (find(key))
    return;
  auto cell = std::make_unique<Cell>();
  cell->key = key;
  cell->record = record;
  appendCell(*this, std::move(cell));
}

// All three bits of kAll must be set for the list to be flagged, and this happens even when add()
// found the key already present.
void FeRecordList::addDecl(const FeDecl *decl, const FeKeyRecord &record) {
  add(decl, record);
  constexpr uint32_t kAll = 0x01100100;
  if (decl && (decl->flags & kAll) == kAll)
    flags |= kFlaggedDecl;
}

void FeRecordList::clear() {
  freeChain(head);
  head = tail = nullptr;
  count = 0;
}

const FeRecordList::Cell *FeRecordList::find(const void *key) const {
  return findKey<FeRecordList, Cell>(*this, key);
}

// Clears next, so fill a cell before appending it; on a cell already in a chain this would cut off
// those behind it.
void feSetValueCell(FeValueCell &cell, uint32_t word, FeCounted *object) {
  cell.word = word;
  feStoreCounted(cell.object, object);
  cell.next = nullptr;
}

// Walking the links rather than the cells lets an empty chain need no special case.
void feAppendValueCell(FeValueCell *&head, FeValueCell *cell) {
  FeValueCell **at = &head;
  while (*at)
    at = &(*at)->next;
  *at = cell;
}

void feReleaseTripleCell(FeTripleCell *cell) {
  if (!cell)
    return;
  std::unique_ptr<FeTripleCell> gone(cell);
  // Goes from last to first, emptying each slot before its release so the cell never points at a
  // released object. The cell itself is freed on return.
  for (int i = 2; i >= 0; --i) {
    FeCounted *o = cell->objects[i];
    cell->objects[i] = nullptr;
    feRelease(o);
  }
}

} // namespace orx::fe
