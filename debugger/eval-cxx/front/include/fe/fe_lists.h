// The front end's small singly linked lists: two cursor kinds, two keyed lists, and the cells of
// counted values and of pending checks.
#pragma once

#include "fe/fe_counted.h"

#include <cstdint>
#include <functional>

namespace orx::fe {

class FeDecl;

// A cell of an item list: the item, two words of data, the next cell.
struct FeListCell {
  void *item = nullptr;
  void *data[2] = {};
  FeListCell *next = nullptr;
};

// A walk over item cells. After the end the cursor rests at null and keeps answering null.
class FeListCursor {
public:
  FeListCursor(const void *holder, FeListCell *head) : holder(holder), head(head) {}
  void *first();
  void *next();
  void *current() const { return at ? at->item : nullptr; }
  // The current cell's data words (null at the end).
  void **currentData() { return at ? at->data : nullptr; }

  const void *holder;
  FeListCell *head;
  FeListCell *at = nullptr;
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
class FeChainCursor {
public:
  FeChainCursor(const void *holder, FeChainCell *head) : holder(holder), head(head) {}
  void *first();
  void *next();
  void *current() const { return at ? at->item : nullptr; }
  FeKeyRecord *currentData() { return at ? &at->record : nullptr; }

  const void *holder;
  FeChainCell *head;
  FeChainCell *at = nullptr;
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

// A list of (key, pair) cells in the order added; a key is held once.
class FeKeyedList {
public:
  struct Cell {
    const void *key = nullptr;
    FeKeyPair pair;
    Cell *next = nullptr;
  };
  FeKeyedList() = default;
  FeKeyedList(const FeKeyedList &) = delete;
  FeKeyedList &operator=(const FeKeyedList &) = delete;
  virtual ~FeKeyedList() { clear(); }

  // Appends (KEY, PAIR) unless a cell holds KEY already (its pair is kept then).
  void add(const void *key, const FeKeyPair &pair);
  // add of every cell of OTHER, in order.
  void addAll(const FeKeyedList &other);
  void clear();
  const Cell *find(const void *key) const;

  Cell *head = nullptr;
  Cell *tail = nullptr;
  uint32_t count = 0;
  uint32_t flags = 0;
};

// A list of (key, record) cells in the order added; a key is held once.
class FeRecordList {
public:
  static constexpr uint32_t kFlaggedDecl = 0x8; // a declaration with all of 0x01100100 was added

  struct Cell {
    const void *key = nullptr;
    FeKeyRecord record;
    Cell *next = nullptr;
  };
  FeRecordList() = default;
  // An empty list with another list's flags word.
  explicit FeRecordList(uint32_t listFlags) : flags(listFlags) {}
  FeRecordList(const FeRecordList &) = delete;
  FeRecordList &operator=(const FeRecordList &) = delete;
  virtual ~FeRecordList() { clear(); }

  void add(const void *key, const FeKeyRecord &record);
  // add under DECL; a declaration with all of the flags 0x01100100 marks the list.
  void addDecl(const FeDecl *decl, const FeKeyRecord &record);
  void clear();
  const Cell *find(const void *key) const;

  Cell *head = nullptr;
  Cell *tail = nullptr;
  uint32_t count = 0;
  uint32_t flags = 0;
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
