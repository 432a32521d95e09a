#include "eval/type_relations.hpp"

#include "eval/type_entry_node.hpp"
#include "eval/type_members.hpp"
#include "program/unit_scope.hpp"

Type_Relations::Type_Relations(Type_Entry_Node *node) : node_(node) {
  for (const std::unique_ptr<Base_Class_Member> &base : node->symbol().base_classes())
    bases_.push_back(base->type_entry_node());
  Unit_Scope *owner = node->owner();
  if (owner == nullptr)
    return;
  for (Type_Entry_Node *other : owner->type_entry_nodes())
    if (other != nullptr && node->listed_in(*other))
      derived_.push_back(other);
}
