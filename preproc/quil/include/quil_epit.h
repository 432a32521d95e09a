// The EPIT instruction stream a back end answers with: a byte format of little-endian numbers.
// Every 32-bit address field holds the offset of its text from the start of the answer
// (epit_list). Each instruction's size word is its demanded size rounded up to 4.
#pragma once

#include <cstdint>

extern "C" {

enum : uint8_t {
  EPIT_INSTR_MSGID = 1,
  EPIT_INSTR_MSGTXT = 2,
  EPIT_INSTR_INCLUDE = 3,
  EPIT_INSTR_QLH_KEYWORD = 4,
  EPIT_INSTR_ASGN = 5,
  EPIT_INSTR_CALL = 6,
  EPIT_INSTR_LABEL = 7,
  EPIT_INSTR_LABEL_ARRAY = 8,
  EPIT_INSTR_GOTO = 9,
  EPIT_INSTR_IF = 10,
  EPIT_INSTR_THEN = 11,
  EPIT_INSTR_ELSE = 12,
  EPIT_INSTR_ENDIF = 13,
  EPIT_INSTR_RELATIONAL = 14,
  EPIT_INSTR_DO = 15,
  EPIT_INSTR_UNTIL = 16,
  EPIT_INSTR_UNTIL_END = 17,
  EPIT_INSTR_WHILE = 18,
  EPIT_INSTR_WHILE_END = 19,
  EPIT_INSTR_DO_END = 20,
  EPIT_INSTR_DEBUG_MARKER = 21,
  EPIT_INSTR_DCL = 22,
  EPIT_INSTR_ALLOC_BYTES_STACK = 23,
  EPIT_INSTR_ALLOC_VAR_STACK = 24,
  EPIT_INSTR_ALLOC_BYTES_HEAP = 25,
  EPIT_INSTR_FREE_BYTES_HEAP = 26,
  EPIT_INSTR_ALLOC_VAR_HEAP = 27,
  EPIT_INSTR_FREE_VAR_HEAP = 28,
  EPIT_INSTR_COMMENT = 29,
  EPIT_INSTR_TERMINATE_PROGRAM = 30,
  EPIT_INSTR_SIGNAL_ABEND = 31,
  EPIT_INSTR_NULL = 32,
  EPIT_INSTR_RETURN = 33,
  EPIT_INSTR_PROC = 34,
  EPIT_INSTR_END_PROC = 35,
  EPIT_INSTR_STOP = 36,
  EPIT_INSTR_CONTROL = 37,
  EPIT_INSTR_HOST_LANG_SOURCE = 38,
};

struct EPIT_HEADER {
  int16_t size;
  uint8_t opcode;
  uint8_t reserved; // 0
};

// A text: offset from epit_list and length.
struct EPIT_TEXT {
  uint32_t address;
  int16_t length;
  uint8_t unread[2];
};

struct EPIT_OPERAND {
  EPIT_TEXT name[2];
  uint32_t name3_address;
  int16_t name3_length;
  uint8_t unread22[4];
  uint8_t literal_flags;   // 0x01 hexadecimal literal, 0x10 character literal
  uint8_t reference_flags; // 0x40 storage size, 0x80 address
  EPIT_TEXT subscript[3];
  int32_t substring_start;  // 0 or less: none
  int32_t substring_length; // 0: to the end
};

struct EPIT_INSERT {
  uint32_t address;
  int16_t length;
  uint8_t unread[2];
};

struct EPIT_INSTR_MSGID_T {
  EPIT_HEADER header;
  int16_t code;
  int16_t severity;
  uint8_t unread8[8];
  int16_t count;
  uint8_t unread18[2];
  // count EPIT_INSERT entries follow
};

struct EPIT_INSTR_MSGTXT_T {
  EPIT_HEADER header;
  uint8_t unread4[2];
  int16_t severity;
  uint8_t unread8[8];
  EPIT_TEXT text;
};

// INCLUDE, COMMENT, PROC and END_PROC: one text.
struct EPIT_INSTR_NAMED_T {
  EPIT_HEADER header;
  EPIT_TEXT name;
};

struct EPIT_INSTR_ASGN_T {
  EPIT_HEADER header;
  EPIT_OPERAND target;
  EPIT_OPERAND source;
};

enum : uint8_t { EPIT_CALL_DECLARE = 0x80, EPIT_CALL_OUTSIDE_RTE = 0x20 };

struct EPIT_ARGUMENT {
  uint8_t type;
  uint8_t unread1[3];
  uint8_t attributes;     // 0x80 unsigned, 0x40 byvalue, 0x20 nonassignable, 0x10 unaligned
  uint8_t code;           // 0x01 EBCDIC
  uint8_t representation; // 0x80 nonnative, 0x20 hexadecimal
  uint8_t passing;        // 0x80 by address
  int32_t string_length;
  EPIT_TEXT text;
};

struct EPIT_INSTR_CALL_T {
  EPIT_HEADER header;
  EPIT_TEXT name[3];
  uint8_t flags;
  uint8_t unread29;
  int16_t count;
  // count EPIT_ARGUMENT entries follow
};

struct EPIT_INSTR_LABEL_T {
  EPIT_HEADER header;
  EPIT_TEXT name;
  int16_t subscript;
  uint8_t unread14[2];
};

struct EPIT_INSTR_LABEL_ARRAY_T {
  EPIT_HEADER header;
  EPIT_TEXT name;
  int16_t count;
  uint8_t unread14[2];
  // count EPIT_TEXT entries follow
};

struct EPIT_INSTR_GOTO_T {
  EPIT_HEADER header;
  EPIT_TEXT label;
  EPIT_TEXT subscript;
};

struct EPIT_INSTR_RELATIONAL_T {
  EPIT_HEADER header;
  EPIT_OPERAND left;
  EPIT_OPERAND right;
  uint8_t relation;  // 1 =, 2 ^=, 3 >, 4 >=, 5 <, 6 <=, 7 reserved
  uint8_t connector; // 0x80 AND, 0x40 OR
  uint8_t unread126[2];
};

struct EPIT_INSTR_DCL_T {
  EPIT_HEADER header;
  uint8_t level; // 1 to 5, 77 scalar, 78
  uint8_t unread5[3];
  EPIT_TEXT name;
  EPIT_TEXT further[3];
  uint8_t type; // 1 pointer, 3 two-byte integer, 4 four-byte integer
  uint8_t unread41[5];
  uint8_t flags; // 0x40 nonnative pointer, 0x80 nonnative integer
  uint8_t unread47[33];
};

static_assert(sizeof(EPIT_OPERAND) == 60);
static_assert(sizeof(EPIT_INSTR_MSGID_T) == 20 && sizeof(EPIT_INSERT) == 8);
static_assert(sizeof(EPIT_INSTR_MSGTXT_T) == 24);
static_assert(sizeof(EPIT_INSTR_NAMED_T) == 12);
static_assert(sizeof(EPIT_INSTR_ASGN_T) == 124);
static_assert(sizeof(EPIT_INSTR_CALL_T) == 32 && sizeof(EPIT_ARGUMENT) == 20);
static_assert(sizeof(EPIT_INSTR_LABEL_T) == 16);
static_assert(sizeof(EPIT_INSTR_LABEL_ARRAY_T) == 16);
static_assert(sizeof(EPIT_INSTR_GOTO_T) == 20);
static_assert(sizeof(EPIT_INSTR_RELATIONAL_T) == 128);
static_assert(sizeof(EPIT_INSTR_DCL_T) == 80);

} // extern "C"

namespace quil {

// The answer window: a back end's answer buffer spans this many bytes from epit_list, and the
// texts of its instructions lie inside it.
constexpr int64_t kAnswerWindow = 1 << 20;

// The size an instruction demands (fixed, or base plus items times its count), rounded up to
// 4; -1 for an opcode the stream may not hold (0, 36 and above). bytes is the instruction.
int32_t epitDemandedSize(const uint8_t *bytes);
// The instruction's name, "" outside 1 to 38.
const char *epitName(int opcode);

} // namespace quil
