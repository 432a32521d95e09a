// Builder of PE32 test images and of the NB debug data they carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pefix {

using Bytes = std::vector<uint8_t>;

void put16(Bytes &out, uint16_t value);
void put32(Bytes &out, uint32_t value);
void set32(Bytes &out, size_t at, uint32_t value);

struct Section {
  std::string name;
  uint32_t characteristics = 0x60000020; // code, readable, executable
  uint32_t virtual_size = 0;             // 0: the data's size
  Bytes data;
  uint32_t raw_size = 0; // 0: the data's size, file-aligned
};

// Section characteristics.
constexpr uint32_t code = 0x60000020;
constexpr uint32_t read_only_data = 0x40000040;
constexpr uint32_t writable_data = 0xC0000040;
constexpr uint32_t link_info = 0x00000200;
constexpr uint32_t link_remove = 0x00000800;

struct Nb_Block;

struct Image {
  uint16_t characteristics = 0x0102; // executable, 32-bit
  uint16_t optional_size = 224;
  uint32_t entry_rva = 0;
  uint32_t image_base = 0x400000;
  uint32_t export_rva = 0;
  uint32_t export_size = 0;
  uint32_t debug_rva = 0;
  uint32_t debug_size = 0;
  std::vector<Section> sections;
  Bytes overlay; // after the last section's raw data
  // What the manifest tells the judge (filled by the helpers below).
  std::vector<std::pair<std::string, uint32_t>> meant_exports;
  std::vector<std::pair<uint32_t, uint32_t>> meant_debug_entries; // type, pointer
  std::vector<Nb_Block> meant_nb;
  // Section headers as an existing image has them (a grafted image); the
  // manifest lists these instead of the built sections and leaves the
  // exports unjudged.
  struct Read_Section {
    std::string name;
    uint32_t rva = 0;
    uint32_t virtual_size = 0;
    uint32_t raw_size = 0;
    uint32_t raw_pointer = 0;
    uint32_t characteristics = 0;
  };
  std::vector<Read_Section> read_sections;

  static constexpr uint32_t headers_size = 0x400;
  static constexpr uint32_t e_lfanew = 0x80;
  // Sections lie at 0x1000 * (index + 1) and at file offsets in order.
  static uint32_t rva_of(size_t index) { return 0x1000 * static_cast<uint32_t>(index + 1); }
  uint32_t raw_offset_of(size_t index) const;
  uint32_t overlay_offset() const;
  // The file offset of the section table's header of a section.
  uint32_t section_header_offset(size_t index) const {
    return e_lfanew + 24 + optional_size + 40 * static_cast<uint32_t>(index);
  }
};

Bytes build(const Image &image);

// Appends an export directory to a section's data and points the image at it.
// Names are listed as given; ordinals index the function table (one per name
// when empty).
struct Exports {
  std::string dll_name = "TEST.DLL";
  std::vector<std::string> names;
  std::vector<uint32_t> function_rvas;
  std::vector<uint16_t> ordinals;
};
void add_exports(Image &image, size_t section, const Exports &exports);

// One 28-byte debug directory entry.
struct Debug_Entry {
  uint32_t type = 2;
  uint32_t pointer = 0; // PointerToRawData
};
// Appends debug directory entries (or any raw content) to a section's data
// and points the image's debug directory at them.
void add_debug_directory(Image &image, size_t section, const std::vector<Debug_Entry> &entries);
void add_debug_content(Image &image, size_t section, const Bytes &content);

enum class Layout { codeview, hll, old };

struct Segment {
  uint16_t section = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// A module record's bytes with the name and segments it is meant to carry.
struct Module_Record {
  Bytes bytes;
  std::string name;
  std::vector<Segment> segments;
  operator Bytes() const { return bytes; }
};

struct Subsection {
  Subsection() = default;
  Subsection(uint16_t type, uint16_t module, Bytes data, bool zero_size = false)
      : type(type), module(module), data(std::move(data)), zero_size(zero_size) {}
  // A module record: the manifest tells the judge its name and segments.
  Subsection(uint16_t type, uint16_t module, Module_Record record, bool zero_size = false)
      : type(type), module(module), data(std::move(record.bytes)), zero_size(zero_size),
        module_record(true), module_name(std::move(record.name)),
        segments(std::move(record.segments)) {}

  uint16_t type = 0;
  uint16_t module = 0;
  Bytes data;
  bool zero_size = false; // an entry of size 0
  bool module_record = false;
  std::string module_name;
  std::vector<Segment> segments;
};

// "NBxx", the directory offset, the subsections, then the directory. Every
// offset is the gap larger than the bytes' own positions past the first eight.
Bytes nb_data(const std::string &signature, Layout layout, const std::vector<Subsection> &items,
              uint32_t gap = 0);

// Module records: sstModule (0x120), HLL (0x101) and the old layout's (0x101).
Module_Record codeview_module(uint16_t style, const std::vector<Segment> &segments,
                              const std::string &name);
Module_Record hll_module(uint16_t style, uint8_t version_high, uint8_t version_low,
                         const std::vector<Segment> &segments, const std::string &name,
                         bool long_name);
Module_Record old_module(const std::vector<Segment> &segments, const std::string &name);

constexpr uint16_t style_cv = 0x5643;
constexpr uint16_t style_hl = 0x4C48;

// "NB0F" record naming a companion file, and the companion's contents.
Bytes nb0f_record(uint32_t check, const std::string &file_name);
Bytes companion(uint32_t check, const Bytes &debug_data);

// A ".DBG" file: 48-byte header with the section count at 24, then the headers.
Bytes dbg_file(const std::vector<Section> &sections, const std::vector<uint32_t> &rvas,
               const std::vector<uint32_t> &raw_offsets);

// NB data as placed in the file, for the manifest.
struct Nb_Block {
  uint32_t file_offset = 0;
  std::string signature;
  Layout layout = Layout::hll;
  std::vector<Subsection> items;
};
void note_nb(Image &image, uint32_t file_offset, const std::string &signature, Layout layout,
             const std::vector<Subsection> &items);

// A JSON description of what the image is meant to hold.
std::string manifest(const Image &image);

// Writes NB data into an existing image: its first eight bytes at the file
// offset (the debug directory's, where the data is looked for), the rest
// appended at the end of the file, 4-aligned. Answers the new file and fills
// the manifest's image from the existing headers; empty when the image's
// headers cannot be read or the offset is not inside the file.
Bytes graft(const Bytes &existing, uint32_t offset, const std::string &signature, Layout layout,
            const std::vector<Subsection> &items, Image &meant);

// Appends CodeView NB data to the end of an existing image, 4-aligned, and
// points the debug directory entry at a file offset at it (type 2). Empty
// when the headers cannot be read or the entry is not inside the file.
Bytes graft_codeview(const Bytes &existing, uint32_t entry_offset, const std::string &signature,
                     const std::vector<Subsection> &items, Image &meant);

// Writes NB data as graft does at the start of a named section's raw data
// and points the image's debug directory at it: for an image without a debug
// directory (an objcopy twin). Empty when the headers cannot be read, the
// image is not PE32 or the section is missing or shorter than eight bytes.
Bytes graft_section(const Bytes &existing, const std::string &section, const std::string &signature,
                    Layout layout, const std::vector<Subsection> &items, Image &meant);

// Writes bytes to a file; false on failure.
bool write_file(const std::string &path, const Bytes &bytes);

} // namespace pefix
