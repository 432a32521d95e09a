// Builds the engine's type nodes into a type table: one operation per kind,
// each taking the table's next index.
#pragma once

#include "eval/evaluator_interface.h"
#include "readers/type_records.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TovTypeTable;

class TovNodeBuilder {
public:
  explicit TovNodeBuilder(TovTypeTable &table) : table_(&table) {}

  // A member for the LIST builders: name, type and value (offset or enumerator value).
  void add_member(std::string_view name, DbgTypeId type, uint32_t value);
  uint32_t member_count() const { return uint32_t(members_.size()); }
  // Each member in order: name, type and value.
  template <class Visit> void for_each(Visit visit) const {
    for (const Member &member : members_)
      visit(member.name, member.type, member.value);
  }

  DbgTypeId array(uint32_t byte_size, DbgTypeId element, std::string_view name,
                  Array_Type **out = nullptr);
  // A direct parent: flag 2 set, flag 1 clear.
  DbgTypeId base_class(DbgTypeId base);
  DbgTypeId class_node(std::string_view name, uint32_t byte_size, uint16_t member_count,
                       DbgTypeId member_list, uint32_t flags, Class_Type **out = nullptr);
  DbgTypeId class_def(DbgTypeId class_type, Nested_Type **out = nullptr);
  DbgTypeId class_member(std::string_view name, DbgTypeId type, uint32_t offset);
  DbgTypeId enumeration(std::string_view name, DbgTypeId enumerators, uint32_t lowest,
                        uint32_t highest);
  // A LIST of the members so far: type 1 and 2 their names and values, type 3
  // their types.
  DbgTypeId list(uint32_t list_type);
  DbgTypeId pointer(DbgTypeId pointee, Pointer_Type **out = nullptr);
  DbgTypeId structure(std::string_view name, uint32_t byte_size, uint16_t member_count,
                      DbgTypeId type_list, DbgTypeId name_list, uint32_t flags);

private:
  struct Member {
    std::string name;
    DbgTypeId type;
    uint32_t value;
  };
  TovTypeTable *table_;
  std::vector<Member> members_;
};
