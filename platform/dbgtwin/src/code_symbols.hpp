// The functions of a program's symbol table, by which code without debug
// data is named.
#pragma once

#include "hll_encoding.hpp"

namespace dbgtwin {

class Elf_Program;

// The table's bytes (twin_records.hpp, code_symbols); empty when the program has no function
// symbols in its code.
Bytes code_symbol_table(const Elf_Program &program);

} // namespace dbgtwin
