// Temporaries and text tables of compiled macro code.
#pragma once

#include <cstdint>

extern "C" {

// Temporary slot table: next candidate +0, capacity +2, high-water mark +4, slots from +8
// (state +0, storage offset +4).
enum : int32_t {
  TS_NEXT = 0,
  TS_CAPACITY = 2,
  TS_HIGH = 4,
  TS_SLOTS = 8,
  TS_SLOT_SIZE = 8,
  TS_DATA_SIZE = 2036,
  TEMPORARY_SIZE = 14,
};
enum : int32_t { SLOT_NEVER = 0, SLOT_FREE = 1, SLOT_KEPT = 2, SLOT_STATEMENT = 3 };

// TEXT_TABLE: next table +0, free bytes +2, used bytes +4, items from +6.
enum : int32_t {
  TT_NEXT = 0,
  TT_FREE = 2,
  TT_USED = 4,
  TT_ITEMS = 6,
  TT_DATA_SIZE = 4096,
  LINE_MARKER_SIZE = 11,
};
enum : uint8_t { OP_ASSIGN = 0x83, OP_PROCREF = 0x8A, OP_LINE_MARKER = 0xFD };

void ZAMKUTMP(int32_t function, int32_t *offset);
void ZAMKTXTI(int32_t length, uint8_t close);
void ZAMKUTXT(int32_t length);
void ZAMKTXTO(uint8_t jumped);

} // extern "C"
