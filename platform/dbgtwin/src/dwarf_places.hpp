// The records of variables whose place changes as their function runs, and
// of variables the compiler made constants: their places, or their values.
#pragma once

#include "dropped.hpp"
#include "hll_encoding.hpp"

#include <elfutils/libdw.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace dbgtwin {

// The body of DIE's placed-variable record (twin_records.hpp), its type
// TYPE, its function's frame base FRAME_BASE; none when its places cannot
// be read.
std::optional<Bytes> placed_variable(Dwarf_Die *die, uint32_t type, const char *name,
                                     const Bytes &frame_base, Dropped &dropped);

// The bytes of DIE's DW_AT_const_value in the size of its type, least significant first; none
// when it has none the records can hold (more than 8 bytes).
std::optional<Bytes> constant_value(Dwarf_Die *die);

// The body of a constant record for DIE's DW_AT_const_value, of TYPE; none
// when it has none the records can hold (more than 8 bytes).
std::optional<Bytes> constant_variable(Dwarf_Die *die, uint32_t type, const char *name);

// The parameters and variables of the function whose copy (or out-of-line
// instance) CONCRETE is that no child of CONCRETE stands for: a debugger
// lists them among the copy's, with no value; those of the function's
// blocks no child stands for among them.
std::vector<Dwarf_Die> inherited_variables(Dwarf_Die *concrete);

} // namespace dbgtwin
