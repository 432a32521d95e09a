// A position as the requests give it: view kind (0 the thread's current
// position, 1 source, 2 disassembly, 3 mixed), part, source file and line.
#pragma once

#include <cstdint>

struct EPDC_Location {
  uint32_t view_kind = 0;
  uint32_t part = 0;
  uint32_t file = 0;
  uint32_t line = 0;
};
