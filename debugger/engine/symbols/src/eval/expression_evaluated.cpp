/*
 * Evaluates one expression through its language's evaluator and keeps the outcome as a tree of
 * monitor nodes. An evaluation sets the thread in the context, runs the built representation,
 * settles status and message, and then creates or refreshes the tree, whose nodes read that status
 * and message back. When the evaluator asks for a rebuild, the text is built and validated again
 * and the expansion of the old tree is carried to the new one. A text-only expression has no
 * evaluator and shows a single placeholder node.
 */
#include "eval/engine_evaluated_expression.hpp"

#include "cul/cul_utf8.hpp"
#include "eval/engine_evaluation_context.hpp"
#include "eval/evaluator_manager.hpp"
#include "eval/evaluator_proxy.hpp"
#include "eval/expression_node.hpp"
#include "eval/monitor_node.hpp"
#include "eval/node_kind.hpp"
#include "eval/value_snapshot.hpp"
#include "host/cul_os_services.hpp"
#include "program/program_location.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"

namespace {

constexpr uint16_t rebuild_asked = 59;
constexpr uint16_t validated = 2;
// Children the carried expansion shows of a node.
constexpr uint32_t carried_children = 50;

// Message number for a failed evaluation's status; a status not listed gets the general 75.
uint32_t failure_message(uint32_t status) {
  switch (status) {
  case 33:
    return 74;
  case 34:
    return 53;
  case 35:
    return 54;
  case 36:
    return 52;
  case 37:
    return 51;
  case 58:
    return 115;
  default:
    return 75;
  }
}

} // namespace

// Takes over the representation and the type result, which release_evaluator_state() later frees
// through the proxy. The location is copied, so the caller's may go out of scope.
Engine_Evaluated_Expression::Engine_Evaluated_Expression(
    Evaluator_Manager *manager, void *thread_word, const IString &text, Evaluator_Proxy *proxy,
    ExprIntRep representation, TypeResultInfo type_result, const Program_Location *location,
    std::unique_ptr<Engine_Evaluation_Context> context)
    : thread_word_(thread_word), context_(std::move(context)),
      location_(location != nullptr ? std::make_unique<Program_Location>(*location) : nullptr),
      proxy_(proxy), text_(text), representation_(representation), type_result_(type_result),
      manager_(manager) {}

// With neither manager nor proxy, such an expression gets its messages from the host.
Engine_Evaluated_Expression::Engine_Evaluated_Expression(const IString &text, void *thread_word,
                                                         CUL_OS_Services *host)
    : thread_word_(thread_word), text_(text), text_only_(true), host_(host) {}

Engine_Evaluated_Expression::~Engine_Evaluated_Expression() {
  // The nodes give their evaluator nodes back before the type they came from.
  tree_.reset();
  root_node_.reset();
  snapshot_.reset();
  release_evaluator_state();
  location_.reset();
  context_.reset();
}

// Clears the pointers after freeing them, so that a rebuild followed by destruction does not free
// anything twice.
void Engine_Evaluated_Expression::release_evaluator_state() {
  if (proxy_ == nullptr)
    return;
  if (result_info_ != nullptr)
    proxy_->free_eval_result(result_info_);
  if (type_result_ != nullptr)
    proxy_->free_type_result(type_result_);
  if (representation_ != nullptr)
    proxy_->free_int_rep(representation_);
  result_info_ = nullptr;
  type_result_ = nullptr;
  representation_ = nullptr;
}

IString &Engine_Evaluated_Expression::message(IString &text, uint32_t number) {
  if (manager_ != nullptr)
    return manager_->message_text(text, number);
  if (host_ != nullptr)
    return host_->message_text(text, number);
  return text = IString();
}

// Built on first request and kept across evaluations until a rebuild drops it, so a pointer held
// from before a rebuild is no longer valid.
Expression_Node *Engine_Evaluated_Expression::root_node() {
  if (root_node_ == nullptr)
    root_node_ = std::make_unique<Expression_Node>(this, text_);
  return root_node_.get();
}

void Engine_Evaluated_Expression::set_thread(Program_Thread *thread) {
  if (context_ != nullptr)
    context_->set_thread_object(thread);
}

Monitor_Node *Engine_Evaluated_Expression::evaluate_in(Program_Thread *thread) {
  if (!text_only_)
    return evaluate(thread);
  // The placeholder needs no evaluation, so the thread is ignored and the same node is returned
  // each time.
  if (tree_ == nullptr)
    tree_ = std::make_unique<Monitor_Node>(this, text_, text_);
  return tree_.get();
}

Monitor_Node *Engine_Evaluated_Expression::evaluate(Program_Thread *thread) {
  set_thread(thread);
  run_evaluation();
  return tree_.get();
}

// Replaces the representation and type result with fresh ones built from text_. It runs only after
// the proxy has answered an evaluation, so proxy_ is not null here. The validation status alone
// decides success.
bool Engine_Evaluated_Expression::rebuild() {
  release_evaluator_state();
  root_node_.reset();
  snapshot_.reset();
  location_.reset();
  IString text = text_;
  // The evaluator reads UTF-8, while text_ keeps the form the caller gave.
  latin1_to_utf8(text);
  proxy_->build_int_rep(text, context_.get(), representation_);
  uint16_t status = proxy_->validate(representation_, context_.get(), type_result_);
  return status == validated;
}

void Engine_Evaluated_Expression::run_evaluation() {
  // Cleared before the early return, so change_test() reports no change for a disabled expression
  // instead of repeating the last run's answers.
  tree_changed_ = 0;
  value_changed_ = 0;
  rebuilt_ = 0;
  if (enabled_ == 0 || text_only_)
    return;
  // The evaluation below stores a new result in this pointer, so the old one has to be freed
  // first.
  if (result_info_ != nullptr) {
    proxy_->free_eval_result(result_info_);
    result_info_ = nullptr;
  }
  std::unique_ptr<Monitor_Node> old_tree;
  uint16_t code = 33;
  for (;;) {
    code = proxy_ == nullptr ? 33
                             : proxy_->evaluate_int_rep(representation_, context_.get(),
                                                        evaluator_text_, result_info_);
    // One rebuild an evaluation: an evaluator that keeps asking fails.
    if (code != rebuild_asked || rebuilt_ != 0)
      break;
    // Set aside rather than refreshed: its nodes belong to the type result about to be replaced.
    // It is still needed to tell which nodes were expanded.
    if (tree_ != nullptr)
      old_tree = std::move(tree_);
    if (!rebuild()) {
      evaluator_text_ = text_;
      old_tree.reset();
      // Status and message come before the new tree, because the node's constructor reads both to
      // fill its value. The user then sees message 74 in place of a value.
      status_ = 33;
      message(message_, 74);
      tree_ = std::make_unique<Monitor_Node>(this, text_, evaluator_text_);
      tree_changed_ = 1;
      value_changed_ = 1;
      return;
    }
    rebuilt_ = 1;
  }
  if (code == evaluated) {
    status_ = evaluated;
    message_ = IString();
  } else {
    // A failed run may leave no usable evaluator text, so the label falls back to the expression
    // as entered.
    evaluator_text_ = text_;
    // The evaluator's own word on why, where it says one (a division by zero), else the
    // engine's for the code.
    IString why = proxy_ != nullptr ? proxy_->refusal_text() : IString();
    // The same code twice without a reason keeps the message already there, as when 34 follows 34
    // and message 53 stays. A reason is stored every time, since its words can differ under one
    // code.
    if (code != status_ || why.length() != 0) {
      status_ = code;
      if (why.length() != 0)
        message_ = why;
      else
        message(message_, failure_message(code));
    }
  }
  // The tree survives an ordinary evaluation, so expanded nodes and chosen representations stay;
  // only labels and values are brought up to date.
  if (tree_ != nullptr) {
    tree_changed_ = tree_->relabel(evaluator_text_);
    value_changed_ = tree_->refresh_tree();
  } else {
    tree_ = std::make_unique<Monitor_Node>(this, text_, evaluator_text_);
    tree_changed_ = 1;
    value_changed_ = 1;
  }
  // The new tree must exist by now, as the expansion is replayed on its nodes.
  if (old_tree != nullptr)
    carry_expansion(old_tree.get(), tree_.get());
}

// Checks the condition without run_evaluation(), so the tree, the status and the change flags stay
// as they were.
bool Engine_Evaluated_Expression::test(Program_Thread *thread) {
  set_thread(thread);
  return proxy_ != nullptr && proxy_->test_condition(representation_, context_.get());
}

uint32_t Engine_Evaluated_Expression::result_address_possible(Program_Thread *thread) {
  set_thread(thread);
  return proxy_ != nullptr ? proxy_->result_address_possible(representation_, context_.get()) : 0;
}

// Answers 0 when the address was given and 1 otherwise, including when there is no evaluator.
uint32_t Engine_Evaluated_Expression::result_address(Program_Thread *thread,
                                                     Unsigned_Bits &address) {
  set_thread(thread);
  constexpr uint16_t address_given = 61;
  if (proxy_ == nullptr)
    return 1;
  return proxy_->result_address(representation_, context_.get(), address) == address_given ? 0 : 1;
}

// The snapshot is taken while the expression still counts as enabled, and only after a successful
// evaluation. A second call finds enabled_ at 0 and keeps the first snapshot.
void Engine_Evaluated_Expression::disable() {
  if (enabled_ != 0 && status_ == evaluated)
    snapshot_ = std::make_unique<Value_Snapshot>(this);
  enabled_ = 0;
}

// Drops the snapshot but evaluates nothing; the values shown stay until the next evaluation.
void Engine_Evaluated_Expression::enable() {
  if (enabled_ != 0)
    return;
  snapshot_.reset();
  enabled_ = 1;
}

Value_Tree_Node *Engine_Evaluated_Expression::root() { return tree_.get(); }

// Finds the program thread that stands for the given thread: first the context's current one, then
// those of its process. A null or unknown thread yields the current one, which may itself be null.
Program_Thread *Engine_Evaluated_Expression::model_thread_of(Thread *thread) {
  Program_Thread *current = context_ != nullptr ? context_->thread_object() : nullptr;
  if (thread == nullptr || (current != nullptr && current->thread() == thread))
    return current;
  // What the context calls its thread word is the process of the thread it was built with, and
  // null if it had none.
  Program_Process *process = context_ != nullptr ? context_->thread_word() : nullptr;
  if (process != nullptr)
    for (Program_Thread *candidate : process->threads())
      if (candidate != nullptr && candidate->thread() == thread)
        return candidate;
  return current;
}

void Engine_Evaluated_Expression::evaluate(Thread *thread) {
  if (text_only_)
    evaluate_in(nullptr);
  else
    evaluate(model_thread_of(thread));
}

// Selects a flag of the last run: 1 for the tree, 2 for values, 3 for a rebuild; other numbers
// answer 0.
uint32_t Engine_Evaluated_Expression::change_test(uint32_t which) {
  switch (which) {
  case 1:
    return tree_changed_;
  case 2:
    return value_changed_;
  case 3:
    return rebuilt_;
  default:
    return 0;
  }
}

uint32_t Engine_Evaluated_Expression::result_address_possible(Thread *thread) {
  return text_only_ ? 0 : result_address_possible(model_thread_of(thread));
}

uint32_t Engine_Evaluated_Expression::result_address(Thread *thread, Unsigned_Bits &address) {
  return text_only_ ? 1 : result_address(model_thread_of(thread), address);
}

// Repeats the expansion of the old tree on the new one, pairing children by index. A branch ends
// where either node is missing, where the kinds differ, or where the old node had no children
// made.
void carry_expansion(Monitor_Node *old_node, Monitor_Node *new_node) {
  if (old_node == nullptr || new_node == nullptr)
    return;
  Node_Kind *old_kind = old_node->node_kind();
  Node_Kind *new_kind = new_node->node_kind();
  if ((old_kind == nullptr) != (new_kind == nullptr) ||
      (old_kind != nullptr && old_kind->kind() != new_kind->kind()))
    return;
  if (old_node->created_children() == 0)
    return;
  // Opens children 1 to 50 whatever range was open before, cut at the new node's child count; with
  // 8 children it makes 8.
  new_node->expand(1, carried_children);
  for (Monitor_Node *old_child = old_node->first_child(); old_child != nullptr;
       old_child = old_child->next_sibling())
    carry_expansion(old_child, new_node->child(old_child->index()));
}
