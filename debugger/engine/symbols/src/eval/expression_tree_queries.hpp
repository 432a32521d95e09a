// What the value trees of an expression ask the evaluator alike: the number
// of a node's children, one child's node and name, a child's full name and
// the message that stands for a formatting code.
#pragma once

#include "eval/evaluator_interface.h"
#include "eval/ordered_children.hpp"

#include <istring.hpp>

#include <cstddef>
#include <cstdint>

class Evaluator_Proxy;
class Node_Kind;

// Scalars and pointers have none; a class has its members, then its bases.
uint32_t child_count_of(Node_Kind *kind);

struct Child_Query {
  TreeNodeInfo node = nullptr;
  // The evaluator's name; empty for an array element.
  IString name;
  bool base = false;
  uint32_t base_flags = 0;
};

// The evaluator's node of child INDEX (1-based) of a node of the kind.
Child_Query query_child(Evaluator_Proxy &proxy, TypeResultInfo info, TreeNodeInfo node,
                        Node_Kind &kind, uint32_t index);

// The full name of child INDEX, named NAME, under a parent of the kind whose
// own full name is PARENT; empty under a scalar or pointer.
IString child_full_name(Evaluator_Proxy &proxy, TypeResultInfo info, Node_Kind *parent_kind,
                        const IString &parent, TreeNodeInfo node, uint32_t index,
                        const IString &name);

// The last index of the range FIRST, COUNT cut at the child count; false
// when the range is empty or starts past the children.
bool clip_range(uint32_t first, uint32_t count, uint32_t children, uint32_t &last);

// Makes each missing child of the range through MAKE (index).
template <class Node, class Make>
void expand_range(const Ordered_Children<Node> &made, uint32_t first, uint32_t count,
                  uint32_t children, Make make) {
  uint32_t last = 0;
  if (!clip_range(first, count, children, last))
    return;
  for (uint32_t index = first; index <= last; ++index)
    if (made.find(index) == nullptr)
      make(index);
}

// Destroys each existing child of the range.
template <class Node>
void collapse_range(Ordered_Children<Node> &made, uint32_t first, uint32_t count,
                    uint32_t children) {
  uint32_t last = 0;
  if (!clip_range(first, count, children, last))
    return;
  for (uint32_t index = first; index <= last; ++index)
    while (Node *found = made.find(index))
      made.take(found);
}

// Longest value text shown as it is.
constexpr size_t longest_value = 4096;

// The message shown instead of a value formatted with CODE; 0 when the value
// itself is shown.
uint32_t format_message(uint16_t code, size_t length);

// Marks a base-class child's class kind as the part of its derived class.
void mark_base_part(Node_Kind *kind, const Child_Query &query);
