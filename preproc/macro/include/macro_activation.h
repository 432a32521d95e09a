// ACTIVATION_RECORD: the record of a running procedure (the data of its own logical table), and
// the variable trace.
#pragma once

#include <cstdint>

extern "C" {

// Fixed part (72 bytes), offsets from the record's start.
enum : int32_t {
  AR_INVOKER = 0,
  AR_PROCEDURE = 2,
  AR_AUTOMATIC = 4,
  AR_STRING_FIRST = 6,
  AR_STRING_CURRENT = 8,
  AR_POOL_FIRST = 10,
  AR_POOL_CURRENT = 12,
  AR_INVOCATION = 14,
  AR_SUSPENDED_TABLE = 16,
  AR_SUSPENDED_OFFSET = 18,
  AR_VBLTRC = 20,
  AR_MESSAGES = 22,
  AR_ANSWERS = 24,
  AR_TRACE_STATE = 28,
  AR_FLAGS1 = 32,
  AR_FLAGS2 = 33,
  AR_REPORT = 34,
  AR_LABEL_LENGTH = 36,
  AR_TEXT_OFFSET = 40,
  AR_ECHO_LENGTH = 44,
  AR_ECHO_OFFSET = 48,
  AR_RETURN_CODE = 52,
  AR_TEXT_LENGTH = 56,
  AR_JUMPS = 60,
  AR_KEYWORDS = 64,
  AR_LAST_RETURN_CODE = 66,
  AR_GROWTH_FLAG = 68, // one of the four bytes the fixed part leaves unlisted
  AR_FIXED_SIZE = 72,
  // The open-code invocation record's further fields.
  AR_MAX_SEVERITY4 = 69, // largest severity times 4 of its messages
  AR_TRACE_WIDTH = 70,   // 16-bit, 8
  AR_NAME = 72,          // "%" padded to 8
  AR_OPEN_CODE_SIZE = 80,
};
enum : uint8_t { AR_TRACED = 0x80, AR_BEGIN_END = 0x40, AR_VARIABLE_TRACE = 0x20 };

// Keyword entry: name (100), length (8-bit), position, length of keyword and value, count of
// sub-arguments and their offsets. Sub-argument entry: position, length, count, offsets.
enum : int32_t {
  KW_NAME = 0,
  KW_NAME_LENGTH = 100,
  KW_POSITION = 101,
  KW_LENGTH = 105,
  KW_COUNT = 109,
  KW_SUBS = 113,
  SA_POSITION = 0,
  SA_LENGTH = 4,
};

void ZAMKUDVT();
void ZAMKUDVP(int32_t entry, int32_t phase, const int32_t *subscripts);

} // extern "C"

namespace pp::macro {
// The last tables of the activations' message chains: forgotten, all of them, after a chain
// was freed, or one activation's after its chain was moved.
void forgetMessageTail();
void forgetMessageTail(int16_t activation);
// The last table of the activation's chain that starts at HEAD.
int16_t messageChainLast(int16_t activation, int16_t head);
void rememberMessageTail(int16_t activation, int16_t head, int16_t last);
} // namespace pp::macro
