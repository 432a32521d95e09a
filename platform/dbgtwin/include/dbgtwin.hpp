// The PE twin of an i386 ELF program built here: the image the debug engine
// reads for a program that runs under qemu-i386, with the program's sections
// at the addresses the ELF gives them and HLL debug data made from the
// program's DWARF (compilation units with their language, source files, line
// rows, procedures and blocks, parameters and locals, globals and statics,
// and the types they name).
#pragma once

#include <string>
#include <vector>

namespace dbgtwin {

struct Report {
  bool written = false;
  // Why nothing was written: "PROG is not an i386 ELF executable".
  std::string error;
  // One line for each kind of DWARF the twin does not carry.
  std::vector<std::string> warnings;
  // Why the twin written has no debug data: "PROG has no DWARF debug information".
  std::string without_debug_data;
};

// What a program without DWARF gets.
enum class Without_Dwarf {
  refused,            // no twin
  machine_level,      // a twin with the program's sections, entry and symbols only
  frames_and_symbols, // those, and the tables by which its stack is walked and its code named
};

// What the ELF file is to the program that runs: the program itself, or a
// shared library the dynamic linker loads beside it (its twin a DLL).
enum class Image_Kind { program, library };

// Whether PATH begins as an i386 ELF executable, fixed or position-independent.
bool is_i386_program(const std::string &path);

// Why the i386 ELF program PROGRAM gets a twin without debug data: "PROG has
// no DWARF debug information"; empty when it has DWARF or is no such program.
std::string without_debug_data(const std::string &program);

// Writes the twin of PROGRAM to OUTPUT: through a temporary file beside it,
// renamed to OUTPUT once complete, so OUTPUT is never left half-written.
Report write_twin(const std::string &program, const std::string &output,
                  Without_Dwarf without_dwarf = Without_Dwarf::refused,
                  Image_Kind kind = Image_Kind::program);

} // namespace dbgtwin
