// One node of the tree of values a monitored expression shows: the
// evaluator's node, its type and kind in the representation it is shown in,
// its label, expression text and formatted value. Children are made when
// asked for and kept in index order.
#pragma once

#include "eval/evaluator_interface.h"
#include "eval/evaluator_proxy.hpp"
#include "eval/ordered_children.hpp"
#include "eval/value_tree.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class Engine_Evaluated_Expression;
class Result_Type;

class Monitor_Node : public Value_Tree_Node {
public:
  // The root of the expression's tree.
  Monitor_Node(Engine_Evaluated_Expression *expression, const IString &text, const IString &label);
  // A child over the evaluator's node; its value is refreshed once it is
  // linked under its parent.
  Monitor_Node(Engine_Evaluated_Expression *expression, TreeNodeInfo node, const IString &text,
               const IString &label, uint32_t index);
  Monitor_Node(const Monitor_Node &) = delete;
  Monitor_Node &operator=(const Monitor_Node &) = delete;
  // Deletes the children first, then releases the evaluator's node.
  ~Monitor_Node() override;

  virtual Node_Kind *node_kind() const { return kind_.get(); }
  // For a pointer: the expression of what it points to; else empty.
  virtual IString &pointee_expression(IString &result);
  virtual uint32_t node_number() const { return number_; }
  virtual IString &label(IString &result) const { return result = label_; }
  virtual const IString &label_text() const { return label_; }
  // The node's expression as the evaluator writes it.
  virtual IString &full_name(IString &result);
  uint8_t representation() override { return representation_; }
  virtual Result_Type *result_type() const { return result_type_.get(); }
  virtual IString &value(IString &result) const { return result = value_; }
  const IString &value_text() override { return value_; }
  virtual uint32_t has_value() const { return has_value_; }
  // The label or the value changed in the last refresh.
  virtual uint32_t changed() const { return value_changed_ | label_changed_; }
  virtual uint32_t index() const { return index_; }
  virtual uint32_t child_count() const { return child_count_; }
  virtual uint32_t created_children() const { return children_.count(); }
  // 0 when done, 1 when the representation is refused.
  uint32_t change_representation(uint8_t representation, uint32_t &structure_changed) override;
  virtual uint32_t set_representation(uint8_t representation);
  virtual void expand(uint32_t first, uint32_t count);
  virtual void collapse(uint32_t first, uint32_t count);
  // 0 when stored, else 131 with the message.
  uint32_t update_value(const IString &text, IString &message) override;
  Monitor_Node *parent() override { return parent_; }
  Monitor_Node *first_child() override { return children_.first(); }
  Monitor_Node *next_sibling() override;
  Monitor_Node *previous_sibling() override;
  Monitor_Node *child(uint32_t index) override { return children_.find(index); }

  // Refreshes every node's value in pre-order; 1 when any changed.
  uint32_t refresh_tree();
  // 1 when the label changed; an array's element children follow it.
  uint32_t relabel(const IString &label);
  Monitor_Node *next_in_tree();
  // 1 when the value text changed.
  uint32_t refresh_value();
  uint32_t value_changed() const { return value_changed_; }
  uint32_t label_changed() const { return label_changed_; }
  uint32_t editable() const { return editable_; }
  bool placeholder() const { return placeholder_; }
  const IString &expression_text_of_node() const { return text_; }
  TreeNodeInfo tree_node() const { return node_; }

  // What the monitors' change items read.
  uint32_t identifier() override { return number_; }
  const IString &name_text() override { return label_; }
  const Value_Node_Type &type() override;
  uint32_t index_in_parent() override { return index_; }
  uint32_t children_built() override { return children_.count(); }
  void expand_children(uint32_t first, uint32_t count) override { expand(first, count); }
  void remove_children(uint32_t first, uint32_t count) override { collapse(first, count); }

  uint32_t sibling_index() const { return index_; }

private:
  void compute_result_type();
  void compute_node_kind();
  void make_child(uint32_t index);
  // The text of the evaluator's code for a formatted value.
  IString formatted_value();

  Engine_Evaluated_Expression *expression_;
  TreeNodeInfo node_ = nullptr;
  std::unique_ptr<Result_Type> result_type_;
  Node_Kind_Ptr kind_;
  uint32_t number_;
  uint8_t representation_ = 0;
  uint32_t child_count_ = 0;
  IString text_;
  IString label_;
  IString value_;
  uint32_t editable_ = 0;
  uint32_t has_value_ = 0;
  uint32_t value_changed_ = 0;
  uint32_t label_changed_ = 0;
  bool placeholder_ = false;
  uint32_t index_ = 1;
  Monitor_Node *parent_ = nullptr;
  Ordered_Children<Monitor_Node> children_;
  Value_Node_Type type_;
};
