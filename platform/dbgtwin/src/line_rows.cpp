#include "line_rows.hpp"

#include <algorithm>

namespace dbgtwin {

void Line_Rows::add(uint32_t address, uint32_t line, uint16_t file, bool statement,
                    uint32_t discriminator) {
  if (line != line_)
    discriminated_ = discriminator != 0;
  else
    discriminated_ = discriminated_ || discriminator != 0;
  line_ = line;
  const bool file_changed = !any_row_ || file != kept_file_;
  const bool ignored = file_changed && any_row_ && address == last_address_ && !statement;
  // Moved on even by a row that is then ignored.
  last_address_ = address;
  if (ignored)
    return;
  const bool kept = file_changed || line != kept_line_ || !discriminated_;
  any_row_ = true;
  kept_file_ = file;
  kept_line_ = line;
  if (!kept)
    return;
  if (!statement)
    all_statements_ = false;
  rows_.push_back({address, line, file, statement});
}

void Line_Rows::end_sequence(uint32_t address) {
  rows_.push_back({address, 0, 0, false});
  line_ = kept_line_ = 0;
  kept_file_ = 0;
  any_row_ = discriminated_ = false;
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
