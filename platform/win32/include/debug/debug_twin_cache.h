// The debug images of i386 ELF programs: their PE twins made from DWARF.
#pragma once

#include <string>

namespace win32::debug {

// The twin of the i386 ELF program at the host path PROGRAM, made when it is
// missing or the program has changed since (without debug data when the
// program has no DWARF); empty when PROGRAM is no such program or no twin
// can be made.
std::string cached_twin(const std::string &program);
// The same for a shared library the program loads: a DLL twin, which has
// the library's call frames and symbols where it has no DWARF.
std::string cached_library_twin(const std::string &library);

} // namespace win32::debug
