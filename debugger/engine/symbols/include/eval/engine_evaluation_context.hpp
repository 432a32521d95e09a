// The context an evaluator builds, validates and evaluates an expression in:
// a scope with the thread and program it is read in, and the contexts of the
// enclosing and nested scopes, made on first request.
#pragma once

#include "eval/evaluation_context.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class Debuggee_Program;
class Program_Process;
class Program_Thread;
class Scope_Node;

class Engine_Evaluation_Context : public Evaluation_Context {
public:
  // A root context; the thread word is the thread's process.
  Engine_Evaluation_Context(Scope_Node *scope, Debuggee_Program *program, Program_Thread *thread);
  // A context made for another one's parent or child scope.
  Engine_Evaluation_Context(Scope_Node *scope, Debuggee_Program *program, Program_Thread *thread,
                            bool root);
  Engine_Evaluation_Context(const Engine_Evaluation_Context &) = delete;
  Engine_Evaluation_Context &operator=(const Engine_Evaluation_Context &) = delete;
  // Deletes the parent context and every child context.
  ~Engine_Evaluation_Context() override;

  // The context of the enclosing scope, made once; null when the scope is a
  // module's or has no parent.
  Engine_Evaluation_Context *parent_context() override;
  Program_Thread *thread_object() override { return thread_; }
  Program_Process *thread_word() override { return thread_word_; }
  Debuggee_Program *program_object() override { return program_; }
  Scope_Node *scope() override { return scope_; }
  // On a root context: this context, its children and its parent chain take
  // the thread; on any other context nothing changes.
  virtual void set_thread_object(Program_Thread *thread);
  virtual bool equals(const Engine_Evaluation_Context &other) const { return this == &other; }
  virtual bool differs(const Engine_Evaluation_Context &other) const { return !equals(other); }
  // A scope context holds no condition of its own.
  uint32_t evaluate(Program_Thread *) override { return 1; }

  // The child for the scope, made when there is none yet.
  Engine_Evaluation_Context *child_context(Scope_Node *scope) override;
  bool is_root() const { return root_; }
  const std::vector<std::unique_ptr<Engine_Evaluation_Context>> &children() const {
    return children_;
  }

private:
  void take_thread(Program_Thread *thread);

  Scope_Node *scope_;
  Program_Thread *thread_;
  Program_Process *thread_word_;
  Debuggee_Program *program_;
  std::unique_ptr<Engine_Evaluation_Context> parent_;
  bool parent_made_ = false;
  bool root_ = true;
  std::vector<std::unique_ptr<Engine_Evaluation_Context>> children_;
};
