// One monitored expression of the engine: its text, the evaluator's form of
// it, its context, the last result with its value tree, a status and a
// message; or, in its text-only form, the text alone.
#pragma once

#include "eval/evaluated_expression.hpp"
#include "eval/evaluator_interface.h"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class CUL_OS_Services;
class Engine_Evaluation_Context;
class Evaluator_Manager;
class Evaluator_Proxy;
class Expression_Node;
class Monitor_Node;
class Program_Location;
class Program_Thread;
class Value_Snapshot;

class Engine_Evaluated_Expression : public Evaluated_Expression {
public:
  // Status of a successful evaluation, and of a new expression.
  static constexpr uint32_t evaluated = 32;

  // Made by the manager: the location is copied, the context owned.
  Engine_Evaluated_Expression(Evaluator_Manager *manager, void *thread_word, const IString &text,
                              Evaluator_Proxy *proxy, ExprIntRep representation,
                              TypeResultInfo type_result, const Program_Location *location,
                              std::unique_ptr<Engine_Evaluation_Context> context);
  // The text-only form: no evaluator, no context; messages from the host.
  Engine_Evaluated_Expression(const IString &text, void *thread_word, CUL_OS_Services *host);
  Engine_Evaluated_Expression(const Engine_Evaluated_Expression &) = delete;
  Engine_Evaluated_Expression &operator=(const Engine_Evaluated_Expression &) = delete;
  ~Engine_Evaluated_Expression() override;

  virtual void *thread_word() const { return thread_word_; }
  virtual Program_Location *location() const { return location_.get(); }
  const IString &expression_text() override { return text_; }
  // Made on first request.
  virtual Expression_Node *root_node();
  virtual Monitor_Node *value_tree() const { return tree_.get(); }
  // The text-only form makes its placeholder tree once; any other evaluates.
  virtual Monitor_Node *evaluate_in(Program_Thread *thread);
  virtual Monitor_Node *evaluate(Program_Thread *thread);
  virtual uint32_t tree_changed() const { return tree_changed_; }
  virtual uint32_t value_changed() const { return value_changed_; }
  virtual uint32_t rebuilt() const { return rebuilt_; }
  // Whether the expression holds as a condition in the thread.
  bool test(Program_Thread *thread) override;
  virtual uint32_t result_address_possible(Program_Thread *thread);
  // 0 when the address was given, else 1.
  virtual uint32_t result_address(Program_Thread *thread, Unsigned_Bits &address);
  // Keeps a snapshot of the values when the last evaluation succeeded.
  virtual void disable();
  virtual void enable();
  virtual uint32_t enabled() const { return enabled_; }
  virtual bool equals(const Engine_Evaluated_Expression &other) const { return this == &other; }
  virtual bool differs(const Engine_Evaluated_Expression &other) const { return !equals(other); }

  // What the monitors ask: evaluation in a debuggee thread, the three change
  // tests (tree, value, rebuilt), tracking as enabling.
  Value_Tree_Node *root() override;
  void evaluate(Thread *thread) override;
  uint32_t change_test(uint32_t which) override;
  void stop_tracking() override { disable(); }
  void resume_tracking() override { enable(); }
  uint32_t result_address_possible(Thread *thread) override;
  uint32_t result_address(Thread *thread, Unsigned_Bits &address) override;

  // What the value trees read.
  Evaluator_Proxy *proxy() const { return proxy_; }
  Engine_Evaluation_Context *context() const { return context_.get(); }
  TypeResultInfo type_result() const { return type_result_; }
  EvalResultInfo result_info() const { return result_info_; }
  uint32_t status() const { return status_; }
  const IString &message_text() const { return message_; }
  const IString &evaluator_text() const { return evaluator_text_; }
  Value_Snapshot *snapshot() const { return snapshot_.get(); }
  bool text_only() const { return text_only_; }
  Evaluator_Manager *manager() const { return manager_; }
  // The next serial number of a node.
  uint32_t next_node_number() { return ++node_counter_; }
  // The text of a message, through the manager or the host.
  IString &message(IString &text, uint32_t number);

private:
  void set_thread(Program_Thread *thread);
  // Which of the context's threads runs in the debuggee thread; the current
  // one when none does.
  Program_Thread *model_thread_of(Thread *thread);
  void run_evaluation();
  // False when validating the rebuilt form failed (the expression then shows
  // its text and message 74).
  bool rebuild();
  void release_evaluator_state();
  void update_tree(std::unique_ptr<Monitor_Node> old_tree);

  void *thread_word_;
  std::unique_ptr<Engine_Evaluation_Context> context_;
  std::unique_ptr<Value_Snapshot> snapshot_;
  EvalResultInfo result_info_ = nullptr;
  std::unique_ptr<Program_Location> location_;
  Evaluator_Proxy *proxy_ = nullptr;
  IString evaluator_text_;
  IString text_;
  uint32_t enabled_ = 1;
  bool text_only_ = false;
  uint32_t node_counter_ = 0;
  ExprIntRep representation_ = nullptr;
  std::unique_ptr<Expression_Node> root_node_;
  uint32_t tree_changed_ = 0;
  uint32_t value_changed_ = 0;
  uint32_t rebuilt_ = 0;
  std::unique_ptr<Monitor_Node> tree_;
  TypeResultInfo type_result_ = nullptr;
  uint32_t status_ = evaluated;
  IString message_;
  Evaluator_Manager *manager_ = nullptr;
  CUL_OS_Services *host_ = nullptr;
};

// The node at the same path (the indexes from the root down) in another
// tree; null when either is null or the path is missing there.
template <class Node, class Other> Other *corresponding_node(Node *node, Other *other_root) {
  if (node == nullptr || other_root == nullptr)
    return nullptr;
  if (node->parent() == nullptr)
    return other_root;
  Other *above = corresponding_node(node->parent(), other_root);
  return above == nullptr ? nullptr : above->child(node->index());
}

// Carries the expansion of an old value tree over to a new one where the
// node kinds still match.
void carry_expansion(Monitor_Node *old_node, Monitor_Node *new_node);
