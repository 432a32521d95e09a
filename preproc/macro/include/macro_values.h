// Value descriptors, move requests and typed conversion.
#pragma once

#include <cstdint>

extern "C" {

enum : uint8_t {
  VD_FIXED = 0x80,
  VD_CHARACTER = 0x40,
  VD_NAME = 0x10, // an array or key name passed to DIM, LBOUND, HBOUND or MACKEY
  VD_IMMEDIATE = 0x02,
  VD_TEMPORARY = 0x08,
  VD_AUTOMATIC = 0x04,
  VD_STATIC = 0x01,
  VD_LOCATION = 0x0F,
};
// A temporary's first status byte: its unset mark.
enum : uint8_t { UNSET_MARK = 0x10 };

struct VALUE_DESCRIPTOR {
  int32_t word;
  uint8_t flags;
};

enum : uint8_t {
  MS_AREA = 0x80,     // characters at (table, offset)
  MS_VARIABLE = 0x40, // a CHAR_VALUE (with MS_IN_STATIC: in static storage)
  MS_PASS = 0x20,     // a pass-chain string
  MS_CHAIN = 0x10,    // characters in a string-table chain
  MS_IN_STATIC = 0x08,
};
enum : uint8_t {
  MO_TARGET_STATIC = 0x80,
  MO_GLOBAL_CHAIN = 0x40,
  MO_OWN_TABLE = 0x20,
  MO_ADDRESS = 0x10,
};

struct MOVE_REQUEST {
  int32_t source;                // table (low half) and offset (high half), or a CHAR_VALUE offset
  const uint8_t *source_address; // with MO_ADDRESS
  int32_t source_length;
  int32_t source_position;
  int32_t target;          // CHAR_VALUE offset, or table (low half) and offset (high half)
  uint8_t *target_address; // ZAMKUCTT with MO_OWN_TABLE: caller's output, when not null
  int32_t target_length;
  int32_t target_position;
  int32_t count;
  uint8_t source_kind;
  uint8_t options;
};

// Pass-chain string tables: next +0, used +2, text from +4.
enum : int32_t { ST_NEXT = 0, ST_USED = 2, ST_TEXT = 4, ST_DATA_SIZE = 4084 };

// The value a procedure returns.
struct INVOCATION_RESULT {
  int32_t value;
  int16_t table; // CHARACTER text, 0: none
  int32_t length;
  uint8_t fixed;
};

// The interpreter's entry: runs the invocation text the hand-over fields name.
void ZAMKINT();

} // extern "C"

namespace pp::macro {
// Runs the invocation text in TABLE (LENGTH bytes, the argument list's "(" at LEAD or -1) and
// answers its result; the table is freed.
INVOCATION_RESULT runInvocationText(int16_t table, int32_t length, int32_t lead);
} // namespace pp::macro

extern "C" {
// Procedure reference by text: mode 1 emits item 0x8A, mode 2 runs the item at the cursor.
void ZAMKUTRY(int32_t count, int32_t mode);

void ZAMKUCTC(MOVE_REQUEST *request);
void ZAMKUCTT(MOVE_REQUEST *request);
void ZAMKUCTV(MOVE_REQUEST *request);
int32_t ZAMKUF2C(const VALUE_DESCRIPTOR *source, VALUE_DESCRIPTOR *target, int32_t mode);
int32_t ZAMKUC2F(const VALUE_DESCRIPTOR *source, VALUE_DESCRIPTOR *target, int32_t mode);

} // extern "C"
