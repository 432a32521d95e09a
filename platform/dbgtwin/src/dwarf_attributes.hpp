// What the type translation's files share: the codes of the type records
// they write, the attributes of DWARF entries they read, and the shapes of
// members they take apart.
#pragma once

#include "dwarf_types.hpp"

#include <dwarf.h>
#include <elfutils/libdw.h>

namespace dbgtwin {

enum Type_Code : uint8_t {
  class_code = 0x40,
  base_class_code = 0x41,
  nested_type_code = 0x43,
  member_function_code = 0x45,
  data_member_code = 0x46,
  reference_code = 0x48,
  procedure_code = 0x75,
  sized_block_code = 0x55,
  bit_field_code = 0x5C,
  user_type_code = 0x5D,
  subrange_code = 0x6F,
  array_code = 0x78,
  structure_code = 0x79,
  pointer_code = 0x7A,
  enumeration_code = 0x7B,
  list_code = 0x7F,
};

// The qualifier bytes of a list's forms.
enum List_Form : uint8_t { type_list = 1, member_names = 2, enumerators = 3, parameters = 4 };

// Type chains deeper than this are cut: they only come from broken or hostile data.
constexpr uint32_t deepest = 200;

inline bool has_children(Dwarf_Die *die, Dwarf_Die *child) { return entry_child(die, child) == 0; }

inline bool next_sibling(Dwarf_Die *die) { return entry_sibling(die, die) == 0; }

// DIE's name, empty when it has none.
inline const char *name_of(Dwarf_Die *die) {
  const char *name = die_name(die);
  return name == nullptr ? "" : name;
}

// The attributes of an entry asked for many, read in one pass: what
// dwarf_attr_integrate and dwarf_hasattr would find. An entry with an origin
// or a specification, whose attributes integrate those of another, is asked
// of the library.
class Entry_Attributes {
public:
  explicit Entry_Attributes(Dwarf_Die *die) : die_(die) {
    // Read through the entry's abbreviation where it can be: find takes the first of a name.
    if (const int count = entry_values(die, attributes_, slots); count >= 0) {
      count_ = static_cast<size_t>(count);
      exact_ = true;
      for (size_t i = 0; i < count_; ++i)
        if (attributes_[i].code == DW_AT_abstract_origin ||
            attributes_[i].code == DW_AT_specification)
          exact_ = false;
      return;
    }
    count_ = 0;
    exact_ = dwarf_getattrs(die, &Entry_Attributes::keep, this, 0) == 1 && !to_library_;
  }

  bool has(unsigned name) const {
    return exact_ ? find(name) != nullptr : entry_has(die_, name) != 0;
  }
  Dwarf_Attribute *integrate(unsigned name, Dwarf_Attribute *out) const {
    if (!exact_)
      return attribute_integrate(die_, name, out);
    const Dwarf_Attribute *found = find(name);
    if (found == nullptr)
      return nullptr;
    *out = *found;
    return out;
  }
  // The entry's own attribute NAME, as dwarf_attr finds it.
  Dwarf_Attribute *own(unsigned name, Dwarf_Attribute *out) const {
    if (!exact_)
      return entry_attr(die_, name, out);
    const Dwarf_Attribute *found = find(name);
    if (found == nullptr)
      return nullptr;
    *out = *found;
    return out;
  }
  bool unsigned_value(unsigned name, Dwarf_Word &value) const {
    Dwarf_Attribute attribute;
    return integrate(name, &attribute) != nullptr && dwarf_formudata(&attribute, &value) == 0;
  }
  bool reference(unsigned name, Dwarf_Die *out) const {
    Dwarf_Attribute attribute;
    return integrate(name, &attribute) != nullptr && entry_reference(&attribute, out) != nullptr;
  }
  // As name_of.
  const char *name() const {
    Dwarf_Attribute attribute;
    const char *text = dwarf_formstring(integrate(DW_AT_name, &attribute));
    return text == nullptr ? "" : text;
  }

private:
  static int keep(Dwarf_Attribute *attribute, void *self) {
    auto *to = static_cast<Entry_Attributes *>(self);
    const unsigned name = dwarf_whatattr(attribute);
    // An entry of more attributes than are kept is asked of the library too.
    if (name == DW_AT_abstract_origin || name == DW_AT_specification || to->count_ == slots)
      to->to_library_ = true;
    if (to->to_library_ || to->find(name) != nullptr) // the first of a name counts
      return DWARF_CB_OK;
    to->attributes_[to->count_++] = *attribute;
    return DWARF_CB_OK;
  }
  const Dwarf_Attribute *find(unsigned name) const {
    for (size_t i = 0; i < count_; ++i)
      if (attributes_[i].code == name)
        return &attributes_[i];
    return nullptr;
  }

  static constexpr size_t slots = 16;
  Dwarf_Die *die_;
  Dwarf_Attribute attributes_[slots];
  size_t count_ = 0;
  bool to_library_ = false;
  bool exact_ = false;
};

// The member offset of DW_AT_data_member_location: a constant, or the
// DW_OP_plus_uconst expression of older producers.
inline bool member_location(const Entry_Attributes &member, Dwarf_Word &offset) {
  Dwarf_Attribute attribute;
  offset = 0;
  if (member.integrate(DW_AT_data_member_location, &attribute) == nullptr)
    return true; // a union's members sit at 0
  if (dwarf_formudata(&attribute, &offset) == 0)
    return true;
  Dwarf_Op *ops = nullptr;
  size_t count = 0;
  if (dwarf_getlocation(&attribute, &ops, &count) != 0 || count != 1 ||
      ops[0].atom != DW_OP_plus_uconst)
    return false;
  offset = ops[0].number;
  return true;
}

// The structure or union an unnamed member's type (TYPE, null for none) is, through
// qualifiers; false for other types.
inline bool unnamed_aggregate(const Entry_Attributes &member, const Dwarf_Die *type,
                              Dwarf_Die *aggregate) {
  if (member.has(DW_AT_name) || type == nullptr)
    return false;
  *aggregate = *type;
  for (int hops = 0; hops < 8; ++hops) {
    switch (dwarf_tag(aggregate)) {
    case DW_TAG_structure_type:
    case DW_TAG_union_type:
      return true;
    case DW_TAG_const_type:
    case DW_TAG_volatile_type:
      if (!referenced_die(aggregate, DW_AT_type, aggregate))
        return false;
      break;
    default:
      return false;
    }
  }
  return false;
}

} // namespace dbgtwin
