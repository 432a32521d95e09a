// What the program model asks of the evaluator host's evaluation contexts:
// the scope a context stands in and the symbol record of that scope.
#pragma once

#include <cstdint>
#include <memory>

class Evaluation_Support;
class Module_Address;
class Program_Thread;
class Unit_Scope;
class Unit_Scope_Owner;

class Scope_Node {
public:
  virtual ~Scope_Node() = default;
  // The scope's symbol record (its first word is its kind), or null.
  virtual const void *symbol() = 0;
};

class Evaluation_Context {
public:
  virtual ~Evaluation_Context() = default;
  virtual Scope_Node *scope() = 0;
  // Evaluates a breakpoint condition for the thread; not 0 when it holds.
  virtual uint32_t evaluate(Program_Thread *thread) = 0;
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
};
