/*
 * Lays an ELF program out as a PE32 file whose headers are filled in last. begin places the
 * sections, leaves zeros for the headers and writes the section bytes; the caller then writes the
 * debug data; finish pads it, adds the COFF symbols and goes back to offset 0. placed_ carries the
 * layout between the two, so begin must have succeeded first, and the debug section, if there is
 * one, is its last entry. Section numbers in the symbols agree with the headers because both
 * follow the order of program.sections().
 */
#include "pe_twin.hpp"

#include <algorithm>
#include <cstring>

namespace dbgtwin {

namespace {

constexpr uint32_t dos_header_size = 0x80;
constexpr uint32_t file_header_size = 20;
constexpr uint32_t optional_header_size = 224;
constexpr uint32_t section_header_size = 40;
constexpr uint32_t symbol_size = 18;
constexpr uint32_t section_alignment = 0x1000;
constexpr uint32_t file_alignment = 0x200;
constexpr uint32_t debug_directory = 6;

enum Characteristics : uint32_t {
  code_section = 0x60000020,      // code, execute, read
  data_section = 0xC0000040,      // initialised data, read, write
  read_only_section = 0x40000040, // initialised data, read
  bss_section = 0xC0000080,       // uninitialised data, read, write
  debug_section = 0x42000040,     // initialised data, discardable, read
};

// Rounds up to a multiple of TO: 0x201 to 0x200 gives 0x400. In 64 bits, so the result can be
// checked against the 32-bit limit.
uint64_t align(uint64_t value, uint64_t to) { return (value + to - 1) / to * to; }

void set16(Bytes &out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint32_t characteristics_of(const Elf_Section &section) {
  // Tested first: a section without file bytes is bss even when it is flagged as code or is
  // read-only.
  if (section.nobits)
    return bss_section;
  if (section.code)
    return code_section;
  return section.writable ? data_section : read_only_section;
}

// The COFF symbol table and its string table, written as they are made:
// the table counts the strings before it, so the strings follow it in a
// second pass. The size of the symbols written, and their COUNT.
uint64_t write_coff_symbols(const Elf_Program &program, const std::vector<Section_Place> &places,
                            Twin_Output &out, uint32_t &count) {
  Section_Map map(places);
  const uint64_t start = out.position();
  // Offsets count from the start of the string table, its size field included, so the first long
  // name is at 4; if it has 10 characters, the next is at 15.
  uint64_t strings = 4; // their size comes first
  count = 0;
  Bytes entry;
  entry.reserve(symbol_size);
  for (const Elf_Symbol &symbol : program.symbols()) {
    const Section_Place *section = map.find(symbol.address);
    if (section == nullptr)
      continue;
    const std::string_view name = symbol.name;
    // A short name fills these eight bytes, padded with zeros. A long one leaves the first four 0,
    // which marks the next four as a string offset.
    entry.assign(8, 0);
    if (name.size() <= 8) {
      std::memcpy(entry.data(), name.data(), name.size());
    } else {
      set32(entry, 4, static_cast<uint32_t>(strings));
      strings += name.size() + 1;
    }
    put32(entry, symbol.address - section->address);
    put16(entry, section->number);
    put16(entry, symbol.function ? 0x20 : 0);
    put8(entry, symbol.global ? 2 : 3);
    put8(entry, 0);
    out.write(entry);
    ++count;
  }
  Bytes size;
  put32(size, static_cast<uint32_t>(strings));
  out.write(size);
  // Must choose the same symbols in the same order as the first pass, or the offsets already
  // written would name other strings.
  for (const Elf_Symbol &symbol : program.symbols())
    if (symbol.name.size() > 8 && map.find(symbol.address) != nullptr)
      out.write(symbol.name.data(), symbol.name.size() + 1); // with its terminating 0
  return out.position() - start;
}

} // namespace

std::vector<Section_Place> twin_sections(const Elf_Program &program) {
  std::vector<Section_Place> places;
  uint16_t number = 0;
  for (const Elf_Section &section : program.sections())
    places.push_back(Section_Place{++number, section.address, section.size});
  return places;
}

bool Pe_Writer::begin(Twin_Output &out, std::string &error) {
  // The file header counts the sections in 16 bits.
  if (program_.sections().size() + (with_debug_data_ ? 1 : 0) > 0xFFFF) {
    error = "its twin would have more than 65535 sections";
    return false;
  }
  const uint32_t image_base = program_.lowest_load();
  for (const Elf_Section &section : program_.sections()) {
    Placed p;
    // The section header has eight bytes for the name, and headers copies the whole string there.
    p.name = section.name.substr(0, 8);
    p.rva = section.address - image_base;
    p.virtual_size = section.size;
    p.characteristics = characteristics_of(section);
    p.bytes = section.bytes;
    p.byte_count = section.nobits ? 0 : section.size;
    placed_.push_back(p);
  }
  // Summed in 64 bits, so that an end past 4 GB is seen rather than wrapped.
  for (const Placed &p : placed_)
    end_ = std::max<uint64_t>(end_, uint64_t{p.rva} + p.virtual_size);
  if (end_ > UINT32_MAX) {
    error = "its twin would not fit the 32-bit address space";
    return false;
  }
  // A program without debug data gets no debug section and no debug directory.
  if (with_debug_data_) {
    Placed debug;
    debug.name = ".hll";
    debug.rva = static_cast<uint32_t>(align(end_, section_alignment));
    debug.characteristics = debug_section;
    placed_.push_back(debug);
  }
  // Counts the debug section's header too, so it follows the push above. One section gives 0x1A0
  // bytes, and the file data starts at 0x200.
  headers_end_ = dos_header_size + 4 + file_header_size + optional_header_size +
                 section_header_size * static_cast<uint32_t>(placed_.size());
  uint64_t file_at = align(headers_end_, file_alignment);
  out.zeros(file_at);
  for (size_t i = 0; i < program_.sections().size(); ++i) {
    Placed &p = placed_[i];
    // A section of 0x234 bytes at 0x400 takes 0x400 in the file, so the next starts at 0x800. One
    // without bytes takes no room and has offset 0.
    p.raw_size = static_cast<uint32_t>(align(p.byte_count, file_alignment));
    p.raw_offset = p.byte_count == 0 ? 0 : static_cast<uint32_t>(file_at);
    file_at += p.raw_size;
    if (p.byte_count == 0)
      continue;
    out.write(p.bytes, p.byte_count);
    out.zeros(p.raw_size - p.byte_count);
  }
  return true;
}

bool Pe_Writer::finish(Twin_Output &out, uint64_t debug_size, std::string &error) {
  uint64_t image_end = end_;
  if (with_debug_data_) {
    Placed &debug = placed_.back();
    image_end = uint64_t{debug.rva} + debug_size;
    if (debug_size > INT32_MAX || image_end > UINT32_MAX) {
      error = "its twin would not fit the 32-bit address space";
      return false;
    }
    debug.virtual_size = static_cast<uint32_t>(debug_size);
    debug.byte_count = debug.virtual_size;
    debug.raw_size = static_cast<uint32_t>(align(debug.byte_count, file_alignment));
    // The debug data must be the last thing written to OUT, as its start is found by counting back
    // from the current position.
    debug.raw_offset = static_cast<uint32_t>(out.position() - debug_size);
    out.zeros(debug.raw_size - debug.byte_count);
  }
  image_end = align(image_end, section_alignment);
  // Rounding can pass the limit the first test allowed: 0xFFFFF001 becomes 0x100000000.
  if (image_end > UINT32_MAX) {
    error = "its twin would not fit the 32-bit address space";
    return false;
  }
  const uint64_t symbol_table = out.position();
  uint32_t symbol_count = 0;
  const uint64_t symbols_size =
      write_coff_symbols(program_, twin_sections(program_), out, symbol_count);
  if (symbol_table + symbols_size > UINT32_MAX) {
    error = "its twin would be larger than 4 GB";
    return false;
  }
  // Fits in the zeros begin left, and comes last because the sizes and offsets in it are not known
  // sooner.
  out.write_at(0, headers(static_cast<uint32_t>(image_end), static_cast<uint32_t>(symbol_table),
                          symbol_count));
  return true;
}

Bytes Pe_Writer::headers(uint32_t image_end, uint32_t symbol_table, uint32_t symbol_count) const {
  uint32_t code_size = 0, data_size = 0, bss_size = 0, base_of_code = 0, base_of_data = 0;
  for (const Placed &p : placed_) {
    if (p.characteristics == code_section) {
      code_size += p.raw_size;
      // 0 means not set yet, so a later code section leaves the base as it is.
      base_of_code = base_of_code == 0 ? p.rva : base_of_code;
    } else if (p.characteristics == bss_section) {
      bss_size += p.virtual_size;
    } else {
      data_size += p.raw_size;
      base_of_data = base_of_data == 0 ? p.rva : base_of_data;
    }
  }
  const uint32_t image_base = program_.lowest_load();
  // Fields not set below stay 0, the timestamp among them.
  Bytes out(headers_end_, 0);
  out[0] = 'M';
  out[1] = 'Z';
  set32(out, 0x3C, dos_header_size);
  size_t at = dos_header_size;
  std::memcpy(&out[at], "PE\0\0", 4);
  at += 4;
  set16(out, at, 0x14C); // i386
  set16(out, at + 2, static_cast<uint16_t>(placed_.size()));
  set32(out, at + 8, symbol_table);
  set32(out, at + 12, symbol_count);
  set16(out, at + 16, optional_header_size);
  // Relocations stripped, executable, 32-bit; a library's a DLL too.
  set16(out, at + 18, library_ ? 0x2103 : 0x0103);
  at += file_header_size;
  set16(out, at, 0x10B); // PE32
  set32(out, at + 4, code_size);
  set32(out, at + 8, data_size);
  set32(out, at + 12, bss_size);
  set32(out, at + 16, program_.entry() - image_base);
  set32(out, at + 20, base_of_code);
  set32(out, at + 24, base_of_data);
  set32(out, at + 28, image_base);
  set32(out, at + 32, section_alignment);
  set32(out, at + 36, file_alignment);
  set16(out, at + 40, 4);
  set16(out, at + 48, 4);
  set32(out, at + 56, image_end);
  set32(out, at + 60, static_cast<uint32_t>(align(headers_end_, file_alignment)));
  set16(out, at + 68, 3); // console
  set32(out, at + 72, 0x200000);
  set32(out, at + 76, 0x1000);
  set32(out, at + 80, 0x100000);
  set32(out, at + 84, 0x1000);
  // Sixteen entries of 8 bytes from offset 96 fill the optional header's 224 bytes.
  set32(out, at + 92, 16);
  if (with_debug_data_)
    set32(out, at + 96 + 8 * debug_directory, placed_.back().rva);
  // The block is no table of directory entries: its size stays 0 so that PE tools leave it be.
  at += optional_header_size;
  for (const Placed &p : placed_) {
    // Shorter names are padded by the zeros already in OUT.
    std::memcpy(&out[at], p.name.data(), p.name.size());
    set32(out, at + 8, p.virtual_size);
    set32(out, at + 12, p.rva);
    set32(out, at + 16, p.raw_size);
    set32(out, at + 20, p.raw_offset);
    set32(out, at + 36, p.characteristics);
    at += section_header_size;
  }
  return out;
}

} // namespace dbgtwin
