// Records of the table-driven macro facility: source units and records, queued
// messages and their inserts.
#pragma once

#include <cstdint>

namespace nmac {

// A source position: file number shifted left 20 bits, OR the line number.
inline int32_t makePosition(int32_t file, int32_t line) { return (file << 20) | (line & 0xFFFFF); }
inline int32_t positionFile(int32_t position) { return position >> 20; }
inline int32_t positionLine(int32_t position) { return position & 0xFFFFF; }

// One source record; the text follows the header.
struct SRC_RECORD {
  SRC_RECORD *next;
  int32_t text_length; // max(record length, right margin)
  int32_t line;
  int32_t file; // 0 primary source, above 0 included
  char *text() { return reinterpret_cast<char *>(this + 1); }
  const char *text() const { return reinterpret_cast<const char *>(this + 1); }
};

struct GRP_NODE;

// One compilation unit, chained newest first.
struct SRC_UNIT {
  SRC_UNIT *previous;
  SRC_RECORD *first;
  SRC_RECORD *cursor; // the record to read next
  GRP_NODE *root;
  int32_t file; // of the last record read
};

// Insert kinds; every other kind is a character string.
enum : uint8_t { INSERT_STRING = 1, INSERT_INTEGER = 8, INSERT_NAME = 9 };

// One message insert. A name: b is the address of a 16-bit length followed by
// the characters. An integer: b is the value. A string: a length, b address.
struct MSG_INSERT {
  uint8_t kind;
  intptr_t a;
  intptr_t b;
};

constexpr int kMaxInserts = 8;

struct MSG_ENTRY {
  MSG_ENTRY *next;
  int16_t number;
  uint8_t severity; // 0..3
  uint8_t insert_count;
  int32_t position;
  MSG_INSERT inserts[kMaxInserts];
};

} // namespace nmac
