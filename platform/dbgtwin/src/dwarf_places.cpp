/*
 * Turns a variable's debugging entry into the bytes of a record, either with the places it lies in
 * or with its constant value. Each builder returns nothing when the entry cannot be carried, so a
 * caller never gets a partly written record. The constant record takes its bytes from the same
 * reader that callers can use alone. A separate search finds the variables that a concrete
 * function or block leaves to its abstract origin.
 */
#include "dwarf_places.hpp"

#include "dwarf_locations.hpp"
#include "dwarf_types.hpp"

#include <dwarf.h>

#include <set>

namespace dbgtwin {

std::optional<Bytes> placed_variable(Dwarf_Die *die, uint32_t type, const char *name,
                                     const Bytes &frame_base, Dropped &dropped) {
  std::optional<Places> places = location_places(die);
  if (!places) {
    dropped.note("variables whose location list cannot be read");
    return std::nullopt;
  }
  // These three notes do not end the work: the places that were read are still written.
  if (places->some_dropped)
    dropped.note("places of variables computed by operations the twin does not carry");
  if (places->unset_inside)
    dropped.note("places of variables gcc marks not yet set inside their pieces "
                 "(DW_OP_GNU_uninit before the last operation)");
  if (places->made_up_pointer)
    dropped.note("places of pointers the compiler made up (implicit pointers)");
  // The count is written in 16 bits, so 65535 places still fit and 65536 give no record.
  if (places->places.size() > UINT16_MAX)
    return std::nullopt;
  Bytes body;
  put_var_be(body, type);
  put_name(body, name);
  put_expression(body, frame_base);
  put16(body, static_cast<uint16_t>(places->places.size()));
  for (const Place &place : places->places) {
    put32(body, place.start);
    put32(body, place.length);
    put_expression(body, place.operations);
  }
  return body;
}

// The value comes before the name here, after a length byte that is 1 to 8.
std::optional<Bytes> constant_variable(Dwarf_Die *die, uint32_t type, const char *name) {
  std::optional<Bytes> value = constant_value(die);
  if (!value)
    return std::nullopt;
  Bytes body;
  put_var_be(body, type);
  put8(body, static_cast<uint8_t>(value->size()));
  append(body, *value);
  put_name(body, name);
  return body;
}

std::optional<Bytes> constant_value(Dwarf_Die *die) {
  Dwarf_Attribute attribute;
  if (attribute_integrate(die, DW_AT_const_value, &attribute) == nullptr)
    return std::nullopt;
  Dwarf_Die type_die;
  Dwarf_Word size = 0;
  Dwarf_Attribute type_attribute;
  // The limit of 8 bytes also keeps the shift below under 64 bits.
  if (attribute_integrate(die, DW_AT_type, &type_attribute) == nullptr ||
      entry_reference(&type_attribute, &type_die) == nullptr ||
      dwarf_aggregate_size(&type_die, &size) != 0 || size == 0 || size > 8)
    return std::nullopt;
  Bytes value;
  Dwarf_Block block;
  const unsigned form = dwarf_whatform(&attribute);
  if (form == DW_FORM_block || form == DW_FORM_block1 || form == DW_FORM_block2 ||
      form == DW_FORM_block4 || form == DW_FORM_exprloc) {
    // A block is copied in the order it lies, so its length must match the type's size exactly.
    if (dwarf_formblock(&attribute, &block) != 0 || block.length != size)
      return std::nullopt;
    value.assign(block.data, block.data + block.length);
  } else {
    uint64_t bits = 0;
    if (form == DW_FORM_sdata) {
      Dwarf_Sword signed_value = 0;
      if (dwarf_formsdata(&attribute, &signed_value) != 0)
        return std::nullopt;
      bits = static_cast<uint64_t>(signed_value);
    } else {
      Dwarf_Word unsigned_value = 0;
      if (dwarf_formudata(&attribute, &unsigned_value) != 0)
        return std::nullopt;
      bits = unsigned_value;
    }
    // Lowest byte first, cut to the type's size: a signed -2 in a 4-byte type gives fe ff ff ff.
    for (Dwarf_Word i = 0; i < size; ++i)
      value.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
  return value;
}

namespace {

// Skipping an entry in NAMED skips what is inside it too, so a block the concrete side repeats
// adds none of its variables. Blocks nested past the depth limit are not entered.
void abstract_variables(Dwarf_Die *scope, const std::set<Dwarf_Off> &named,
                        std::vector<Dwarf_Die> &out, int depth) {
  Dwarf_Die child;
  for (bool more = entry_child(scope, &child) == 0; more;
       more = entry_sibling(&child, &child) == 0) {
    if (named.count(dwarf_dieoffset(&child)) != 0)
      continue;
    const int tag = dwarf_tag(&child);
    if (tag == DW_TAG_variable || tag == DW_TAG_formal_parameter)
      out.push_back(child);
    else if (tag == DW_TAG_lexical_block && depth < 32)
      abstract_variables(&child, named, out, depth + 1);
  }
}

} // namespace

std::vector<Dwarf_Die> inherited_variables(Dwarf_Die *concrete) {
  std::vector<Dwarf_Die> out;
  Dwarf_Attribute attribute;
  Dwarf_Die origin;
  if (entry_attr(concrete, DW_AT_abstract_origin, &attribute) == nullptr ||
      entry_reference(&attribute, &origin) == nullptr)
    return out;
  // Offsets of the abstract entries that the direct children of CONCRETE stand for; deeper
  // children are not looked at.
  std::set<Dwarf_Off> named;
  Dwarf_Die child;
  for (bool more = entry_child(concrete, &child) == 0; more;
       more = entry_sibling(&child, &child) == 0) {
    Dwarf_Die stands_for;
    if (entry_attr(&child, DW_AT_abstract_origin, &attribute) != nullptr &&
        entry_reference(&attribute, &stands_for) != nullptr)
      named.insert(dwarf_dieoffset(&stands_for));
  }
  abstract_variables(&origin, named, out, 0);
  return out;
}

} // namespace dbgtwin
