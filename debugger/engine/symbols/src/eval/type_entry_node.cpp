#include "eval/type_entry_node.hpp"

#include "eval/type_members.hpp"
#include "eval/type_relations.hpp"
#include "program/unit_scope.hpp"
#include "readers/debug_reader.hpp"
#include "readers/type_record_queries.hpp"
#include "readers/type_records.hpp"

#include <utility>

namespace {

uint32_t kind_of(const void *record) { return *static_cast<const uint32_t *>(record); }

// A type record's two names: its own name and its second (shown) name. Kinds
// with one name give it twice.
std::pair<const char *, const char *> names_of(const void *record) {
  if (record == nullptr)
    return {nullptr, nullptr};
  auto one = [](const char *name) { return std::pair{name, name}; };
  switch (kind_of(record)) {
  case type_class_type: {
    const auto *r = static_cast<const Class_Type *>(record);
    return {r->name, r->display_name};
  }
  case type_nested_type:
    return one(static_cast<const Nested_Type *>(record)->qualified_name);
  case type_named_ref_type: {
    const auto *r = static_cast<const Named_Ref_Type *>(record);
    return {r->second_name, r->display_name};
  }
  case type_array:
    return one(static_cast<const Array_Type *>(record)->name);
  case type_enumeration:
    return one(static_cast<const Enumeration_Type *>(record)->name);
  case type_pointer:
    return one(static_cast<const Pointer_Type *>(record)->name);
  case type_structure:
    return one(static_cast<const Structure_Type *>(record)->name);
  case type_subrange:
    return one(static_cast<const Subrange_Type *>(record)->name);
  case type_user_type:
    return one(static_cast<const User_Type *>(record)->name);
  default:
    return {nullptr, nullptr};
  }
}

// The member list of a type record; empty for a type without members.
DbgTypeId members_of(const void *record) {
  if (record != nullptr && kind_of(record) == type_class_type)
    return static_cast<const Class_Type *>(record)->item_list;
  return DbgTypeId();
}

// The type a member record declares, aliases followed.
DbgTypeId member_type_of(const void *member) {
  DbgTypeId type;
  switch (kind_of(member)) {
  case type_base_class:
    type = static_cast<const Base_Class_Type *>(member)->base_type;
    break;
  case type_nested_type:
    type = static_cast<const Nested_Type *>(member)->member_type;
    break;
  case type_data_member:
    type = static_cast<const Data_Member_Type *>(member)->member_type;
    break;
  case type_named_ref_type:
    type = static_cast<const Named_Ref_Type *>(member)->referenced_type;
    break;
  case type_member_function:
    type = static_cast<const Member_Function_Type *>(member)->function_type;
    break;
  default:
    return DbgTypeId();
  }
  DbgTypeId resolved;
  return resolve_aliases(type, resolved);
}

// The member's own name; a base class is named by its type.
IString member_name_of(const void *member) {
  switch (kind_of(member)) {
  case type_base_class:
    return IString(names_of(type_record(member_type_of(member))).second);
  case type_nested_type:
    return IString(static_cast<const Nested_Type *>(member)->qualified_name);
  case type_data_member:
    return IString(static_cast<const Data_Member_Type *>(member)->second_name);
  case type_named_ref_type:
    return IString(static_cast<const Named_Ref_Type *>(member)->second_name);
  case type_member_function:
    return IString(static_cast<const Member_Function_Type *>(member)->display_name);
  default:
    return IString();
  }
}

} // namespace

Type_Entry_Node::Type_Entry_Node(Unit_Scope *owner, const void *type_record, DbgTypeId identity)
    : name_(names_of(type_record).first), type_name_(names_of(type_record).second), owner_(owner),
      type_reference_(members_of(type_record)), identity_(identity) {}

Type_Entry_Node::Type_Entry_Node(Unit_Scope *owner, const void *type_record, DbgTypeId identity,
                                 IString name, Type_Entry_Node *parent)
    : name_(std::move(name)), parent_(parent), type_name_(names_of(type_record).second),
      owner_(owner), type_reference_(members_of(type_record)), identity_(identity) {}

Type_Entry_Node::~Type_Entry_Node() = default;

const std::vector<Type_Entry_Node *> &Type_Entry_Node::descendants() {
  if (descendants_ != nullptr)
    return *descendants_;
  auto list = std::make_unique<std::vector<Type_Entry_Node *>>(children());
  for (Type_Entry_Node *child : children()) {
    const std::vector<Type_Entry_Node *> &below = child->descendants();
    list->insert(list->end(), below.begin(), below.end());
  }
  descendants_ = std::move(list);
  return *descendants_;
}

Type_Members &Type_Entry_Node::symbol() {
  if (symbol_ == nullptr)
    symbol_ = std::make_unique<Type_Members>(this);
  return *symbol_;
}

Type_Relations &Type_Entry_Node::type_object() {
  if (type_object_ == nullptr)
    type_object_ = std::make_unique<Type_Relations>(this);
  return *type_object_;
}

bool Type_Entry_Node::on_path(DbgTypeId members) const {
  for (const Type_Entry_Node *node = this; node != nullptr; node = node->parent_)
    if (same_type_words(node->type_reference_, members))
      return true;
  return false;
}

const std::vector<Type_Entry_Node *> &Type_Entry_Node::children() {
  if (children_ != nullptr)
    return *children_;
  children_ = std::make_unique<std::vector<Type_Entry_Node *>>();
  Debug_Reader *reader = owner_ == nullptr ? nullptr : owner_->unit_record();
  const auto *element = static_cast<const Type_List_Element *>(member_list_of(type_reference_));
  for (; element != nullptr; element = element->next) {
    const void *member = type_record(element->type);
    if (member == nullptr)
      continue;
    auto node = std::make_unique<Type_Entry_Node>(owner_, type_record(member_type_of(member)),
                                                  element->type, member_name_of(member), this);
    // A type that holds itself (only in damaged records) ends the tree here.
    if (node->type_reference_.table != nullptr && on_path(node->type_reference_))
      node->type_reference_ = DbgTypeId();
    if (reader != nullptr && reader->is_internal_name(node->type_name_.str().c_str()) == 1)
      continue;
    children_->push_back(node.get());
    child_store_.push_back(std::move(node));
  }
  return *children_;
}

bool Type_Entry_Node::equals(const Type_Entry_Node &other) const {
  return same_type_words(identity_, other.identity_);
}

bool Type_Entry_Node::listed_in(Type_Entry_Node &node) {
  for (const std::unique_ptr<Base_Class_Member> &base : node.symbol().base_classes())
    if (base->type_entry_node() == this)
      return true;
  return false;
}
