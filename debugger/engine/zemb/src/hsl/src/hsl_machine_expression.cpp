/*
 * Builds, copies and runs postfix programs. The building methods append operators and track the
 * depth the stack should reach; evaluate() then runs the operators on a fresh local stack, which
 * leaves the expression unchanged. Depth errors are reported while building, yet the operator is
 * still appended.
 */
#include "hsl/hsl_machine_expression.hpp"

#include "cul/cul_assert.hpp"

HSL_Machine_Expression::HSL_Machine_Expression(const HSL_Machine_Expression &other)
    : final_stack_size_(other.final_stack_size_) {
  operators_.reserve(other.operators_.size());
  for (const auto &op : other.operators_)
    operators_.push_back(op->clone());
}

HSL_Machine_Expression &HSL_Machine_Expression::operator=(const HSL_Machine_Expression &other) {
  if (this == &other)
    return *this;
  // Cloning into a local first means that an exception while copying leaves the target as it was.
  HSL_Machine_Expression copy(other);
  *this = std::move(copy);
  return *this;
}

HSL_Machine_Expression::~HSL_Machine_Expression() = default;

void HSL_Machine_Expression::push_register(const HSL_Register *reg) {
  operators_.push_back(std::make_unique<Push_Register_Operator>(reg));
  ++final_stack_size_;
}

void HSL_Machine_Expression::push_constant(const Unsigned_Bits &value) {
  operators_.push_back(std::make_unique<Push_Constant_Operator>(value));
  ++final_stack_size_;
}

void HSL_Machine_Expression::dereference(uint32_t byte_count) {
  if (final_stack_size_ < 1)
    cul_assert_failed("hslmchxp: _final_stack_size >= 1");
  operators_.push_back(std::make_unique<Dereference_Operator>(byte_count));
}

void HSL_Machine_Expression::append_binary(std::unique_ptr<HSL_Machine_Operator> op) {
  // On underflow the count stays put, matching the operator, which leaves a short stack alone: one
  // constant and then add() still counts 1.
  if (final_stack_size_ < 2)
    cul_assert_failed("hslmchxp: _final_stack_size >= 2");
  else
    --final_stack_size_;
  operators_.push_back(std::move(op));
}

void HSL_Machine_Expression::shift_right() {
  append_binary(std::make_unique<Shift_Right_Operator>());
}

void HSL_Machine_Expression::bitwise_and() { append_binary(std::make_unique<And_Operator>()); }

void HSL_Machine_Expression::add() { append_binary(std::make_unique<Add_Operator>()); }

Unsigned_Bits &HSL_Machine_Expression::evaluate(Unsigned_Bits &result, HSL_Context &context) const {
  HSL_Value_Stack stack;
  // Signed, so that a jump to before the start ends the loop instead of wrapping to a huge index.
  const int64_t end = int64_t(operators_.size());
  for (int64_t pc = 0; pc >= 0 && pc < end;)
    pc += operators_[size_t(pc)]->execute(context, stack);
  if (stack.empty()) {
    cul_assert_failed("hslmchxp: num_entries");
    result = Unsigned_Bits(0u);
    return result;
  }
  // The top is the answer; values left below it are ignored.
  result = stack.back();
  return result;
}
