// The seven-word position of a thread or an entry.
#pragma once

#include <cstdint>

struct Location_Record {
  // The thread identifier, or the entry.
  uint32_t owner = 0;
  uint32_t part = 0;
  uint32_t module_word = 0;
  uint32_t file = 0;
  uint32_t source_line = 0;
  uint32_t disassembly_line = 0;
  uint32_t mixed_line = 0;
};
