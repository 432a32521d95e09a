// The values of a disabled expression as they were when it was disabled:
// a copy of its value tree, each node's value formatted in every
// representation the node offers. Built at once; no evaluator handle kept.
#pragma once

#include "eval/evaluator_interface.h"
#include "eval/ordered_children.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Engine_Evaluated_Expression;

class Value_Snapshot {
public:
  // The root; empty when the expression has no evaluator.
  explicit Value_Snapshot(Engine_Evaluated_Expression *expression);
  // A node over the evaluator's node at an index, filled at once.
  Value_Snapshot(Engine_Evaluated_Expression *expression, TreeNodeInfo node, uint32_t index);
  Value_Snapshot(const Value_Snapshot &) = delete;
  Value_Snapshot &operator=(const Value_Snapshot &) = delete;
  ~Value_Snapshot();

  uint32_t index() const { return index_; }
  uint32_t created_children() const { return children_.count(); }
  // The text of the representation, or empty when the node has none.
  IString &value_text(uint8_t representation, IString &result) const;
  Value_Snapshot *parent() const { return parent_; }
  Value_Snapshot *first_child() const { return children_.first(); }
  Value_Snapshot *next_sibling() const;
  Value_Snapshot *previous_sibling() const;
  Value_Snapshot *child(uint32_t index) const { return children_.find(index); }

  struct Value_Entry {
    uint8_t representation;
    IString text;
  };
  const std::vector<Value_Entry> &values() const { return values_; }
  uint32_t sibling_index() const { return index_; }

private:
  void fill(Engine_Evaluated_Expression *expression, TreeNodeInfo node);
  void add_child(Engine_Evaluated_Expression *expression, TreeNodeInfo node, uint32_t index);

  std::vector<Value_Entry> values_;
  uint32_t index_ = 1;
  Value_Snapshot *parent_ = nullptr;
  Ordered_Children<Value_Snapshot> children_;
};
