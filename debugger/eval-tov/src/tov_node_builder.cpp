#include "tov_node_builder.hpp"

#include "tov_type_table.hpp"
#include "tov_types.hpp"

#include <cstring>
#include <new>

namespace {

// A zero-filled node of the record's type with the name's characters after it.
template <class Node> Node *new_node(std::string_view name, const char **name_field) {
  void *memory = tov_allocate(sizeof(Node) + name.size() + 1);
  if (memory == nullptr)
    return nullptr;
  Node *node = new (memory) Node();
  char *characters = static_cast<char *>(memory) + sizeof(Node);
  if (!name.empty())
    std::memcpy(characters, name.data(), name.size());
  if (name_field != nullptr)
    *name_field = characters;
  return node;
}

template <class Node> DbgTypeId finish(TovTypeTable &table, Node *node, Node **out) {
  DbgTypeId type = table.add(node);
  if (out != nullptr)
    *out = tov::is_null(type) ? nullptr : node;
  return type;
}

Debug_Number number(uint32_t value) {
  Debug_Number made;
  made.value = value;
  made.non_negative = 1;
  return made;
}

} // namespace

void TovNodeBuilder::add_member(std::string_view name, DbgTypeId type, uint32_t value) {
  members_.push_back(Member{std::string(name), type, value});
}

DbgTypeId TovNodeBuilder::array(uint32_t byte_size, DbgTypeId element, std::string_view name,
                                Array_Type **out) {
  Array_Type *node = nullptr;
  const char *name_field = nullptr;
  node = new_node<Array_Type>(name, &name_field);
  if (node == nullptr)
    return DbgTypeId();
  node->flags = 1;
  node->byte_size = byte_size;
  node->element_type = element;
  node->name = name_field;
  return finish(*table_, node, out);
}

DbgTypeId TovNodeBuilder::base_class(DbgTypeId base) {
  auto *node = new_node<Base_Class_Type>({}, nullptr);
  if (node == nullptr)
    return DbgTypeId();
  node->flags = 2;
  node->form = 2;
  node->base_type = base;
  node->offset = number(0);
  return finish<Base_Class_Type>(*table_, node, nullptr);
}

DbgTypeId TovNodeBuilder::class_node(std::string_view name, uint32_t byte_size,
                                     uint16_t member_count, DbgTypeId member_list, uint32_t flags,
                                     Class_Type **out) {
  const char *name_field = nullptr;
  auto *node = new_node<Class_Type>(name, &name_field);
  if (node == nullptr)
    return DbgTypeId();
  node->flags = flags;
  node->byte_size = byte_size;
  node->byte_size_copy = byte_size;
  node->item_count = member_count;
  node->item_list = member_list;
  node->name = name_field;
  node->display_name = name_field;
  return finish(*table_, node, out);
}

DbgTypeId TovNodeBuilder::class_def(DbgTypeId class_type, Nested_Type **out) {
  auto *node = new_node<Nested_Type>({}, nullptr);
  if (node == nullptr)
    return DbgTypeId();
  node->form = 2;
  node->member_type = class_type;
  return finish(*table_, node, out);
}

DbgTypeId TovNodeBuilder::class_member(std::string_view name, DbgTypeId type, uint32_t offset) {
  const char *name_field = nullptr;
  auto *node = new_node<Data_Member_Type>(name, &name_field);
  if (node == nullptr)
    return DbgTypeId();
  node->form = 2;
  node->member_type = type;
  node->offset = number(offset);
  node->name = name_field;
  return finish<Data_Member_Type>(*table_, node, nullptr);
}

DbgTypeId TovNodeBuilder::enumeration(std::string_view name, DbgTypeId enumerators, uint32_t lowest,
                                      uint32_t highest) {
  const char *name_field = nullptr;
  auto *node = new_node<Enumeration_Type>(name, &name_field);
  if (node == nullptr)
    return DbgTypeId();
  node->element_type = tov::primitive(primitive_uint32);
  node->name = name_field;
  node->enumerator_list = enumerators;
  node->low = number(lowest);
  node->high = number(highest);
  return finish<Enumeration_Type>(*table_, node, nullptr);
}

DbgTypeId TovNodeBuilder::list(uint32_t list_type) {
  auto *node = new_node<List_Type>({}, nullptr);
  if (node == nullptr)
    return DbgTypeId();
  node->form = list_type;
  void **link = &node->first;
  for (const Member &member : members_) {
    if (list_type == 3) {
      auto *element = static_cast<Type_List_Element *>(tov_allocate(sizeof(Type_List_Element)));
      if (element == nullptr)
        continue;
      element->type = member.type;
      *link = element;
      link = reinterpret_cast<void **>(&element->next);
    } else {
      void *memory = tov_allocate(sizeof(Value_List_Element) + member.name.size() + 1);
      if (memory == nullptr)
        continue;
      auto *element = static_cast<Value_List_Element *>(memory);
      char *characters = static_cast<char *>(memory) + sizeof(Value_List_Element);
      std::memcpy(characters, member.name.data(), member.name.size());
      element->name = characters;
      element->value = number(member.value);
      *link = element;
      link = reinterpret_cast<void **>(&element->next);
    }
  }
  return finish<List_Type>(*table_, node, nullptr);
}

DbgTypeId TovNodeBuilder::pointer(DbgTypeId pointee, Pointer_Type **out) {
  auto *node = new_node<Pointer_Type>({}, nullptr);
  if (node == nullptr)
    return DbgTypeId();
  node->flags = 1;
  node->target_type = pointee;
  return finish(*table_, node, out);
}

DbgTypeId TovNodeBuilder::structure(std::string_view name, uint32_t byte_size,
                                    uint16_t member_count, DbgTypeId type_list, DbgTypeId name_list,
                                    uint32_t flags) {
  const char *name_field = nullptr;
  auto *node = new_node<Structure_Type>(name, &name_field);
  if (node == nullptr)
    return DbgTypeId();
  node->flags = flags;
  node->member_count = member_count;
  node->byte_size = byte_size;
  node->member_type_list = type_list;
  node->member_name_list = name_list;
  node->name = name_field;
  return finish<Structure_Type>(*table_, node, nullptr);
}
