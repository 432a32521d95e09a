/*
 * Gives a type record zeroed storage of a size chosen at run time, and lets a type table load
 * entries through its reader.
 */
#include "readers/record_holder.hpp"

#include "readers/debug_reader.hpp"

Type_Record_Holder::Type_Record_Holder(uint32_t record_size)
    : record_(std::make_unique<std::byte[]>(record_size)) {}

Type_Record_Holder::~Type_Record_Holder() = default;

Reader_Type_Table::Reader_Type_Table(Debug_Reader *owner) : owner_(owner) {}

Reader_Type_Table::~Reader_Type_Table() = default;

bool Reader_Type_Table::load(uint32_t index) {
  return owner_ != nullptr && owner_->type_at(index) != nullptr;
}
