// Source files and line-number tables of an HLL unit.
#include "hll_reader.hpp"
#include "host/cul_os_services.hpp"
#include "images/file_region.hpp"
#include "images/image_file.hpp"
#include "readers/debug_info.hpp"
#include "source_names.hpp"

#include <algorithm>

namespace {

// Reads little-endian values without a bounds check; callers test the range with fits() first.
uint32_t get16(const uint8_t *bytes, uint32_t at) { return bytes[at] | bytes[at + 1] << 8; }

uint32_t get32(const uint8_t *bytes, uint32_t at) {
  return get16(bytes, at) | get16(bytes, at + 2) << 16;
}

// The 64-bit count widens the sum, so a large position cannot wrap round and pass the test.
bool fits(uint32_t position, uint64_t count, uint32_t length) { return position + count <= length; }

// Entry sizes by table kind; 0 for kinds without entries.
uint32_t entry_size(uint16_t level, uint8_t kind) {
  switch (kind) {
  case 0:
    return 8;
  case 1:
    return 12;
  case 2:
    return 16;
  case 4:
    return level >= 4 ? 8 : 0;
  case 5:
    return level >= 4 ? 10 : 0;
  default:
    return 0;
  }
}

} // namespace

// Returns where the file-name block begins, or view.length when there is none, which makes the
// caller's fits() test fail. Up to level 3 the block directly follows the first table; later
// levels are searched for a table of kind 3.
uint32_t HLL_Reader::find_file_names(const Bytes_View &view) {
  const uint8_t *b = view.bytes;
  uint32_t length = view.length;
  if (level_ <= 3) {
    uint32_t header = level_ == 3 ? 12 : 8;
    if (!fits(0, header, length))
      return length;
    // At level 3, a kind 0 table with 10 entries puts the block at 12 + 10 * 8 = 92.
    uint64_t block = header + uint64_t{get16(b, 4)} * entry_size(level_, b[2]);
    return block > length ? length : static_cast<uint32_t>(block);
  }
  uint32_t position = 0;
  while (fits(position, 4, length)) {
    uint8_t kind = b[position + 2];
    if (kind == 3)
      return fits(position, 12, length) ? position + 12 : length;
    uint32_t header = kind == 4 ? 8 : 12;
    if (kind > 5 || !fits(position, header, length))
      return length;
    // Each step moves on by at least the header, so the walk ends even when tables have no
    // entries.
    uint64_t next = position + header + uint64_t{get16(b, position + 4)} * entry_size(level_, kind);
    if (next > length)
      return length;
    position = static_cast<uint32_t>(next);
  }
  return length;
}

void HLL_Reader::read_source_files(bool all) {
  if (has(all_files_read) || (!all && has(first_file_read)))
    return;
  // Must be taken before the flags change, as it tells below whether the first file is already in
  // the list.
  bool had_first = has(first_file_read);
  flags_ |= first_file_read | (all ? uint32_t{all_files_read} : 0u);
  if (level_ == 0)
    return;
  bool loaded = lines_ != nullptr;
  Bytes_View view = bytes_of(lines_);
  if (view.bytes == nullptr)
    return;
  uint32_t block = find_file_names(view);
  if (fits(block, 12, view.length)) {
    uint32_t count = get32(view.bytes, block + 8);
    HLL_Cursor cursor{view.bytes, block + 12, view.length};
    CUL_OS_Services *os = file_ == nullptr ? nullptr : file_->owner();
    for (uint32_t i = 0; i < count && cursor.position < view.length; ++i) {
      if (!all && i > 0)
        break;
      const char *name = nullptr;
      // The result is ignored on purpose of numbering: an empty name still gets a Source_File,
      // since line entries refer to files by position. Only an overrun ends the list.
      fields_.name(cursor, 1, name);
      if (cursor.overrun())
        break;
      // An earlier call for the first file alone has added this one, but its name had to be read
      // to reach the second.
      if (i == 0 && had_first)
        continue;
      auto file = std::make_unique<Source_File>();
      split_source_name(os, name == nullptr ? IString() : IString(name), *file);
      files_.append(file.get());
      file_store_.push_back(std::move(file));
    }
  }
  if (loaded)
    give_back(lines_);
}

void HLL_Reader::build_nodes() {
  // Starts at the nodes already built, so repeated calls add only new files and pointers given out
  // before stay valid. The first file is the parent of all others.
  for (uint32_t i = node_store_.size(); i < files_.count(); ++i) {
    auto node = std::make_unique<Source_Node>();
    node->file = files_.at(i);
    if (i > 0) {
      node->parent = node_store_.front().get();
      node->depth = 1;
    }
    nodes_.append(node.get());
    node_store_.push_back(std::move(node));
  }
}

CUL_Pointer_List<Source_File> &HLL_Reader::source_files() {
  read_source_files(true);
  return files_;
}

CUL_Pointer_List<Source_Node> &HLL_Reader::source_file_nodes() {
  read_source_files(true);
  build_nodes();
  flags_ |= all_nodes_built | primary_built;
  return nodes_;
}

const Source_Node *HLL_Reader::primary_source() {
  // Reads only the first name; a later source_file_nodes() call adds the rest behind it.
  read_source_files(false);
  build_nodes();
  flags_ |= primary_built;
  return node_store_.empty() ? nullptr : node_store_.front().get();
}

CUL_Pointer_List<Line_Record> &HLL_Reader::line_records() {
  if (!has(lines_built)) {
    // Set before reading, so tables that cannot be read are not tried again.
    flags_ |= lines_built;
    read_line_tables();
  }
  return lines_list_;
}

// Needs cursor within the view and a nonzero size. Leaves cursor after the entries, or at the
// view's end if they are cut off. With any_range, the first range of the section serves and the
// caller's base holds; otherwise the base is the offset of the section's only range.
void HLL_Reader::read_entries(const Bytes_View &view, uint32_t &cursor, uint32_t section,
                              uint32_t base, bool any_range, uint32_t count, uint32_t size,
                              uint8_t kind) {
  const Segment_Range *range = nullptr;
  uint32_t matches = 0;
  CUL_Pointer_List<Segment_Range> &ranges = address_ranges();
  for (uint32_t i = 0; i < ranges.count(); ++i) {
    const Segment_Range *r = ranges.at(i);
    if (r->section == nullptr || r->section->number != section)
      continue;
    ++matches;
    if (range == nullptr)
      range = r;
  }
  // Levels 1-3 address by segment: the range must be the only one of its section.
  if (!any_range) {
    if (matches != 1)
      range = nullptr;
    else
      base = range->offset;
  }
  uint64_t end = cursor + uint64_t{count} * size;
  // Without a usable range the entries have no address, so the table is only stepped over.
  if (range == nullptr) {
    cursor = static_cast<uint32_t>(std::min<uint64_t>(end, view.length));
    return;
  }
  uint32_t n = std::min<uint32_t>(count, (view.length - cursor) / size);
  line_blocks_.emplace_back();
  std::vector<Line_Record> &block = line_blocks_.back();
  // lines_list_ keeps pointers into block, so block must not reallocate while it fills. n is the
  // number of whole entries that fit, and the loop adds no more than that.
  block.reserve(n);
  lines_list_.reserve(n);
  for (uint32_t i = 0; i < count && cursor < view.length; ++i, cursor += size) {
    if (!fits(cursor, size, view.length)) {
      cursor = view.length;
      break;
    }
    const uint8_t *e = view.bytes + cursor;
    uint32_t line, file, offset;
    // Up to level 2 the file number is a single byte. Kind 5 has a 4-byte line and is 10 bytes
    // long; the other form has 2-byte line and file numbers in 8 bytes.
    if (level_ <= 2) {
      line = get16(e, 0), file = e[2], offset = get32(e, 4);
    } else if (kind == 5) {
      line = get32(e, 0), file = get16(e, 4), offset = get32(e, 6);
    } else {
      line = get16(e, 0), file = get16(e, 2), offset = get32(e, 4);
    }
    // Entries without a line or with an unknown file give no record; file numbers count from 1.
    if (file == 0 || file > nodes_.count() || line == 0)
      continue;
    block.push_back({nodes_.at(file - 1), line, range->section, base + offset});
    lines_list_.append(&block.back());
  }
}

void HLL_Reader::read_line_tables() {
  if (level_ == 0)
    return;
  // The nodes must exist before entries look files up by number. Reading the names can also give
  // lines_ back, so the view is taken only afterwards.
  source_file_nodes();
  Bytes_View view = bytes_of(lines_);
  if (view.bytes == nullptr)
    return;
  const uint8_t *b = view.bytes;
  uint32_t length = view.length;
  if (level_ <= 2) {
    if (fits(0, 8, length) && b[2] == 0) {
      uint32_t cursor = 8;
      read_entries(view, cursor, first_range_section(), 0, false, get16(b, 4), 8, 0);
    }
  } else if (level_ == 3) {
    uint32_t position = 0;
    while (fits(position, 12, length)) {
      uint8_t kind = b[position + 2];
      if (kind > 2)
        break;
      uint32_t count = get16(b, position + 4);
      uint32_t cursor = position + 12;
      // Computed before read_entries(), which moves cursor. Only kind 0 is decoded at this level;
      // kinds 1 and 2 are stepped over.
      uint64_t after = cursor + uint64_t{count} * entry_size(level_, kind);
      if (kind == 0)
        read_entries(view, cursor, get16(b, position + 6), 0, false, count, 8, 0);
      // The header also gives the size of the data behind the entries. Three kind 0 entries with
      // 20 such bytes put the next table 12 + 24 + 20 = 56 bytes on.
      after += get32(b, position + 8);
      if (after > length)
        break;
      position = static_cast<uint32_t>(after);
    }
  } else {
    uint32_t position = 0;
    while (fits(position, 4, length)) {
      uint8_t kind = b[position + 2];
      if (kind > 5)
        break;
      uint32_t header = kind == 4 ? 8 : 12;
      if (!fits(position, header, length))
        break;
      uint64_t after;
      if (kind == 3) {
        // The file-name table has no entry count to go by; its header holds the byte length of
        // what follows.
        after = position + 12 + uint64_t{get32(b, position + 8)};
      } else {
        uint32_t count = get16(b, position + 4);
        uint32_t cursor = position + header;
        after = cursor + uint64_t{count} * entry_size(level_, kind);
        // Kinds 0 and 5 give lines. Their header holds a flat start address, which map_flat()
        // splits into a section and the base that entry offsets are added to. Other kinds are
        // passed over by size.
        if (kind == 0 || kind == 5) {
          uint32_t section, base;
          map_flat(get32(b, position + 8), section, base);
          read_entries(view, cursor, section, base, true, count, entry_size(level_, kind), kind);
        }
      }
      if (after > length)
        break;
      position = static_cast<uint32_t>(after);
    }
  }
  give_back(lines_);
}
