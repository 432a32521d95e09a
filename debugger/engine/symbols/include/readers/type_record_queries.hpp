// Questions about the debug type record behind a type reference: aliases
// followed, kinds tested, names found through the unit's evaluator.
#pragma once

#include "eval/evaluator_interface.h"

#include <istring.hpp>

#include <cstdint>
#include <vector>

class Unit_Scope;

// The record of a reference; null for an empty one or an index without record.
const void *type_record(DbgTypeId type);
// Follows aliases to the first other record; an empty reference ends the walk
// and so does a reference met twice (a corrupt chain): both give the empty one.
DbgTypeId &resolve_aliases(DbgTypeId type, DbgTypeId &result);
// The first element of a list record of form 3, else null.
const void *member_list_of(DbgTypeId type);
const void *record_if_kind_7(DbgTypeId type);
const void *record_if_kind_6(DbgTypeId type);
// The name of the return type of a routine record; otherwise the text is kept.
IString &target_type_name(Unit_Scope &unit, DbgTypeId type, IString &result);
// The name the unit's evaluator gives the type; kept when the unit has no
// parts or no evaluator.
IString &type_name_text(Unit_Scope &unit, DbgTypeId type, IString &result);
uint32_t list_has_name(const std::vector<IString> &list, const IString &name);

// As list_has_name over the names of records.
template <class Record>
uint32_t list_has_entry_name(const std::vector<Record *> &list, const IString &name) {
  for (const Record *record : list)
    if (record != nullptr && record->name.str() == name.str())
      return 1;
  return 0;
}
