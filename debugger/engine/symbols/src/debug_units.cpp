// The debug data's directory: one unit per module it names, with the module
// records read and the subsections handed out as regions.
#include "byte_reader.hpp"
#include "dbgtwin/twin_records.hpp"
#include "images/module_image.hpp"
#include "images/pe_image_file.hpp"
#include "readers/debug_info.hpp"

#include <algorithm>
#include <vector>

namespace {

// The layout decides the sizes of the directory header and entries, and which subsection codes are
// understood.
enum class Layout { codeview, hll, old };

// The form in memory shared by the layouts; the old layout's 16-bit size is widened to fit.
struct Directory_Entry {
  uint16_t type;
  uint16_t module;
  uint32_t offset;
  uint32_t size;
};

// Two characters as a little-endian 16-bit read finds them in the file: '0', '9' is 0x3930, with
// the first character in the low byte.
constexpr uint16_t digits(char high, char low) {
  return static_cast<uint16_t>(static_cast<uint8_t>(high) | static_cast<uint8_t>(low) << 8);
}

bool layout_of(uint16_t word, Layout &layout) {
  switch (word) {
  case digits('0', '8'):
  case digits('0', '9'):
  case digits('1', '1'):
    layout = Layout::codeview;
    return true;
  case digits('0', '4'):
  case digits('1', '4'):
    layout = Layout::hll;
    return true;
  case digits('0', '0'):
    layout = Layout::old;
    return true;
  default:
    return false;
  }
}

// The bytes of a module record, with reads that stay inside them.
struct Record_Bytes {
  // A borrowed view: the bytes belong to the region they came from and must not be used after it
  // is gone.
  const uint8_t *data;
  uint64_t length;
  uint16_t u16(uint64_t at) const { return bytes::u16(data, length, at); }
  uint32_t u32(uint64_t at) const { return bytes::u32(data, length, at); }
  uint8_t u8(uint64_t at) const { return at < length ? data[at] : 0; }
  // A name of one length byte; false when it runs past the bytes.
  bool short_name(uint64_t &at, std::string &name) const {
    if (at >= length)
      return false;
    // The bytes 03 'a' 'b' 'c' give "abc" and move at forward by 4. On failure neither at nor name
    // changes.
    uint64_t size = data[at];
    if (at + 1 + size > length)
      return false;
    name.assign(reinterpret_cast<const char *>(data + at + 1), size);
    at += 1 + size;
    return true;
  }
  bool long_name(uint64_t &at, std::string &name) const {
    if (at >= length)
      return false;
    uint64_t size = data[at];
    uint64_t start = at + 1;
    // A set high bit means a four-byte length, high byte first, with that bit removed: 80 00 01 2C
    // is 300. Lengths up to 127 take one byte, as in short_name.
    if ((size & 0x80) != 0) {
      if (at + 4 > length)
        return false;
      size = (uint64_t{data[at]} & 0x7F) << 24 | uint64_t{data[at + 1]} << 16 |
             uint64_t{data[at + 2]} << 8 | data[at + 3];
      start = at + 4;
    }
    if (start + size > length)
      return false;
    name.assign(reinterpret_cast<const char *>(data + start), size);
    at = start + size;
    return true;
  }
};

constexpr uint16_t style_cv = 0x5643;
constexpr uint16_t style_hl = 0x4C48;

// Section numbers count from 1, so callers check valid_section first; a 0 would turn into a huge
// index. The range is named by its ordinal and handed over to the unit.
void add_segment(Debug_Info &unit, Section_List &sections, uint32_t name, uint16_t section,
                 uint32_t offset, uint32_t size) {
  auto range = std::make_unique<Segment_Range>();
  range->name = IString(name);
  range->offset = offset;
  range->section = sections.at(section - 1u);
  range->size = size;
  unit.add_range(std::move(range));
}

bool valid_section(Section_List &sections, uint16_t section) {
  return section != 0 && section <= sections.count();
}

void read_codeview_module(Debug_Info &unit, const Record_Bytes &record, uint16_t image_digits,
                          Section_List &sections) {
  uint16_t count = record.u16(4);
  uint16_t style = record.u16(6);
  // Any other style leaves the unit's kind as it was constructed.
  if (style == 0 || style == style_cv)
    unit.set_kind(Debug_Info::codeview, image_digits);
  else if (style == style_hl)
    unit.set_kind(Debug_Info::hll, 0);
  // The name follows the 12-byte descriptors, which start at byte 8: with two segments it is at
  // byte 32.
  uint64_t at = 8 + 12 * uint64_t{count};
  std::string name;
  if (record.short_name(at, name))
    unit.set_module_name(IString(name));
  uint32_t segments = count == 0 ? 1 : count;
  // The ordinal counts skipped descriptors too, so an invalid section leaves a gap in the names.
  // read_segments numbers just the segments it adds.
  for (uint32_t i = 1; i <= segments; ++i) {
    uint64_t descriptor = 8 + 12 * uint64_t{i - 1};
    if (descriptor + 12 > record.length)
      break;
    uint16_t section = record.u16(descriptor);
    if (valid_section(sections, section))
      add_segment(unit, sections, i, section, record.u32(descriptor + 4),
                  record.u32(descriptor + 8));
  }
}

// The segments of an HLL or old record: the first from the fixed part, the
// others from 10-byte descriptors after the name.
void read_segments(Debug_Info &unit, const Record_Bytes &record, uint64_t after_name,
                   Section_List &sections) {
  // The count includes the segment in the fixed part. A count of 3 means two more descriptors, at
  // after_name and after_name + 10.
  uint32_t count = record.u16(14);
  if (count == 0)
    count = 1;
  uint32_t running = 0;
  uint16_t section = record.u16(0);
  if (valid_section(sections, section))
    add_segment(unit, sections, ++running, section, record.u32(2), record.u32(6));
  for (uint32_t i = 1; i < count; ++i) {
    uint64_t descriptor = after_name + 10 * uint64_t{i - 1};
    // A record cut short keeps the segments read so far.
    if (descriptor + 10 > record.length)
      break;
    section = record.u16(descriptor);
    if (valid_section(sections, section))
      add_segment(unit, sections, ++running, section, record.u32(descriptor + 2),
                  record.u32(descriptor + 6));
  }
}

void read_hll_module(Debug_Info &unit, const Record_Bytes &record, Section_List &sections) {
  uint16_t style = record.u16(16);
  // The kind and version must be set before the name is read, because they choose between its two
  // length forms. Bytes 18 and 19 form one number with byte 18 high, so 0 and 6 make version 6.
  if (style == 0 || style == style_hl)
    unit.set_kind(Debug_Info::hll, static_cast<uint16_t>(record.u8(18) << 8 | record.u8(19)));
  else if (style == style_cv)
    unit.set_kind(Debug_Info::codeview, digits('0', '4'));
  uint64_t at = 20;
  std::string name;
  bool read = unit.kind() == Debug_Info::hll && unit.version() >= 6 ? record.long_name(at, name)
                                                                    : record.short_name(at, name);
  // A unit left without a name is dropped later by debug_units, so its segments are not needed.
  if (!read || name.empty())
    return;
  unit.set_module_name(IString(name));
  read_segments(unit, record, at, sections);
}

void read_old_module(Debug_Info &unit, const Record_Bytes &record, Section_List &sections) {
  uint64_t at = 16;
  std::string name;
  if (record.short_name(at, name)) {
    unit.set_module_name(IString(name));
    read_segments(unit, record, at, sections);
  }
  // Set even when the name cannot be read.
  unit.set_kind(Debug_Info::codeview, digits('0', '0'));
}

} // namespace

// Reads the directory once and returns the cached list after that. A debug_base_ of 0 means there
// is no debug data.
CUL_Pointer_List<Debug_Module> &Module_Image::debug_units() {
  if (units_read_ || debug_base_ == 0)
    return units_;
  // Set before reading, so a failed read is not tried again.
  units_read_ = true;
  if (!read_units()) {
    debug_base_ = 0;
    // The list of plain pointers is emptied before the store destroys the units they point to.
    units_ = CUL_Pointer_List<Debug_Module>();
    unit_store_.clear();
    globals_.reset();
    return units_;
  }
  // Going backwards means a removal does not shift the units still to be visited. The cast holds
  // because read_units puts nothing but Debug_Info objects in the list.
  for (uint32_t i = units_.count(); i-- > 0;) {
    auto *unit = static_cast<Debug_Info *>(units_.at(i));
    if (!unit->module_name().isEmpty())
      continue;
    // The pointer leaves the list before the erase below destroys the unit.
    units_.remove_at(i);
    unit_store_.erase(std::find_if(unit_store_.begin(), unit_store_.end(),
                                   [&](const auto &held) { return held.get() == unit; }));
  }
  return units_;
}

// Validates and loads the directory, numbers the modules, creates their units, then hands each
// entry's bytes to its owner. Each failure returns before a unit exists.
bool Module_Image::read_units() {
  Layout layout;
  if (!layout_of(signature_[1], layout))
    return false;
  Image_File *file = image_file();
  uint8_t start[8];
  if (file->read(start, debug_base_, sizeof start) != sizeof start)
    return false;
  // Bytes 4 to 7 hold the directory's position relative to debug_base_.
  uint32_t header_position = debug_base_ + bytes::u32(start, 8, 4);
  uint32_t header_size = layout == Layout::codeview ? 16 : layout == Layout::hll ? 8 : 2;
  uint32_t entry_size = layout == Layout::old ? 10 : 12;
  // Cleared and sized for the longest header, so the count can be read with one fixed length for
  // each layout.
  uint8_t header[16] = {};
  if (file->read(header, header_position, header_size) != header_size)
    return false;
  uint32_t count = layout == Layout::old ? bytes::u16(header, 16, 0) : bytes::u32(header, 16, 4);
  // Limits the table to what a 32-bit size can express: 357,913,941 entries of 12 bytes at most.
  // Past that, wanted would wrap and the loop would read beyond the block.
  if (count == 0 || uint64_t{count} * entry_size > UINT32_MAX)
    return false;
  uint32_t read = 0;
  uint32_t wanted = count * entry_size;
  Byte_Block block = file->read_block(header_position + header_size, wanted, read);
  if (block == nullptr)
    return false;
  // A short read still yields a block, which has to go back to the file before leaving.
  if (read < wanted) {
    file->free_block(std::move(block));
    return false;
  }
  std::vector<Directory_Entry> entries(count);
  uint16_t largest = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t at = uint64_t{i} * entry_size;
    Directory_Entry &entry = entries[i];
    entry.type = bytes::u16(block.get(), wanted, at);
    entry.module = bytes::u16(block.get(), wanted, at + 2);
    entry.offset = bytes::u32(block.get(), wanted, at + 4);
    entry.size = layout == Layout::old ? bytes::u16(block.get(), wanted, at + 8)
                                       : bytes::u32(block.get(), wanted, at + 8);
    // Module 0, and 0xFFFF in the codeview layout, stand for no single module and must not enlarge
    // the table.
    bool names_module = entry.module != 0 && entry.offset != 0 && entry.size != 0 &&
                        !(layout == Layout::codeview && entry.module == 0xFFFF);
    if (names_module)
      largest = std::max(largest, entry.module);
  }
  file->free_block(std::move(block));
  // Unit numbers by module index, in index order.
  std::vector<uint32_t> numbers(largest, 0);
  // Entries are first marked and then counted, so repeated modules get one unit. Modules 5, 2, 5
  // give {0, 1, 0, 0, 1} and then {0, 1, 0, 0, 2}: module 2 is unit 1 and module 5 is unit 2.
  for (const Directory_Entry &entry : entries)
    if (entry.module != 0 && entry.offset != 0 && entry.size != 0 &&
        !(layout == Layout::codeview && entry.module == 0xFFFF))
      numbers[entry.module - 1u] = 1;
  uint32_t unit_count = 0;
  for (uint32_t &number : numbers)
    if (number != 0)
      number = ++unit_count;
  // The program's own tables stand without units too (a library without
  // DWARF has its call frames and symbols alone).
  for (const Directory_Entry &entry : entries) {
    if (layout != Layout::hll || entry.module != dbgtwin::records::program_module ||
        entry.size == 0)
      continue;
    auto region = std::make_unique<File_Region>(file, debug_base_ + entry.offset, entry.size);
    if (entry.type == dbgtwin::records::call_frames)
      program_tables_.call_frames_region = std::move(region);
    else if (entry.type == dbgtwin::records::code_symbols)
      program_tables_.code_symbols_region = std::move(region);
    else if (entry.type == dbgtwin::records::call_targets)
      program_tables_.call_targets_region = std::move(region);
  }
  // This is success, not failure: returning false would make debug_units drop the debug base.
  if (unit_count == 0)
    return true;
  // Created under the same condition as the 0xFFFF branch below, which uses globals_ without
  // testing it.
  if (layout == Layout::codeview)
    globals_ = std::make_unique<CodeView_Globals>();
  // All units exist before an entry is handed out, so a module's subsections may come in any
  // order.
  for (uint32_t i = 0; i < unit_count; ++i) {
    unit_store_.push_back(std::make_unique<Debug_Info>(this, language_handlers()));
    units_.append(unit_store_.back().get());
  }
  Section_List &section_list = sections();
  for (const Directory_Entry &entry : entries) {
    if (entry.size == 0)
      continue;
    auto region = [&] {
      return std::make_unique<File_Region>(file, debug_base_ + entry.offset, entry.size);
    };
    if (layout == Layout::hll && entry.module == dbgtwin::records::program_module)
      continue;
    if (layout == Layout::codeview && entry.module == 0xFFFF) {
      if (entry.type == 0x129)
        globals_->global_symbols = region();
      else if (entry.type == 0x12A)
        globals_->global_publics = region();
      else if (entry.type == 0x12B)
        globals_->global_types = region();
      continue;
    }
    // An entry left out of the count, such as one with offset 0, can carry an index beyond the
    // table, hence the size test before the lookup.
    if (entry.module == 0 || entry.module > numbers.size() || numbers[entry.module - 1u] == 0)
      continue;
    Debug_Info &unit = *unit_store_[numbers[entry.module - 1u] - 1];
    // The region lives until the reader returns, so the reader must copy what it keeps. When the
    // contents cannot be had, the unit stays unnamed and is removed later.
    auto read_record = [&](auto reader) {
      std::unique_ptr<File_Region> bytes_region = region();
      uint32_t length = 0;
      const uint8_t *data = bytes_region->contents_and_length(length);
      if (data != nullptr)
        reader(Record_Bytes{data, length});
    };
    // The same kind of data has different codes in different layouts: symbols are 0x125 in
    // codeview and 0x104 in the others. Codes without a branch are ignored.
    switch (layout) {
    case Layout::codeview:
      if (entry.type == 0x120)
        read_record([&](const Record_Bytes &r) {
          read_codeview_module(unit, r, signature_[1], section_list);
        });
      else if (entry.type == 0x125)
        unit.set_symbols_region(region());
      else if (entry.type == 0x127)
        unit.set_lines_region(region());
      break;
    case Layout::hll:
      if (entry.type == 0x101)
        read_record([&](const Record_Bytes &r) { read_hll_module(unit, r, section_list); });
      else if (entry.type == 0x102)
        unit.set_publics_region(region());
      else if (entry.type == 0x103 || entry.type == 0x108)
        unit.set_types_region(region());
      else if (entry.type == 0x104)
        unit.set_symbols_region(region());
      else if (entry.type == 0x109 || entry.type == 0x10B)
        unit.set_lines_region(region());
      else if (entry.type == dbgtwin::records::line_rows)
        unit.set_line_rows_region(region());
      break;
    case Layout::old:
      if (entry.type == 0x101)
        read_record([&](const Record_Bytes &r) { read_old_module(unit, r, section_list); });
      else if (entry.type == 0x102)
        unit.set_publics_region(region());
      else if (entry.type == 0x103)
        unit.set_types_region(region());
      else if (entry.type == 0x104)
        unit.set_symbols_region(region());
      else if (entry.type == 0x105 || entry.type == 0x109)
        unit.set_lines_region(region());
      break;
    }
  }
  return true;
}
