// A source position, copied by value; a line of 0 or less marks a thing the front end made.
#pragma once

#include <cstdint>

namespace orx::fe {

struct FeSrcPos {
  int32_t line = 0;
  uint16_t file = 0;
  uint16_t second = 0; // start column + 1
  uint16_t column = 0; // end column + 1; messages print it minus one
};

} // namespace orx::fe
