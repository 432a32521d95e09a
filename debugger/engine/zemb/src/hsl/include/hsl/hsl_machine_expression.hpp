// Small stack programs over register values, constants and memory that
// select the physical register a computed register stands for.
#pragma once

#include "cul/unsigned_bits.hpp"

#include <cstdint>
#include <memory>
#include <vector>

// Declared here but not defined, because this header names the buffer and register types just by
// reference and pointer.
class CUL_Buffer;
class HSL_Register;

// What an expression reads: the registers and memory of one debuggee thread.
class HSL_Context {
public:
  virtual ~HSL_Context() = default;
  // Up to COUNT bytes at the address into the buffer; OUT gets how many.
  virtual Unsigned_Bits &read_memory(Unsigned_Bits &out, CUL_Buffer &buffer,
                                     const Unsigned_Bits &address, const Unsigned_Bits &count) = 0;
  virtual Unsigned_Bits &read_register(Unsigned_Bits &out, const HSL_Register &reg) = 0;
};

using HSL_Value_Stack = std::vector<Unsigned_Bits>;

// One step of a program. evaluate() adds the returned value to its program counter, so an operator
// that hands over to its neighbour returns 1; a return of 0 would run the same operator again.
class HSL_Machine_Operator {
public:
  virtual ~HSL_Machine_Operator() = default;
  // Gives the caller an operator of the same concrete type that it owns alone. Copying an
  // expression depends on this, since the operators are held through base class pointers.
  virtual std::unique_ptr<HSL_Machine_Operator> clone() const = 0;
  // How far the program counter moves.
  virtual int32_t execute(HSL_Context &context, HSL_Value_Stack &stack) const = 0;
};

class Push_Constant_Operator : public HSL_Machine_Operator {
public:
  explicit Push_Constant_Operator(const Unsigned_Bits &value) : value_(value) {}
  std::unique_ptr<HSL_Machine_Operator> clone() const override;
  int32_t execute(HSL_Context &context, HSL_Value_Stack &stack) const override;

private:
  Unsigned_Bits value_;
};

class Push_Register_Operator : public HSL_Machine_Operator {
public:
  explicit Push_Register_Operator(const HSL_Register *reg) : register_(reg) {}
  std::unique_ptr<HSL_Machine_Operator> clone() const override;
  int32_t execute(HSL_Context &context, HSL_Value_Stack &stack) const override;

private:
  // Not owned, and shared with clones, so the register must outlive the expression and its copies.
  // It must not be null, because execute() dereferences it.
  const HSL_Register *register_;
};

// Replaces the address on top of the stack with the bytes found there, so the depth stays the
// same.
class Dereference_Operator : public HSL_Machine_Operator {
public:
  explicit Dereference_Operator(uint32_t byte_count) : byte_count_(byte_count) {}
  std::unique_ptr<HSL_Machine_Operator> clone() const override;
  int32_t execute(HSL_Context &context, HSL_Value_Stack &stack) const override;

private:
  // Also sets the width of the result: 2 bytes read give a 16-bit value.
  uint32_t byte_count_;
};

// The value is pushed first and the shift count second: 0x3800, then 11, gives 7.
class Shift_Right_Operator : public HSL_Machine_Operator {
public:
  std::unique_ptr<HSL_Machine_Operator> clone() const override;
  int32_t execute(HSL_Context &context, HSL_Value_Stack &stack) const override;
};

class And_Operator : public HSL_Machine_Operator {
public:
  std::unique_ptr<HSL_Machine_Operator> clone() const override;
  int32_t execute(HSL_Context &context, HSL_Value_Stack &stack) const override;
};

class Add_Operator : public HSL_Machine_Operator {
public:
  std::unique_ptr<HSL_Machine_Operator> clone() const override;
  int32_t execute(HSL_Context &context, HSL_Value_Stack &stack) const override;
};

// Programs are written in postfix order, with operands pushed before the operator that uses them.
// Building checks the predicted depth and evaluation checks the real stack, so a faulty program is
// reported but can still be run.
class HSL_Machine_Expression {
public:
  HSL_Machine_Expression() = default;
  HSL_Machine_Expression(const HSL_Machine_Expression &other);
  HSL_Machine_Expression &operator=(const HSL_Machine_Expression &other);
  HSL_Machine_Expression(HSL_Machine_Expression &&) = default;
  HSL_Machine_Expression &operator=(HSL_Machine_Expression &&) = default;
  ~HSL_Machine_Expression();

  void push_register(const HSL_Register *reg);
  void push_constant(const Unsigned_Bits &value);
  void dereference(uint32_t byte_count);
  void shift_right();
  void bitwise_and();
  void add();

  // A program that leaves nothing answers 0 (after an assertion report).
  Unsigned_Bits &evaluate(Unsigned_Bits &result, HSL_Context &context) const;

  int32_t final_stack_size() const { return final_stack_size_; }
  size_t size() const { return operators_.size(); }

private:
  // Shared tail of shift_right(), bitwise_and() and add(): two operands go in and one result comes
  // out.
  void append_binary(std::unique_ptr<HSL_Machine_Operator> op);

  std::vector<std::unique_ptr<HSL_Machine_Operator>> operators_;
  // Depth predicted while the program is built. evaluate() does not consult it.
  int32_t final_stack_size_ = 0;
};
