// The PE32 image of a twin: the program's loaded sections at the addresses
// the ELF gives them, the debug data in a section after them that the debug
// directory names, and the program's functions and objects as COFF symbols.
#pragma once

#include "elf_program.hpp"
#include "hll_encoding.hpp"
#include "hll_unit.hpp"
#include "twin_output.hpp"

#include <string>
#include <vector>

namespace dbgtwin {

// Where the twin's sections lie: the program's sections in address order,
// numbered from 1, then the debug section.
std::vector<Section_Place> twin_sections(const Elf_Program &program);

// The image written in file order: room for the headers, the program's
// sections, the debug data as it is made (when the twin has any), the
// symbols, and last the headers, which give the debug data's size.
class Pe_Writer {
public:
  Pe_Writer(const Elf_Program &program, bool with_debug_data, bool library = false)
      : program_(program), with_debug_data_(with_debug_data), library_(library) {}
  // Writes up to where the debug data goes; false with ERROR set when the twin cannot be made.
  bool begin(Twin_Output &out, std::string &error);
  // After DEBUG_SIZE bytes of debug data: their padding, the symbols and the headers;
  // false with ERROR set when the twin would not fit 32 bits.
  bool finish(Twin_Output &out, uint64_t debug_size, std::string &error);

private:
  struct Placed {
    std::string name;
    uint32_t rva = 0;
    uint32_t virtual_size = 0;
    uint32_t raw_offset = 0;
    uint32_t raw_size = 0;
    uint32_t characteristics = 0;
    const uint8_t *bytes = nullptr;
    uint32_t byte_count = 0;
  };
  Bytes headers(uint32_t image_end, uint32_t symbol_table, uint32_t symbol_count) const;

  const Elf_Program &program_;
  const bool with_debug_data_;
  const bool library_;         // a shared library's twin is a DLL
  std::vector<Placed> placed_; // the program's sections, then the debug section
  uint32_t headers_end_ = 0;
  uint64_t end_ = 0; // past the program's sections' addresses, from the image base
};

} // namespace dbgtwin
