// What the debug events tell of a program's image: read field by field from
// the i386 ELF that runs and from its PE twin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win32::debug {

struct ElfFacts {
  uint32_t entry = 0;
  uint32_t lowest_load = 0;          // the lowest PT_LOAD address
  bool position_independent = false; // loaded where the emulator chooses
  // The PT_LOAD ranges the program cannot write, [start, end) before any bias.
  std::vector<std::pair<uint32_t, uint32_t>> unwritable;
  // Where the file holds their bytes: SIZE bytes from START, at OFFSET.
  struct ImageBytes {
    uint32_t start = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
  };
  std::vector<ImageBytes> unwritable_bytes;
  // The dynamic linker it names (PT_INTERP); empty for a static program.
  std::string interpreter;
};

struct PeFacts {
  uint32_t image_base = 0;
  uint32_t entry_rva = 0;
  uint32_t symbol_table = 0; // file offset of the COFF symbols (0: none)
  uint32_t symbol_count = 0;
};

// An i386 executable ELF (32-bit, little-endian, EM_386, ET_EXEC or a
// position-independent ET_DYN), or nullopt.
std::optional<ElfFacts> read_i386_elf(const std::string &path);
// The values of the i386 ELF file's dynamic symbols NAMES (.dynsym), in
// their order, 0 for one it does not define; nullopt when it cannot be read.
std::optional<std::vector<uint32_t>> dynamic_symbols(const std::string &path,
                                                     const std::vector<std::string> &names);
// A PE32 image for i386, or nullopt.
std::optional<PeFacts> read_i386_pe(const std::string &path);

} // namespace win32::debug
