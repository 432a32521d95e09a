// The front end's small singly linked lists: two cursor kinds, two keyed lists, and the cells of
// counted values and of pending checks.
#pragma once

#include "fe/fe_counted.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace orx::fe {

class FeDecl;

// A cell of an item list: the item, two words of data, the next cell.
struct FeListCell {
  void *item = nullptr;
  void *data[2] = {};
  FeListCell *next = nullptr;
};

// A walk over a chain of CELLs (each with `item` and `next`). After the end the cursor rests at
// null and keeps answering null.
template <class Cell> class FeCellCursor {
public:
  FeCellCursor(const void *holder, Cell *head) : holder(holder), head(head) {}
  void *first() {
    at = head;
    return current();
  }
  void *next() {
    if (!at)
      return nullptr;
    at = at->next;
    return current();
  }
  void *current() const { return at ? at->item : nullptr; }

  const void *holder;
  Cell *head;
  Cell *at = nullptr;
};

// A walk over item cells; currentData answers the current cell's data words (null at the end).
class FeListCursor : public FeCellCursor<FeListCell> {
public:
  using FeCellCursor::FeCellCursor;
  void **currentData() { return at ? at->data : nullptr; }
};

// A record of five words, cleared on creation and copied whole.
struct FeKeyRecord {
  uintptr_t words[5] = {};
};

// A cell of a record chain: the item, its record, the next cell.
struct FeChainCell {
  void *item = nullptr;
  FeKeyRecord record;
  FeChainCell *next = nullptr;
};

// The same walk over record chains; currentData answers the current cell's record.
class FeChainCursor : public FeCellCursor<FeChainCell> {
public:
  using FeCellCursor::FeCellCursor;
  FeKeyRecord *currentData() { return at ? &at->record : nullptr; }
};

// Operations on a chain of item cells: the number of cells, freeing every cell (each after its
// link is read), and applying OPERATION to the item of each cell.
unsigned feListCellCount(const FeListCell *head);
void feFreeListCells(FeListCell *head);
void feForEachListItem(FeListCell *head, const std::function<void(void *)> &operation);

// Two words kept under a key.
struct FeKeyPair {
  const void *first = nullptr;
  const void *second = nullptr;
};

// A list of (key, value) cells in the order added; a key is held once (adding it again keeps the
// stored value).
template <class Value> class FeKeyedCells {
public:
  struct Cell {
    const void *key = nullptr;
    Value value;
    Cell *next = nullptr;
  };
  FeKeyedCells() = default;
  explicit FeKeyedCells(uint32_t listFlags) : flags(listFlags) {}
  FeKeyedCells(const FeKeyedCells &) = delete;
  FeKeyedCells &operator=(const FeKeyedCells &) = delete;
  virtual ~FeKeyedCells() { clear(); }

  void add(const void *key, const Value &value) {
    if (find(key))
      return;
    auto cell = std::make_unique<Cell>();
    cell->key = key;
    cell->value = value;
    Cell *c = cell.release();
    (tail ? tail->next : head) = c;
    tail = c;
    ++count;
  }
  // Frees every cell (one by one), then zeroes head, tail and count.
  void clear() {
    while (Cell *c = head) {
      head = c->next;
      std::unique_ptr<Cell> gone(c);
    }
    tail = nullptr;
    count = 0;
  }
  const Cell *find(const void *key) const {
    for (const Cell *c = head; c; c = c->next)
      if (c->key == key)
        return c;
    return nullptr;
  }

  Cell *head = nullptr;
  Cell *tail = nullptr;
  uint32_t count = 0;
  uint32_t flags = 0;
};

// (key, pair) cells: per-declaration lists.
class FeKeyedList : public FeKeyedCells<FeKeyPair> {
public:
  using FeKeyedCells::FeKeyedCells;
  // add of every cell of OTHER, in order (onto itself nothing changes: every key is there).
  void addAll(const FeKeyedList &other) {
    for (const Cell *c = other.head; c; c = c->next)
      add(c->key, c->value);
  }
};

// (key, record) cells: per-declaration record lists; an empty list may start with another
// list's flags word.
class FeRecordList : public FeKeyedCells<FeKeyRecord> {
public:
  static constexpr uint32_t kFlaggedDecl = 0x8; // a declaration with all of 0x01100100 was added
  using FeKeyedCells::FeKeyedCells;
  // add under DECL; a declaration with all of the flags 0x01100100 marks the list.
  void addDecl(const FeDecl *decl, const FeKeyRecord &record);
};

// A cell of a list of counted values: a word and a counted object.
struct FeValueCell {
  uint32_t word = 0;
  FeCounted *object = nullptr; // counted
  FeValueCell *next = nullptr;
};
// Stores WORD and OBJECT (counted, releasing what the cell held) into CELL and clears its link.
void feSetValueCell(FeValueCell &cell, uint32_t word, FeCounted *object);
// Links CELL after the last cell of the list at HEAD (HEAD itself when the list is empty).
void feAppendValueCell(FeValueCell *&head, FeValueCell *cell);

// A cell of a declaration's pending checks: a link and three counted objects.
struct FeTripleCell {
  FeTripleCell *link = nullptr;
  FeCounted *objects[3] = {}; // counted
};
// Releases the three objects, the last first, and frees the cell.
void feReleaseTripleCell(FeTripleCell *cell);

} // namespace orx::fe
