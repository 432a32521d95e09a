/*
 * Reads call-site entries into two outputs: call_site builds a record of the values a call passes,
 * and add_call_target adds a row of return address, caller, target and tail flag. Neither gives
 * anything when the return address is missing or exceeds 32 bits. DWARF 5's attributes are tried
 * before the GNU extension's. A callee without a code address is looked up through
 * Function_Addresses for the row, while the record carries its name instead.
 */
#include "dwarf_call_sites.hpp"

#include "dbgtwin/twin_records.hpp"
#include "dwarf_locations.hpp"
#include "dwarf_types.hpp"
#include "elf_program.hpp"

#include <dwarf.h>

namespace dbgtwin {

namespace {

// The GNU extension's tags and attributes, before DWARF 5 had its own.
constexpr int gnu_call_site = 0x4109;
constexpr int gnu_call_site_parameter = 0x410a;
constexpr unsigned gnu_call_site_value = 0x2111;
constexpr unsigned gnu_call_site_target = 0x2113;
constexpr unsigned gnu_tail_call = 0x2115;

// The byte before a record's target, telling what follows it: four bytes of address, an
// expression, a name, or nothing for unknown.
enum Target_Kind : uint8_t { unknown = 0, by_address = 1, by_expression = 2, by_name = 3 };

// The GNU extension gives the return address as the entry's low pc, read only when
// DW_AT_call_return_pc is absent.
bool return_address(Dwarf_Die *die, Dwarf_Addr &address) {
  Dwarf_Attribute attribute;
  if (entry_attr(die, DW_AT_call_return_pc, &attribute) != nullptr)
    return dwarf_formaddr(&attribute, &address) == 0;
  return entry_lowpc(die, &address) == 0;
}

// What the call calls: the function entry the DWARF names, its code, or
// the expression of the caller's frame that computes it.
void put_target(Bytes &out, Dwarf_Die *die, Dwarf_Addr at) {
  Dwarf_Attribute attribute;
  Dwarf_Die callee;
  if ((entry_attr(die, DW_AT_call_origin, &attribute) != nullptr ||
       entry_attr(die, DW_AT_abstract_origin, &attribute) != nullptr) &&
      entry_reference(&attribute, &callee) != nullptr) {
    Dwarf_Addr low = 0;
    if (entry_lowpc(&callee, &low) == 0 && low <= UINT32_MAX) {
      put8(out, by_address);
      put32(out, static_cast<uint32_t>(low));
      return;
    }
    const char *name = die_name(&callee);
    if (name != nullptr) {
      put8(out, by_name);
      put_name(out, name);
      return;
    }
  }
  // Also reached when a callee is referenced but has neither a usable address nor a name.
  for (unsigned target : {unsigned(DW_AT_call_target), gnu_call_site_target})
    if (std::optional<Bytes> expression = expression_at(die, target, at)) {
      put8(out, by_expression);
      put_expression(out, *expression);
      return;
    }
  put8(out, unknown);
}

} // namespace

// The maps' keys are views of the symbols' names, so the storage of those names must outlive this
// object.
Function_Addresses::Function_Addresses(const Elf_Program &program) {
  for (const Elf_Symbol &symbol : program.symbols()) {
    if (!symbol.function)
      continue;
    if (symbol.global) {
      global_.emplace(symbol.name, symbol.address);
      continue;
    }
    // Local functions in different units may share a name: with one at 0x1000 and another at
    // 0x2000 the entry becomes 0, and address_of then gives none. A repeat at the same address
    // changes nothing.
    auto [found, added] = local_.emplace(symbol.name, symbol.address);
    if (!added && found->second != symbol.address)
      found->second = 0;
  }
}

std::optional<uint32_t> Function_Addresses::address_of(std::string_view name) const {
  if (auto found = global_.find(name); found != global_.end())
    return found->second;
  if (auto found = local_.find(name); found != local_.end() && found->second != 0)
    return found->second;
  return std::nullopt;
}

std::optional<uint32_t> call_target(Dwarf_Die *die, const Function_Addresses *functions) {
  Dwarf_Attribute attribute;
  Dwarf_Die callee;
  if ((entry_attr(die, DW_AT_call_origin, &attribute) == nullptr &&
       entry_attr(die, DW_AT_abstract_origin, &attribute) == nullptr) ||
      entry_reference(&attribute, &callee) == nullptr)
    return std::nullopt;
  Dwarf_Addr low = 0;
  if (entry_lowpc(&callee, &low) == 0 && low <= UINT32_MAX)
    return static_cast<uint32_t>(low);
  // A declaration: the function of its linkage name, or of its name.
  const char *name = nullptr;
  // The linkage name comes first because symbol tables hold mangled names: a C++ function f() is
  // found as _Z1fv, not as f.
  if (attribute_integrate(&callee, DW_AT_linkage_name, &attribute) != nullptr)
    name = dwarf_formstring(&attribute);
  if (name == nullptr)
    name = die_name(&callee);
  if (name == nullptr || functions == nullptr)
    return std::nullopt;
  return functions->address_of(name);
}

void add_call_target(Bytes &out, Dwarf_Die *die, uint32_t caller,
                     const Function_Addresses *functions) {
  Dwarf_Addr at = 0;
  std::optional<uint32_t> target = call_target(die, functions);
  // Everything is checked before the first byte is written, so OUT never gets part of a row.
  if (!return_address(die, at) || at > UINT32_MAX || !target)
    return;
  const bool tail = entry_has(die, DW_AT_call_tail_call) || entry_has(die, gnu_tail_call);
  put32(out, static_cast<uint32_t>(at));
  put32(out, caller);
  put32(out, *target);
  put8(out, tail ? 1 : 0);
}

bool is_call_site(Dwarf_Die *die) {
  const int tag = dwarf_tag(die);
  return tag == DW_TAG_call_site || tag == gnu_call_site;
}

std::optional<Bytes> call_site(Dwarf_Die *die, const Bytes &frame_base) {
  Dwarf_Addr at = 0;
  if (!return_address(die, at) || at > UINT32_MAX)
    return std::nullopt;
  // Built apart from the body, since the count that goes before the parameters is known only after
  // the loop.
  Bytes parameters;
  uint16_t count = 0;
  Dwarf_Die child;
  for (bool more = entry_child(die, &child) == 0; more; more = entry_sibling(&child, &child) == 0) {
    const int tag = dwarf_tag(&child);
    if (tag != DW_TAG_call_site_parameter && tag != gnu_call_site_parameter)
      continue;
    // Passed in a register, or a parameter the called copy of its function
    // does not receive, named by its entry.
    std::optional<Bytes> place = expression_at(&child, DW_AT_location, at);
    std::optional<uint32_t> key;
    Dwarf_Attribute attribute;
    Dwarf_Die parameter;
    if (!place && entry_attr(&child, DW_AT_call_parameter, &attribute) != nullptr &&
        entry_reference(&attribute, &parameter) != nullptr)
      key = parameter_key(&parameter);
    // A register location is a single operation byte: 0x52 is DW_OP_reg2, written below as 2. A
    // parameter with a location elsewhere is skipped, as the key is sought only when there is no
    // location.
    const bool in_register =
        place && place->size() == 1 && (*place)[0] >= DW_OP_reg0 && (*place)[0] <= DW_OP_reg31;
    if (!in_register && !key)
      continue; // only what is passed in a register, or named, is looked for
    std::optional<Bytes> value = expression_at(&child, DW_AT_call_value, at);
    if (!value)
      value = expression_at(&child, gnu_call_site_value, at);
    // A parameter without a value tells nothing. Those past 65535 are left out, so the 16-bit
    // count cannot wrap.
    if (!value || count == UINT16_MAX)
      continue;
    if (in_register) {
      put8(parameters, static_cast<uint8_t>((*place)[0] - DW_OP_reg0));
    } else {
      // Stands where a register's number would, and says that the parameter's key follows.
      put8(parameters, records::named_parameter);
      put32(parameters, *key);
    }
    put_expression(parameters, *value);
    ++count;
  }
  // With no parameter kept there is no record, even if the target is known.
  if (count == 0)
    return std::nullopt;
  Bytes body;
  put32(body, static_cast<uint32_t>(at));
  put_expression(body, frame_base);
  put_target(body, die, at);
  put16(body, count);
  append(body, parameters);
  return body;
}

} // namespace dbgtwin
