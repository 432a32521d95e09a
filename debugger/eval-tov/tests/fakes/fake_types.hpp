// A debug-information type table a test fills with the engine's records, as
// a reader would.
#pragma once

#include "cul/cul_sparse_table.hpp"
#include "readers/record_holder.hpp"
#include "readers/type_records.hpp"
#include "tov_types.hpp"

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace fakes {

// Owns one zeroed block whose address stays the same for the holder's life, so a test can patch a
// record after adding it.
class Fake_Holder final : public Record_Holder {
public:
  explicit Fake_Holder(size_t size) : bytes_(new std::byte[size]()) {}
  void *record() override { return bytes_.get(); }

private:
  std::unique_ptr<std::byte[]> bytes_;
};

class Fake_Type_Table final : public CUL_Sparse_Table {
public:
  bool load(uint32_t) override { return false; }

  // A copy of the record at the next index.
  template <class Record> DbgTypeId add(const Record &record) {
    // The record is copied byte by byte, so pointers inside it are copied as pointers. What they
    // point at must outlive the table's use, which is why names go through text() and list
    // elements stay in elements_.
    auto holder = std::make_unique<Fake_Holder>(sizeof(Record));
    std::memcpy(holder->record(), &record, sizeof(Record));
    set(std::move(holder), next_);
    // The first record gets index 0x1000, the next 0x1001; set() above uses the same index before
    // it moves on.
    return tov::make_ref(this, next_++);
  }
  // The cast is unchecked: Record must be the type the reference was added with.
  template <class Record> Record *at(const DbgTypeId &type) {
    return static_cast<Record *>(tov::node_of(type));
  }
  // Growing a deque at its end moves no earlier string, so the returned pointer lasts as long as
  // the table.
  const char *text(const std::string &name) { return names_.emplace_back(name).c_str(); }
  // Chains the types in order: {a, b} gives first -> a -> b -> null. The list is a record too and
  // takes an index of its own.
  DbgTypeId list(const std::vector<DbgTypeId> &types) {
    List_Type list;
    list.form = 3;
    Type_List_Element *previous = nullptr;
    for (const DbgTypeId &type : types) {
      elements_.push_back(Type_List_Element{type, nullptr});
      if (previous == nullptr)
        list.first = &elements_.back();
      else
        previous->next = &elements_.back();
      previous = &elements_.back();
    }
    return add(list);
  }
  // A class of the debug information: flag 4 marks a TOV class.
  DbgTypeId class_type(const std::string &name, uint32_t size, const std::vector<DbgTypeId> &items,
                       uint32_t flags = 4) {
    Class_Type record;
    record.flags = flags;
    record.byte_size = size;
    // Mapping rewrites byte_size to the object's real size and leaves this copy at the declared
    // one, so both start equal.
    record.byte_size_copy = size;
    record.item_count = uint16_t(items.size());
    // Adds the list before the class: after one member at 0x1000, the list is 0x1001 and the class
    // 0x1002.
    record.item_list = list(items);
    record.name = text(name);
    record.display_name = record.name;
    record.second_name = record.name;
    return add(record);
  }
  DbgTypeId member(const std::string &name, DbgTypeId type, uint32_t offset, uint32_t access) {
    Data_Member_Type record;
    record.form = access;
    record.member_type = type;
    record.offset.value = offset;
    record.name = text(name);
    return add(record);
  }
  DbgTypeId base(DbgTypeId type) {
    Base_Class_Type record;
    record.flags = 2;
    record.form = 2;
    record.base_type = type;
    return add(record);
  }
  DbgTypeId pointer(DbgTypeId type) {
    Pointer_Type record;
    record.flags = 1;
    record.target_type = type;
    return add(record);
  }
  // The size is that of the whole array in bytes, not a count: 32 over a 16-byte element means two
  // elements.
  DbgTypeId array(DbgTypeId element, uint32_t size) {
    Array_Type record;
    record.flags = 1;
    record.byte_size = size;
    record.element_type = element;
    return add(record);
  }
  DbgTypeId reference(DbgTypeId type) {
    Single_Ref_Type record;
    record.target_type = type;
    return add(record);
  }
  DbgTypeId user(DbgTypeId type, const std::string &name) {
    User_Type record;
    record.target_type = type;
    record.name = text(name);
    return add(record);
  }
  DbgTypeId classdef(DbgTypeId type) {
    Nested_Type record;
    record.form = 2;
    record.member_type = type;
    return add(record);
  }

private:
  uint32_t next_ = 0x1000;
  std::deque<std::string> names_;
  std::deque<Type_List_Element> elements_;
};

} // namespace fakes
