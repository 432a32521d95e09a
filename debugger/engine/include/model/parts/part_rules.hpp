// The rules a part applies to its flag byte, its language and source files,
// and to the names and extents of its function entries.
#pragma once

#include <istring.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace part_rules {

// The flag byte after setting BITS: 0 clears 0x08 and 0x20; other bits are
// ignored while 0x08 is set. NOTE tells whether the change must be recorded.
uint8_t with_flags(uint8_t flags, uint8_t bits, bool &note);
// The flag byte of a part just loaded (0x40, and 0x08 when not yet set).
uint8_t loaded(uint8_t flags, bool &note);

// The front end's language code of a debug-data language code; 0 when none.
uint8_t language_of(uint32_t code);
constexpr uint8_t pli_language = 4;
constexpr uint8_t cobol_language = 6;

// Whether the INDEX-th (0-based) source object gets a file and a view.
bool keeps_source(uint8_t language, size_t index, bool source_test, bool named_like_base);

struct Entry_Names {
  IString short_name;
  // With the parameter list.
  IString full_name;
};
// The positions of the entries a name finds: those of that short name, and
// only when there are none, those whose full name or name and parameters fit,
// and only when there are none of those either, those whose short name ends
// in the name after "::" (with the parameters, when given, fitting).
std::vector<size_t> entries_named(const std::vector<Entry_Names> &entries, const IString &name,
                                  bool case_sensitive);

struct Entry_Extent {
  uint32_t section = 0;
  uint32_t start = 0;
  uint32_t size = 0;
};
constexpr size_t no_entry = static_cast<size_t>(-1);
// The first entry of the section that starts at the offset or holds it.
size_t entry_holding(const std::vector<Entry_Extent> &entries, uint32_t section, uint32_t offset);

// The upper-case base name of the module whose parts offer the run-time
// entry: the debugger's file-name prefix and "dmle".
IString dmle_module_name();
// The position of the run-time entry among the function names; no_entry
// when none has exactly that name.
size_t dmle_entry(const std::vector<IString> &function_names);

// The part base name whose parts offer the interpreter hooks.
constexpr const char *hook_part_name = "debug";
// Begin, end, suspend and resume among the function names, the first of
// each; no_entry where one is missing.
std::array<size_t, 4> hook_functions(const std::vector<IString> &function_names);
// Attached, started, call depth and flow value among the data symbol names,
// the first of each; no_entry where one is missing.
std::array<size_t, 4> hook_variables(const std::vector<IString> &data_names);

} // namespace part_rules
