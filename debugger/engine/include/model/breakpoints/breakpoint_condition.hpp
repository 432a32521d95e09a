// A breakpoint's condition as the program event tests it on each hit: the
// expression made at the breakpoint's place, which it owns.
#pragma once

#include "eval/evaluation_context.hpp"

#include <cstdint>
#include <memory>

class Evaluated_Expression;

class Breakpoint_Condition : public Evaluation_Context {
public:
  explicit Breakpoint_Condition(std::unique_ptr<Evaluated_Expression> expression);
  Breakpoint_Condition(const Breakpoint_Condition &) = delete;
  Breakpoint_Condition &operator=(const Breakpoint_Condition &) = delete;
  ~Breakpoint_Condition() override;

  // The condition stands for no scope of its own.
  Scope_Node *scope() override { return nullptr; }
  // 1 when the expression holds in the thread; an expression the evaluator
  // cannot test does not hold, and the thread goes on.
  uint32_t evaluate(Program_Thread *thread) override;

  Evaluated_Expression *expression() const { return expression_.get(); }

private:
  std::unique_ptr<Evaluated_Expression> expression_;
};
