/*
 * Keeps the last unit added for each function start, and the code ranges each unit defines;
 * foreign compares the two, so it is complete only once add has seen all units.
 */
#include "function_claims.hpp"

#include "dwarf_entry.hpp"

#include <dwarf.h>

#include <algorithm>

namespace dbgtwin {

void Function_Claims::add(Dwarf_Off unit, Dwarf_Die *subprogram) {
  Dwarf_Addr low = 0, high = 0;
  if (entry_lowpc(subprogram, &low) != 0 || low > UINT32_MAX)
    return;
  // Declarations claim the start too, but give no range below.
  units_[static_cast<uint32_t>(low)] = unit; // the last unit's
  if (!entry_has(subprogram, DW_AT_declaration) && entry_highpc(subprogram, &high) == 0 &&
      high > low && high - 1 <= UINT32_MAX)
    defined_[unit].emplace_back(low, high);
}

std::vector<Function_Claims::Code> Function_Claims::foreign(Dwarf_Off unit) const {
  std::vector<Code> out;
  auto found = defined_.find(unit);
  if (found == defined_.end())
    return out;
  for (const Code &code : found->second)
    if (!holds(unit, static_cast<uint32_t>(code.first)))
      out.push_back(code);
  // Ranges were gathered in entry order, not by address.
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace dbgtwin
