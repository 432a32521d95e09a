/*
 * Describes an expression's structure as a tree of nodes without values, made a range of children
 * at a time. A node asks the evaluator for its result type, takes a representation from it, and
 * derives its kind and child count from the two, so these steps must run in that order. Names are
 * composed from the root down, and a change of kind throws the children away. All nodes reach the
 * evaluator through the expression, which has to outlive them.
 */
#include "eval/expression_node.hpp"

#include "eval/engine_evaluated_expression.hpp"
#include "eval/result_type.hpp"
#include "expression_tree_queries.hpp"

// Without a proxy the node keeps its name and number but gets no type, kind or children.
Expression_Node::Expression_Node(Engine_Evaluated_Expression *expression, const IString &text)
    : expression_(expression), number_(expression->next_node_number()), name_(text) {
  if (Evaluator_Proxy *proxy = expression_->proxy())
    node_ = proxy->build_root_node(expression_->type_result());
  refresh_type();
}

// The node takes over the evaluator node and frees it in its destructor.
Expression_Node::Expression_Node(Engine_Evaluated_Expression *expression, TreeNodeInfo node,
                                 const IString &name, uint32_t position)
    : expression_(expression), node_(node), number_(expression->next_node_number()), name_(name),
      position_(position) {
  refresh_type();
}

Expression_Node::~Expression_Node() {
  // Children go first, so their evaluator nodes are freed before the one they were obtained from.
  children_.clear();
  kind_.reset();
  result_type_.reset();
  if (node_ != nullptr && expression_->proxy() != nullptr)
    expression_->proxy()->free_tree_node(node_);
}

void Expression_Node::refresh_type() {
  if (Evaluator_Proxy *proxy = expression_->proxy())
    result_type_ = proxy->result_type(expression_->type_result(), node_);
  if (result_type_ != nullptr)
    representation_ = result_type_->default_rep();
  refresh_kind();
}

// Separate from refresh_type() so that show_as_kind() can apply another representation to the same
// type. Kind and count are cleared first, so an early return leaves a node with no children rather
// than a stale count.
void Expression_Node::refresh_kind() {
  kind_.reset();
  child_count_ = 0;
  Evaluator_Proxy *proxy = expression_->proxy();
  if (result_type_ == nullptr || proxy == nullptr)
    return;
  kind_ = proxy->node_kind_info(expression_->type_result(), node_, *result_type_, representation_);
  child_count_ = child_count_of(kind_.get());
}

// Climbs to the root by recursion and adds one step per level on the way back. A parent without a
// kind makes the name empty, as the way to its child cannot be told.
IString &Expression_Node::full_name(IString &result) {
  Evaluator_Proxy *proxy = expression_->proxy();
  if (proxy == nullptr)
    return result = IString();
  if (parent_ == nullptr)
    return result = proxy->parenthesize(name_);
  if (parent_->kind_ == nullptr)
    return result = IString();
  IString above;
  parent_->full_name(above);
  return result = child_full_name(*proxy, expression_->type_result(), parent_->kind_.get(), above,
                                  node_, position_, name_);
}

IString &Expression_Node::pointee_name(IString &result) {
  Evaluator_Proxy *proxy = expression_->proxy();
  result = IString();
  if (kind_ == nullptr || kind_->kind() != DBG_NODE_POINTER || proxy == nullptr)
    return result;
  IString name;
  full_name(name);
  return result = proxy->pointee_full_name(expression_->type_result(), node_, name);
}

Expression_Node *Expression_Node::next_sibling() const {
  return parent_ != nullptr ? parent_->children_.next(this) : nullptr;
}

Expression_Node *Expression_Node::previous_sibling() const {
  return parent_ != nullptr ? parent_->children_.previous(this) : nullptr;
}

// Positions count from 1. Nothing is made when the position is out of range or the evaluator
// returns no node.
void Expression_Node::make_child(uint32_t position) {
  Evaluator_Proxy *proxy = expression_->proxy();
  if (position < 1 || position > child_count_ || kind_ == nullptr || proxy == nullptr)
    return;
  TypeResultInfo info = expression_->type_result();
  Child_Query query = query_child(*proxy, info, node_, *kind_, position);
  if (query.node == nullptr)
    return;
  // The query leaves an array element's name empty, so it is composed from this node's name and
  // the position.
  if (kind_->as_array() != nullptr)
    query.name = proxy->array_element_full_name(info, node_, name_, position);
  auto made = std::make_unique<Expression_Node>(expression_, query.node, query.name, position);
  made->parent_ = this;
  Expression_Node *child = children_.insert(std::move(made));
  mark_base_part(child->kind_.get(), query);
}

void Expression_Node::expand(uint32_t first, uint32_t count) {
  expand_range(children_, first, count, child_count_,
               [this](uint32_t position) { make_child(position); });
}

void Expression_Node::collapse(uint32_t first, uint32_t count) {
  collapse_range(children_, first, count, child_count_);
}

// Takes the first representation whose kind is the one asked for. If none has it, or the node
// already shows it, the node and its children stay as they are.
void Expression_Node::show_as_kind(uint8_t kind) {
  if (result_type_ == nullptr || kind_ == nullptr || kind_->kind() == kind)
    return;
  for (uint8_t representation : result_type_->representations()) {
    if (result_type_->kind_of(representation) != kind)
      continue;
    representation_ = representation;
    refresh_kind();
    // The old children were made under the former kind, and their positions mean nothing under the
    // new one.
    children_.clear();
    return;
  }
}
