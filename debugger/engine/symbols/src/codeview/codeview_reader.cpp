#include "codeview_reader.hpp"

#include "images/file_region.hpp"
#include "images/image_file.hpp"
#include "images/module_image.hpp"
#include "readers/codeview_globals.hpp"
#include "readers/debug_info.hpp"
#include "readers/symbol_node.hpp"

#include <cstring>

namespace {

constexpr uint16_t version_00 = 0x3030;
constexpr uint16_t version_09 = 0x3930;
constexpr uint16_t version_11 = 0x3131;

} // namespace

uint8_t CV_Cursor::u8() {
  if (!fits(1)) {
    failed = true;
    return 0;
  }
  return bytes[position++];
}

uint16_t CV_Cursor::u16() {
  if (!fits(2)) {
    failed = true;
    return 0;
  }
  uint16_t value = static_cast<uint16_t>(bytes[position] | bytes[position + 1] << 8);
  position += 2;
  return value;
}

uint32_t CV_Cursor::u32() {
  if (!fits(4)) {
    failed = true;
    return 0;
  }
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | bytes[position + i];
  position += 4;
  return value;
}

void CV_Cursor::skip(uint64_t count) {
  if (!fits(count)) {
    failed = true;
    return;
  }
  position += count;
}

std::string CV_Cursor::name() {
  uint8_t length = u8();
  if (!fits(length)) {
    failed = true;
    return {};
  }
  std::string text(reinterpret_cast<const char *>(bytes + position), length);
  position += length;
  return text;
}

uint32_t CV_Cursor::numeric(bool *negative) {
  if (negative != nullptr)
    *negative = false;
  uint16_t leaf = u16();
  if (leaf < 0x8000)
    return leaf;
  auto sign = [&](int32_t value) {
    if (negative != nullptr)
      *negative = value < 0;
    return static_cast<uint32_t>(value);
  };
  switch (leaf) {
  case 0x8000:
    return sign(static_cast<int8_t>(u8()));
  case 0x8001:
    return sign(static_cast<int16_t>(u16()));
  case 0x8002:
    return u16();
  case 0x8003:
    return sign(static_cast<int32_t>(u32()));
  case 0x8004:
    return u32();
  case 0x8005: // real32
    skip(4);
    return 0;
  case 0x8006: // real64
  case 0x8009: // quadword
  case 0x800A: // unsigned quadword
    skip(8);
    return 0;
  case 0x8007: // real80
    skip(10);
    return 0;
  case 0x8008: // real128
    skip(16);
    return 0;
  default:
    // A leaf of unknown size: nothing after it can be found.
    failed = true;
    return 0;
  }
}

std::unique_ptr<Debug_Reader> make_codeview_reader(const Reader_Arguments &arguments) {
  return std::make_unique<CodeView_Reader>(arguments);
}

CodeView_Reader::CodeView_Reader(const Reader_Arguments &arguments)
    : Debug_Reader(arguments.handlers), file_(arguments.file), unit_(arguments.unit),
      version_(arguments.version), symbols_(arguments.symbols), types_(arguments.types),
      lines_(arguments.lines), publics_region_(arguments.publics) {
  image_ = file_ == nullptr ? nullptr : file_->module_image();
  globals_ = image_ == nullptr ? nullptr : image_->codeview_globals();
  if (arguments.companion != nullptr) {
    if (Debug_Reader *companion = arguments.companion->choose_reader()) {
      companion_types_ = companion->type_table();
      return;
    }
  }
  if (globals_ != nullptr) {
    own_types_ = std::make_unique<Reader_Type_Table>(this);
    language_ = 2;
  }
}

CodeView_Reader::~CodeView_Reader() {
  Reader_Symbol_Node::free_tree(top_);
  own_types_.reset();
}

CodeView_Reader::Bytes_View CodeView_Reader::bytes_of(File_Region *region) {
  return region_bytes(region);
}

void CodeView_Reader::give_back(File_Region *region) { release_region(region); }

bool CodeView_Reader::reads_lines() const {
  return version_ == version_09 || version_ == version_11;
}

const char *CodeView_Reader::pool_text(const IString &text) {
  const std::string &bytes = text.str();
  return pool_.copy(reinterpret_cast<const uint8_t *>(bytes.data()),
                    static_cast<uint32_t>(bytes.size()));
}

CodeView_Reader::Name_Forms CodeView_Reader::name_forms(const std::string &name) {
  Name_Forms forms{IString(name), IString(name), IString(name)};
  if (Language_Handler *handler = language_handler())
    handler->query_name_parts(1, 0, IString(name), forms.first, forms.second, forms.third);
  return forms;
}

uint32_t CodeView_Reader::first_range_section() {
  CUL_Pointer_List<Segment_Range> &ranges = address_ranges();
  if (ranges.count() == 0 || ranges.at(0)->section == nullptr)
    return 0;
  return ranges.at(0)->section->number;
}

bool CodeView_Reader::in_unit_ranges(uint32_t segment, uint32_t offset) {
  CUL_Pointer_List<Segment_Range> &ranges = address_ranges();
  for (uint32_t i = 0; i < ranges.count(); ++i) {
    const Segment_Range *range = ranges.at(i);
    if (range->section != nullptr && range->section->number == segment && range->offset <= offset &&
        uint64_t{offset} < uint64_t{range->offset} + range->size)
      return true;
  }
  return false;
}

const Entry_Record *CodeView_Reader::public_at(uint32_t section, uint32_t offset) {
  if (unit_ == nullptr)
    return nullptr;
  CUL_Pointer_List<Entry_Record> &list = unit_->publics();
  for (uint32_t i = 0; i < list.count(); ++i) {
    const Entry_Record *entry = list.at(i);
    if (entry->section != nullptr && entry->section->number == section && entry->offset == offset)
      return entry;
  }
  return nullptr;
}

CUL_Pointer_List<Segment_Range> &CodeView_Reader::address_ranges() {
  static CUL_Pointer_List<Segment_Range> none;
  return unit_ == nullptr ? none : unit_->segment_ranges();
}

uint8_t CodeView_Reader::language() {
  flags_ |= language_known;
  return language_;
}

Reader_Type_Table *CodeView_Reader::type_table() {
  return own_types_ != nullptr ? own_types_.get() : companion_types_;
}

uint32_t CodeView_Reader::publics(CUL_Pointer_List<Entry_Record> &out,
                                  const Section_List &sections) {
  if (!has(publics_read)) {
    flags_ |= publics_read;
    if (version_ == version_00)
      read_publics_nb00(sections);
    else if (version_ == version_09 || version_ == version_11)
      read_global_publics(sections);
  }
  for (uint32_t i = 0; i < publics_.count(); ++i)
    out.append(publics_.at(i));
  return 0;
}
