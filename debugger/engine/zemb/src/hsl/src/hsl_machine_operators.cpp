/*
 * Carries out the individual steps of an expression on a stack supplied by the caller. Pushes add
 * a value, a dereference replaces the top, and the binary operators pop the right operand and
 * overwrite the left. Each step returns 1 to move on to the next operator, and too few operands
 * leave the stack untouched.
 */
#include "cul/cul_assert.hpp"
#include "cul/cul_buffer.hpp"
#include "hsl/hsl_machine_expression.hpp"

std::unique_ptr<HSL_Machine_Operator> Push_Constant_Operator::clone() const {
  return std::make_unique<Push_Constant_Operator>(value_);
}

int32_t Push_Constant_Operator::execute(HSL_Context &, HSL_Value_Stack &stack) const {
  stack.push_back(value_);
  return 1;
}

std::unique_ptr<HSL_Machine_Operator> Push_Register_Operator::clone() const {
  // Copies the pointer, so both operators read the same register.
  return std::make_unique<Push_Register_Operator>(register_);
}

int32_t Push_Register_Operator::execute(HSL_Context &context, HSL_Value_Stack &stack) const {
  Unsigned_Bits value;
  context.read_register(value, *register_);
  stack.push_back(std::move(value));
  return 1;
}

std::unique_ptr<HSL_Machine_Operator> Dereference_Operator::clone() const {
  return std::make_unique<Dereference_Operator>(byte_count_);
}

int32_t Dereference_Operator::execute(HSL_Context &context, HSL_Value_Stack &stack) const {
  // The missing address was already reported when the operator was appended.
  if (stack.empty())
    return 1;
  CUL_Buffer buffer;
  const Unsigned_Bits count(byte_count_);
  Unsigned_Bits read;
  context.read_memory(read, buffer, stack.back(), count);
  // A short read is reported, but evaluation goes on. Asking for 4 bytes where 2 are readable
  // leaves a 16-bit value.
  if (!(read == count))
    cul_assert_failed("hslmchop: context.read_memory( buffer, *top, bc ) == bc");
  // A short read gives the bytes that were read.
  stack.back() = Unsigned_Bits(buffer.bytes(), 8 * buffer.length());
  return 1;
}

namespace {
// The right operand is popped; the left stays on top. Missing operands leave
// the stack as it is.
bool pop_right(HSL_Value_Stack &stack, uint32_t &right) {
  if (stack.size() < 2)
    return false;
  // Binary operators work on low words, so a wider operand is cut to 32 bits.
  right = stack.back().low_word();
  stack.pop_back();
  return true;
}
} // namespace

std::unique_ptr<HSL_Machine_Operator> Shift_Right_Operator::clone() const {
  return std::make_unique<Shift_Right_Operator>();
}

int32_t Shift_Right_Operator::execute(HSL_Context &, HSL_Value_Stack &stack) const {
  uint32_t right;
  if (pop_right(stack, right)) {
    const uint32_t left = stack.back().low_word();
    // Shifting a 32-bit value by 32 or more is undefined in C++, so such counts are given the
    // result 0 explicitly.
    stack.back() = Unsigned_Bits(right > 31 ? 0u : left >> right);
  }
  return 1;
}

std::unique_ptr<HSL_Machine_Operator> And_Operator::clone() const {
  return std::make_unique<And_Operator>();
}

int32_t And_Operator::execute(HSL_Context &, HSL_Value_Stack &stack) const {
  uint32_t right;
  if (pop_right(stack, right))
    stack.back() = Unsigned_Bits(stack.back().low_word() & right);
  return 1;
}

std::unique_ptr<HSL_Machine_Operator> Add_Operator::clone() const {
  return std::make_unique<Add_Operator>();
}

int32_t Add_Operator::execute(HSL_Context &, HSL_Value_Stack &stack) const {
  uint32_t right;
  // Unsigned addition wraps: 0xFFFFFFFF + 2 gives 1.
  if (pop_right(stack, right))
    stack.back() = Unsigned_Bits(stack.back().low_word() + right);
  return 1;
}
