// What the program model asks of the evaluator host's evaluation contexts:
// the scope a context stands in and the symbol record of that scope.
#pragma once

#include "eval/scope_node.hpp"

#include <cstdint>
#include <memory>

class Debuggee_Program;
class Evaluation_Support;
class Module_Address;
class Program_Process;
class Program_Thread;
class Unit_Scope;
class Unit_Scope_Owner;

class Evaluation_Context {
public:
  virtual ~Evaluation_Context() = default;
  virtual Scope_Node *scope() = 0;
  // Evaluates a breakpoint condition for the thread; not 0 when it holds.
  virtual uint32_t evaluate(Program_Thread *thread) = 0;
  // The context of the enclosing scope, or null.
  virtual Evaluation_Context *parent_context() { return nullptr; }
  // The thread the context evaluates in, or null.
  virtual Program_Thread *thread_object() { return nullptr; }
  // The program-model process of that thread, or null.
  virtual Program_Process *thread_word() { return nullptr; }
  virtual Debuggee_Program *program_object() { return nullptr; }
  // The context of another scope for the same program and thread, made once
  // per scope and kept by this context; null when none can be made.
  virtual Evaluation_Context *child_context(Scope_Node *scope) {
    (void)scope;
    return nullptr;
  }
};

// Makes and keeps the contexts of units; the unit scopes do not own them.
class Evaluation_Context_Source {
public:
  virtual ~Evaluation_Context_Source() = default;
  // The context of the unit's top scope.
  virtual Evaluation_Context *unit_context(Unit_Scope &unit) = 0;
  virtual Evaluation_Context *context_at(Unit_Scope &unit, const Module_Address &address) = 0;
  // The unit's support, which the unit keeps; null when there is none.
  virtual std::unique_ptr<Evaluation_Support> make_support(Unit_Scope &unit,
                                                           Unit_Scope_Owner &owner) = 0;
  // The unit goes: what was made for it goes too.
  virtual void forget_unit(Unit_Scope &) {}
};
