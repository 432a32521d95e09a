// Logical tables: numbered, movable blocks from the compiler's storage service,
// addressed as (table number, offset), with anchors kept current when a table
// moves.
#pragma once

#include "macro_run.h"

#include <cstdint>
#include <cstring>

extern "C" {

// Block kinds.
enum : uint8_t {
  KIND_FREE = 0,
  KIND_TEXT = 1,
  KIND_LTBL = 2,
  KIND_STOR = 3,
  KIND_STR = 4,
  KIND_DIR = 5,
  KIND_INVT = 6,
  KIND_XREF = 7,
  KIND_ERR = 8,
  KIND_DICT = 9,
  KIND_OTHER = 10,
  KIND_LAST = 255,
};

// Block header: kind +0, number +2, size +4, storage size +8; data from +12. The storage size is
// what the storage service gave, at least the table's size: a table that grew keeps spare room.
enum : int32_t { BLOCK_HEADER = 12 };

// Entry flags.
enum : uint8_t {
  LT_IN_CORE = 0x80,
  LT_IN_TRANSIT = 0x40,
  LT_SWAPPABLE = 0x20,
  LT_PERMANENT = 0x10,
};

// An entry of the table of tables (held at unaligned offsets: read and write by
// memcpy).
struct LOGICAL_TABLE_ENTRY {
  int32_t size;
  uint8_t *block;
  uint8_t flags;
  int32_t disk_address;
};

// A table that grows past this many bytes gets half its size again as spare room, so that one
// growing by small steps is moved a number of times that grows as the logarithm of its size.
enum : int32_t { LT_SPARE_FROM = 4096 };

// Entries of table 1: 255 at start, then at each growth 16 more or a sixteenth of the count,
// whichever is more, so that a run of many tables copies table 1 (and prints it, under
// DEBUGMA) a number of times that grows as the logarithm of the count, not as the count.
enum : int32_t {
  LT_INITIAL_COUNT = 255,
  LT_GROWTH_COUNT = 16,
  LT_GROWTH_SHARE = 16,
  LT_INITIAL_BLOCK = BLOCK_HEADER + LT_INITIAL_COUNT * int32_t(sizeof(LOGICAL_TABLE_ENTRY)),
  LT_MAX_COUNT = 32767,
};

void ZAMKUSTI();
int16_t ZAMKUALB(int32_t *size, uint8_t attribute, uint8_t kind);
uint8_t *ZAMKUTR(int16_t table, int32_t offset);
void ZAMKUEXT(int16_t table, int32_t *extension);
void ZAMKUTRC(int16_t table, int32_t *size);
void ZAMKUFLB(int16_t table);
uint8_t *ZAMKUOBT(int32_t size);
void ZAMKUDEB(const char module[8]);

void ZAMKUREG(TABLE_ANCHOR *anchor); // registers an anchor at the head of the chain
void ZAMKUUNR(TABLE_ANCHOR *anchor); // unlinks it

} // extern "C"

namespace pp::macro {

LOGICAL_TABLE_ENTRY tableEntry(int16_t table);
void setTableEntry(int16_t table, const LOGICAL_TABLE_ENTRY &entry);
// The size a table's block was got with, which its free gives back.
int32_t storageSize(const uint8_t *block);

// An anchor that unregisters itself on every exit of its scope.
class ScopedAnchor {
public:
  ScopedAnchor(int16_t table, int32_t offset);
  ~ScopedAnchor() { ZAMKUUNR(&anchor_); }
  ScopedAnchor(const ScopedAnchor &) = delete;
  ScopedAnchor &operator=(const ScopedAnchor &) = delete;
  uint8_t *address() const { return anchor_.address; }
  TABLE_ANCHOR *get() { return &anchor_; }

private:
  TABLE_ANCHOR anchor_{};
};

// Unaligned field access inside tables.
template <class T> T load(const uint8_t *at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
template <class T> void store(uint8_t *at, T value) { std::memcpy(at, &value, sizeof value); }

} // namespace pp::macro
