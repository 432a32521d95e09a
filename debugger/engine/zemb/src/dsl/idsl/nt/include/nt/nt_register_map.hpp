// Where each register of the i386 numbering lives in a Win32 CONTEXT record.
#pragma once

#include "model/registers/intel_registers.hpp"

#include <cstdint>

struct NT_Register_Map_Row {
  // Byte offset of the member in CONTEXT.
  uint32_t member;
  // 4; 10 for the floating-point stack registers, 16 for the SSE ones.
  uint32_t member_size;
  uint32_t width;
  uint32_t bit_position;
  uint32_t mask;
};

extern const NT_Register_Map_Row nt_register_map[intel_register_number_count];
