// The pass table's procedure records and the procedure directory.
#pragma once

#include <cstdint>

extern "C" {

// PROCEDURE_TABLE_ENTRY: 143 bytes per pass, fields at these offsets.
enum : int32_t {
  PT_ENTRY_SIZE = 143,
  PT_NAME = 0, // 100 characters, blank-padded
  PT_NAME_LENGTH = 100,
  PT_TRACE = 101,
  PT_STATE1 = 103,
  PT_STATE2 = 104,
  PT_FIRST_CODE_TABLE = 107,
  PT_DICTIONARY = 109,
  PT_TEMPORARY_SLOTS = 111,
  PT_CHAIN_FIRST = 113,
  PT_CHAIN_CURRENT = 115,
  PT_SECONDARY_NAMES = 119,
  PT_DATA_TABLE = 121,
  PT_REENTRY_COUNT = 127,
  PT_FIRST_KEYWORD = 135,
  PT_KEYWORD_COUNT = 139,
};

// Secondary-name table: 32-bit count, then 104-byte entries (name, 16-bit
// length).
enum : int32_t { SN_ENTRY_SIZE = 104, SN_TABLE_SIZE = 256 };

// Finds the procedure named by the current name; mode 1 registers it when
// nothing matches. *mode_result: in the mode, out the procedure number (0:
// none).
void ZAMKUDIR(int32_t *mode_result, int32_t start);

} // extern "C"
