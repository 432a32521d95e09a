// An i386 ELF executable as the twin needs it: its loaded sections, entry,
// symbols and DWARF, read with libelf and libdw.
#pragma once

#include <elfutils/libdw.h>
#include <libelf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbgtwin {

struct Elf_Section {
  std::string name;
  uint32_t address = 0;
  uint32_t size = 0;
  bool code = false;
  bool writable = false;
  bool nobits = false;
  const uint8_t *bytes = nullptr; // size bytes, none for nobits
};

struct Elf_Symbol {
  std::string_view name; // in the program's string table
  uint32_t address = 0;
  uint32_t size = 0;
  bool function = false;
  bool global = false;
};

class Elf_Program {
public:
  static constexpr const char *no_dwarf_text = "has no DWARF debug information";

  // The program at PATH, or null with ERROR set: unreadable, not an i386
  // executable, or without DWARF while DWARF is REQUIRED.
  static std::unique_ptr<Elf_Program> open(const std::string &path, std::string &error,
                                           bool dwarf_required = true);
  ~Elf_Program();
  Elf_Program(const Elf_Program &) = delete;
  Elf_Program &operator=(const Elf_Program &) = delete;

  Elf *elf() const { return elf_; }
  Dwarf *dwarf() const { return dwarf_; } // none when the program has no DWARF
  uint32_t entry() const { return entry_; }
  uint32_t lowest_load() const { return lowest_load_; }
  // Loaded sections with contents, by address, none overlapping another.
  const std::vector<Elf_Section> &sections() const { return sections_; }
  // Defined functions and objects of the symbol table.
  const std::vector<Elf_Symbol> &symbols() const { return symbols_; }
  // Lets go of the pages of the file read so far, which stay in the file's cache: a large
  // program's DWARF is not all held at once, each unit's read again only where another
  // unit's records need it.
  void forget_pages() const;
  // The same once the units read since the pages were last let go reach a megabyte: UNIT is
  // the offset of the unit just read. Small units are read many before their pages go, for
  // the pages they share (their strings and abbreviations) are read again after.
  void unit_read(uint64_t unit) const;

private:
  Elf_Program() = default;
  bool read_headers(std::string &error);
  bool read_sections(std::string &error);
  void read_symbols();
  void read_symbols_of(uint32_t table_type);

  int fd_ = -1;
  void *image_ = nullptr; // the file, mapped read-only, when it could be
  size_t image_size_ = 0;
  mutable uint64_t forgotten_at_ = 0; // the unit offset at which the pages were last let go
  Elf *elf_ = nullptr;
  Dwarf *dwarf_ = nullptr;
  uint32_t entry_ = 0;
  uint32_t lowest_load_ = 0;
  std::vector<Elf_Section> sections_;
  std::vector<Elf_Symbol> symbols_;
};

// Whether PATH starts as an i386 ELF executable (a fixed or position-independent one).
bool is_i386_executable(const std::string &path);

} // namespace dbgtwin
