#include "images/module_image.hpp"

#include "byte_reader.hpp"
#include "file_open.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/module_address.hpp"
#include "images/pe_image_file.hpp"
#include "readers/debug_info.hpp"
#include "readers/debug_reader.hpp"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t section_header_size = 40;
constexpr uint32_t directory_entry_size = 28;

struct Section_Header {
  uint8_t raw[section_header_size] = {};
  uint32_t count = 0;

  IString name() const {
    size_t length = 0;
    while (length < 8 && raw[length] != 0)
      ++length;
    return IString(reinterpret_cast<const char *>(raw), static_cast<unsigned>(length));
  }
  uint32_t field(uint32_t at) const { return bytes::u32(raw, count, at); }
  uint32_t virtual_size() const { return field(8); }
  uint32_t virtual_address() const { return field(12); }
  uint32_t raw_size() const { return field(16); }
  uint32_t raw_pointer() const { return field(20); }
  uint32_t characteristics() const { return field(36); }
};

bool is_debug_signature(const uint8_t (&data)[8], std::initializer_list<const char *> kinds) {
  for (const char *kind : kinds)
    if (std::memcmp(data, kind, 4) == 0)
      return true;
  return false;
}

bool holds(uint32_t start, uint32_t size, uint32_t value) {
  return value >= start && uint64_t{value} < uint64_t{start} + size;
}

} // namespace

Module_Image::Module_Image(PE_Image_File *file, const Language_Handler_List *handlers)
    : Executable_Image(file, handlers), pe_file_(file) {
  uint8_t dos[64] = {};
  file->read(dos, 0, sizeof dos);
  uint32_t file_header_position = bytes::u32(dos, sizeof dos, 0x3C) + 4;
  uint8_t file_header[20] = {};
  file->read(file_header, file_header_position, sizeof file_header);
  uint32_t optional_position = file_header_position + 20;
  uint16_t number_of_sections = bytes::u16(file_header, sizeof file_header, 2);
  uint16_t optional_size = bytes::u16(file_header, sizeof file_header, 16);
  uint16_t characteristics = bytes::u16(file_header, sizeof file_header, 18);
  // Only the fields inside the header's stated size are taken.
  uint8_t optional[152] = {};
  uint32_t optional_count =
      file->read(optional, optional_position, std::min<uint32_t>(optional_size, sizeof optional));
  entry_rva_ = bytes::u32(optional, optional_count, 16);
  image_base_ = bytes::u32(optional, optional_count, 28);
  uint32_t export_rva = bytes::u32(optional, optional_count, 96);
  debug_directory_rva_ = bytes::u32(optional, optional_count, 144);
  debug_directory_size_ = bytes::u32(optional, optional_count, 148);
  dll_ = characteristics & 0x2000u;
  debug_stripped_ = characteristics & 0x0200u;
  section_table_position_ = optional_position + optional_size;
  locate_exports(number_of_sections, export_rva);
  if (number_of_sections != 0) {
    sections().reserve(number_of_sections);
    for (uint32_t n = 1; n <= number_of_sections; ++n) {
      uint32_t before = section_table_position_;
      scan_section(n);
      if (section_table_position_ == before)
        break; // the table ends early
    }
  }
  if (debug_stripped_ != 0)
    read_separate_debug_file();
}

Module_Image::~Module_Image() = default;

void Module_Image::scan_section(uint32_t number) {
  Section_Header header;
  header.count = pe_file_->read(header.raw, section_table_position_, section_header_size);
  if (header.count < section_header_size)
    return;
  section_table_position_ += section_header_size;
  uint32_t flags = header.characteristics();
  if ((flags & (0x200u | 0x800u)) != 0)
    return;
  auto section = std::make_unique<Image_Section>();
  section->number = number;
  section->name = header.name();
  section->size = header.virtual_size() != 0 ? header.virtual_size() : header.raw_size();
  section->rva = header.virtual_address();
  section->address = section->rva + image_base_;
  section->raw_offset = header.raw_pointer();
  if (debug_directory_rva_ != 0 && holds(section->rva, section->size, debug_directory_rva_)) {
    section->kind = Image_Section::debug_directory;
  } else if ((flags & 0x20u) != 0) {
    section->kind = Image_Section::code;
  } else if ((flags & (0x40u | 0x80u)) != 0) {
    section->kind = Image_Section::data;
    if (data_section_ == nullptr && (flags & 0x40000000u) != 0 && (flags & 0x80000000u) != 0)
      data_section_ = section.get();
  }
  if (section->kind == Image_Section::code) {
    code_section_rva_ = section->rva;
    if (holds(section->rva, section->size, entry_rva_))
      set_entry_point(std::make_unique<Module_Address>(
          pe_file_->name(), number,
          Unsigned_Bits(static_cast<uint32_t>(entry_rva_ - section->rva))));
  }
  if (section->kind == Image_Section::debug_directory)
    find_debug_data(*section);
  section_starts_.push_back(std::make_unique<Module_Address>(
      pe_file_->name(), number, Unsigned_Bits(static_cast<uint32_t>(section->rva))));
  add_section(std::move(section));
}

void Module_Image::find_debug_data(const Image_Section &section) {
  uint32_t position = debug_directory_rva_ - section.rva + section.raw_offset;
  uint8_t head[8] = {};
  bool whole = pe_file_->read(head, position, sizeof head) == sizeof head;
  if (whole && std::memcmp(head, "NB0F", 4) == 0) {
    uint8_t companion_head[8] = {};
    debug_base_ = follow_companion(position, companion_head);
    if (debug_base_ != 0) {
      signature_[0] = bytes::u16(companion_head, 8, 0);
      signature_[1] = bytes::u16(companion_head, 8, 2);
    }
    return;
  }
  if (whole && is_debug_signature(head, {"NB04", "NB14", "NB00"})) {
    signature_[0] = bytes::u16(head, 8, 0);
    signature_[1] = bytes::u16(head, 8, 2);
    debug_base_ = position;
    return;
  }
  uint64_t end = uint64_t{position} +
                 debug_directory_size_ / directory_entry_size * uint64_t{directory_entry_size};
  for (uint64_t at = position; at < end; at += directory_entry_size) {
    uint8_t entry[directory_entry_size] = {};
    // Entries past the end of the file are all short: the walk can stop.
    if (at > UINT32_MAX ||
        pe_file_->read(entry, static_cast<uint32_t>(at), sizeof entry) != sizeof entry)
      break;
    if (bytes::u32(entry, sizeof entry, 12) != 2)
      continue;
    uint32_t pointer = bytes::u32(entry, sizeof entry, 24);
    uint8_t data[8] = {};
    if (pe_file_->read(data, pointer, sizeof data) == sizeof data &&
        is_debug_signature(data, {"NB08", "NB09", "NB11"})) {
      signature_[0] = bytes::u16(data, 8, 0);
      signature_[1] = bytes::u16(data, 8, 2);
      debug_base_ = pointer;
    }
  }
}

uint32_t Module_Image::follow_companion(uint32_t position, uint8_t (&signature)[8]) {
  uint32_t count = 0;
  Byte_Block record = pe_file_->read_block(position, debug_directory_size_, count);
  if (record == nullptr || count < debug_directory_size_ || count < 8)
    return 0;
  uint32_t check = bytes::u32(record.get(), count, 4);
  size_t name_length = 0;
  while (8 + name_length < count && record[8 + name_length] != 0)
    ++name_length;
  std::string name(reinterpret_cast<const char *>(record.get() + 8), name_length);
  pe_file_->free_block(std::move(record));
  IString directory;
  if (CUL_OS_Services *services = pe_file_->owner())
    services->directory_of(directory, pe_file_->name());
  IString path(directory.str() + name);
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> companion(open_for_reading(path.data()),
                                                             &std::fclose);
  if (companion == nullptr)
    return 0;
  uint8_t word[4];
  if (std::fread(word, 1, 4, companion.get()) != 4 || bytes::u32(word, 4, 0) != check)
    return 0;
  if (std::fread(signature, 1, 8, companion.get()) != 8)
    return 0;
  companion.reset();
  pe_file_->make_companion(path, IString());
  return 0x80000005u;
}

void Module_Image::read_separate_debug_file() {
  const IString &base = pe_file_->file_name();
  if (base.isEmpty())
    return;
  IString name(base.str() + ".DBG");
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(open_for_reading(name.data()),
                                                        &std::fclose);
  if (file == nullptr)
    return;
  uint8_t header[48] = {};
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header)
    return;
  uint32_t count = bytes::u32(header, sizeof header, 24);
  for (uint32_t k = 1; k <= count; ++k) {
    Section_Header entry;
    entry.count = static_cast<uint32_t>(std::fread(entry.raw, 1, section_header_size, file.get()));
    if (entry.count < section_header_size)
      break; // the file ends before its stated count
    auto section = std::make_unique<Image_Section>();
    section->number = k;
    section->name = entry.name();
    section->size = entry.raw_size();
    section->rva = entry.virtual_address();
    section->address = section->rva + image_base_;
    section->raw_offset = entry.raw_pointer();
    if (debug_directory_rva_ != 0 && holds(section->rva, section->size, debug_directory_rva_)) {
      uint32_t position = debug_directory_rva_ - section->rva + section->raw_offset;
      uint8_t head[8] = {};
      if (pe_file_->read(head, position, sizeof head) == sizeof head &&
          is_debug_signature(head, {"NB04", "NB14", "NB00"})) {
        signature_[0] = bytes::u16(head, 8, 0);
        signature_[1] = bytes::u16(head, 8, 2);
        debug_base_ = position;
      }
    }
    section_starts_.push_back(std::make_unique<Module_Address>(
        pe_file_->name(), k, Unsigned_Bits(static_cast<uint32_t>(section->rva))));
    add_section(std::move(section));
  }
}

Image_Section *Module_Image::section_of_rva(uint32_t rva) {
  Section_List &list = sections();
  for (uint32_t i = 0; i < list.count(); ++i)
    if (holds(list.at(i)->rva, list.at(i)->size, rva))
      return list.at(i);
  return nullptr;
}

const Module_Address *Module_Image::section_start(uint32_t number) {
  Section_List &list = sections();
  for (uint32_t i = 0; i < list.count() && i < section_starts_.size(); ++i)
    if (list.at(i)->number == number)
      return section_starts_[i].get();
  return nullptr;
}

Entry_Record *Module_Image::entry_symbol(Publics_Source &source) {
  CUL_Pointer_List<Entry_Record> code;
  publics_of_kind(source, code, Image_Section::code);
  for (const char *wanted : {"WinMain", "main", "MAIN"})
    for (uint32_t i = 0; i < code.count(); ++i)
      if (code.at(i)->stored_name.str() == wanted)
        return code.at(i);
  return nullptr;
}

uint32_t Module_Image::unit_publics(CUL_Pointer_List<Entry_Record> &out, Debug_Module *unit) {
  Section_List copy(sections());
  Debug_Reader *reader = unit == nullptr ? nullptr : unit->choose_reader();
  return reader == nullptr ? 0 : reader->publics(out, copy);
}

// Exports.

void Module_Image::locate_exports(uint32_t number_of_sections, uint32_t export_rva) {
  uint32_t position = section_table_position_;
  for (uint32_t n = 0; n < number_of_sections; ++n, position += section_header_size) {
    Section_Header header;
    header.count = pe_file_->read(header.raw, position, section_header_size);
    if (header.count < section_header_size)
      return;
    if (holds(header.virtual_address(), header.raw_size(), export_rva)) {
      export_directory_position_ = export_rva - header.virtual_address() + header.raw_pointer();
      export_section_header_position_ = position;
      return;
    }
  }
}

CUL_Pointer_List<Entry_Record> &Module_Image::exports() {
  if (exports_.count() == 0 && export_directory_position_ != 0)
    build_exports();
  return exports_;
}

void Module_Image::build_exports() {
  uint8_t directory[40] = {};
  Section_Header header;
  if (pe_file_->read(directory, export_directory_position_, sizeof directory) != sizeof directory)
    return;
  header.count = pe_file_->read(header.raw, export_section_header_position_, section_header_size);
  if (header.count != section_header_size)
    return;
  File_Region region(pe_file_, header.raw_pointer(), header.raw_size());
  const uint8_t *data = region.contents();
  if (data == nullptr)
    return;
  uint64_t length = header.raw_size();
  uint32_t base = header.virtual_address();
  // A table position outside the section's bytes reads as past the end.
  auto at = [&](uint32_t rva) -> uint64_t { return rva < base ? UINT64_MAX / 2 : rva - base; };
  uint32_t function_count = bytes::u32(directory, 40, 20);
  uint32_t name_count = bytes::u32(directory, 40, 24);
  uint64_t functions = at(bytes::u32(directory, 40, 28));
  uint64_t names = at(bytes::u32(directory, 40, 32));
  uint64_t ordinals = at(bytes::u32(directory, 40, 36));
  uint64_t name_at = at(bytes::u32(data, length, names));
  if (names + 4 > length)
    return;
  for (uint32_t i = 0; i < name_count; ++i) {
    if (ordinals + 2 * uint64_t{i} + 2 > length || name_at >= length)
      break;
    const char *text = reinterpret_cast<const char *>(data + name_at);
    size_t text_length = strnlen(text, length - name_at);
    if (name_at + text_length >= length)
      break; // no zero byte ends the name inside the section
    uint64_t next_name = name_at + text_length + 1;
    uint16_t ordinal = bytes::u16(data, length, ordinals + 2 * uint64_t{i});
    name_at = next_name;
    // An ordinal past the function table names no function.
    if (ordinal >= function_count || functions + 4 * uint64_t{ordinal} + 4 > length)
      continue;
    uint32_t rva = bytes::u32(data, length, functions + 4 * uint64_t{ordinal});
    Image_Section *section = section_of_rva(rva);
    if (section == nullptr)
      continue;
    std::string_view name(text, text_length);
    name = name.substr(0, name.find('@'));
    auto record = std::make_unique<Entry_Record>();
    record->stored_name = record->display_name = record->name = IString(name);
    record->offset = rva - section->rva;
    record->section = section;
    exports_.append(record.get());
    export_store_.push_back(std::move(record));
  }
}
