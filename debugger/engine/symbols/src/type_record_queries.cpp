/*
 * Answers questions about type records reached through a table and an index. Lookups go through
 * type_record(), and the record's leading 32-bit kind is checked before it is read as a particular
 * structure. Text results go into the caller's string, which keeps its old value when there is no
 * answer.
 */
#include "readers/type_record_queries.hpp"

#include "eval/evaluator_proxy.hpp"
#include "program/program_location.hpp"
#include "program/unit_scope.hpp"
#include "readers/record_holder.hpp"
#include "readers/type_records.hpp"

#include <set>
#include <utility>

namespace {

uint32_t kind_of(const void *record) { return *static_cast<const uint32_t *>(record); }

// Null means either no record or one of another kind.
const void *record_of_kind(DbgTypeId type, uint32_t kind) {
  const void *record = type_record(type);
  return record != nullptr && kind_of(record) == kind ? record : nullptr;
}

} // namespace

const void *type_record(DbgTypeId type) {
  if (type.table == nullptr)
    return nullptr;
  CUL_Sparse_Entry *entry = type.table->get(type.index);
  // Holders of records are the table's only entries with tag 1.
  if (entry == nullptr || entry->entry_tag() != 1)
    return nullptr;
  return static_cast<Record_Holder *>(entry)->record();
}

DbgTypeId &resolve_aliases(DbgTypeId type, DbgTypeId &result) {
  // Remembers the types passed, so aliases that lead back to one another end the loop. If 5 leads
  // to 7 and 7 to a class at 9, the result is 9; if 7 leads back to 5, it is an empty id.
  std::set<std::pair<const void *, uint32_t>> seen;
  while (type.table != nullptr) {
    if (!seen.insert({type.table, type.index}).second)
      return result = DbgTypeId();
    const void *record = type_record(type);
    if (record == nullptr)
      return result = DbgTypeId();
    if (kind_of(record) != type_user_type)
      return result = type;
    // The target brings its own table, so a chain may pass from one table to another.
    type = static_cast<const User_Type *>(record)->target_type;
  }
  return result = DbgTypeId();
}

const void *member_list_of(DbgTypeId type) {
  const auto *list = static_cast<const List_Type *>(record_of_kind(type, type_list));
  // Only a list of form 3 is taken to hold members in first; other forms give null.
  return list != nullptr && list->form == 3 ? list->first : nullptr;
}

const void *record_if_kind_7(DbgTypeId type) { return record_of_kind(type, type_nested_type); }

const void *record_if_kind_6(DbgTypeId type) { return record_of_kind(type, type_class_type); }

IString &target_type_name(Unit_Scope &unit, DbgTypeId type, IString &result) {
  const void *record = type_record(type);
  if (record == nullptr)
    return result;
  switch (kind_of(record)) {
  case type_routine_type:
  case type_function_type:
  case type_procedure_type:
    // For these three kinds, read through one shared layout, the name is that of the return type.
    return type_name_text(unit, static_cast<const Procedure_Type *>(record)->return_type, result);
  default:
    return result;
  }
}

IString &type_name_text(Unit_Scope &unit, DbgTypeId type, IString &result) {
  const std::vector<Source_File_Node *> &parts = unit.scope_nodes();
  if (parts.empty())
    return result;
  // The evaluator needs a location to name a type, so the unit's first scope node serves as one.
  Program_Location location(&unit, parts.front(), 0, nullptr);
  if (Evaluator_Proxy *proxy = unit.code_object())
    result = proxy->type_text(&location, type);
  return result;
}

uint32_t list_has_name(const std::vector<IString> &list, const IString &name) {
  // Compares the exact text, so names differing in case do not match.
  for (const IString &entry : list)
    if (entry.str() == name.str())
      return 1;
  return 0;
}
