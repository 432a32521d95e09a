// MACRO_INSTRUCTION: one item of compiled macro code. Items are packed back to back in text tables,
// so they sit at any offset; every field is read and written through memcpy.
#pragma once

#include "macro_values.h"

#include <cstdint>
#include <cstring>

extern "C" {

// Head: opcode +0, length of the whole item +2 (16-bit), source reference +3 (32-bit); operands
// (32-bit word and kind byte) from +7.
enum : int32_t { MI_OPCODE = 0, MI_LENGTH = 1, MI_SOURCE = 3, MI_HEAD = 7, MI_OPERAND = 5 };

// Procedure reference item (0x8A): result operand +7, argument count +12, name length +14, name
// +15; the argument operands begin 22 + name length bytes from the item's start.
enum : int32_t {
  PR_RESULT = 7,
  PR_COUNT = 12,
  PR_NAME_LENGTH = 14,
  PR_NAME = 15,
  PR_FIXED_PART = 22,
};

// Assignment item (0x83): source operand +7, target's dictionary entry +12, flags +16.
enum : int32_t { AS_SOURCE = 7, AS_TARGET = 12, AS_FLAGS = 16 };
enum : uint8_t {
  AS_FIXED = 0x80,
  AS_CHARACTER = 0x40,
  AS_SUBSCRIPTS = 0x08,
  AS_SUBSTRING = 0x04,
};

} // extern "C"

// A view of the item at an address.
struct MACRO_INSTRUCTION {
  uint8_t *at;

  uint8_t opcode() const { return at[MI_OPCODE]; }
  int16_t length() const { return get<int16_t>(MI_LENGTH); }
  int32_t source() const { return get<int32_t>(MI_SOURCE); }
  void setHead(uint8_t opcode, int16_t length, int32_t source) {
    at[MI_OPCODE] = opcode;
    set<int16_t>(MI_LENGTH, length);
    set<int32_t>(MI_SOURCE, source);
  }
  void setLength(int16_t length) { set<int16_t>(MI_LENGTH, length); }
  void setSource(int32_t source) { set<int32_t>(MI_SOURCE, source); }

  // The operand at an offset in the item.
  VALUE_DESCRIPTOR operand(int32_t offset) const { return {get<int32_t>(offset), at[offset + 4]}; }
  void setOperand(int32_t offset, VALUE_DESCRIPTOR operand) {
    set<int32_t>(offset, operand.word);
    at[offset + 4] = operand.flags;
  }

  template <class T> T get(int32_t offset) const {
    T value;
    std::memcpy(&value, at + offset, sizeof value);
    return value;
  }
  template <class T> void set(int32_t offset, T value) {
    std::memcpy(at + offset, &value, sizeof value);
  }
};
