// C++ classes, structures and unions as the HLL class records carry them: a
// class record whose item list holds its base classes, data members (static
// ones with the name their storage is found by), member functions and nested
// types, in the order the DWARF gives them.
#include "dbgtwin/twin_records.hpp"
#include "dwarf_attributes.hpp"
#include "dwarf_places.hpp"
#include "dwarf_types.hpp"

#include <dwarf.h>

namespace dbgtwin {

namespace {

constexpr uint8_t virtual_base_code = records::virtual_base;

// The class record's qualifier bit 0: a union.
constexpr uint8_t union_class = 1;
// Data member flag bit 0: a static member.
constexpr uint8_t static_member_flag = 1;
// Member-function flag bits: static, virtual, const, volatile, a virtual-table
// slot follows.
enum : uint8_t {
  static_function = 1,
  virtual_function = 2,
  const_function = 4,
  volatile_function = 8,
  slot_follows = 0x10,
};

// Access forms: 0 private, 1 protected, 2 public. A class's members are
// private unless the DWARF says otherwise, a structure's and a union's public.
uint8_t access_of(Dwarf_Attribute *found, bool is_class) {
  Dwarf_Word access = 0;
  if (found == nullptr || dwarf_formudata(found, &access) != 0)
    return is_class ? 0 : 2;
  switch (access) {
  case DW_ACCESS_private:
    return 0;
  case DW_ACCESS_protected:
    return 1;
  default:
    return 2;
  }
}

uint8_t access_of(Dwarf_Die *die, bool is_class) {
  Dwarf_Attribute attribute;
  return access_of(entry_attr(die, DW_AT_accessibility, &attribute), is_class);
}

// dwarf_getlocation of a member's attribute, which may be of a definition in the program's handle
// that threads translating units read at once: the library keeps the expressions it read in
// the unit.
int shared_location(Dwarf_Attribute *attribute, Dwarf_Op **ops, size_t *count) {
  const std::lock_guard<std::mutex> lock(library_lock());
  return dwarf_getlocation(attribute, ops, count);
}

// The distance g++'s location of a virtual base gives: the object's offset
// of its base read DISTANCE bytes before where its virtual-table pointer
// points (DW_OP_dup, DW_OP_deref, DISTANCE, DW_OP_minus, DW_OP_deref,
// DW_OP_plus).
bool virtual_base_distance(Dwarf_Attribute *location, Dwarf_Word &distance) {
  Dwarf_Op *ops = nullptr;
  size_t count = 0;
  if (shared_location(location, &ops, &count) != 0 || count != 6 || ops[0].atom != DW_OP_dup ||
      ops[1].atom != DW_OP_deref || ops[3].atom != DW_OP_minus || ops[4].atom != DW_OP_deref ||
      ops[5].atom != DW_OP_plus)
    return false;
  if (ops[2].atom >= DW_OP_lit0 && ops[2].atom <= DW_OP_lit31)
    distance = ops[2].atom - DW_OP_lit0;
  else if (ops[2].atom == DW_OP_constu || ops[2].atom == DW_OP_const1u ||
           ops[2].atom == DW_OP_const2u || ops[2].atom == DW_OP_const4u)
    distance = ops[2].number;
  else
    return false;
  return true;
}

} // namespace

namespace {

// The first child of SUBPROGRAM when it is an artificial parameter (the object's pointer).
bool artificial_first(Dwarf_Die *subprogram, Dwarf_Die *child) {
  return has_children(subprogram, child) && dwarf_tag(child) == DW_TAG_formal_parameter &&
         entry_has(child, DW_AT_artificial);
}

// Through the type of a member function's object pointer (qualifiers, the pointer, its
// qualifiers): whether the object is const and volatile.
void pointed_qualifiers(Dwarf_Die *pointer, bool &is_const, bool &is_volatile) {
  // The pointer may be const itself (a lambda's __closure).
  Dwarf_Die type = *pointer;
  for (int hops = 0; hops < 4 && (dwarf_tag(&type) == DW_TAG_const_type ||
                                  dwarf_tag(&type) == DW_TAG_volatile_type);
       ++hops)
    if (!referenced_die(&type, DW_AT_type, &type))
      return;
  if (dwarf_tag(&type) != DW_TAG_pointer_type || !referenced_die(&type, DW_AT_type, &type))
    return;
  for (int hops = 0; hops < 4; ++hops) {
    const int tag = dwarf_tag(&type);
    if (tag == DW_TAG_const_type)
      is_const = true;
    else if (tag == DW_TAG_volatile_type)
      is_volatile = true;
    else
      return;
    if (!referenced_die(&type, DW_AT_type, &type))
      return;
  }
}

} // namespace

void object_qualifiers(Dwarf_Die *subprogram, bool &is_const, bool &is_volatile) {
  is_const = is_volatile = false;
  Dwarf_Die object;
  if (!referenced_die(subprogram, DW_AT_object_pointer, &object) &&
      !artificial_first(subprogram, &object))
    return;
  Dwarf_Die type;
  if (referenced_die(&object, DW_AT_type, &type))
    pointed_qualifiers(&type, is_const, is_volatile);
}

namespace {

bool is_type_tag(int tag) {
  return tag == DW_TAG_structure_type || tag == DW_TAG_class_type || tag == DW_TAG_union_type ||
         tag == DW_TAG_enumeration_type || tag == DW_TAG_typedef;
}

} // namespace

struct Type_Translator::Class_Items {
  Bytes list; // type indices
  uint16_t count = 0;
  void add(uint32_t index) {
    put_var_be(list, index);
    ++count;
  }
};

uint32_t Type_Translator::class_type(Dwarf_Die *die) {
  const bool is_union = dwarf_tag(die) == DW_TAG_union_type;
  const bool is_class = dwarf_tag(die) == DW_TAG_class_type;
  const std::string name = type_name(die);
  // A class this unit declares, defined in another: one record for the declaration and the
  // definition, which the unit's types may name too (a base class of a class defined there).
  const Dwarf_Off declared = dwarf_dieoffset(die);
  Dwarf_Die definition;
  if (definitions_.find(die, names_, &definition)) {
    die = &definition;
    if (const uint32_t *found = done_.find(dwarf_dieoffset(die))) {
      const uint32_t index = *found;
      done_.emplace(declared, index);
      return index;
    }
  }
  const uint32_t index = unit_.reserve_type();
  done_.emplace(declared, index);
  done_.emplace(dwarf_dieoffset(die), index);
  const bool declared_only = entry_has(die, DW_AT_declaration);
  uint32_t item_list = 0;
  uint16_t count = 0;
  if (!declared_only) {
    Class_Items items;
    add_class_items(die, 0, index, is_class, items);
    item_list = unit_.add_type(list_code, type_list, items.list);
    count = items.count;
  }
  Bytes &body = fresh_body();
  put32(body, declared_only ? 0 : static_cast<uint32_t>(type_size(die)));
  put16(body, count);
  put_var_be(body, item_list);
  put_name(body, name);
  unit_.set_type(index, class_code, is_union ? union_class : 0, body);
  if (!name.empty())
    classes_.emplace_back(index, name);
  return index;
}

void Type_Translator::add_class_items(Dwarf_Die *die, Dwarf_Word base, uint32_t index,
                                      bool is_class, Class_Items &items) {
  Dwarf_Die child;
  for (bool more = has_children(die, &child); more; more = next_sibling(&child)) {
    const int tag = dwarf_tag(&child);
    if (items.count == 0xFFFF) {
      dropped_.note("members beyond the readers' limits");
      return;
    }
    if (tag == DW_TAG_inheritance) {
      if (const uint32_t made = base_class(&child, is_class))
        items.add(made);
      continue;
    }
    if (tag == DW_TAG_subprogram) {
      if (const uint32_t made = member_function_record(&child, is_class))
        items.add(made);
      continue;
    }
    if (is_type_tag(tag)) {
      // A nested type: named with the class's name before its own.
      if (die_name(&child) == nullptr && tag != DW_TAG_enumeration_type)
        continue;
      const uint8_t access = access_of(&child, is_class);
      const uint32_t nested = index_of(&child);
      Bytes &body = fresh_body();
      put8(body, access);
      put_var_be(body, nested);
      put_var_be(body, index);
      items.add(unit_.add_type(nested_type_code, 0, body));
      continue;
    }
    if (tag == DW_TAG_variable) { // a static member, as DWARF 5 has it
      if (const uint32_t made = static_member(&child, is_class))
        items.add(made);
      continue;
    }
    if (tag != DW_TAG_member)
      continue;
    const Entry_Attributes member(&child);
    if (member.has(DW_AT_external) || member.has(DW_AT_declaration)) {
      if (const uint32_t made = static_member(&child, is_class))
        items.add(made);
      continue;
    }
    Dwarf_Word offset = 0;
    if (!member_location(member, offset)) {
      dropped_.note("members at computed locations");
      continue;
    }
    // The members of an unnamed structure or union member are the class's own.
    Dwarf_Die type_die;
    Dwarf_Die *type = member.reference(DW_AT_type, &type_die) ? &type_die : nullptr;
    if (Dwarf_Die aggregate; unnamed_aggregate(member, type, &aggregate)) {
      if (depth_ >= deepest) {
        dropped_.note("type chains deeper than 200 levels");
        continue;
      }
      ++depth_;
      add_class_items(&aggregate, base + offset, index, is_class, items);
      --depth_;
      continue;
    }
    if (const uint32_t made = data_member(&child, base, is_class))
      items.add(made);
  }
}

uint32_t Type_Translator::base_class(Dwarf_Die *inheritance, bool is_class) {
  Dwarf_Die base_die;
  if (!referenced_die(inheritance, DW_AT_type, &base_die))
    return 0;
  const uint32_t base = index_of(&base_die);
  const uint8_t access = access_of(inheritance, is_class);
  Dwarf_Attribute location;
  Dwarf_Word offset = 0, distance = 0;
  Bytes &body = fresh_body();
  if (entry_attr(inheritance, DW_AT_data_member_location, &location) != nullptr &&
      dwarf_formudata(&location, &offset) != 0) {
    Dwarf_Op *ops = nullptr;
    size_t count = 0;
    if (shared_location(&location, &ops, &count) == 0 && count == 1 &&
        ops[0].atom == DW_OP_plus_uconst) {
      offset = ops[0].number; // as older producers give it
    } else if (virtual_base_distance(&location, distance)) {
      put8(body, access);
      put_var_be(body, base);
      put_number(body, static_cast<int64_t>(distance & 0xFFFFFFFF));
      return unit_.add_type(virtual_base_code, 0, body);
    } else {
      dropped_.note("base classes at computed locations");
      return 0;
    }
  }
  put8(body, access);
  put_var_be(body, base);
  put_number(body, static_cast<int64_t>(offset & 0xFFFFFFFF));
  // Qualifier bit 0: a virtual base found as the record's offset says.
  Dwarf_Word virtuality = 0;
  const uint8_t qualifier = entry_attr(inheritance, DW_AT_virtuality, &location) != nullptr &&
                                    dwarf_formudata(&location, &virtuality) == 0 &&
                                    virtuality != DW_VIRTUALITY_none
                                ? 1
                                : 0;
  return unit_.add_type(base_class_code, qualifier, body);
}

uint32_t Type_Translator::data_member(Dwarf_Die *die, Dwarf_Word base, bool is_class) {
  const Entry_Attributes member(die);
  Dwarf_Word offset = 0;
  member_location(member, offset);
  offset += base;
  Dwarf_Die type_die;
  Dwarf_Die *type = member.reference(DW_AT_type, &type_die) ? &type_die : nullptr;
  const uint32_t member_type = this->member_type(member, type, base, offset);
  if (offset > 0xFFFFFFFF) {
    dropped_.note("members beyond the readers' limits");
    return 0;
  }
  Dwarf_Attribute accessibility;
  const uint8_t access = access_of(member.own(DW_AT_accessibility, &accessibility), is_class);
  Bytes &body = fresh_body();
  put8(body, access);
  put_var_be(body, member_type);
  put_number(body, static_cast<int64_t>(offset));
  put_name(body, "");
  put_name(body, member.name());
  return unit_.add_type(data_member_code, 0, body);
}

uint32_t Type_Translator::static_member(Dwarf_Die *die, bool is_class) {
  // Found by the name the definition of its storage has: its qualified name.
  const std::string storage = names_.qualified(die);
  const uint32_t type = type_of(die);
  const uint8_t access = access_of(die, is_class);
  // A constant the class gives the value of has no storage: the value is the member's.
  if (entry_has(die, DW_AT_const_value))
    if (std::optional<Bytes> value = constant_value(die)) {
      Bytes &body = fresh_body();
      put8(body, access);
      put_var_be(body, type);
      put_name(body, storage);
      put_name(body, name_of(die));
      put8(body, static_cast<uint8_t>(value->size()));
      append(body, *value);
      return unit_.add_type(records::constant_member, 0, body);
    }
  Bytes &body = fresh_body();
  put8(body, access);
  put_var_be(body, type);
  put_number(body, 0);
  put_name(body, storage);
  put_name(body, name_of(die));
  return unit_.add_type(data_member_code, static_member_flag, body);
}

uint32_t Type_Translator::member_function_record(Dwarf_Die *subprogram, bool is_class) {
  const Dwarf_Off at = dwarf_dieoffset(subprogram);
  if (const uint32_t *found = member_functions_.find(at))
    return *found;
  const uint32_t function = procedure_type(subprogram);
  // As object_qualifiers and whether the function has an object pointer, the first child read
  // once; the member functions of a class share its pointer types, each taken apart once.
  bool is_const = false, is_volatile = false;
  Dwarf_Die first;
  const bool artificial = artificial_first(subprogram, &first);
  Dwarf_Die object, type;
  const bool pointed = referenced_die(subprogram, DW_AT_object_pointer, &object);
  if (!pointed && artificial)
    object = first;
  if ((pointed || artificial) && referenced_die(&object, DW_AT_type, &type)) {
    const Dwarf_Off pointer = dwarf_dieoffset(&type);
    if (const uint32_t *known = object_types_.find(pointer)) {
      is_const = (*known & 1) != 0;
      is_volatile = (*known & 2) != 0;
    } else {
      pointed_qualifiers(&type, is_const, is_volatile);
      object_types_.emplace(pointer, (is_const ? 1u : 0u) | (is_volatile ? 2u : 0u));
    }
  }
  uint8_t qualifier = 0;
  if (!entry_has(subprogram, DW_AT_object_pointer) && !artificial)
    qualifier |= static_function;
  // The declaration's own attributes in one read.
  const Entry_Attributes entry(subprogram);
  Dwarf_Word virtuality = 0;
  Dwarf_Attribute attribute;
  if (entry.own(DW_AT_virtuality, &attribute) != nullptr &&
      dwarf_formudata(&attribute, &virtuality) == 0 && virtuality != DW_VIRTUALITY_none)
    qualifier |= virtual_function;
  if (is_const)
    qualifier |= const_function;
  if (is_volatile)
    qualifier |= volatile_function;
  Dwarf_Word slot = 0;
  Dwarf_Op *ops = nullptr;
  size_t count = 0;
  const bool has_slot = entry.own(DW_AT_vtable_elem_location, &attribute) != nullptr &&
                        shared_location(&attribute, &ops, &count) == 0 && count == 1 &&
                        ops[0].atom == DW_OP_constu;
  if (has_slot) {
    slot = ops[0].number;
    qualifier |= slot_follows;
  }
  Bytes &body = fresh_body();
  put8(body, access_of(entry.own(DW_AT_accessibility, &attribute), is_class));
  put8(body, 0);
  put_var_be(body, function);
  if (has_slot)
    put_number(body, static_cast<int64_t>(slot & 0x7FFFFFFF));
  put_name(body, entry.name());
  const uint32_t made = unit_.add_type(member_function_code, qualifier, body);
  member_functions_.emplace(at, made);
  return made;
}

uint32_t Type_Translator::member_function(Dwarf_Die *class_die, Dwarf_Die *declaration) {
  index_of(class_die);
  // A class defined in another unit lists that unit's declarations: this
  // unit's own is given a record of its own.
  return member_function_record(declaration, dwarf_tag(class_die) == DW_TAG_class_type);
}

} // namespace dbgtwin
