// What a unit scope asks of the evaluator host's support for one unit: its
// scope tree with typed entries, the child units that entries name and the
// items the support adds to the unit while its tree is walked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Debug_Module;
class Unit_Scope;

// An object that the support adds to a unit; the unit owns it.
class Unit_Item {
public:
  virtual ~Unit_Item() = default;
  virtual uint16_t key() const = 0;
};

// A unit nested in another, made by the support for an entry that names it.
class Child_Unit {
public:
  virtual ~Child_Unit() = default;
  virtual uint32_t first_key() const = 0;
  virtual uint32_t second_key() const = 0;
  // Its children, then each child's own flattened children; kept.
  virtual const std::vector<Child_Unit *> &flattened_children() = 0;
};

// One entry of a support node: the code of its type record and the record.
struct Support_Entry {
  uint32_t type_code = 0;
  const void *type_record = nullptr;
};

// One node of a unit's support tree; the first is the unit's top scope.
class Evaluation_Support {
public:
  // The type code of entries that name a unit.
  static constexpr uint32_t unit_type_code = 12;

  virtual ~Evaluation_Support() = default;
  // The next node of this node's chain, or null.
  virtual Evaluation_Support *next() = 0;
  // The first node below this one, or null; asking may add items to the unit.
  virtual Evaluation_Support *first_child() = 0;
  virtual const std::vector<Support_Entry> &entries() = 0;
  // The unit that a type record of code 12 names, or null.
  virtual Debug_Module *resolve_unit(const void *type_record) = 0;
  virtual std::unique_ptr<Child_Unit> make_child(Unit_Scope &unit, Debug_Module *resolved,
                                                 const void *type_record) = 0;
};
