// The table of logical tables, allocation, addressing, moves and the anchor
// chain.
#include "macro_storage.h"

#include <algorithm>

namespace pp::macro {
namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }

// Numbers start at 1. The address lies inside table 1 and goes stale when that table moves, which
// is why entries are otherwise handled as copies.
uint8_t *entryAt(int16_t table) {
  return run().table_of_tables + (table - 1) * int32_t(sizeof(LOGICAL_TABLE_ENTRY));
}

// Checks the range only. The number must also belong to a table in use, because a free entry has
// no block.
void checkNumber(int16_t table) {
  if (table < 1 || table > run().table_count)
    terminate(9395);
}

// Adds the header, rounds up to a multiple of 4 and gives at least 256: a sum of 301 becomes 304.
// The sum is taken in 64 bits so a size near the limit cannot wrap.
int32_t roundBlock(int32_t data_size) {
  const int64_t block = (int64_t{data_size} + BLOCK_HEADER + 3) / 4 * 4;
  return static_cast<int32_t>(std::max<int64_t>(block, 256));
}

// Get and free each have their own request block. After a successful get the new address is read
// from get_request.
void callStorage(bool get, void *address, int32_t size, int32_t &rc, int32_t &reason) {
  MACRO_RUN_STATE &r = run();
  PP_STORAGE_REQUEST *request = get ? r.get_request : r.free_request;
  request->length = PP_LEN_STORAGE;
  request->address = address;
  request->size = size;
  pp::callService(r.control, get ? r.control->svc_getstorage : r.control->svc_freestorage, request,
                  rc, reason);
}

// "  rc/reason" in 5 + 1 + 5 positions.
[[noreturn]] void storageFailure(int32_t message, int32_t rc, int32_t reason) {
  char *text = run().error_buffer;
  decimalField(rc, text, 5);
  text[5] = '/';
  decimalField(reason, text + 6, 5);
  terminate(message, text, 11);
}

// Block header: the kind in byte 0, the table number at 2, the table's size at 4 and the storage
// really obtained at 8. Both sizes include the header.
void setBlockSize(uint8_t *block, int32_t size) { store<int32_t>(block + 4, size); }
void setStorageSize(uint8_t *block, int32_t size) { store<int32_t>(block + 8, size); }

// The storage for a table that grows to SIZE bytes.
int32_t grownStorage(int32_t size) {
  // Small tables get just what they ask for. From the threshold on, half as much again is added:
  // 100001 becomes 150004, so repeated extensions do not copy each time. If that exceeds 32 bits,
  // only the size itself is requested.
  if (size < LT_SPARE_FROM)
    return size;
  const int64_t spare = (int64_t{size} + size / 2 + 3) / 4 * 4;
  return spare > INT32_MAX ? size : static_cast<int32_t>(spare);
}

// Moves table n into a block of new_size bytes got with storage bytes, copying what fits.
void move(int16_t table, int32_t new_size, int32_t old_size, int32_t storage) {
  LOGICAL_TABLE_ENTRY entry = tableEntry(table);
  // The new block is got before the old one is touched, so a refused get leaves the table intact.
  int32_t rc = 0, reason = 0;
  callStorage(true, nullptr, storage, rc, reason);
  if (rc == 0) {
    uint8_t *fresh = static_cast<uint8_t *>(run().get_request->address);
    // The copy includes the header, which carries kind and number along; the two sizes are set
    // anew below.
    std::memcpy(fresh, entry.block, static_cast<size_t>(std::min(old_size, new_size)));
    // The amount given back is the storage size, which can be larger than the table's size.
    callStorage(false, entry.block, storageSize(entry.block), rc, reason);
    // The copy is the table even when the old block's free is refused: the run's end gives it
    // back, where it would otherwise be lost.
    if (table == 1)
      run().table_of_tables = fresh + BLOCK_HEADER;
    // Read again after the switch above: when table 1 itself moves, its entry must be changed in
    // the new copy.
    entry = tableEntry(table);
    entry.block = fresh;
    entry.size = new_size;
    setTableEntry(table, entry);
    setBlockSize(fresh, new_size);
    setStorageSize(fresh, storage);
    // Registered anchors follow the move by their offset. Plain addresses obtained earlier from
    // ZAMKUTR do not.
    if (!(entry.flags & LT_SWAPPABLE))
      for (TABLE_ANCHOR *a = run().anchor_head; a; a = a->next)
        if (a->table == table)
          a->address = fresh + BLOCK_HEADER + a->offset;
  }
  if (rc == 4)
    terminate(9400);
  if (rc != 0)
    storageFailure(9304, rc, reason);
}

} // namespace

// Answers a copy; a change counts only after setTableEntry.
LOGICAL_TABLE_ENTRY tableEntry(int16_t table) { return load<LOGICAL_TABLE_ENTRY>(entryAt(table)); }

void setTableEntry(int16_t table, const LOGICAL_TABLE_ENTRY &entry) {
  store(entryAt(table), entry);
}

int32_t storageSize(const uint8_t *block) { return load<int32_t>(block + 8); }

// While registered, the anchor's address is renewed when its table moves, so it may be used across
// an extension.
ScopedAnchor::ScopedAnchor(int16_t table, int32_t offset) {
  anchor_.table = table;
  anchor_.offset = offset;
  anchor_.address = ZAMKUTR(table, offset);
  ZAMKUREG(&anchor_);
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" {

// The size includes the header. Kind and table number are left to the caller; failure ends the run
// instead of returning null.
uint8_t *ZAMKUOBT(int32_t size) {
  int32_t rc = 0, reason = 0;
  callStorage(true, nullptr, size, rc, reason);
  if (rc != 0)
    storageFailure(9307, rc, reason);
  auto *block = static_cast<uint8_t *>(run().get_request->address);
  setBlockSize(block, size);
  setStorageSize(block, size);
  return block;
}

// Table 1 describes all tables, itself included, so its block is set up by hand before any entry
// can be written.
void ZAMKUSTI() {
  MACRO_RUN_STATE &r = run();
  r.anchor_head = nullptr;
  uint8_t *block = ZAMKUOBT(LT_INITIAL_BLOCK);
  block[0] = KIND_LTBL;
  store<int16_t>(block + 2, 1);
  r.table_of_tables = block + BLOCK_HEADER;
  r.first_block = block;
  r.table_count = LT_INITIAL_COUNT;
  r.first_free_hint = 3;
  r.lowest_maybe_free = 3;
  r.free_tables.clear();
  // Numbers 1 and 2 are kept out of the free set and are never handed out by ZAMKUALB. Entry 1 is
  // filled after the loop, which would clear it.
  for (int16_t n = 1; n <= int16_t{LT_INITIAL_COUNT}; ++n) {
    setTableEntry(n, LOGICAL_TABLE_ENTRY{});
    if (n >= 3)
      r.free_tables.insert(n);
  }
  setTableEntry(1, LOGICAL_TABLE_ENTRY{LT_INITIAL_BLOCK, block, LT_IN_CORE, 0});
}

// The size is the data wanted on entry and the data available on return: 10 bytes get a 256-byte
// block, and 256 less the header comes back.
int16_t ZAMKUALB(int32_t *size, uint8_t attribute, uint8_t kind) {
  MACRO_RUN_STATE &r = run();
  // The lowest free number: a scan from the lowest that may be free walked every table held.
  int16_t n = r.free_tables.empty() ? int16_t{0} : *r.free_tables.begin();
  if (n == 0) {
    // The count is 16-bit: no number past 32767 can be handed out.
    if (r.table_count >= LT_MAX_COUNT)
      terminate(9400);
    if (r.storage_debug) {
      r.table_dump = 1;
      ZAMKUDEB("ZAMKUALB");
      r.table_dump = 0;
    }
    // Grows by a fixed step or by a share of the present count, whichever is larger, but not past
    // the highest number allowed.
    const int32_t growth =
        std::min(std::max<int32_t>(LT_GROWTH_COUNT, r.table_count / LT_GROWTH_SHARE),
                 LT_MAX_COUNT - r.table_count);
    int32_t extension = growth * int32_t(sizeof(LOGICAL_TABLE_ENTRY));
    // The room must exist before the new entries are written and the count raised. Table 1 may
    // move here, and move repoints table_of_tables.
    ZAMKUEXT(1, &extension);
    n = static_cast<int16_t>(r.table_count + 1);
    r.first_free_hint = static_cast<int16_t>(n + 1);
    r.table_count = static_cast<int16_t>(r.table_count + growth);
    // All new numbers join the free set, the one about to be used as well; it is taken out once
    // its entry is filled.
    for (int32_t i = n; i <= r.table_count; ++i) {
      setTableEntry(static_cast<int16_t>(i), LOGICAL_TABLE_ENTRY{});
      r.free_tables.insert(static_cast<int16_t>(i));
    }
  }
  const int32_t block_size = roundBlock(*size);
  uint8_t *block = ZAMKUOBT(block_size);
  block[0] = kind;
  store<int16_t>(block + 2, n);
  setTableEntry(n,
                LOGICAL_TABLE_ENTRY{
                    block_size, block,
                    static_cast<uint8_t>(LT_IN_CORE | ((attribute & 0x80) ? LT_PERMANENT : 0)), 0});
  r.free_tables.erase(n);
  r.lowest_maybe_free = n;
  *size = block_size - BLOCK_HEADER;
  return n;
}

// Offset 0 is the first data byte behind the header. The offset is not checked, and the address
// holds only until the table moves or is freed.
uint8_t *ZAMKUTR(int16_t table, int32_t offset) {
  checkNumber(table);
  return tableEntry(table).block + BLOCK_HEADER + offset;
}

void ZAMKUEXT(int16_t table, int32_t *extension) {
  *extension = static_cast<int32_t>((int64_t{*extension} + 3) / 4 * 4);
  checkNumber(table);
  const LOGICAL_TABLE_ENTRY entry = tableEntry(table);
  // The size in the header and the one in the entry are kept equal by every routine that changes
  // either.
  const int32_t old_size = load<int32_t>(entry.block + 4);
  const int64_t new_size = int64_t{old_size} + *extension;
  if (new_size > INT32_MAX)
    terminate(9400);
  const auto size = static_cast<int32_t>(new_size);
  // A table of 10000 bytes in 15000 bytes of storage takes 4000 more without moving; 6000 more
  // would move it.
  if (size > storageSize(entry.block)) {
    move(table, size, old_size, grownStorage(size));
    return;
  }
  // The spare room takes it: the table stays where it is.
  LOGICAL_TABLE_ENTRY grown = entry;
  grown.size = size;
  setTableEntry(table, grown);
  setBlockSize(entry.block, size);
}

// The size is the data to keep, not an amount to remove. The table moves each time, into storage
// without spare room, and data beyond the new size is lost.
void ZAMKUTRC(int16_t table, int32_t *size) {
  checkNumber(table);
  const int32_t block_size = roundBlock(*size);
  move(table, block_size, tableEntry(table).size, block_size);
  *size = block_size - BLOCK_HEADER;
}

// The number can be handed out again at once, so the caller must drop it along with any addresses
// and anchors into the table.
void ZAMKUFLB(int16_t table) {
  checkNumber(table);
  LOGICAL_TABLE_ENTRY entry = tableEntry(table);
  uint8_t *block = entry.block;
  // Read while the block still exists; the entry is then cleared before the storage goes back.
  const int32_t size = storageSize(block);
  entry.block = nullptr;
  entry.size = 0;
  setTableEntry(table, entry);
  if (table < run().lowest_maybe_free)
    run().lowest_maybe_free = table;
  if (table >= 3)
    run().free_tables.insert(table);
  int32_t rc = 0, reason = 0;
  callStorage(false, block, size, rc, reason);
  if (rc != 0)
    storageFailure(9308, rc, reason);
}

// The anchor is linked in, not copied, so it must stay in place until ZAMKUUNR. Registering the
// one at the head again would link it to itself and make the walk in move endless.
void ZAMKUREG(TABLE_ANCHOR *anchor) {
  MACRO_RUN_STATE &r = run();
  anchor->previous = nullptr;
  anchor->next = r.anchor_head;
  if (r.anchor_head)
    r.anchor_head->previous = anchor;
  r.anchor_head = anchor;
}

// Anchors may leave in any order. The cleared links make a second call for the same anchor
// harmless to the chain.
void ZAMKUUNR(TABLE_ANCHOR *anchor) {
  MACRO_RUN_STATE &r = run();
  if (r.anchor_head == anchor)
    r.anchor_head = anchor->next;
  if (anchor->next)
    anchor->next->previous = anchor->previous;
  if (anchor->previous)
    anchor->previous->next = anchor->next;
  anchor->previous = anchor->next = nullptr;
}

} // extern "C"
