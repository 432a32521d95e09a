// The PE32 image of a twin: the program's loaded sections at the addresses
// the ELF gives them, the debug data in a section after them that the debug
// directory names, and the program's functions and objects as COFF symbols.
#pragma once

#include "elf_program.hpp"
#include "hll_encoding.hpp"
#include "hll_unit.hpp"

#include <string>

namespace dbgtwin {

// Where the twin's sections lie: the program's sections in address order,
// numbered from 1, then the debug section.
std::vector<Section_Place> twin_sections(const Elf_Program &program);

// The whole image; empty with ERROR set when it would not fit 32 bits.
Bytes pe_image(const Elf_Program &program, const Bytes &debug_data, std::string &error);

} // namespace dbgtwin
