/*
 * Owns an expression and tests it for a given thread as 1 or 0; without an expression the answer
 * is 0.
 */
#include "model/breakpoints/breakpoint_condition.hpp"

#include "eval/evaluated_expression.hpp"

Breakpoint_Condition::Breakpoint_Condition(std::unique_ptr<Evaluated_Expression> expression)
    : expression_(std::move(expression)) {}

Breakpoint_Condition::~Breakpoint_Condition() = default;

uint32_t Breakpoint_Condition::evaluate(Program_Thread *thread) {
  return expression_ != nullptr && expression_->test(thread) ? 1 : 0;
}
