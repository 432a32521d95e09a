// Cutting a line to its margins and removing its sequence-number field.
#include "pp_margins.h"

#include <algorithm>

namespace orx::pp {
namespace {

// Column (1-based) of the first byte in columns [from, to] that is neither blank nor tab; 0 when
// there is none.
uint32_t firstNonBlank(std::string_view line, uint32_t from, uint32_t to) {
  to = std::min<uint32_t>(to, static_cast<uint32_t>(line.size()));
  for (uint32_t c = std::max<uint32_t>(from, 1); c <= to; ++c)
    if (line[c - 1] != ' ' && line[c - 1] != '\t')
      return c;
  return 0;
}

void note(std::vector<PpMarginNote> &notes, int message, uint32_t column) {
  if (column != 0)
    notes.push_back({message, column});
}

} // namespace

std::string ppApplyMargins(std::string_view line, const PpMargins &m,
                           std::vector<PpMarginNote> &notes) {
  const uint32_t n = static_cast<uint32_t>(line.size());
  uint32_t first = 1;
  uint32_t last = n;
  if (m.marginsOn) {
    const uint32_t left = std::max<uint32_t>(m.leftMargin, 1);
    const uint32_t right = m.rightMargin == 0 ? n : m.rightMargin;
    if (n < left) {
      note(notes, 74, firstNonBlank(line, 1, n));
      return std::string();
    }
    note(notes, 74, firstNonBlank(line, 1, left - 1));
    first = left;
    if (right < n) {
      note(notes, 74, firstNonBlank(line, right + 1, n));
      last = right;
    }
  }
  if (first > last)
    return std::string();
  std::string kept(line.substr(first - 1, last - first + 1));
  if (!m.seqOn || m.seqFirst == 0 || m.seqLast < m.seqFirst || m.seqFirst > last ||
      m.seqLast < first)
    return kept;
  const uint32_t s1 = std::max(m.seqFirst, first);
  const uint32_t s2 = std::min(m.seqLast, last);
  note(notes, 104, firstNonBlank(line, s1, s2));
  // The field's columns leave the kept text; what follows it moves left.
  kept.erase(s1 - first, s2 - s1 + 1);
  return kept;
}

} // namespace orx::pp
