// DWARF location expressions and location lists in the terms of the twin's
// records: each expression re-encoded as the twin writes it, each list as
// the places a variable has over its code.
#pragma once

#include "hll_encoding.hpp"

#include <elfutils/libdw.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace dbgtwin {

// OPS written into OUT as a twin's expression is (twin_records.hpp), without
// its length; false when one of them is an operation the twin does not
// carry. ATTRIBUTE is where they were read, for the blocks inside them; null
// for operations of the call-frame information.
bool encode_operations(const Dwarf_Op *ops, size_t count, Dwarf_Attribute *attribute, Bytes &out);

// The key by which DW_OP_GNU_parameter_ref and a call's parameter name the
// parameter entry PARAMETER (of a function a copy of which does not receive
// it): its offset in the program's DWARF.
std::optional<uint32_t> parameter_key(Dwarf_Die *parameter);

// An expression field: the u16 length, then the operations.
void put_expression(Bytes &out, const Bytes &operations);

// One place of a variable: where it is while the code from START runs,
// LENGTH bytes of it (0: its whole scope).
struct Place {
  uint32_t start = 0;
  uint32_t length = 0;
  Bytes operations;
};

struct Places {
  std::vector<Place> places;
  // Ranges whose place the twin cannot say: the variable has no value there.
  bool some_dropped = false;
  // Ranges where the variable is a pointer the compiler made up
  // (DW_OP_implicit_pointer): it points to a value kept in no memory.
  bool made_up_pointer = false;
  // Ranges where gcc marks a piece of the value not yet set (DW_OP_GNU_uninit
  // before the last operation), where a debugger reads no value.
  bool unset_inside = false;
};

// The places DW_AT_location of DIE gives it; none when it has no such
// attribute or the list cannot be read.
std::optional<Places> location_places(Dwarf_Die *die);

// The expression the attribute ATTRIBUTE of DIE holds (a frame base, a call
// site's value or target) at ADDRESS, re-encoded; none when there is none.
std::optional<Bytes> expression_at(Dwarf_Die *die, unsigned attribute, Dwarf_Addr address);

} // namespace dbgtwin
