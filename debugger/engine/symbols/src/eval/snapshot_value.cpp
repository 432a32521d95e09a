/*
 * Turns an evaluated expression into a tree of value texts. The root constructor gets a node from
 * the evaluator proxy, and fill stores an entry per representation, then makes child snapshots
 * whose constructors call fill again. The whole tree is thus built depth first before the root
 * constructor returns. A parent owns its children, and sibling walks go through the parent's list.
 */
#include "eval/value_snapshot.hpp"

#include "eval/engine_evaluated_expression.hpp"
#include "eval/evaluator_proxy.hpp"
#include "eval/result_type.hpp"
#include "expression_tree_queries.hpp"

Value_Snapshot::Value_Snapshot(Engine_Evaluated_Expression *expression) {
  values_.reserve(5);
  Evaluator_Proxy *proxy = expression->proxy();
  if (proxy == nullptr)
    return;
  fill(expression, proxy->build_root_node(expression->type_result()));
}

// Takes over the node, which fill releases; the expression must have a proxy, since fill
// dereferences it unchecked.
Value_Snapshot::Value_Snapshot(Engine_Evaluated_Expression *expression, TreeNodeInfo node,
                               uint32_t index)
    : index_(index) {
  values_.reserve(5);
  fill(expression, node);
}

Value_Snapshot::~Value_Snapshot() = default;

// An empty result means either an unknown representation or an entry whose text is empty.
IString &Value_Snapshot::value_text(uint8_t representation, IString &result) const {
  for (const Value_Entry &entry : values_)
    if (entry.representation == representation)
      return result = entry.text;
  return result = IString();
}

Value_Snapshot *Value_Snapshot::next_sibling() const {
  return parent_ != nullptr ? parent_->children_.next(this) : nullptr;
}

Value_Snapshot *Value_Snapshot::previous_sibling() const {
  return parent_ != nullptr ? parent_->children_.previous(this) : nullptr;
}

void Value_Snapshot::add_child(Engine_Evaluated_Expression *expression, TreeNodeInfo node,
                               uint32_t index) {
  // The child's subtree is complete before its parent link is set, so code run by fill cannot rely
  // on parent or siblings.
  auto made = std::make_unique<Value_Snapshot>(expression, node, index);
  made->parent_ = this;
  children_.insert(std::move(made));
}

void Value_Snapshot::fill(Engine_Evaluated_Expression *expression, TreeNodeInfo node) {
  Evaluator_Proxy &proxy = *expression->proxy();
  TypeResultInfo info = expression->type_result();
  std::unique_ptr<Result_Type> type = proxy.result_type(info, node);
  // The evaluator's node is released even when it tells no type.
  struct Release {
    Evaluator_Proxy &proxy;
    TreeNodeInfo node;
    ~Release() {
      if (node != nullptr)
        proxy.free_tree_node(node);
    }
  } release{proxy, node};
  if (type == nullptr)
    return;
  for (uint8_t representation : type->representations()) {
    // Added before the kind is known, so representations without one, and aggregates, keep an
    // empty text.
    values_.push_back({representation, IString()});
    Node_Kind_Ptr kind = proxy.node_kind_info(info, node, *type, representation);
    if (kind == nullptr)
      continue;
    uint32_t children = child_count_of(kind.get());
    if (kind->kind() == DBG_NODE_SCALAR || kind->kind() == DBG_NODE_POINTER) {
      IString text;
      uint16_t code = 40;
      // Representation 0 skips the formatter and leaves code at 40 for format_message.
      if (representation != 0)
        code = proxy.format_tree_value(expression->result_info(), node, representation, text);
      if (uint32_t message = format_message(code, text.length()))
        expression->message(text, message);
      values_.back().text = text;
      continue;
    }
    // One child per index, from the first aggregate representation that has it.
    for (uint32_t index = 1; index <= children; ++index) {
      // If one representation yields children 1 to 3 and a later one counts 5, only 4 and 5 are
      // queried from the later one.
      if (child(index) != nullptr)
        continue;
      TreeNodeInfo element = query_child(proxy, info, node, *kind, index).node;
      if (element != nullptr)
        add_child(expression, element, index);
    }
  }
}
