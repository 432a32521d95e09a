/*
 * Reads names and numbers out of symbol records of differing layout through one untyped pointer. A
 * record starts with a 32-bit kind, which is read first and selects the structure the rest is read
 * as. A missing record gives an empty text or 0.
 */
#include "eval/symbol_entry.hpp"

#include "readers/debug_records.hpp"

namespace {

uint32_t kind_of(const void *record) { return *static_cast<const uint32_t *>(record); }

// Unchecked: the caller must have matched the kind to the layout first.
template <class Record> const Record &as(const void *record) {
  return *static_cast<const Record *>(record);
}

IString text(const char *value) { return value == nullptr ? IString() : IString(value); }

// The text after the kind; kinds 24, 26 and 28 hold none there.
const char *first_text(const void *record) {
  switch (kind_of(record)) {
  case symbol_linked_type:
  case symbol_index_record:
  case symbol_pair_record:
    return nullptr;
  default:
    // Every other record keeps a text pointer right after its kind.
    return as<Block_Record>(record).name;
  }
}

} // namespace

IString Symbol_Entry::name() const {
  return record_ == nullptr ? IString() : text(first_text(record_));
}

uint16_t Symbol_Entry::first_number() const {
  if (record_ == nullptr)
    return 0;
  switch (kind_of(record_)) {
  case symbol_named_scope:
    return as<Named_Scope_Record>(record_).value;
  case symbol_pair_record:
    return as<Pair_Record>(record_).first;
  default:
    // Zero also stands for a kind without such a number, so it cannot be told from a stored 0.
    return 0;
  }
}

uint16_t Symbol_Entry::second_number() const {
  if (record_ == nullptr)
    return 0;
  switch (kind_of(record_)) {
  case symbol_index_record:
    return as<Index_Record>(record_).index;
  case symbol_named_index_record:
    return as<Named_Index_Record>(record_).index;
  case symbol_pair_record:
    return as<Pair_Record>(record_).second;
  default:
    return 0;
  }
}

// Gives the name kept in the kind's own structure, and falls back to name() for kinds not listed.
// Kinds grouped under one return share a layout, so a public symbol is read as a static variable.
IString Symbol_Entry::second_name() const {
  if (record_ == nullptr)
    return IString();
  switch (kind_of(record_)) {
  case symbol_procedure:
  case symbol_entry_point:
    return text(as<Procedure_Record>(record_).name);
  case symbol_static_variable:
  case symbol_public:
    return text(as<Static_Variable_Record>(record_).name);
  case symbol_method:
    return text(as<Method_Record>(record_).name);
  case symbol_offset_variable:
    return text(as<Offset_Variable_Record>(record_).name);
  case symbol_named_scope:
    return text(as<Named_Scope_Record>(record_).name);
  case symbol_named_index_record:
    return text(as<Named_Index_Record>(record_).name);
  case symbol_procedure_2:
    return text(as<Procedure_2_Record>(record_).name);
  default:
    return name();
  }
}
