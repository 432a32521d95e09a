/*
 * Answers the questions both expression trees ask about a node: how many children it has, which
 * evaluator node and name a child has, and which message replaces a value. Child indexes run from
 * 1, and for a class the members come before the bases, a numbering the functions here must keep
 * alike.
 */
#include "expression_tree_queries.hpp"

#include "eval/evaluator_proxy.hpp"
#include "eval/node_kind.hpp"

uint32_t child_count_of(Node_Kind *kind) {
  if (kind == nullptr)
    return 0;
  if (Struct_Node_Kind *structure = kind->as_struct())
    return structure->member_count();
  if (Array_Node_Kind *array = kind->as_array())
    return array->element_count();
  // With 3 members and 2 bases the count is 5: children 1 to 3 are members, 4 and 5 are bases.
  if (Class_Node_Kind *type = kind->as_class())
    return type->member_count() + type->base_count();
  return 0;
}

Child_Query query_child(Evaluator_Proxy &proxy, TypeResultInfo info, TreeNodeInfo node,
                        Node_Kind &kind, uint32_t index) {
  // Stays with a null node for a kind that has no children, which callers take as nothing to make.
  Child_Query query;
  if (kind.as_struct() != nullptr) {
    query.node = proxy.struct_element(info, node, index, query.name);
  } else if (kind.as_array() != nullptr) {
    query.node = proxy.array_element(info, node, index);
  } else if (Class_Node_Kind *type = kind.as_class()) {
    uint32_t members = type->member_count();
    if (index <= members) {
      query.node = proxy.class_member(info, node, index, query.name);
    } else {
      query.base = true;
      // The evaluator counts bases from 1 again: with 3 members, child 5 is base 2.
      query.node = proxy.base_class(info, node, index - members, query.name, &query.base_flags);
    }
  }
  return query;
}

IString child_full_name(Evaluator_Proxy &proxy, TypeResultInfo info, Node_Kind *parent_kind,
                        const IString &parent, TreeNodeInfo node, uint32_t index,
                        const IString &name) {
  if (parent_kind == nullptr)
    return IString();
  if (parent_kind->as_struct() != nullptr)
    return proxy.class_member_full_name(info, node, parent, name);
  if (parent_kind->as_array() != nullptr)
    return proxy.array_element_full_name(info, node, parent, index);
  if (Class_Node_Kind *type = parent_kind->as_class())
    return index <= type->member_count() ? proxy.qualified_member_name(info, node, parent, name)
                                         : proxy.base_class_full_name(info, node, parent, name);
  return IString();
}

uint32_t format_message(uint16_t code, size_t length) {
  switch (code) {
  case 38:
    // A text of exactly 4096 is still shown; from 4097 on message 76 takes its place.
    return length > longest_value ? 76 : 0;
  case 39:
    return 52;
  case 40:
    return 53;
  case 42:
    return 78;
  case 43:
    return 51;
  case 44:
    return 79;
  case 45:
    return 54;
  case 60:
    return 122;
  default:
    return 77;
  }
}

void mark_base_part(Node_Kind *kind, const Child_Query &query) {
  if (!query.base || query.base_flags == 0 || kind == nullptr)
    return;
  if (Class_Node_Kind *type = kind->as_class())
    type->set_flags(0xC0);
}

bool clip_range(uint32_t first, uint32_t count, uint32_t children, uint32_t &last) {
  if (first < 1 || count < 1 || first > children)
    return false;
  // Compared by subtraction because first + count could wrap around. With 5 children, first 3 and
  // count 10, 9 exceeds 2 and last is 5; with count 2 it is 4.
  last = count - 1 > children - first ? children : first + count - 1;
  return true;
}
