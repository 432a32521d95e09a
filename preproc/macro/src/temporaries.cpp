// ZAMKUTMP: temporary slots of a pass.
#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace pp::macro;

namespace {

// Hands out equal-sized temporaries in a pass's automatic storage and recycles them through a
// table of slots that hangs off the pass record. ZAMKUTMP is the entry: function 1 takes a slot, 2
// and 3 change how long it lives, and 0 frees the statement's slots. A slot keeps the storage
// offset it got on first use, so a freed slot hands the same storage out again. The table is made
// by the first take, and the other functions do nothing before that.
uint8_t *passRecord() {
  MACRO_RUN_STATE &r = *currentRun();
  return ZAMKUTR(r.pass_table, (r.current_pass - 1) * PT_ENTRY_SIZE);
}

// Slots are numbered from 1.
int32_t slotAt(int32_t k) { return TS_SLOTS + (k - 1) * TS_SLOT_SIZE; }

int16_t slotTable() {
  int16_t table = load<int16_t>(passRecord() + PT_TEMPORARY_SLOTS);
  if (table != 0)
    return table;
  int32_t size = TS_DATA_SIZE;
  table = ZAMKUALB(&size, 0, KIND_STR);
  uint8_t *t = ZAMKUTR(table, 0);
  // take() relies on a fresh slot reading as SLOT_NEVER, so new table space is zeroed here and
  // after an extension.
  std::memset(t, 0, static_cast<size_t>(size));
  store<int16_t>(t + TS_NEXT, 1);
  store<int16_t>(t + TS_CAPACITY, static_cast<int16_t>((size - 8) / 8));
  store<int16_t>(passRecord() + PT_TEMPORARY_SLOTS, table);
  return table;
}

// A new temporary's place in the pass's automatic storage.
int32_t newStorage() {
  const int16_t dictionary = load<int16_t>(passRecord() + PT_DICTIONARY);
  uint8_t *d = ZAMKUTR(dictionary, 0);
  const int32_t size = load<int32_t>(d + DH_STORAGE_SIZE);
  // Added in 64 bits so that the limit is tested before the sum is narrowed.
  const int64_t grown = int64_t{size} + TEMPORARY_SIZE;
  if (grown > INT32_MAX)
    terminate(9313);
  store<int32_t>(d + DH_STORAGE_SIZE, static_cast<int32_t>(grown));
  // The offset points 2 bytes into the new space, leaving room in front for the status byte: at
  // size 100 the temporary is 102 and its status is at 100.
  return size + 2;
}

// The running activation's automatic storage must hold the temporary at offset: a slot made
// while another activation of the same procedure ran lies past the end of older ones.
void coverInActivation(int32_t offset) {
  MACRO_RUN_STATE &r = *currentRun();
  if (r.activation_storage == 0)
    return;
  const int64_t needed = int64_t{offset} - 2 + TEMPORARY_SIZE;
  const int32_t capacity = load<int32_t>(ZAMKUTR(r.activation_storage, 0));
  if (capacity >= needed)
    return;
  // Rounded up to whole 2048-byte steps: needed 5000 with capacity 4096 lacks 904 and extends by
  // 2048.
  int32_t extension = static_cast<int32_t>((needed - capacity + 2047) / 2048 * 2048);
  ZAMKUEXT(r.activation_storage, &extension);
  std::memset(ZAMKUTR(r.activation_storage, capacity), 0, static_cast<size_t>(extension));
  store<int32_t>(ZAMKUTR(r.activation_storage, 0), capacity + extension);
}

int32_t take() {
  const int16_t table = slotTable();
  int32_t candidate = load<int16_t>(ZAMKUTR(table, TS_NEXT));
  int32_t capacity = load<int16_t>(ZAMKUTR(table, TS_CAPACITY));
  // TS_NEXT can stand one past the last slot when the table is full, and that is what triggers the
  // extension.
  if (candidate > capacity) {
    int32_t extension = 2048;
    // Slot numbers are 16-bit words: a table past them is storage the run cannot hold.
    if (capacity + extension / TS_SLOT_SIZE >= INT16_MAX)
      terminate(9313);
    const int32_t data = tableEntry(table).size - BLOCK_HEADER;
    ZAMKUEXT(table, &extension);
    std::memset(ZAMKUTR(table, data), 0, static_cast<size_t>(extension));
    capacity += extension / TS_SLOT_SIZE;
    store<int16_t>(ZAMKUTR(table, TS_CAPACITY), static_cast<int16_t>(capacity));
  }
  if (load<int32_t>(ZAMKUTR(table, slotAt(candidate))) == SLOT_NEVER) {
    const int32_t offset = newStorage();
    store<int32_t>(ZAMKUTR(table, slotAt(candidate) + 4), offset);
  }
  uint8_t *slot = ZAMKUTR(table, slotAt(candidate));
  // After the first pass a slot is kept from the start, so endOfStatement() does not give it back.
  store<int32_t>(slot, currentRun()->current_pass > 1 ? SLOT_KEPT : SLOT_STATEMENT);
  const int32_t offset = load<int32_t>(slot + 4);
  coverInActivation(offset);
  uint8_t *t = ZAMKUTR(table, 0);
  if (candidate > load<int16_t>(t + TS_HIGH))
    store<int16_t>(t + TS_HIGH, static_cast<int16_t>(candidate));
  // The search starts at the slot just taken and goes upward; finding none leaves next at capacity
  // + 1.
  int32_t next = candidate;
  while (next <= capacity) {
    const int32_t state = load<int32_t>(t + slotAt(next));
    if (state == SLOT_NEVER || state == SLOT_FREE)
      break;
    ++next;
  }
  store<int16_t>(t + TS_NEXT, static_cast<int16_t>(next));
  return offset;
}

void endOfStatement() {
  const int16_t table = load<int16_t>(passRecord() + PT_TEMPORARY_SLOTS);
  if (table == 0)
    return;
  uint8_t *t = ZAMKUTR(table, 0);
  const int32_t last = std::max<int32_t>(load<int16_t>(t + TS_HIGH), 2);
  for (int32_t k = 1; k <= last; ++k)
    if (load<int32_t>(t + slotAt(k)) == SLOT_STATEMENT)
      store<int32_t>(t + slotAt(k), SLOT_FREE);
  // Going back to the lowest slot that is not kept makes the next statement reuse low slots first.
  for (int32_t k = 1; k <= last; ++k)
    if (load<int32_t>(t + slotAt(k)) != SLOT_KEPT) {
      store<int16_t>(t + TS_NEXT, static_cast<int16_t>(k));
      return;
    }
}

void setState(int32_t offset, int32_t state) {
  const int16_t table = load<int16_t>(passRecord() + PT_TEMPORARY_SLOTS);
  if (table == 0)
    return;
  uint8_t *t = ZAMKUTR(table, 0);
  const int32_t high = load<int16_t>(t + TS_HIGH);
  // A slot that was never used has no storage offset yet, so its offset word is not compared. An
  // offset found in no slot is ignored.
  for (int32_t k = 1; k <= high; ++k)
    if (load<int32_t>(t + slotAt(k)) != SLOT_NEVER && load<int32_t>(t + slotAt(k) + 4) == offset) {
      store<int32_t>(t + slotAt(k), state);
      return;
    }
}

} // namespace

// The offset is output for function 1, input for 2 and 3, and not touched for 0.
extern "C" void ZAMKUTMP(int32_t function, int32_t *offset) {
  switch (function) {
  case 0:
    endOfStatement();
    break;
  case 1:
    *offset = take();
    break;
  case 2:
    setState(*offset, SLOT_STATEMENT);
    break;
  case 3:
    setState(*offset, SLOT_KEPT);
    break;
  default:
    break;
  }
}
