// One DWARF compilation unit turned into one HLL unit: its source files and
// line rows, its procedures with their blocks, parameters and locals, its
// globals and file statics, and the types they name.
#pragma once

#include "backend_records.hpp"
#include "dropped.hpp"
#include "dwarf_call_sites.hpp"
#include "dwarf_storage.hpp"
#include "dwarf_types.hpp"
#include "function_claims.hpp"
#include "hll_unit.hpp"

#include <elfutils/libdw.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace dbgtwin {

// Whether CU was written by this system's back end, whose objects carry
// their types and symbols as HLL records beside the DWARF lines.
bool written_by_backend(Dwarf_Die *cu);

// The HLL unit of the compilation unit CU, or none when it holds neither
// code nor data; the structures it only declares take their DEFINITIONS;
// the functions CLAIMS gives other units are left out. FUNCTIONS names the
// functions that calls made in the unit call; the scopes of other units' entries it names are
// kept in SCOPES, when given.
std::optional<Hll_Subsections> translate_unit(Dwarf_Die *cu, const Section_Map &sections,
                                              Storage_Reader &storage,
                                              const Structure_Definitions &definitions,
                                              Dropped &dropped, const Function_Claims &claims,
                                              const Function_Addresses *functions = nullptr,
                                              Scope_Tables *scopes = nullptr);

// The one HLL unit of a back-end object's units CUS (one for each of its
// code sections): their lines and code, and the language, types and symbols
// of its RECORDS.
std::optional<Hll_Subsections>
translate_backend_units(const std::vector<Dwarf_Die> &cus, const Section_Map &sections,
                        Storage_Reader &storage, const Structure_Definitions &definitions,
                        Dropped &dropped, const Backend_Records &records);

} // namespace dbgtwin
