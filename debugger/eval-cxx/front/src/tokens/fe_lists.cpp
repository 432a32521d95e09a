// The front end's small lists: cell chains, record lists and counted cells.
#include "fe_lists.h"

#include "fe/fe_decl.h"

#include <memory>

namespace orx::fe {

unsigned feListCellCount(const FeListCell *head) {
  unsigned n = 0;
  for (; head; head = head->next)
    ++n;
  return n;
}

void feFreeListCells(FeListCell *head) {
  while (head) {
    std::unique_ptr<FeListCell> gone(head);
    head = head->next;
  }
}

void feForEachListItem(FeListCell *head, const std::function<void(void *)> &operation) {
  for (; head; head = head->next)
    operation(head->item);
}

// The flag test runs even when add ignored the declaration as a duplicate. All three bits are
// required: flags of 0x01000100 do not mark the list.
void FeRecordList::addDecl(const FeDecl *decl, const FeKeyRecord &record) {
  add(decl, record);
  constexpr uint32_t kAll = 0x01100100;
  if (decl && (decl->flags & kAll) == kAll)
    flags |= kFlaggedDecl;
}

void feSetValueCell(FeValueCell &cell, uint32_t word, FeCounted *object) {
  cell.word = word;
  feStoreCounted(cell.object, object);
  // Set the cell before linking it; doing this to a cell already in a list would cut off those
  // after it.
  cell.next = nullptr;
}

// Leaves the cell's own link as it is, so cells hanging from it join the list too.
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
  for (int i = 2; i >= 0; --i) {
    FeCounted *o = cell->objects[i];
    // The slot is emptied before the release, so the cell no longer refers to an object that may
    // be going away.
    cell->objects[i] = nullptr;
    feRelease(o);
  }
}

} // namespace orx::fe
