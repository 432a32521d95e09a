// The twin's table of every row of a unit's line table: the line of an
// address in optimised code, where several rows, some beginning no
// statement, may stand at one address.
#include "byte_reader.hpp"
#include "hll_reader.hpp"
#include "images/file_region.hpp"
#include "readers/debug_info.hpp"

#include <algorithm>
#include <tuple>

void HLL_Reader::read_line_rows() {
  // Set before any work, so a missing or unreadable table is not tried again on each lookup.
  line_rows_read_ = true;
  File_Region *region = unit_ == nullptr ? nullptr : unit_->line_rows_region();
  if (region == nullptr)
    return;
  uint32_t length = 0;
  const uint8_t *bytes = region->contents_and_length(length);
  if (bytes == nullptr || length < 4) {
    region->release_window();
    return;
  }
  CUL_Pointer_List<Source_Node> &nodes = source_file_nodes();
  const Section_List &sections = image_sections();
  const uint32_t count = bytes::u32(bytes, length, 0);
  constexpr uint32_t row_size = 11;
  // The count comes from the file, so the reservation is limited to the whole rows that the bytes
  // can hold: a length of 30 allows (30 - 4) / 11 = 2 rows, whatever the count says.
  line_rows_.reserve(std::min<uint64_t>(count, (length - 4) / row_size));
  // A row is a 4-byte flat address, a 4-byte line, a 2-byte file number and a byte whose lowest
  // bit marks a statement. A cut-off last row is not read.
  for (uint64_t i = 0, at = 4; i < count && at + row_size <= length; ++i, at += row_size) {
    Line_Row row;
    const uint32_t address = bytes::u32(bytes, length, at);
    row.record.line = bytes::u32(bytes, length, at + 4);
    const uint16_t file = bytes::u16(bytes, length, at + 8);
    row.statement = (bytes[at + 10] & 1) != 0;
    uint32_t offset = 0;
    map_flat(address, row.section, offset);
    row.record.offset = offset;
    row.record.section = section_by_number(sections, row.section);
    if (row.record.section == nullptr)
      continue;
    if (row.record.line != 0) {
      if (file == 0 || file > nodes.count())
        continue;
      row.record.source = nodes.at(file - 1u);
    }
    line_rows_.push_back(row);
  }
  region->release_window();
  // In one section the rows keep their order; the sections follow each other.
  std::stable_sort(line_rows_.begin(), line_rows_.end(), [](const Line_Row &a, const Line_Row &b) {
    return std::tie(a.section, a.record.offset) < std::tie(b.section, b.record.offset);
  });
}

std::vector<HLL_Reader::Line_Row>::const_iterator
HLL_Reader::row_at(const Section_Address &address) {
  if (!line_rows_read_)
    read_line_rows();
  if (line_rows_.empty() || address.section == nullptr)
    return line_rows_.end();
  const uint32_t section = address.section->number;
  // Finds the first row past the address, so the row before it is the last one at or below. That
  // row counts only if it lies in the same section.
  auto after = std::upper_bound(line_rows_.cbegin(), line_rows_.cend(),
                                std::make_pair(section, address.offset),
                                [](const std::pair<uint32_t, uint32_t> &key, const Line_Row &row) {
                                  return key < std::make_pair(row.section, row.record.offset);
                                });
  if (after == line_rows_.cbegin() || (after - 1)->section != section)
    return line_rows_.end();
  auto best = after - 1;
  if (!best->statement && best->record.line != 0) {
    auto walk = best;
    while (walk != line_rows_.cbegin() && (walk - 1)->record.offset == walk->record.offset &&
           (walk - 1)->section == walk->section && (walk - 1)->record.line != 0 && !walk->statement)
      --walk;
    if (walk->statement)
      best = walk;
  }
  return best;
}

void HLL_Reader::address_lines(CUL_Pointer_List<Line_Record> &out, const Section_Address &address) {
  if (!line_rows_read_)
    read_line_rows();
  // The general lookup answers only when there are no rows at all or the address has no section.
  // With rows present, an address they give no line for adds nothing to out.
  if (line_rows_.empty() || address.section == nullptr) {
    Debug_Reader::address_lines(out, address);
    return;
  }
  auto best = row_at(address);
  // The record handed out lives in line_rows_, so that vector must not change once it has been
  // filled.
  if (best != line_rows_.end() && best->record.line != 0)
    out.append(const_cast<Line_Record *>(&best->record));
}

bool HLL_Reader::line_span_at(const Section_Address &address, Line_Span &out) {
  if (!line_rows_read_)
    read_line_rows();
  // False means that there is no table to ask; an address without a line still returns true, with
  // no record set.
  if (line_rows_.empty() || address.section == nullptr)
    return false;
  out = Line_Span{};
  auto best = row_at(address);
  if (best == line_rows_.end()) {
    // Before the first row: no line, up to it.
    out.start = address.offset;
    out.end = address.offset + 1;
    return true;
  }
  out.start = best->record.offset;
  out.statement = best->statement;
  if (best->record.line != 0)
    out.record = &best->record;
  // Up to the next row at another address, of any line.
  auto next = best + 1;
  // Other rows at the start address are skipped, as they would give an empty span. With rows at
  // 0x10, 0x10 and 0x18, address 0x12 gets the span 0x10 to 0x18. Without a later row in the
  // section, the span ends just after the address asked for.
  while (next != line_rows_.cend() && next->section == best->section &&
         next->record.offset == best->record.offset)
    ++next;
  out.end = next != line_rows_.cend() && next->section == best->section ? next->record.offset
                                                                        : address.offset + 1;
  return true;
}
