// Type mappers: TOV classes as the engine's type trees, one mapper per type
// scope. The class mapper builds CLASS trees with base classes; the structure
// mapper STRUCTURE trees.
#pragma once

#include "eval/evaluator_interface.h"
#include "readers/type_records.hpp"
#include "tov_name_environment.hpp"
#include "tov_type_table.hpp"
#include "tovtc.h"

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TovEvaluatorObject;
class TovNodeBuilder;
class TovTypeScope;
struct TovClassLayout;

struct TovLayoutEntry {
  uint32_t tov_class = 0;
  std::string name;
  uint32_t data_offset = 0;
  uint32_t protected_offset = 0;
  DbgTypeId type;                   // the class node in this mapper, null until known
  TovClassLayout *layout = nullptr; // the class's own layout, once mapped
};

struct TovClassLayout {
  bool has_own = false;
  uint32_t own_index = 0;
  uint32_t instance_size = 0;
  uint16_t major = 0;
  uint16_t minor = 0;
  std::vector<TovLayoutEntry> entries;
};

struct TovClassRecord {
  std::unique_ptr<TovClassLayout> layout;
  uint32_t tov_class = 0;
  DbgTypeId pointer_type; // a POINTER to the class tree
  DbgTypeId tree_type;    // what the engine is given
  DbgTypeId node_type;    // the CLASS or STRUCTURE the tree reaches
  std::string name;
};

class TovTypeMapper {
public:
  enum Kind : uint32_t { structure_mapper = 2, class_mapper = 3 };
  // Mode bits of mapObjectClass.
  enum : uint16_t { mode_repository = 1, mode_debug_class = 2 };

  TovTypeMapper(TovEvaluatorObject &owner, TovTypeScope *scope, Kind kind);
  virtual ~TovTypeMapper();
  TovTypeMapper(const TovTypeMapper &) = delete;
  TovTypeMapper &operator=(const TovTypeMapper &) = delete;

  // Maps the class of the object at ADDRESS; 1 with the record.
  uint16_t mapObjectClass(uint32_t address, uint32_t tov_class, uint16_t mode,
                          const DbgTypeId &type, TovClassRecord **record);
  virtual uint16_t mapFromDebugInfo(uint32_t address, TovClassLayout &layout, uint32_t entry,
                                    DbgTypeId &type) = 0;
  virtual uint16_t mapFromRepository(TovClassLayout &layout, uint32_t entry, DbgTypeId &type) = 0;

  Kind kind() const { return kind_; }
  const void *identity() const { return identity_; }
  TovTypeTable &table() { return table_; }
  TovNameEnvironment &names() { return names_; }
  const DbgTypeId &null_class() const { return null_class_; }
  const std::list<std::unique_ptr<TovClassRecord>> &records() const { return records_; }
  TovClassRecord *record_of_class(uint32_t tov_class);

  // The type code as nodes; the offset past its data. A named type is listed
  // in BUILDER when one is given.
  uint32_t mapTypeCode(TypeCode tc, const std::string &scope, uint32_t offset,
                       TovNodeBuilder *builder, DbgTypeId &out);
  // Hangs REFERENCE under the class of the scope text (the root "_tovir_"
  // without one); the reference of the scope's class tree.
  DbgTypeId registerInScope(const std::string *scope, const std::string &name,
                            const DbgTypeId &reference);

protected:
  // The named type's members are in BUILDER; builds the kind's nodes.
  virtual DbgTypeId build_named(const std::string &qualified, const std::string &short_name,
                                uint32_t size, TovNodeBuilder &members, const std::string &scope,
                                TovNodeBuilder *outer) = 0;

  // A layout from TOVDBG's offsets of the class; null when it gives none.
  std::unique_ptr<TovClassLayout> build_layout(uint32_t tov_class);
  // The debuggee's name text at the address, at most 256 bytes.
  std::string read_name(uint32_t address);
  void fill_references(TovClassLayout &layout);
  TovClassRecord *create_record(uint32_t tov_class, const std::string &name,
                                std::unique_ptr<TovClassLayout> layout, const DbgTypeId &tree);
  void update_record(TovClassRecord &record, uint32_t entry, const DbgTypeId &tree);
  // The ancestors of the layout's own class, mapped and copied into their entries.
  void map_ancestors(uint32_t address, TovClassLayout &layout, const DbgTypeId *debug_class,
                     TovNodeBuilder &members);
  // The ancestor's record, mapping it first when there is none.
  TovClassRecord *ancestor_record(uint32_t address, const TovLayoutEntry &entry,
                                  const DbgTypeId *debug_class);
  // The interface's typedefs into MEMBERS (class mapper) and its
  // instance-data type code; false without an interface entry.
  bool repository_typedefs(const std::string &full_name, TovNodeBuilder &members,
                           TypeCode &instance);
  // The members a class gets from the repository: its typedefs, its direct
  // parents and its instance data; false without the repository.
  bool repository_members(TovClassLayout &layout, uint32_t entry_index, TovNodeBuilder &members,
                          std::string &full_name, std::string &scope, std::string &short_name);
  // A CLASSDEF naming the class, entered at the front of the name cache under
  // NAME and hung under the class of the scope OUTER as LAST.
  DbgTypeId define_in_scope(const DbgTypeId &class_type, const std::string &name,
                            const std::string &outer, const std::string &last);
  // The members of the instance-data structure at their aligned offsets.
  void instance_members(TypeCode instance, const std::string &scope, TovNodeBuilder &members);

  TovEvaluatorObject &owner_;
  TovTypeScope *scope_;
  const void *identity_;
  Kind kind_;
  TovTypeTable table_;
  TovNameEnvironment names_;
  std::list<std::unique_ptr<TovClassRecord>> records_;
  DbgTypeId null_class_;
  DbgTypeId type_enumeration_; // "_type", made on the first Any
  // Classes being mapped: a class among its own ancestors is not mapped again.
  std::set<uint32_t> mapping_;
};

std::unique_ptr<TovTypeMapper> make_class_mapper(TovEvaluatorObject &owner, TovTypeScope *scope,
                                                 const void *identity);
std::unique_ptr<TovTypeMapper> make_structure_mapper(TovEvaluatorObject &owner, TovTypeScope *scope,
                                                     const void *identity);

namespace tov {
// The CLASS or STRUCTURE node a reference leads to through ARRAY, CLASSDEF,
// POINTER, REFERENCE and USERDEF nodes; null (and TYPE null) when none. A
// reference met twice ends the walk.
void *follow_to_class(const DbgTypeId &from, DbgTypeId &type);
// The name a CLASS node is compared by.
const char *class_node_name(const Class_Type &node);
// Text before the last "::" and after it.
void split_name(const std::string &name, std::string &scope, std::string &last);
std::string type_code_name(TypeCode tc, const std::string &scope, const std::string &suffix);
// A type code's parameter: its text, or its type code (null when it is none).
std::string text_parameter(TypeCode tc, uint32_t index);
TypeCode type_parameter(TypeCode tc, uint32_t index);
} // namespace tov
