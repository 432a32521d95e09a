#include "function_claims.hpp"

#include "dwarf_attributes.hpp"

#include <dwarf.h>

namespace dbgtwin {

Function_Claims::Function_Claims(Dwarf *dwarf) {
  Dwarf_CU *unit = nullptr;
  Dwarf_Die cu;
  while (dwarf_get_units(dwarf, unit, &unit, nullptr, nullptr, &cu, nullptr) == 0)
    if (dwarf_tag(&cu) == DW_TAG_compile_unit)
      gather(&cu, dwarf_dieoffset(&cu), 0);
}

void Function_Claims::gather(Dwarf_Die *die, Dwarf_Off unit, int depth) {
  Dwarf_Die child;
  for (bool more = has_children(die, &child) && depth < 64; more; more = next_sibling(&child)) {
    const int tag = dwarf_tag(&child);
    Dwarf_Addr low = 0;
    if (tag == DW_TAG_namespace)
      gather(&child, unit, depth + 1);
    else if (tag == DW_TAG_subprogram && dwarf_lowpc(&child, &low) == 0 && low <= UINT32_MAX)
      units_[static_cast<uint32_t>(low)] = unit; // the last unit's
  }
}

} // namespace dbgtwin
