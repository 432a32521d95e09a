// Type records built by tests in a reader's type table, and a unit whose type
// entries and reader the test gives.
#pragma once

#include "eval/type_entry_node.hpp"
#include "program/unit_scope.hpp"
#include "readers/debug_reader.hpp"
#include "readers/record_holder.hpp"
#include "readers/type_record_queries.hpp"
#include "readers/type_records.hpp"

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

class Built_Type_Table : public Reader_Type_Table {
public:
  Built_Type_Table() : Reader_Type_Table(nullptr) {}
  bool load(uint32_t) override { return false; }

  // A copy of the record at the index.
  template <class Record> DbgTypeId put(uint32_t index, const Record &record) {
    auto holder = std::make_unique<Type_Record_Holder>(sizeof(Record));
    std::memcpy(holder->record(), &record, sizeof(Record));
    set(std::move(holder), index);
    return ref(index);
  }
  // The same at the next free index.
  template <class Record> DbgTypeId add(const Record &record) { return put(next_++, record); }
  DbgTypeId ref(uint32_t index) {
    DbgTypeId type;
    type.table = this;
    type.index = index;
    return type;
  }
  // A reference to an index that holds no record.
  DbgTypeId missing() { return ref(next_++); }

  DbgTypeId member_list(const std::vector<DbgTypeId> &members) {
    List_Type list;
    list.form = 3;
    Type_List_Element *previous = nullptr;
    for (DbgTypeId member : members) {
      elements_.push_back(Type_List_Element{member, nullptr});
      Type_List_Element *element = &elements_.back();
      if (previous == nullptr)
        list.first = element;
      else
        previous->next = element;
      previous = element;
    }
    return add(list);
  }
  DbgTypeId class_type(const char *name, const std::vector<DbgTypeId> &members,
                       const char *shown = nullptr) {
    Class_Type record;
    record.name = name;
    record.display_name = shown == nullptr ? name : shown;
    record.item_list = member_list(members);
    return add(record);
  }
  DbgTypeId base(DbgTypeId type, bool is_virtual = false, uint32_t access = 2) {
    Base_Class_Type record;
    record.flags = is_virtual ? 1 : 0;
    record.form = access;
    record.base_type = type;
    return add(record);
  }
  DbgTypeId data(const char *name, DbgTypeId type = DbgTypeId(), uint32_t access = 2,
                 uint32_t flags = 0) {
    Data_Member_Type record;
    record.flags = flags;
    record.form = access;
    record.member_type = type;
    record.second_name = name;
    return add(record);
  }
  DbgTypeId method(const char *name, uint32_t method_kind, uint32_t access = 2,
                   uint32_t flags = 0) {
    Member_Function_Type record;
    record.flags = flags;
    record.form = access;
    record.second_form = method_kind;
    record.display_name = name;
    record.second_name = name;
    return add(record);
  }
  DbgTypeId nested(uint32_t flags, DbgTypeId type, const char *name, const char *second) {
    Named_Ref_Type record;
    record.flags = flags;
    record.referenced_type = type;
    record.second_name = name;
    record.display_name = second;
    return add(record);
  }

private:
  uint32_t next_ = 0x1000;
  std::deque<Type_List_Element> elements_;
};

// A unit whose type entries are the roots the test makes.
class Typed_Unit : public Unit_Scope {
public:
  Typed_Unit() : Unit_Scope(nullptr, nullptr, nullptr) {}
  const std::vector<Type_Entry_Node *> &type_entry_nodes() override { return nodes; }
  Debug_Reader *unit_record() override { return reader; }

  Type_Entry_Node *root(DbgTypeId type) {
    store.push_back(std::make_unique<Type_Entry_Node>(this, type_record(type), type));
    nodes.push_back(store.back().get());
    return store.back().get();
  }

  std::vector<std::unique_ptr<Type_Entry_Node>> store;
  std::vector<Type_Entry_Node *> nodes;
  Debug_Reader *reader = nullptr;
};
