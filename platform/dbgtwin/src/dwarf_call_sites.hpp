// The calls a function makes, as DWARF describes them (DW_TAG_call_site):
// where each returns, what it calls, and the values it passes in registers,
// from which a called function's entry values are found.
#pragma once

#include "hll_encoding.hpp"

#include <elfutils/libdw.h>

#include <optional>

namespace dbgtwin {

// Whether DIE is a call site, of DWARF 5 or of the GNU extension before it.
bool is_call_site(Dwarf_Die *die);

// The body of a call-site record (twin_records.hpp) for the call DIE, made
// from the function whose frame base is FRAME_BASE; none when its return
// address is not known or it passes nothing in registers.
std::optional<Bytes> call_site(Dwarf_Die *die, const Bytes &frame_base);

} // namespace dbgtwin
