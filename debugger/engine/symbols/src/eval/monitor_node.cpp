/*
 * Keeps the displayed tree of an expression, each node with a label, a representation and, for
 * scalars and pointers, a value text. Type leads to representation, kind and child count, and the
 * value is read last because it depends on the kind. A refresh walks the nodes already made and
 * records which values changed, taking text from the evaluator, the failure message or the
 * snapshot according to the expression's state. Children are made on demand and freed before their
 * parent's evaluator node.
 */
#include "eval/monitor_node.hpp"

#include "cul/cul_utf8.hpp"
#include "eval/engine_evaluated_expression.hpp"
#include "eval/engine_evaluation_context.hpp"
#include "eval/result_type.hpp"
#include "eval/value_snapshot.hpp"
#include "expression_tree_queries.hpp"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Not 0 when the text holds an invalid sequence or a character beyond one byte.
int utf8_text_check(const IString &text) {
  // The check works on a terminated copy, because the narrowing function is given a writable
  // buffer and the value itself must stay as it is.
  std::vector<char> copy(text.data(), text.data() + text.length());
  copy.push_back('\0');
  uint32_t length = text.length();
  return utf8_narrow_counted(copy.data(), length) != UTF8_OK ? 1 : 0;
}

constexpr uint8_t java_language = 12;

// Strips spaces only, not tabs. The result points into the text and must not outlive it.
std::string_view trimmed_view(const IString &text) {
  std::string_view view(text.data(), text.length());
  const size_t first = view.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return view.substr(first, view.find_last_not_of(' ') - first + 1);
}

IString trimmed(const IString &text) { return IString(std::string(trimmed_view(text))); }

// A name alone: letters, digits and the signs names hold, not an expression.
bool plain_name(const IString &text) {
  // Outer spaces do not count, so " bad " is a plain name, while "1a", "a.b" and an empty text are
  // not.
  const std::string_view name = trimmed_view(text);
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())))
    return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '#' &&
        c != '@')
      return false;
  return true;
}

} // namespace

// The root reads its value at once, so the expression's status and message must be settled before
// it is constructed.
Monitor_Node::Monitor_Node(Engine_Evaluated_Expression *expression, const IString &text,
                           const IString &label)
    : expression_(expression), number_(expression->next_node_number()), text_(text), label_(label),
      placeholder_(expression->text_only()) {
  if (!placeholder_ && expression_->proxy() != nullptr)
    node_ = expression_->proxy()->build_root_node(expression_->type_result());
  compute_result_type();
  refresh_value();
}

// Takes over the evaluator node but reads no value; make_child() does that after it has set the
// parent.
Monitor_Node::Monitor_Node(Engine_Evaluated_Expression *expression, TreeNodeInfo node,
                           const IString &text, const IString &label, uint32_t index)
    : expression_(expression), node_(node), number_(expression->next_node_number()), text_(text),
      label_(label), placeholder_(expression->text_only() && node == nullptr), index_(index) {
  compute_result_type();
}

Monitor_Node::~Monitor_Node() {
  children_.clear();
  kind_.reset();
  result_type_.reset();
  if (node_ != nullptr && expression_->proxy() != nullptr)
    expression_->proxy()->free_tree_node(node_);
}

// A placeholder gets an empty result type instead of asking the evaluator, so that the later steps
// find a type to work with.
void Monitor_Node::compute_result_type() {
  if (placeholder_)
    result_type_ = std::make_unique<Result_Type>();
  else if (Evaluator_Proxy *proxy = expression_->proxy())
    result_type_ = proxy->result_type(expression_->type_result(), node_);
  if (result_type_ != nullptr)
    representation_ = result_type_->default_rep();
  compute_node_kind();
}

void Monitor_Node::compute_node_kind() {
  kind_.reset();
  child_count_ = 0;
  if (result_type_ == nullptr)
    return;
  // Being a scalar gives the placeholder a value line and no children.
  if (placeholder_)
    kind_ = Node_Kind_Ptr(std::make_unique<Scalar_Node_Kind>().release());
  else if (Evaluator_Proxy *proxy = expression_->proxy())
    kind_ =
        proxy->node_kind_info(expression_->type_result(), node_, *result_type_, representation_);
  child_count_ = child_count_of(kind_.get());
}

// Returns the evaluator's text, or the message that stands for its code. It only ever sets the
// editable and value flags, so refresh_value() has to clear them beforehand.
IString Monitor_Node::formatted_value() {
  Evaluator_Proxy *proxy = expression_->proxy();
  IString text;
  // Stands when there is no representation or no evaluator to ask, and leads to message 53.
  uint16_t code = 40;
  if (representation_ != 0 && proxy != nullptr)
    code = proxy->format_tree_value(expression_->result_info(), node_, representation_, text);
  // For this language a value that cannot be narrowed to one byte per character is treated as code
  // 44, which shows message 79.
  if (code == 38 && proxy != nullptr && proxy->evaluator_language_code() == java_language &&
      utf8_text_check(text) != 0)
    code = 44;
  uint32_t message = format_message(code, text.length());
  if (code == 38 && message == 0) {
    editable_ = 1;
    has_value_ = 1;
  } else if (code == 60) {
    editable_ = 1;
  }
  if (message != 0)
    expression_->message(text, message);
  return text;
}

uint32_t Monitor_Node::refresh_value() {
  // Structures, arrays and classes show their children instead of a value, so they report no
  // change.
  if (kind_ == nullptr || kind_->as_struct() != nullptr || kind_->as_array() != nullptr ||
      kind_->as_class() != nullptr)
    return 0;
  editable_ = 0;
  has_value_ = 0;
  IString text;
  if (placeholder_) {
    has_value_ = 1;
    expression_->message(text, 251);
  } else if (expression_->status() != Engine_Evaluated_Expression::evaluated) {
    // Every value node of a failed expression shows the same failure message and is not editable.
    text = expression_->message_text();
  } else if (expression_->enabled() != 0) {
    text = formatted_value();
  } else if (Value_Snapshot *snapshot = corresponding_node(this, expression_->snapshot())) {
    snapshot->value_text(representation_, text);
  }
  // Only a different text counts as a change, so an evaluation that yields the same value reports
  // 0.
  if (text == value_) {
    value_changed_ = 0;
    return 0;
  }
  value_ = text;
  value_changed_ = 1;
  return 1;
}

// Visits a parent before its children. The results are joined without short-circuit, because each
// node has to be refreshed even after a change was found.
uint32_t Monitor_Node::refresh_tree() {
  uint32_t changed = 0;
  for (Monitor_Node *node = this; node != nullptr; node = node->next_in_tree())
    changed |= node->refresh_value();
  return changed;
}

Monitor_Node *Monitor_Node::next_in_tree() {
  if (Monitor_Node *first = first_child())
    return first;
  // With no child to enter, climbs until some ancestor has a next sibling. The climb ends at the
  // root and not at the node where a walk began, so a walk from an inner node runs on past its
  // subtree.
  for (Monitor_Node *node = this; node != nullptr; node = node->parent())
    if (Monitor_Node *next = node->next_sibling())
      return next;
  return nullptr;
}

Monitor_Node *Monitor_Node::next_sibling() {
  return parent_ != nullptr ? parent_->children_.next(this) : nullptr;
}

Monitor_Node *Monitor_Node::previous_sibling() {
  return parent_ != nullptr ? parent_->children_.previous(this) : nullptr;
}

uint32_t Monitor_Node::relabel(const IString &label) {
  if (label == label_) {
    label_changed_ = 0;
    return 0;
  }
  label_ = label;
  label_changed_ = 1;
  // Array elements carry the array's label in their own, so they are relabelled too, down through
  // nested arrays. Members and bases have names of their own and keep them.
  if (kind_ != nullptr && kind_->as_array() != nullptr && expression_->proxy() != nullptr)
    for (Monitor_Node *child = first_child(); child != nullptr; child = child->next_sibling())
      child->relabel(expression_->proxy()->array_element_full_name(expression_->type_result(),
                                                                   node_, label_, child->index()));
  return 1;
}

IString &Monitor_Node::full_name(IString &result) {
  Evaluator_Proxy *proxy = expression_->proxy();
  if (proxy == nullptr)
    return result = IString();
  if (parent_ == nullptr)
    return result = proxy->parenthesize(label_);
  IString above;
  parent_->full_name(above);
  return result = child_full_name(*proxy, expression_->type_result(), parent_->kind_.get(), above,
                                  node_, index_, label_);
}

// Empty unless the node is a pointer and there is an evaluator.
IString &Monitor_Node::pointee_expression(IString &result) {
  Evaluator_Proxy *proxy = expression_->proxy();
  result = IString();
  if (kind_ == nullptr || kind_->as_pointer() == nullptr || proxy == nullptr)
    return result;
  IString name;
  // A pointer that is a plain name is dereferenced as written (*bad), not as
  // an expression in parentheses.
  if (parent_ == nullptr && plain_name(label_))
    name = trimmed(label_);
  else
    full_name(name);
  if (parent_ != nullptr)
    name = proxy->parenthesize(name);
  return result = proxy->pointee_full_name(expression_->type_result(), node_, name);
}

void Monitor_Node::make_child(uint32_t index) {
  Evaluator_Proxy *proxy = expression_->proxy();
  if (index < 1 || index > child_count_ || kind_ == nullptr || proxy == nullptr)
    return;
  TypeResultInfo info = expression_->type_result();
  Child_Query query = query_child(*proxy, info, node_, *kind_, index);
  // The evaluator may have no node for an index within the count; the child is then left out, and
  // a later expand asks again.
  if (query.node == nullptr)
    return;
  IString text = query.name;
  IString label = query.name;
  if (kind_->as_array() != nullptr) {
    // Text and label are extended separately, because the root's label can be the evaluator's form
    // of the expression while its text is the one entered.
    text = proxy->array_element_full_name(info, node_, text_, index);
    label = proxy->array_element_full_name(info, node_, label_, index);
  }
  auto made = std::make_unique<Monitor_Node>(expression_, query.node, text, label, index);
  // Linked to its parent and inserted before the value is read, so the child already has its place
  // in the tree by then.
  made->parent_ = this;
  Monitor_Node *child = children_.insert(std::move(made));
  child->refresh_value();
  mark_base_part(child->kind_.get(), query);
}

void Monitor_Node::expand(uint32_t first, uint32_t count) {
  // Children already made are skipped and so keep their own expansion and representation.
  expand_range(children_, first, count, child_count_,
               [this](uint32_t index) { make_child(index); });
}

void Monitor_Node::collapse(uint32_t first, uint32_t count) {
  collapse_range(children_, first, count, child_count_);
}

// Answers 1 for a representation the type does not offer and 0 otherwise, also when it is the
// present one. structure_changed tells the caller that the children are gone.
uint32_t Monitor_Node::change_representation(uint8_t representation, uint32_t &structure_changed) {
  structure_changed = 0;
  if (result_type_ == nullptr || kind_ == nullptr ||
      result_type_->kind_of(representation) == Result_Type::no_kind)
    return 1;
  if (representation == representation_)
    return 0;
  // Both kinds are looked up before representation_ is overwritten, as the old one could not be
  // found afterwards.
  uint8_t old_kind = result_type_->kind_of(representation_);
  uint8_t new_kind = result_type_->kind_of(representation);
  representation_ = representation;
  compute_node_kind();
  refresh_value();
  // Children survive a change between representations of one kind; under another kind their
  // indexes would no longer fit.
  if (old_kind != new_kind) {
    children_.clear();
    structure_changed = 1;
  }
  return 0;
}

uint32_t Monitor_Node::set_representation(uint8_t representation) {
  uint32_t ignored = 0;
  return change_representation(representation, ignored);
}

// Hands the new text to the evaluator, in the node's present representation. Code 46 means it was
// stored; value_ is not touched here and follows at the next refresh.
uint32_t Monitor_Node::update_value(const IString &text, IString &message) {
  Evaluator_Proxy *proxy = expression_->proxy();
  if (editable_ == 0 || proxy == nullptr) {
    expression_->message(message, 83);
    return EPDC_RC_VALUE_REFUSED;
  }
  uint16_t code = proxy->update_tree_value(expression_->context(), node_, representation_,
                                           expression_->result_info(), text);
  if (code == 46)
    return 0;
  // Codes 47, 49 and 66 have their own messages, and any other refusal gets 81. The number is used
  // only if the evaluator gives no reason itself.
  uint32_t number = code == 47 ? 80 : code == 49 ? 82 : code == 66 ? 83 : 81;
  const IString why = proxy->refusal_text();
  if (why.length() != 0)
    message = why;
  else
    expression_->message(message, number);
  return EPDC_RC_VALUE_REFUSED;
}

// The answer is a member filled anew on each call, so the returned reference shows the latest
// call's data.
const Value_Node_Type &Monitor_Node::type() {
  type_ = Value_Node_Type();
  if (result_type_ != nullptr)
    type_.representations = result_type_->representations();
  if (kind_ == nullptr)
    return type_;
  type_.kind = kind_->kind();
  // The meaning of the words depends on the kind: an array puts its element count first and its
  // first index second, while a class puts bases before members, the reverse of its child order.
  if (Struct_Node_Kind *structure = kind_->as_struct()) {
    type_.words[0] = structure->member_count();
  } else if (Array_Node_Kind *array = kind_->as_array()) {
    type_.words[0] = array->element_count();
    type_.words[1] = array->first_index();
  } else if (Class_Node_Kind *type = kind_->as_class()) {
    type_.byte = type->flags();
    type_.words[0] = type->base_count();
    type_.words[1] = type->member_count();
  }
  return type_;
}
