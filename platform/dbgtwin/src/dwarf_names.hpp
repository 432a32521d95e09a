// The names a C++ unit's entries have as its programmer writes them: an
// entry inside namespaces and classes is named with their names before its
// own ("tinyxml2::XMLNode::InsertEndChild"), as gdb names it. A C unit's
// names are its entries' own.
#pragma once

#include "offset_map.hpp"

#include <elfutils/libdw.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dbgtwin {

// The canonical names of a program's entries' own names, each made once: the units name the
// same classes by the same strings of the program's sections, which key them.
class Canonical_Names {
public:
  Canonical_Names() = default;
  // Takes the names SHARED knows from it (which no thread changes while this is used), and
  // makes the others itself: a thread's own, beside those every thread reads.
  explicit Canonical_Names(const Canonical_Names *shared) : shared_(shared) {}

  // NAME as canonical_name writes it.
  std::string_view of(const char *name);

private:
  const Canonical_Names *shared_ = nullptr;
  // Of each name with template arguments, by where it lies: 0 when it is canonical as it is,
  // else one past the index of its canonical form.
  Offset_Map known_;
  std::deque<std::string> changed_;
};

class Scope_Tables;

// A namespace or class of a unit as the walk that gathers the program's structure definitions
// meets it: where its entry starts and the scope ends, the scope around it (0 the unit, else
// one past the index of its entry among the unit's) and its name (null for an unnamed
// namespace's), which stays in the program's sections.
struct Scope_Entry {
  Dwarf_Off start = 0, end = 0;
  uint32_t outer = 0;
  const char *name = nullptr;
};

class Scope_Names {
public:
  // The namespaces and classes of CU, when it is a C++ unit; another unit's
  // (whose entries a type of CU may name, a class it only declares defined
  // there) are gathered when first asked of, into TABLES when given and the
  // entry is read through the handle they are of.
  explicit Scope_Names(Dwarf_Die *cu, Scope_Tables *tables = nullptr);
  ~Scope_Names();
  Scope_Names(const Scope_Names &) = delete;
  Scope_Names &operator=(const Scope_Names &) = delete;

  bool cplusplus() const { return own_.cplusplus; }
  // The names of the namespaces and classes around DIE, each followed by
  // "::"; empty at the unit's level (and in a C unit).
  std::string_view prefix(Dwarf_Die *die) const;
  // DIE's name with that prefix; empty when DIE has no name.
  std::string qualified(Dwarf_Die *die) const;
  // The same as gdb shows it, with the anonymous namespaces around it
  // ("(anonymous namespace)::hidden"), and AFTER after it.
  std::string shown(Dwarf_Die *die, std::string_view after = {}) const;
  // The prefix of qualified as canonical_name writes it.
  std::string_view canonical_prefix(Dwarf_Die *die) const;
  // The enumerator NAME of ENUMERATION as gdb shows a value: in the scope
  // around the enumeration, or in the enumeration's own for a scoped one
  // ("zoo::small", "zoo::Mood::calm").
  std::string enumerator(Dwarf_Die *enumeration, const char *name) const;
  // The class, structure or union around DIE; false when it is not inside one.
  bool enclosing_class(Dwarf_Die *die, Dwarf_Die *out) const;
  // The canonical names the thread of the tables makes; null when it makes none of its own.
  Canonical_Names *canonical_names() const;

private:
  // A namespace or class: the entries from its own offset up to END lie inside it.
  struct Scope {
    Dwarf_Off start = 0, end = 0;
    uint32_t outer = 0; // the scope around it; 0 is the unit
    mutable Dwarf_Die die{};
    mutable std::string prefix; // its name and those around it, each with "::"
    mutable std::string shown;  // the same with "(anonymous namespace)" for each unnamed one
    // The prefix as canonical_name writes it, made when first asked for, where it is another.
    mutable std::string canonical;
    mutable bool canonical_known = false;
    // A scope the walk of the unit gave is named, and its entry found, when first asked for.
    const char *name = nullptr;
    mutable bool named = true;
    mutable bool found = true;
  };
  struct Unit {
    bool cplusplus = false;
    Dwarf *dwarf = nullptr;    // through which its scopes' entries are found
    std::vector<Scope> scopes; // by start; scopes[0] the unit
  };
  friend class Scope_Tables;
  static void gather(Unit &unit, Dwarf_Die *die, uint32_t outer, Dwarf_Off end, int depth);
  // The scopes of the unit CU: those TABLES were given by the walk of its entries, else
  // gathered.
  static void make(Unit &unit, Dwarf_Die *cu, const Scope_Tables *tables);
  // The scopes of the unit of DIE, whose unit is not CU's own, in OTHERS: made when new.
  static const Unit &other_unit(std::vector<std::pair<Dwarf_CU *, Unit>> &others, Dwarf_Die *die,
                                const Scope_Tables *tables);
  // The scopes of DIE's unit.
  const Unit &unit_of(Dwarf_Die *die) const;
  // The innermost scope of UNIT holding the entry at OFFSET.
  static uint32_t scope_of(const Unit &unit, Dwarf_Off offset);
  // The scope DIE's name is in: where it was declared, for a definition made elsewhere.
  const Scope &scope_around(Dwarf_Die *die) const;
  // UNIT's scope AT, its prefix and shown name made.
  static const Scope &named(const Unit &unit, uint32_t at);

  Unit own_;
  Dwarf_CU *own_cu_;
  Scope_Tables *tables_;
  mutable std::vector<std::pair<Dwarf_CU *, Unit>> others_;
};

// The scopes of the units a program's handle reads, made once for every unit that names
// their entries (the definitions of the classes units only declare).
class Scope_Tables {
public:
  explicit Scope_Tables(Dwarf *dwarf) : dwarf_(dwarf), walked_(&own_walked_) {}
  // Tables of another thread's of the same handle: the units' walks SHARED was given (and
  // keeps, unchanged, for as long as these are used), the scopes made from them its own.
  explicit Scope_Tables(const Scope_Tables *shared)
      : dwarf_(shared->dwarf_), walked_(shared->walked_) {}

  // The canonical names of the units translated with these tables are made from now on on
  // their thread, beside those of SHARED.
  void make_canonical_names(const Canonical_Names &shared) {
    canonical_ = std::make_unique<Canonical_Names>(&shared);
  }
  Scope_Tables(const Scope_Tables &) = delete;
  Scope_Tables &operator=(const Scope_Tables &) = delete;

  // The namespaces and classes of the C++ unit at UNIT (its entry's offset), filled by a walk
  // of its entries in the order gather would meet them, before the unit's names are made: its
  // entries are then not walked again for them.
  std::vector<Scope_Entry> &walked(Dwarf_Off unit) { return own_walked_[unit]; }

private:
  friend class Scope_Names;
  Dwarf *dwarf_;
  std::vector<std::pair<Dwarf_CU *, Scope_Names::Unit>> units_;
  std::unordered_map<Dwarf_Off, std::vector<Scope_Entry>> own_walked_;
  const std::unordered_map<Dwarf_Off, std::vector<Scope_Entry>> *walked_;
  std::unique_ptr<Canonical_Names> canonical_; // the thread's own, when made
};

// Whether the unit CU is written in C++.
bool is_cplusplus_unit(Dwarf_Die *cu);

// A C++ type or scope name as gdb writes it ("std::pair<std::string const, int>" for DWARF's
// "std::pair<const std::string, int>"): a template argument's const and volatile after its
// type, no blank before a '*' or '&', the built-in integer types by their short names
// ("unsigned long" for "long unsigned int"). A name gdb cannot read (a lambda's closure type
// among the arguments) is kept as it is.
std::string canonical_name(std::string_view name);

// The function DIE's name as gdb prints it for a C++ function: its
// qualified name with its parameter types, "ns::Class::method(int) const"
// ("main()"); from its linkage name where it has one (its ABI tags kept, the
// standard library's abbreviations written out: std::ostream as
// std::basic_ostream<char, std::char_traits<char> >). Empty when it has none
// that can be told.
std::string function_signature(Dwarf_Die *die, const Scope_Names &names);

} // namespace dbgtwin
