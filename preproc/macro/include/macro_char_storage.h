// Character variable storage: segment tables with a free list, in a static and an automatic pool.
#pragma once

#include <cstdint>

extern "C" {

// Segment table header: next +0, free bytes +2, usable free +4, first free +6, last free +8.
enum : int32_t {
  SG_NEXT = 0,
  SG_FREE = 2,
  SG_USABLE = 4,
  SG_FIRST = 6,
  SG_LAST = 8,
  SG_BLOCKS = 10,
  // Block header: link table +0, link offset +2, size +4, flags +6; characters from +7.
  BK_LINK_TABLE = 0,
  BK_LINK_OFFSET = 2,
  BK_SIZE = 4,
  BK_FLAGS = 6,
  BK_HEAD = 7,
};
enum : uint8_t { BK_LAST = 0x80, BK_FREE = 0x40, BK_STATIC = 0x20 };

// CHAR_VALUE: length +0 (32-bit), first segment's table +4 and offset +6.
enum : int32_t { CV_LENGTH = 0, CV_TABLE = 4, CV_OFFSET = 6, CHAR_VALUE_SIZE = 8 };

struct VS_REQUEST {
  int32_t length;
  int32_t owner; // in: CHAR_VALUE offset (0: none); out: table (low half) and offset (high half)
  uint8_t flags; // 0x80 static pool
};

void ZAMKUAVS(VS_REQUEST *request);
void ZAMKUDVS(VS_REQUEST *request);

} // extern "C"
