// One node of the structure tree of a validated expression: the parts its
// type breaks into, as deep as they are opened, each with the evaluator's
// node, its type and kind and the name that selects it.
#pragma once

#include "eval/evaluator_interface.h"
#include "eval/evaluator_proxy.hpp"
#include "eval/ordered_children.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class Engine_Evaluated_Expression;
class Result_Type;

class Expression_Node {
public:
  // The root: the whole expression, named by its text.
  Expression_Node(Engine_Evaluated_Expression *expression, const IString &text);
  // A part, at its position under its parent.
  Expression_Node(Engine_Evaluated_Expression *expression, TreeNodeInfo node, const IString &name,
                  uint32_t position);
  Expression_Node(const Expression_Node &) = delete;
  Expression_Node &operator=(const Expression_Node &) = delete;
  // Destroys the children, then releases the evaluator's node.
  virtual ~Expression_Node();

  virtual Node_Kind *kind_info() const { return kind_.get(); }
  // For a pointer: the name of what it points to; else empty.
  virtual IString &pointee_name(IString &result);
  virtual uint32_t serial_number() const { return number_; }
  virtual IString &name(IString &result) const { return result = name_; }
  virtual IString &full_name(IString &result);
  virtual Result_Type *result_type() const { return result_type_.get(); }
  virtual uint32_t position() const { return position_; }
  virtual uint32_t child_count() const { return child_count_; }
  virtual uint32_t children_made() const { return children_.count(); }
  // Shows the node in the first representation of that kind; the children go.
  virtual void show_as_kind(uint8_t kind);
  virtual void expand(uint32_t first, uint32_t count);
  virtual void collapse(uint32_t first, uint32_t count);
  virtual Expression_Node *parent() const { return parent_; }
  virtual Expression_Node *first_child() const { return children_.first(); }
  virtual Expression_Node *next_sibling() const;
  virtual Expression_Node *previous_sibling() const;
  virtual Expression_Node *child_at(uint32_t position) const { return children_.find(position); }

  uint8_t representation() const { return representation_; }
  TreeNodeInfo tree_node() const { return node_; }
  uint32_t sibling_index() const { return position_; }

private:
  void refresh_type();
  void refresh_kind();
  void make_child(uint32_t position);

  Engine_Evaluated_Expression *expression_;
  TreeNodeInfo node_ = nullptr;
  std::unique_ptr<Result_Type> result_type_;
  Node_Kind_Ptr kind_;
  uint32_t number_;
  uint8_t representation_ = 0;
  uint32_t child_count_ = 0;
  IString name_;
  uint32_t position_ = 1;
  Expression_Node *parent_ = nullptr;
  Ordered_Children<Expression_Node> children_;
};
