// Source margins and sequence-number columns of an input line.
#pragma once

#include "pp/preprocessor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orx::pp {

// Text cut away that was not blank: message 74 (outside the margins) or 104 (in the sequence
// columns), at the column where that text starts.
struct PpMarginNote {
  int message = 0;
  uint32_t column = 0;
};

// The part of LINE (without its line end) kept by the margins and sequence columns; columns are
// numbered from 1.
std::string ppApplyMargins(std::string_view line, const PpMargins &m,
                           std::vector<PpMarginNote> &notes);

} // namespace orx::pp
