// The class mapper: TOV classes as CLASS trees with their base classes.
#include "tov_node_builder.hpp"
#include "tov_repository.hpp"
#include "tov_type_mapper.hpp"
#include "tov_types.hpp"

#include "eval/tov_evaluator.hpp"
#include "tov_evaluator_object.hpp"

namespace {

using tov::is_null;

class TovClassMapper final : public TovTypeMapper {
public:
  TovClassMapper(TovEvaluatorObject &owner, TovTypeScope *scope)
      : TovTypeMapper(owner, scope, class_mapper) {
    TovNodeBuilder nodes(table_);
    DbgTypeId list = TovNodeBuilder(table_).list(3);
    DbgTypeId null_class =
        nodes.class_node("Null_Class", 0, 0, list, tov::flag_built_pair | tov::flag_built);
    Nested_Type *definition = nullptr;
    null_class_ = nodes.class_def(null_class, &definition);
    DbgTypeId containing = registerInScope(nullptr, "Null_Class", null_class_);
    if (definition != nullptr)
      definition->enclosing_type = containing;
  }

  uint16_t mapFromDebugInfo(uint32_t address, TovClassLayout &layout, uint32_t entry_index,
                            DbgTypeId &type) override;
  uint16_t mapFromRepository(TovClassLayout &layout, uint32_t entry_index,
                             DbgTypeId &type) override;

protected:
  DbgTypeId build_named(const std::string &qualified, const std::string &short_name, uint32_t size,
                        TovNodeBuilder &members, const std::string &scope,
                        TovNodeBuilder *outer) override;
};

DbgTypeId TovClassMapper::build_named(const std::string &qualified, const std::string &short_name,
                                      uint32_t size, TovNodeBuilder &members,
                                      const std::string &scope, TovNodeBuilder *outer) {
  TovNodeBuilder nodes(table_);
  TovNodeBuilder list(table_);
  // The builder holds the members' types and offsets: CLASSMEMBERs are made of them.
  members.for_each([&](const std::string &name, const DbgTypeId &type, uint32_t value) {
    list.add_member(name, nodes.class_member(name, type, value), value);
  });
  DbgTypeId member_list = list.list(3);
  DbgTypeId class_type = nodes.class_node(short_name, size, uint16_t(list.member_count()),
                                          member_list, tov::flag_built_pair | tov::flag_built);
  Nested_Type *definition = nullptr;
  DbgTypeId classdef = nodes.class_def(class_type, &definition);
  if (definition != nullptr)
    names_.add_pending(definition, scope);
  names_.enter_back(qualified, classdef);
  if (outer != nullptr)
    outer->add_member(short_name, classdef, 0);
  return classdef;
}

uint16_t TovClassMapper::mapFromDebugInfo(uint32_t address, TovClassLayout &layout,
                                          uint32_t entry_index, DbgTypeId &type) {
  if (entry_index >= layout.entries.size()) {
    type = DbgTypeId();
    return 0;
  }
  TovLayoutEntry &own = layout.entries[entry_index];
  DbgTypeId class_type;
  auto *node = static_cast<Class_Type *>(tov::follow_to_class(type, class_type));
  if (node == nullptr || node->kind != type_class_type ||
      (node->flags & tov::flag_tov_class) == 0 || tov::class_node_name(*node) == nullptr ||
      own.name != tov::class_node_name(*node)) {
    type = DbgTypeId();
    return 0;
  }
  // A class adjusted before keeps its members where they were moved.
  if ((node->flags & tov::flag_built) != 0) {
    own.type = class_type;
    return 1;
  }
  TovNodeBuilder members(table_);
  map_ancestors(address, layout, &class_type, members);
  auto *list = tov::node_as<List_Type>(node->item_list, type_list);
  uint32_t walked = 0;
  for (auto *element = list != nullptr && list->form == 3
                           ? static_cast<Type_List_Element *>(list->first)
                           : nullptr;
       element != nullptr && walked < 65536; element = element->next, ++walked) {
    void *member = tov::node_of(element->type);
    if (member == nullptr)
      continue;
    switch (tov::kind_of(member)) {
    case type_class_type:
    case type_nested_type:
    case type_member_function:
    case type_triple_ref_type:
      members.add_member({}, element->type, 0);
      break;
    case type_data_member: {
      auto *data = static_cast<Data_Member_Type *>(member);
      if ((data->form & 0xFFFF) != 2)
        data->offset.value += own.protected_offset;
      members.add_member({}, element->type, data->offset.value);
      DbgTypeId member_class;
      if (tov::follow_to_class(data->member_type, member_class) != nullptr &&
          !tov::same_ref(member_class, type)) {
        Tov_Status status;
        owner_.build_member(address + own.data_offset + data->offset.value, scope_,
                            data->member_type, status);
      }
      break;
    }
    default:
      break;
    }
  }
  DbgTypeId new_list = members.list(3);
  node->byte_size_copy = node->byte_size;
  node->byte_size = layout.instance_size;
  node->flags |= tov::flag_built_pair | tov::flag_tov_class | tov::flag_built;
  node->item_list = new_list;
  node->item_count = uint16_t(members.member_count());
  own.type = type;
  return 1;
}

uint16_t TovClassMapper::mapFromRepository(TovClassLayout &layout, uint32_t entry_index,
                                           DbgTypeId &type) {
  type = DbgTypeId();
  TovNodeBuilder members(table_);
  std::string full_name, scope, short_name;
  if (!repository_members(layout, entry_index, members, full_name, scope, short_name))
    return 0;
  TovNodeBuilder nodes(table_);
  DbgTypeId member_list = members.list(3);
  DbgTypeId class_type =
      nodes.class_node(short_name, layout.instance_size, uint16_t(members.member_count()),
                       member_list, tov::flag_built_pair | tov::flag_built);
  type = define_in_scope(class_type, full_name, scope, short_name);
  layout.entries[entry_index].type = class_type;
  names_.resolve_pending();
  return 1;
}

} // namespace

std::unique_ptr<TovTypeMapper> make_class_mapper(TovEvaluatorObject &owner, TovTypeScope *scope,
                                                 const void *) {
  return std::make_unique<TovClassMapper>(owner, scope);
}
