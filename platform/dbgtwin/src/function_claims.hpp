// Which compilation unit holds each function of the program.
#pragma once

#include <elfutils/libdw.h>

#include <cstdint>
#include <unordered_map>

namespace dbgtwin {

// The unit that holds each function of the program: a function that several
// units describe (an inline member function of a header, whose code the link
// kept once) is the last one's, as gdb takes it.
class Function_Claims {
public:
  // Gathers the functions of every compilation unit of DWARF.
  explicit Function_Claims(Dwarf *dwarf);
  // Whether the function starting at START is the unit UNIT's (a unit's offset).
  bool holds(Dwarf_Off unit, uint32_t start) const {
    auto found = units_.find(start);
    return found == units_.end() || found->second == unit;
  }

private:
  void gather(Dwarf_Die *die, Dwarf_Off unit, int depth);
  std::unordered_map<uint32_t, Dwarf_Off> units_; // by the function's start
};

} // namespace dbgtwin
