// The calls a function makes, as DWARF describes them (DW_TAG_call_site):
// where each returns, what it calls, and the values it passes in registers,
// from which a called function's entry values are found.
#pragma once

#include "hll_encoding.hpp"

#include <elfutils/libdw.h>

#include <optional>
#include <string_view>
#include <unordered_map>

namespace dbgtwin {

class Elf_Program;

// The addresses of the program's functions by name, for calls whose DWARF
// names the function called but not where it is (a function of another unit).
class Function_Addresses {
public:
  explicit Function_Addresses(const Elf_Program &program);
  // The address of the global function NAME, or of the one local function
  // of that name; none when there is none or several.
  std::optional<uint32_t> address_of(std::string_view name) const;

private:
  std::unordered_map<std::string_view, uint32_t> global_;
  std::unordered_map<std::string_view, uint32_t> local_; // 0 for a name of several
};

// The address of the function the call DIE calls, when the DWARF says it.
std::optional<uint32_t> call_target(Dwarf_Die *die, const Function_Addresses *functions);

// A row of the program's table of calls (twin_records.hpp, call_targets)
// for the call DIE made by the function at CALLER, added to OUT; nothing
// when its return address or target is not known.
void add_call_target(Bytes &out, Dwarf_Die *die, uint32_t caller,
                     const Function_Addresses *functions);

// Whether DIE is a call site, of DWARF 5 or of the GNU extension before it.
bool is_call_site(Dwarf_Die *die);

// The body of a call-site record (twin_records.hpp) for the call DIE, made
// from the function whose frame base is FRAME_BASE; none when its return
// address is not known or it passes nothing in registers.
std::optional<Bytes> call_site(Dwarf_Die *die, const Bytes &frame_base);

} // namespace dbgtwin
