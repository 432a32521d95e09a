// The QTRGHDBC program: one frame and working storage for its five entries.
#pragma once

#include "program_frame.hpp"

namespace cobol_data {

CobProgram &dbcsProgram();

constexpr const char *kDbcsProgramName = "QTRGHDBC";

// Characters of an operand: its length in bytes halved, a negative length none.
inline int32_t dbcsCharacters(int32_t lengthInBytes) {
  return lengthInBytes > 0 ? lengthInBytes / 2 : 0;
}

// Byte offset of the character at the 1-based start position.
inline int64_t dbcsOffset(int32_t start) { return 2 * (static_cast<int64_t>(start) - 1); }

} // namespace cobol_data
