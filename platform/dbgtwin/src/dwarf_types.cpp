/*
 * Translates DWARF type entries into the numbered type records of a unit, and finds the
 * definitions of types that a unit only declares. Requests enter through type_of or index_of,
 * which remembers an entry's index by its offset and hands new entries to translate. That picks a
 * builder by tag, and the builders call back for the types they refer to. Pointers, typedefs,
 * structures and enumerations reserve and remember their index before going deeper, which ends
 * cycles. Structure_Definitions is filled by one walk over the program's units, which also claims
 * functions and records scopes; structure looks definitions up in it.
 */
#include "dwarf_types.hpp"

#include "dbgtwin/twin_records.hpp"
#include "dwarf_attributes.hpp"

#include <dwarf.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dbgtwin {

namespace {

bool unsigned_attribute(Dwarf_Die *die, unsigned name, Dwarf_Word &value) {
  Dwarf_Attribute attribute;
  // A missing attribute leaves VALUE as it was, so callers set their default first.
  return attribute_integrate(die, name, &attribute) != nullptr &&
         dwarf_formudata(&attribute, &value) == 0;
}

void put_index(Bytes &out, uint32_t index) { put_var_be(out, index); }

// The primitive code of an integral type of SIZE bytes; 0 for other sizes.
uint32_t integral_code(int size, bool unsigned_type) {
  switch (size) {
  case 1:
    return unsigned_type ? primitive_unsigned_char : primitive_char;
  case 2:
    return unsigned_type ? primitive_unsigned_short : primitive_short;
  case 4:
    return unsigned_type ? primitive_unsigned_long : primitive_long;
  case 8:
    return unsigned_type ? primitive_unsigned_long_long : primitive_long_long;
  default:
    return 0;
  }
}

} // namespace

unsigned origin_attribute(Dwarf_Die *die) { return entry_origin(die); }

Dwarf_Attribute *attribute_integrate(Dwarf_Die *die, unsigned name, Dwarf_Attribute *result) {
  return entry_integrate(die, name, result);
}

const char *die_name(Dwarf_Die *die) {
  Dwarf_Attribute attribute;
  // An entry without a name passes null on, which dwarf_formstring answers with null; callers have
  // to test for it.
  return dwarf_formstring(attribute_integrate(die, DW_AT_name, &attribute));
}

bool referenced_die(Dwarf_Die *die, unsigned attribute, Dwarf_Die *out) {
  Dwarf_Attribute found;
  return attribute_integrate(die, attribute, &found) != nullptr &&
         entry_reference(&found, out) != nullptr;
}

Dwarf_Word type_size(Dwarf_Die *type) {
  Dwarf_Word size = 0;
  switch (dwarf_tag(type)) {
  case DW_TAG_typedef:
  case DW_TAG_const_type:
  case DW_TAG_volatile_type:
  case DW_TAG_restrict_type:
  case DW_TAG_atomic_type:
  case DW_TAG_immutable_type:
  case DW_TAG_packed_type:
  case DW_TAG_shared_type:
  case DW_TAG_invalid:
    break; // the library peels these off first
  default:
    // The size the entry gives, which the library takes first, read through its abbreviation.
    if (Dwarf_Attribute attribute; attribute_integrate(type, DW_AT_byte_size, &attribute))
      return dwarf_formudata(&attribute, &size) == 0 ? size : 0;
  }
  // Reached for the peeled tags and for entries that state no size, such as arrays, whose size the
  // library works out from element and bounds. A size that cannot be found is 0.
  return dwarf_aggregate_size(type, &size) == 0 ? size : 0;
}

bool is_unsigned(Dwarf_Die *type) {
  Dwarf_Die at = *type;
  // Follows typedefs, qualifiers and enumerations down to the type that settles the sign: a
  // typedef of const unsigned int takes two hops to its base type. The limit keeps a chain of
  // references that loops from running for ever; such a chain counts as signed.
  for (int hops = 0; hops < 64; ++hops) {
    int tag = dwarf_tag(&at);
    if (tag == DW_TAG_base_type) {
      Dwarf_Word encoding = 0;
      unsigned_attribute(&at, DW_AT_encoding, encoding);
      return encoding == DW_ATE_unsigned || encoding == DW_ATE_unsigned_char ||
             encoding == DW_ATE_boolean || encoding == DW_ATE_UTF;
    }
    if (tag == DW_TAG_pointer_type)
      return true;
    Dwarf_Die next;
    if (!referenced_die(&at, DW_AT_type, &next))
      return tag == DW_TAG_enumeration_type; // an enumeration of no stated type
    at = next;
  }
  return false;
}

uint32_t Type_Translator::type_of(Dwarf_Die *die) {
  Dwarf_Die type;
  // In DWARF a missing DW_AT_type stands for void, as in a void pointer or a function that returns
  // nothing.
  return referenced_die(die, DW_AT_type, &type) ? index_of(&type) : uint32_t{primitive_void};
}

uint32_t Type_Translator::index_of(Dwarf_Die *type) {
  if (type == nullptr)
    return primitive_void;
  Dwarf_Off offset = dwarf_dieoffset(type);
  if (const uint32_t *found = done_.find(offset))
    return *found;
  // The void given here is not remembered for this entry, so the same type reached later by a
  // shorter path is still translated in full.
  if (depth_ >= deepest) {
    dropped_.note("type chains deeper than 200 levels");
    return primitive_void;
  }
  ++depth_;
  uint32_t index = translate(type);
  --depth_;
  // Builders that reserve their index have already entered this same index under this offset; for
  // the others this is the first entry.
  done_.emplace(offset, index);
  return index;
}

uint32_t Type_Translator::translate(Dwarf_Die *die) {
  switch (dwarf_tag(die)) {
  case DW_TAG_base_type:
    return base_type(die);
  case DW_TAG_pointer_type:
    return referring(die, pointer_code, 1, false); // qualifier 1: a 32-bit pointer
  case DW_TAG_reference_type:
  case DW_TAG_rvalue_reference_type:
    return referring(die, reference_code, 0, false);
  case DW_TAG_const_type:
  case DW_TAG_volatile_type:
  case DW_TAG_restrict_type:
  case DW_TAG_atomic_type:
    // The readers have no qualified types: the qualifier is left out.
    dropped_.note("const, volatile and restrict qualifiers");
    // A const int gets the very index of int: no record is made, and a qualifier with no type
    // under it gives void.
    return type_of(die);
  case DW_TAG_typedef:
    return referring(die, user_type_code, 0, true);
  case DW_TAG_structure_type:
  case DW_TAG_union_type:
  case DW_TAG_class_type:
    return names_.cplusplus() ? class_type(die) : structure(die);
  case DW_TAG_enumeration_type:
    return enumeration(die);
  case DW_TAG_array_type:
    return array(die);
  case DW_TAG_subroutine_type:
    return subroutine(die);
  case DW_TAG_unspecified_type:
    return primitive_void;
  default:
    return sized_block(die, "types of other kinds");
  }
}

uint32_t Type_Translator::base_type(Dwarf_Die *die) {
  Dwarf_Word encoding = 0;
  unsigned_attribute(die, DW_AT_encoding, encoding);
  int size = dwarf_bytesize(die);
  // A boolean gets a record of its own that carries its size. One without a usable size falls
  // through to the switch, where integral_code finds no match and a sized block results.
  if (encoding == DW_ATE_boolean && size > 0) {
    Bytes &body = fresh_body();
    put_number(body, size);
    return unit_.add_type(records::boolean_type, 0, body);
  }
  uint32_t code = 0;
  switch (encoding) {
  case DW_ATE_signed:
  case DW_ATE_signed_char:
    code = integral_code(size, false);
    break;
  case DW_ATE_unsigned:
  case DW_ATE_unsigned_char:
  case DW_ATE_boolean:
  case DW_ATE_UTF:
    code = integral_code(size, true);
    break;
  case DW_ATE_float:
    if (size == 4)
      code = primitive_float;
    else if (size == 8)
      code = primitive_double;
    else if (size == 10 || size == 12 || size == 16)
      code = primitive_long_double;
    break;
  }
  // Code 0 means that nothing fits, as for a 16-byte integer; the type then survives only as a
  // block of its size.
  return code != 0 ? code : sized_block(die, "base types of other encodings and sizes");
}

uint32_t Type_Translator::sized_block(Dwarf_Die *die, const char *kind) {
  dropped_.note(kind);
  Bytes &body = fresh_body();
  put_number(body, static_cast<int64_t>(type_size(die) & 0xFFFFFFFF));
  return unit_.add_type(sized_block_code, 0, body);
}

uint32_t Type_Translator::referring(Dwarf_Die *die, uint8_t code, uint8_t qualifier, bool named) {
  // The index is known before the named type is translated: that type may
  // name this one, as a structure names a pointer to itself.
  uint32_t index = unit_.reserve_type();
  done_.emplace(dwarf_dieoffset(die), index);
  // The named type is translated before this record's body is begun, since that translation takes
  // bodies of its own from fresh_body.
  const uint32_t named_type = type_of(die);
  Bytes &body = fresh_body();
  put_index(body, named_type);
  if (named)
    put_type_name(body, die);
  unit_.set_type(index, code, qualifier, body);
  return index;
}

// OFFSET is both input and output. It comes in as the member's byte offset with BASE already
// included, and for a bit field it leaves as the byte that holds the field's first bit. An
// ordinary member's offset is not changed.
uint32_t Type_Translator::member_type(const Entry_Attributes &member, Dwarf_Die *type,
                                      Dwarf_Word base, Dwarf_Word &offset) {
  Dwarf_Word bit_size = 0;
  if (!member.unsigned_value(DW_AT_bit_size, bit_size) || bit_size == 0)
    return type != nullptr ? index_of(type) : uint32_t{primitive_void};
  Dwarf_Word first_bit = 0;
  // This offset replaces OFFSET altogether, so BASE has to be added again, in bits. A field at bit
  // 35 of an unnamed structure placed at byte 8 is at 35 + 64 = 99, which is byte 12, bit 3.
  if (member.unsigned_value(DW_AT_data_bit_offset, first_bit)) {
    // Counted from the member's aggregate start, least significant bit first.
    first_bit += base * 8;
  } else {
    Dwarf_Word big_endian_offset = 0, storage = 0;
    member.unsigned_value(DW_AT_bit_offset, big_endian_offset);
    if (!member.unsigned_value(DW_AT_byte_size, storage))
      storage = type != nullptr ? type_size(type) : 0;
    // The older form counts from the most significant bit of the storage unit. For a 5-bit field
    // with DW_AT_bit_offset 24 in a 4-byte unit at byte 4, this gives 32 + 32 - 24 - 5 = 35, which
    // is byte 4, bit 3.
    first_bit = offset * 8 + storage * 8 - big_endian_offset - bit_size;
  }
  offset = first_bit / 8;
  return bit_field(type, static_cast<uint32_t>(first_bit % 8), static_cast<uint32_t>(bit_size));
}

uint32_t Type_Translator::bit_field(Dwarf_Die *type, uint32_t bit_offset, uint32_t bit_size) {
  // The sign is taken from the underlying type, because the record's type index alone may name an
  // enumeration or a typedef.
  bool unsigned_field = type != nullptr && is_unsigned(type);
  // The field's own type, so that a field of an enumeration shows its enumerators.
  const uint32_t field_type = type != nullptr ? index_of(type) : uint32_t{primitive_void};
  Bytes &body = fresh_body();
  put8(body, static_cast<uint8_t>(bit_offset));
  put_number(body, bit_size);
  put_index(body, field_type);
  // Qualifier bit 8: the field's value is unsigned.
  return unit_.add_type(bit_field_code, unsigned_field ? 8 : 0, body);
}

// BASE is where DIE starts within the outermost aggregate, and LISTS collects for all levels. A
// member at 4 inside an unnamed union at 8 is therefore listed at 12, beside the outer structure's
// own members.
void Type_Translator::add_members(Dwarf_Die *die, Dwarf_Word base, Member_Lists &lists) {
  Dwarf_Die child;
  for (bool more = has_children(die, &child); more; more = next_sibling(&child)) {
    int tag = dwarf_tag(&child);
    if (tag == DW_TAG_subprogram) {
      dropped_.note("member functions");
      continue;
    }
    if (tag == DW_TAG_inheritance) {
      dropped_.note("base classes");
      continue;
    }
    if (tag != DW_TAG_member)
      continue;
    const Entry_Attributes member(&child);
    if (member.has(DW_AT_external) || member.has(DW_AT_declaration)) {
      dropped_.note("static members");
      continue;
    }
    Dwarf_Word offset = 0;
    if (!member_location(member, offset)) {
      dropped_.note("members at computed locations");
      continue;
    }
    offset += base;
    Dwarf_Die type_die;
    Dwarf_Die *type = member.reference(DW_AT_type, &type_die) ? &type_die : nullptr;
    // The members of an unnamed structure or union are the enclosing one's
    // (C11): the records name no member without a name.
    if (Dwarf_Die aggregate; unnamed_aggregate(member, type, &aggregate)) {
      // This recursion does not pass through index_of, so it counts its own levels against the
      // same limit.
      if (depth_ >= deepest) {
        dropped_.note("type chains deeper than 200 levels");
        continue;
      }
      ++depth_;
      add_members(&aggregate, offset, lists);
      --depth_;
      continue;
    }
    const uint32_t member_type = this->member_type(member, type, base, offset);
    // The count is written in 16 bits and the offset has to fit in 32. The test comes after
    // member_type because a bit field's offset is settled only there.
    if (lists.count == 0xFFFF || offset > 0xFFFFFFFF) {
      dropped_.note("members beyond the readers' limits");
      continue;
    }
    // The two lists run in parallel: the nth type belongs to the nth name and offset. Every test
    // that can skip a member therefore comes before this line, and the count grows with both.
    put_index(lists.types, member_type);
    put_name(lists.names, member.name());
    put_number(lists.names, static_cast<int64_t>(offset));
    ++lists.count;
  }
}

namespace {

bool is_aggregate_tag(int tag) {
  return tag == DW_TAG_structure_type || tag == DW_TAG_union_type || tag == DW_TAG_class_type;
}

// 0 for a structure, 1 for a union, 2 for a class.
size_t aggregate_kind(int tag) {
  return tag == DW_TAG_structure_type ? 0 : tag == DW_TAG_union_type ? 1 : 2;
}

} // namespace

// Walks all units once. The prefix given to gather also tells it the language: "::" for C++ and an
// empty one for others. AFTER_UNIT runs when a unit's entries have been gathered, and SCOPES gets
// entries only for C++ units.
Structure_Definitions::Structure_Definitions(Dwarf *dwarf, Function_Claims &claims,
                                             const std::function<void(Dwarf_Off)> &after_unit,
                                             Scope_Tables *scopes) {
  Dwarf_CU *unit = nullptr;
  Dwarf_Die cu;
  while (dwarf_get_units(dwarf, unit, &unit, nullptr, nullptr, &cu, nullptr) == 0) {
    // The functions of compilation units are claimed on the same walk.
    Gathering gathering{dwarf_dieoffset(&cu),
                        dwarf_tag(&cu) == DW_TAG_compile_unit ? &claims : nullptr};
    const bool cplusplus = is_cplusplus_unit(&cu);
    const Scope_Walk scope{scopes != nullptr && cplusplus ? &scopes->walked(gathering.unit) : nullptr,
                           0, ~Dwarf_Off{0}};
    gather(gathering, &cu, cplusplus ? "::" : "", 0, true, scope);
    if (after_unit)
      after_unit(gathering.unit);
  }
}

// Visits the children of DIE and descends only where something is still wanted: definitions,
// function claims or scopes. DEFINITIONS is false below a point where definitions are no longer
// collected but the other two still are. PREFIX is the qualified name of the enclosing scopes.
void Structure_Definitions::gather(const Gathering &gathering, Dwarf_Die *die,
                                   const std::string &prefix, int depth, bool definitions,
                                   const Scope_Walk &scope) {
  // Namespaces and classes nested deeper than this come only from broken data.
  constexpr int deepest_scope = 64;
  const bool cplusplus = !prefix.empty();
  // Functions are claimed at the unit's level and in its namespaces, as deep as these go.
  const bool claims = gathering.claims != nullptr && depth < deepest_scope;
  Dwarf_Die child, sibling;
  for (bool more = has_children(die, &child); more; child = sibling) {
    // The sibling once: how far it is tells how much a definition holds.
    more = entry_sibling(&child, &sibling) == 0;
    const int tag = dwarf_tag(&child);
    if (claims && tag == DW_TAG_subprogram)
      gathering.claims->add(gathering.unit, &child);
    const bool inner_definitions =
        definitions && cplusplus && depth < deepest_scope &&
        (tag == DW_TAG_namespace || (is_aggregate_tag(tag) && entry_has(&child, DW_AT_name)));
    // Classes are left out, so member functions inside a class body are not claimed by this walk.
    const bool inner_claims = claims && tag == DW_TAG_namespace && depth + 1 < deepest_scope;
    // A namespace, and a class of a name (its own or its declaration's), is a scope of its
    // members' names; the scopes inside are gathered as deep as Scope_Names gathers them.
    const bool is_scope =
        scope.scopes != nullptr && (tag == DW_TAG_namespace || is_aggregate_tag(tag));
    const char *name = inner_definitions || is_scope ? die_name(&child) : nullptr;
    Scope_Walk inner_scope;
    if (is_scope && (name != nullptr || tag == DW_TAG_namespace)) {
      // A last child has no sibling to mark its end, so it ends where the enclosing scope does.
      const Dwarf_Off stop = more ? dwarf_dieoffset(&sibling) : scope.end;
      scope.scopes->push_back(Scope_Entry{dwarf_dieoffset(&child), stop, scope.outer, name});
      // The size is read after the push, so it is the new entry's position counted from 1. The
      // first scope gives its inner scopes an outer of 1, and 0 is left to mean that there is
      // none.
      if (depth + 1 < deepest_scope)
        inner_scope = Scope_Walk{scope.scopes, static_cast<uint32_t>(scope.scopes->size()), stop};
    }
    if (inner_definitions) {
      // The unit's own prefix is "::", which names take without it.
      std::string inner = prefix == "::" ? std::string() : prefix;
      if (name != nullptr)
        inner.append(name).append("::");
      gather(inner_claims ? gathering : Gathering{gathering.unit, nullptr}, &child,
             inner.empty() ? "::" : inner, depth + 1, true, inner_scope);
    } else if (inner_claims) {
      gather(gathering, &child, prefix, depth + 1, false, inner_scope);
    } else if (inner_scope.scopes != nullptr) {
      gather(Gathering{gathering.unit, nullptr}, &child, prefix, depth + 1, false, inner_scope);
    }
    if (!definitions)
      continue;
    if (!is_aggregate_tag(tag) || !entry_has(&child, DW_AT_name) ||
        entry_has(&child, DW_AT_declaration))
      continue;
    std::string_view key = name_of(&child); // stays in the program's sections
    if (cplusplus) {
      std::string qualified = prefix == "::" ? std::string() : prefix;
      // The map's key is only a view, so the qualified string has to live as long as the map and
      // stay in place while further names are added.
      qualified_names_.push_back(qualified.append(key));
      key = qualified_names_.back();
    }
    Of_Name &of_name = by_name_[key];
    const size_t kind = aggregate_kind(tag);
    // The distance to the next sibling measures how much an entry holds. If two units define a
    // name with sizes 0x40 and 0x90, the second is kept, and equal sizes keep the first one seen.
    // A last child counts as 0, so any measured definition replaces it.
    const Dwarf_Off size = more ? dwarf_dieoffset(&sibling) - dwarf_dieoffset(&child) : 0;
    if (!of_name.known[kind] || size > of_name.sizes[kind]) {
      of_name.definitions[kind] = child;
      of_name.sizes[kind] = size;
      of_name.known[kind] = true;
    }
  }
}

bool Structure_Definitions::find(Dwarf_Die *declaration, const Scope_Names &names,
                                 Dwarf_Die *definition) const {
  // Only a named declaration is looked up. A full definition returns false, and structure then
  // goes on with the entry it already has.
  if (!entry_has(declaration, DW_AT_declaration) || !entry_has(declaration, DW_AT_name))
    return false;
  const std::string name = names.qualified(declaration);
  auto found = by_name_.find(name);
  const int tag = dwarf_tag(declaration);
  if (found == by_name_.end() || !is_aggregate_tag(tag))
    return false;
  // A class that one unit declares with "struct" may be defined with "class".
  const Of_Name &of_name = found->second;
  // Only structure and class stand in for each other, kinds 0 and 2; a union matches nothing but a
  // union.
  size_t kind = aggregate_kind(tag);
  if (!of_name.known[kind] && tag != DW_TAG_union_type)
    kind = kind == 0 ? 2 : 0;
  if (!of_name.known[kind])
    return false;
  *definition = of_name.definitions[kind];
  return true;
}

uint32_t Type_Translator::structure(Dwarf_Die *die) {
  uint32_t index = unit_.reserve_type();
  // Entered before the members are read, so that a list node holding a pointer to its own type
  // finds this index. It must also come before DIE is pointed at the definition, because later
  // lookups use the declaration's offset.
  done_.emplace(dwarf_dieoffset(die), index);
  Dwarf_Die definition;
  if (definitions_.find(die, names_, &definition))
    die = &definition; // an opaque type of this unit, defined in another
  Member_Lists lists;
  add_members(die, 0, lists);
  uint32_t type_list_index = unit_.add_type(list_code, type_list, lists.types);
  uint32_t name_list_index = unit_.add_type(list_code, member_names, lists.names);
  Bytes &body = fresh_body();
  // Size, members and name all come from the definition when one was found. Otherwise the
  // declaration is written as it stands.
  put32(body, static_cast<uint32_t>(type_size(die)));
  put16(body, lists.count);
  put_index(body, type_list_index);
  put_index(body, name_list_index);
  put_type_name(body, die);
  // Qualifier bit 1: a union, whose class key the evaluator checks.
  const uint8_t qualifier = dwarf_tag(die) == DW_TAG_union_type ? 2 : 0;
  unit_.set_type(index, structure_code, qualifier, body);
  return index;
}

uint32_t Type_Translator::enumeration(Dwarf_Die *die) {
  uint32_t index = unit_.reserve_type();
  done_.emplace(dwarf_dieoffset(die), index);
  bool is_signed = !is_unsigned(die);
  Bytes values;
  int64_t low = 0, high = 0;
  bool first = true;
  Dwarf_Die child;
  for (bool more = has_children(die, &child); more; more = next_sibling(&child)) {
    if (dwarf_tag(&child) != DW_TAG_enumerator)
      continue;
    Dwarf_Sword value = 0;
    // The enumeration's sign decides how a short constant reads: a one-byte 0xFF is -1 in a signed
    // enumeration and 255 in an unsigned one.
    if (!constant_attribute(&child, DW_AT_const_value, is_signed, value))
      continue;
    // The range takes in both signed and unsigned 32-bit values. A skipped enumerator has no part
    // in the low and high bounds either, and an enumeration with none left has bounds 0 and 0.
    if (value < INT32_MIN || value > static_cast<Dwarf_Sword>(UINT32_MAX)) {
      dropped_.note("enumerators beyond 32 bits");
      continue;
    }
    put_name(values, names_.enumerator(die, name_of(&child)));
    put_number(values, value);
    low = first ? value : std::min<int64_t>(low, value);
    high = first ? value : std::max<int64_t>(high, value);
    first = false;
  }
  uint32_t element = type_of(die);
  if (element == primitive_void) {
    // Older producers name no type: the enumeration's size and sign give it.
    element = integral_code(dwarf_bytesize(die), !is_signed);
    if (element == 0)
      element = is_signed ? primitive_long : primitive_unsigned_long;
  }
  uint32_t list = unit_.add_type(list_code, enumerators, values);
  Bytes &body = fresh_body();
  put_index(body, element);
  put_index(body, list);
  put_number(body, low);
  put_number(body, high);
  put_type_name(body, die);
  unit_.set_type(index, enumeration_code, 0, body);
  return index;
}

uint32_t Type_Translator::array(Dwarf_Die *die) {
  struct Dimension {
    uint32_t index_type;
    int64_t low;
    int64_t count; // -1 when not known
  };
  std::vector<Dimension> dimensions;
  Dwarf_Die child;
  for (bool more = has_children(die, &child); more; more = next_sibling(&child)) {
    int tag = dwarf_tag(&child);
    if (tag != DW_TAG_subrange_type && tag != DW_TAG_enumeration_type)
      continue;
    Dimension d{type_of(&child), 0, -1};
    Dwarf_Sword value = 0;
    // When no lower bound is given, d.low keeps its 0.
    constant_attribute(&child, DW_AT_lower_bound, true, d.low);
    if (constant_attribute(&child, DW_AT_count, false, value)) {
      d.count = value;
    } else if (constant_attribute(&child, DW_AT_upper_bound, true, value)) {
      // Bounds include both ends: 0 to 9 makes 10 elements, and an upper bound of -1 makes an
      // array of none, which is distinct from an unknown count only at exactly -1.
      d.count = value - d.low + 1;
    } else if (entry_has(&child, DW_AT_count) || entry_has(&child, DW_AT_upper_bound)) {
      dropped_.note("bounds of variable-length arrays");
    }
    if (d.index_type == primitive_void)
      d.index_type = primitive_long;
    dimensions.push_back(d);
  }
  uint32_t element = type_of(die);
  Dwarf_Die element_die;
  uint64_t size = referenced_die(die, DW_AT_type, &element_die) ? type_size(&element_die) : 0;
  // An array entry without any dimension is still written as one array of unknown length, so its
  // element type is kept.
  if (dimensions.empty())
    dimensions.push_back(Dimension{primitive_long, 0, -1});
  // The last dimension is the innermost array.
  for (size_t i = dimensions.size(); i-- > 0;) {
    const Dimension &d = dimensions[i];
    // Sizes build up from the inside. For int a[2][3] the first pass makes an array of 3 ints with
    // size 12, and the second makes an array of 2 of those with size 24. An unknown count makes
    // the size 0 for its own level and for the levels around it.
    size = d.count < 0 ? 0 : size * static_cast<uint64_t>(d.count);
    Bytes &range = fresh_body();
    put_index(range, d.index_type);
    put_number(range, std::max<int64_t>(d.low, INT32_MIN));
    // An array of no known count has an empty range.
    int64_t high = d.count < 0 ? d.low - 1 : d.low + d.count - 1;
    put_number(range, std::clamp<int64_t>(high, INT32_MIN, UINT32_MAX));
    uint32_t index_type = unit_.add_type(subrange_code, 0, range);
    Bytes &body = fresh_body();
    put32(body, size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size));
    put_index(body, index_type);
    put_index(body, element);
    // The record just made becomes the element of the next dimension outwards, and the last one
    // made is the whole array.
    element = unit_.add_type(array_code, 0, body);
  }
  return element;
}

uint32_t Type_Translator::procedure_record(Dwarf_Die *die, uint32_t return_type) {
  // A parameter's type may be a procedure's too: each depth keeps its own list.
  if (lists_depth_ == parameter_lists_.size())
    parameter_lists_.emplace_back();
  // The reference is held while type_of below may add deeper lists, so growing parameter_lists_ at
  // its end must not move the lists already there.
  Bytes &list = parameter_lists_[lists_depth_++];
  list.clear();
  uint16_t count = 0;
  Dwarf_Die child;
  for (bool more = has_children(die, &child); more; more = next_sibling(&child)) {
    // Other children, such as the marker of a variable argument list, are passed over, and
    // parameters beyond 65535 are left out because the count has 16 bits.
    if (dwarf_tag(&child) != DW_TAG_formal_parameter || count == 0xFFFF)
      continue;
    put8(list, 0);
    put_index(list, type_of(&child));
    ++count;
  }
  // The level is given back before the list is written out. That works because no other procedure
  // is translated between here and the use of the list.
  --lists_depth_;
  uint32_t parameter_list = unit_.add_type(list_code, parameters, list);
  Bytes &body = fresh_body();
  put16(body, count);
  put16(body, count);
  put_index(body, return_type);
  put_index(body, parameter_list);
  return unit_.add_type(procedure_code, 0, body);
}

std::string Type_Translator::type_name(Dwarf_Die *die) const {
  if (!names_.cplusplus())
    return name_of(die);
  // A type without a name gets an empty string, not the bare prefix of its scopes.
  const char *name = die_name(die);
  if (name == nullptr)
    return {};
  // Each part canonical: the scopes' once a unit, the name's once a program.
  std::string out(names_.canonical_prefix(die));
  out += canonical(name);
  return out;
}

// Writes the name that type_name would return, but passes prefix and name to put_name separately,
// with no joined string built. The two have to agree.
void Type_Translator::put_type_name(Bytes &out, Dwarf_Die *die) const {
  if (!names_.cplusplus()) {
    put_name(out, name_of(die));
    return;
  }
  const char *name = die_name(die);
  if (name == nullptr)
    put_name(out, std::string_view());
  else
    put_name(out, names_.canonical_prefix(die), canonical(name));
}

std::string_view Type_Translator::canonical(const char *name) const {
  // A unit with a table of canonical names of its own uses that one; the others share the one kept
  // with the program's definitions.
  Canonical_Names *own = names_.canonical_names();
  return own != nullptr ? own->of(name) : definitions_.canonical(name);
}

uint32_t Type_Translator::subroutine(Dwarf_Die *die) { return procedure_record(die, type_of(die)); }

uint32_t Type_Translator::procedure_type(Dwarf_Die *subprogram) {
  // A definition made from a declaration has its parameters' types there too.
  return procedure_record(subprogram, type_of(subprogram));
}

// Reads a constant as signed or unsigned, as the caller says. VALUE is left alone when the
// attribute is missing, which the array's lower bound relies on.
bool constant_attribute(Dwarf_Die *die, unsigned name, bool is_signed, Dwarf_Sword &value) {
  Dwarf_Attribute attribute;
  if (attribute_integrate(die, name, &attribute) == nullptr)
    return false;
  unsigned form = dwarf_whatform(&attribute);
  // These two forms carry their own sign, so the caller's wish is not needed.
  if (form == DW_FORM_sdata || form == DW_FORM_implicit_const)
    return dwarf_formsdata(&attribute, &value) == 0;
  Dwarf_Word raw = 0;
  if (dwarf_formudata(&attribute, &raw) != 0)
    return false;
  // Fixed-size data forms say nothing of sign, so their width is needed to find the sign bit. Any
  // other form is taken as a full 64-bit value.
  int bits = form == DW_FORM_data1   ? 8
             : form == DW_FORM_data2 ? 16
             : form == DW_FORM_data4 ? 32
                                     : 64;
  // For a one-byte 0xFE, bit 7 is set, so the bits from 8 upwards are filled with ones and the
  // value becomes -2. The test for fewer than 64 bits also keeps the shift below defined.
  if (is_signed && bits < 64 && (raw >> (bits - 1) & 1) != 0)
    raw |= ~Dwarf_Word{0} << bits;
  value = static_cast<Dwarf_Sword>(raw);
  return true;
}

} // namespace dbgtwin
