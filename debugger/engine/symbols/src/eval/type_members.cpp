#include "eval/type_members.hpp"

#include "eval/type_entry_node.hpp"
#include "program/unit_scope.hpp"
#include "readers/debug_reader.hpp"
#include "readers/type_record_queries.hpp"
#include "readers/type_records.hpp"

namespace {

uint32_t kind_of(const void *record) { return *static_cast<const uint32_t *>(record); }

// Access and method-kind words above 2 are not made by the readers; the field
// then keeps its default.
void take_small(uint8_t &field, uint32_t word) {
  if (word <= 2)
    field = static_cast<uint8_t>(word);
}

// The flag byte: bit i set when the record has the i-th flag of the list.
template <size_t N> uint8_t flag_bits(uint32_t flags, const uint32_t (&order)[N]) {
  uint8_t bits = 0;
  for (size_t i = 0; i < N; ++i)
    if ((flags & order[i]) != 0)
      bits |= static_cast<uint8_t>(1u << i);
  return bits;
}

IString type_name(Unit_Scope *owner, DbgTypeId type) {
  IString name;
  if (owner != nullptr)
    type_name_text(*owner, type, name);
  return name;
}

IString target_name(Unit_Scope *owner, DbgTypeId type) {
  IString name;
  if (owner != nullptr)
    target_type_name(*owner, type, name);
  return name;
}

// The first node of the owner's type entries with the reference as identity.
Type_Entry_Node *node_of(Unit_Scope *owner, DbgTypeId type) {
  if (owner == nullptr)
    return nullptr;
  for (Type_Entry_Node *node : owner->type_entry_nodes())
    if (node != nullptr && same_type_words(node->identity(), type))
      return node;
  return nullptr;
}

bool is_internal(Unit_Scope *owner, const char *name) {
  Debug_Reader *reader = owner == nullptr ? nullptr : owner->unit_record();
  return reader != nullptr && reader->is_internal_name(name) == 1;
}

bool has_node_named(const std::vector<Type_Entry_Node *> &list, const IString &name) {
  for (const Type_Entry_Node *node : list)
    if (node->name().str() == name.str())
      return true;
  return false;
}

// Bases repeated on non-virtual paths double at each level: records made to
// repeat them (damaged or hostile) stop the walk at a bound no real class
// hierarchy reaches.
constexpr size_t max_bases = 4096;

// Appends the bases of the node's type; path holds the types being walked,
// so a type that is its own base (damaged records) ends the walk.
void collect_bases(Type_Entry_Node &node, std::vector<Type_Entry_Node *> &path,
                   std::vector<Type_Entry_Node *> &out) {
  path.push_back(&node);
  for (const std::unique_ptr<Base_Class_Member> &base : node.symbol().base_classes()) {
    if (out.size() >= max_bases)
      break;
    Type_Entry_Node *base_node = base->type_entry_node();
    if (base_node == nullptr)
      continue;
    bool cycle = false;
    for (Type_Entry_Node *walked : path)
      cycle = cycle || walked == base_node;
    if (cycle)
      continue;
    if (base->is_virtual == 0 || !has_node_named(out, base_node->name()))
      out.push_back(base_node);
    collect_bases(*base_node, path, out);
  }
  path.pop_back();
}

// The views of the bases' own lists, once per name, kept when the type has
// no member of that name and their access is not 0.
template <class View>
std::vector<View *>
inherited(Type_Entry_Node &node, const std::vector<std::unique_ptr<View>> &(*list)(Type_Members &),
          bool (*wanted)(const View &), const std::vector<std::unique_ptr<View>> &own) {
  std::vector<View *> collected;
  for (Type_Entry_Node *base : all_bases(node))
    for (const std::unique_ptr<View> &view : list(base->symbol()))
      if (wanted(*view) && list_has_entry_name(collected, view->name) == 0)
        collected.push_back(view.get());
  std::vector<IString> own_names;
  for (const std::unique_ptr<View> &view : own)
    own_names.push_back(view->name);
  std::vector<View *> kept;
  for (View *view : collected)
    if (list_has_name(own_names, view->name) == 0 && view->access != 0)
      kept.push_back(view);
  return kept;
}

} // namespace

Base_Class_Member::Base_Class_Member(Unit_Scope *owner, const void *record) : owner(owner) {
  const auto *base = static_cast<const Base_Class_Type *>(record);
  take_small(access, base->form);
  is_virtual = base->flags & 1;
  resolve_aliases(base->base_type, type_reference);
  const auto *nested = static_cast<const Nested_Type *>(record_if_kind_7(type_reference));
  if (nested != nullptr) {
    type_reference = nested->member_type;
    name = IString(nested->qualified_name);
  }
  const auto *klass = static_cast<const Class_Type *>(record_if_kind_6(type_reference));
  if (klass == nullptr)
    return;
  if (nested == nullptr)
    name = IString(klass->display_name);
  second_name = IString(klass->name);
}

Type_Entry_Node *Base_Class_Member::type_entry_node() {
  if (base_node == nullptr)
    base_node = node_of(owner, type_reference);
  return base_node;
}

Data_Member::Data_Member(Unit_Scope *owner, const void *record) : owner(owner) {
  const auto *member = static_cast<const Data_Member_Type *>(record);
  name = IString(member->second_name);
  take_small(access, member->form);
  type_name = ::type_name(owner, member->member_type);
  flags = flag_bits(member->flags, {0x08, 0x01, 0x10});
}

Nested_Class_Member::Nested_Class_Member(Unit_Scope *owner, const void *record) : owner(owner) {
  const auto *nested = static_cast<const Named_Ref_Type *>(record);
  resolve_aliases(nested->referenced_type, type_reference);
  const auto *klass = static_cast<const Class_Type *>(record_if_kind_6(type_reference));
  if (klass == nullptr)
    return;
  name = IString(klass->display_name);
  second_name = IString(klass->name);
}

Type_Entry_Node *Nested_Class_Member::type_entry_node() {
  if (class_node == nullptr)
    class_node = node_of(owner, type_reference);
  return class_node;
}

Nested_Type_Member::Nested_Type_Member(Unit_Scope *owner, const void *record) : owner(owner) {
  const auto *nested = static_cast<const Named_Ref_Type *>(record);
  name = IString(nested->second_name);
  second_name = IString(nested->display_name);
  type_name = target_name(owner, nested->referenced_type);
}

Method_Member::Method_Member(Unit_Scope *owner, const void *record) : owner(owner) {
  const auto *method = static_cast<const Member_Function_Type *>(record);
  name = IString(method->display_name);
  take_small(method_kind, method->second_form);
  second_name = IString(method->second_name);
  take_small(access, method->form);
  if (method_kind == 2)
    type_name = target_name(owner, method->function_type);
  flags = flag_bits(method->flags, {0x04, 0x02, 0x01, 0x10, 0x08});
}

Type_Members::Type_Members(Type_Entry_Node *node) : node_(node) {
  Unit_Scope *owner = node->owner();
  const auto *element =
      static_cast<const Type_List_Element *>(member_list_of(node->type_reference()));
  for (; element != nullptr; element = element->next) {
    if (element->type.table == nullptr)
      continue;
    const void *record = type_record(element->type);
    if (record == nullptr)
      continue;
    switch (kind_of(record)) {
    case type_base_class:
      base_classes_.push_back(std::make_unique<Base_Class_Member>(owner, record));
      break;
    case type_data_member:
      if ((static_cast<const Data_Member_Type *>(record)->flags & (0x20 | 0x04 | 0x02)) == 0)
        data_members_.push_back(std::make_unique<Data_Member>(owner, record));
      break;
    case type_named_ref_type:
      if ((static_cast<const Named_Ref_Type *>(record)->flags & 1) != 0)
        nested_classes_.push_back(std::make_unique<Nested_Class_Member>(owner, record));
      else
        nested_types_.push_back(std::make_unique<Nested_Type_Member>(owner, record));
      break;
    case type_member_function:
      if (!is_internal(owner, static_cast<const Member_Function_Type *>(record)->display_name))
        methods_.push_back(std::make_unique<Method_Member>(owner, record));
      break;
    default:
      break;
    }
  }
}

Type_Members::~Type_Members() = default;

std::vector<Type_Entry_Node *> all_bases(Type_Entry_Node &node) {
  std::vector<Type_Entry_Node *> path;
  std::vector<Type_Entry_Node *> out;
  collect_bases(node, path, out);
  return out;
}

const std::vector<Data_Member *> &Type_Members::inherited_data_members() {
  if (inherited_data_ == nullptr)
    inherited_data_ = std::make_unique<std::vector<Data_Member *>>(inherited<Data_Member>(
        *node_, [](Type_Members & members) -> auto & { return members.data_members(); },
        [](const Data_Member &) { return true; }, data_members_));
  return *inherited_data_;
}

const std::vector<Method_Member *> &Type_Members::inherited_methods() {
  if (inherited_methods_ == nullptr)
    inherited_methods_ = std::make_unique<std::vector<Method_Member *>>(inherited<Method_Member>(
        *node_, [](Type_Members & members) -> auto & { return members.methods(); },
        [](const Method_Member &method) { return method.method_kind == 2; }, methods_));
  return *inherited_methods_;
}
