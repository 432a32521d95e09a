// Which compilation unit holds each function of the program.
#pragma once

#include <elfutils/libdw.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dbgtwin {

// The unit that holds each function of the program: a function that several
// units describe (an inline member function of a header, whose code the link
// kept once) is the last one's, as gdb takes it. Gathered on the walk that
// gathers the program's structure definitions (dwarf_types.hpp).
class Function_Claims {
public:
  // Code from START to END.
  using Code = std::pair<Dwarf_Addr, Dwarf_Addr>;

  // The function SUBPROGRAM (an entry of the unit's level or of its namespaces) of the
  // compilation unit at UNIT, in the order of the units.
  void add(Dwarf_Off unit, Dwarf_Die *subprogram);
  // Whether the function starting at START is the unit UNIT's (a unit's offset).
  bool holds(Dwarf_Off unit, uint32_t start) const {
    auto found = units_.find(start);
    return found == units_.end() || found->second == unit;
  }
  // The code of the functions the unit UNIT defines that another unit claims, by start.
  std::vector<Code> foreign(Dwarf_Off unit) const;

private:
  std::unordered_map<uint32_t, Dwarf_Off> units_; // by the function's start
  // Of each unit, the code of the functions it defines.
  std::unordered_map<Dwarf_Off, std::vector<Code>> defined_;
};

} // namespace dbgtwin
