#include "line_rows.hpp"

#include <algorithm>

namespace dbgtwin {

void Line_Rows::add(uint32_t address, uint32_t line, uint16_t file, bool statement) {
  if (line != 0 && !statement)
    all_statements_ = false;
  rows_.push_back({address, line, file, statement});
}

Bytes Line_Rows::finish() {
  Bytes out;
  if (all_statements_ || rows_.empty())
    return out;
  // By address; at one address a sequence's end comes before the rows of the next.
  std::stable_sort(rows_.begin(), rows_.end(), [](const Row &a, const Row &b) {
    if (a.address != b.address)
      return a.address < b.address;
    return a.line == 0 && b.line != 0;
  });
  out.reserve(4 + rows_.size() * 11);
  put32(out, static_cast<uint32_t>(rows_.size()));
  for (const Row &row : rows_) {
    put32(out, row.address);
    put32(out, row.line);
    put16(out, row.file);
    put8(out, row.statement ? 1 : 0);
  }
  rows_.clear();
  return out;
}

} // namespace dbgtwin
