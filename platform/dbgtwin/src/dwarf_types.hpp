// DWARF type entries turned into one unit's HLL type indices: a primitive
// code where the engine has one, else a type record of the unit.
#pragma once

#include "dropped.hpp"
#include "dwarf_entry.hpp"
#include "dwarf_names.hpp"
#include "function_claims.hpp"
#include "hll_unit.hpp"
#include "offset_map.hpp"

#include <elfutils/libdw.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dbgtwin {

// Primitive codes the engine's readers and evaluators know.
enum Primitive : uint32_t {
  primitive_char = 0x80,
  primitive_short = 0x81,
  primitive_long = 0x82,
  primitive_unsigned_char = 0x84,
  primitive_unsigned_short = 0x85,
  primitive_unsigned_long = 0x86,
  primitive_float = 0x88,
  primitive_double = 0x89,
  primitive_long_double = 0x8A,
  primitive_void = 0x97,
  primitive_long_long = 0x9B,
  primitive_unsigned_long_long = 0x9C,
  primitive_near_pointer = 0x20,
};

// The structures, unions and classes the program's units define at file
// scope (and, in C++, in namespaces and classes), by tag and qualified name:
// a unit that only declares one (an opaque type) is given the definition
// another unit holds, as a debugger finds it by name.
class Structure_Definitions {
public:
  // Gathers the definitions of every unit of DWARF, and on the same walk the CLAIMS of its
  // compilation units' functions; AFTER_UNIT, when given, is called after each unit with its
  // offset.
  // The namespaces and classes of its C++ units are given to SCOPES, when given, on the same
  // walk.
  Structure_Definitions(Dwarf *dwarf, Function_Claims &claims,
                        const std::function<void(Dwarf_Off)> &after_unit = {},
                        Scope_Tables *scopes = nullptr);

  // The definition of the structure, union or class DECLARATION names, as
  // NAMES names it; false when none.
  bool find(Dwarf_Die *declaration, const Scope_Names &names, Dwarf_Die *definition) const;
  // An entry's own name as canonical_name writes it, made once for every unit (of one thread:
  // those translating units at once make theirs beside these, Scope_Tables).
  std::string_view canonical(const char *name) const { return canonical_.of(name); }
  const Canonical_Names &canonical_names() const { return canonical_; }

private:
  // By name: the definition of a structure, a union and a class of that name that holds the
  // most (a unit leaves out the static members it does not use), the first of those.
  struct Of_Name {
    Dwarf_Die definitions[3];
    Dwarf_Off sizes[3] = {0, 0, 0}; // the bytes of each definition's entries
    bool known[3] = {false, false, false};
  };
  // The unit being gathered, and where its functions are claimed (none: they are not).
  struct Gathering {
    Dwarf_Off unit;
    Function_Claims *claims;
  };
  // Where the scopes among an entry's children go, as Scope_Names gathers them: null where it
  // gathers none there; OUTER is the entry's own, which ends at END.
  struct Scope_Walk {
    std::vector<Scope_Entry> *scopes = nullptr;
    uint32_t outer = 0;
    Dwarf_Off end = 0;
  };
  // The definitions among DIE's children, each named with PREFIX before its
  // name (empty for C, whose names stay in the program's sections), when DEFINITIONS; the
  // functions among them; the scopes among them, for SCOPE.
  void gather(const Gathering &gathering, Dwarf_Die *die, const std::string &prefix, int depth,
              bool definitions, const Scope_Walk &scope);
  std::unordered_map<std::string_view, Of_Name> by_name_;
  std::deque<std::string> qualified_names_; // the keys made for C++ names
  mutable Canonical_Names canonical_;
};

class Entry_Attributes;

class Type_Translator {
public:
  Type_Translator(Hll_Unit &unit, Dropped &dropped, const Structure_Definitions &definitions,
                  const Scope_Names &names)
      : unit_(unit), dropped_(dropped), definitions_(definitions), names_(names) {}

  // The index of a type entry; void for none.
  uint32_t index_of(Dwarf_Die *type);
  // The index of the type an entry names with DW_AT_type; void when it names none.
  uint32_t type_of(Dwarf_Die *die);
  // A procedure type of a subprogram's return type and parameters.
  uint32_t procedure_type(Dwarf_Die *subprogram);
  // The member-function record of the member function DECLARATION of the
  // class CLASS_DIE (translated when it is not yet); 0 when there is none.
  uint32_t member_function(Dwarf_Die *class_die, Dwarf_Die *declaration);
  // The name a type entry has in this unit's records.
  std::string type_name(Dwarf_Die *die) const;
  // put_name of that name, which is not made first.
  void put_type_name(Bytes &out, Dwarf_Die *die) const;
  // The class records made, with their names: a unit names each of its classes, those it takes
  // from another unit's records too.
  const std::vector<std::pair<uint32_t, std::string>> &classes() const { return classes_; }

private:
  uint32_t translate(Dwarf_Die *die);
  // An entry's own name as canonical_name writes it, from the names this thread made.
  std::string_view canonical(const char *name) const;
  uint32_t base_type(Dwarf_Die *die);
  // A record naming the type of DIE's DW_AT_type, and DIE's name when NAMED.
  uint32_t referring(Dwarf_Die *die, uint8_t code, uint8_t qualifier, bool named);
  uint32_t structure(Dwarf_Die *die);
  // A C++ class, structure or union: its bases, members, member functions
  // and nested types.
  uint32_t class_type(Dwarf_Die *die);
  struct Class_Items;
  void add_class_items(Dwarf_Die *die, Dwarf_Word base, uint32_t index, bool is_class,
                       Class_Items &items);
  uint32_t base_class(Dwarf_Die *inheritance, bool is_class);
  uint32_t data_member(Dwarf_Die *member, Dwarf_Word base, bool is_class);
  uint32_t static_member(Dwarf_Die *member, bool is_class);
  uint32_t member_function_record(Dwarf_Die *subprogram, bool is_class);
  // The member lists of a structure: the members of DIE at BASE bytes into
  // it, those of its unnamed structure and union members among them.
  struct Member_Lists {
    Bytes types, names;
    uint16_t count = 0;
  };
  void add_members(Dwarf_Die *die, Dwarf_Word base, Member_Lists &lists);
  uint32_t enumeration(Dwarf_Die *die);
  uint32_t array(Dwarf_Die *die);
  uint32_t subroutine(Dwarf_Die *die);
  uint32_t sized_block(Dwarf_Die *die, const char *kind);
  // A procedure type over the parameter entries among the children of DIE.
  uint32_t procedure_record(Dwarf_Die *die, uint32_t return_type);
  // A bit field of the type TYPE (null for none).
  uint32_t bit_field(Dwarf_Die *type, uint32_t bit_offset, uint32_t bit_size);
  // The type of MEMBER of the type TYPE (null for none) at OFFSET, its byte
  // counted from the start of the aggregate at BASE; a bit field's OFFSET
  // becomes the byte its first bit lies in.
  uint32_t member_type(const Entry_Attributes &member, Dwarf_Die *type, Dwarf_Word base,
                       Dwarf_Word &offset);

  // The body of the record being made, kept for the next: it is filled and
  // handed to the unit with no other type made in between.
  Bytes &fresh_body() {
    body_.clear();
    return body_;
  }

  Hll_Unit &unit_;
  Dropped &dropped_;
  const Structure_Definitions &definitions_;
  const Scope_Names &names_;
  // The index of each type entry translated.
  Offset_Map done_;
  std::vector<std::pair<uint32_t, std::string>> classes_;
  // Member-function records by their declarations.
  Offset_Map member_functions_;
  // Of each type of a member function's object pointer met, whether the object is const (1)
  // and volatile (2).
  Offset_Map object_types_;
  Bytes body_;
  // The parameter lists being made, one a procedure type being made within another's.
  std::deque<Bytes> parameter_lists_;
  size_t lists_depth_ = 0;
  uint32_t depth_ = 0;
};

// The byte size of a type entry, through typedefs and qualifiers; 0 when unknown.
Dwarf_Word type_size(Dwarf_Die *type);
// Whether an integral type entry (through typedefs, qualifiers and enumerations) is unsigned.
bool is_unsigned(Dwarf_Die *type);
// A constant attribute of DIE, sign-extended from its form's width when IS_SIGNED; false for
// forms that hold no constant.
bool constant_attribute(Dwarf_Die *die, unsigned name, bool is_signed, Dwarf_Sword &value);
// The entry a member function's first parameter, its object pointer, points
// to through qualifiers: whether it is const and volatile.
void object_qualifiers(Dwarf_Die *subprogram, bool &is_const, bool &is_volatile);
// The entry an attribute refers to, through DW_AT_specification and
// DW_AT_abstract_origin; false when there is none.
bool referenced_die(Dwarf_Die *die, unsigned attribute, Dwarf_Die *out);
// What dwarf_attr_integrate finds, and dwarf_diename: the library's own read through every
// value of an entry for each attribute looked for, where most entries have neither an origin
// nor a specification; these look for those in the entry's abbreviation only.
Dwarf_Attribute *attribute_integrate(Dwarf_Die *die, unsigned name, Dwarf_Attribute *result);
const char *die_name(Dwarf_Die *die);
// The attribute through which DIE integrates another entry's (DW_AT_abstract_origin, else
// DW_AT_specification); 0 when it has neither.
unsigned origin_attribute(Dwarf_Die *die);

} // namespace dbgtwin
