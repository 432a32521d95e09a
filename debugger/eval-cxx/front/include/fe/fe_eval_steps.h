// The value-stack steps through which checked expression nodes are evaluated. The evaluator
// implements them over the debuggee; the front end only calls them, through the steps in use.
#pragma once

#include <cstdint>
#include <string_view>

namespace orx::fe {

class FeDecl;
class FeExpr;
class FeType;
struct FeIlObject;
struct FeOperandDesc;

class FeEvalSteps {
public:
  virtual ~FeEvalSteps() = default;
  // Pushes the address of the storage of DECL.
  virtual void genObjectAddress(const FeDecl &decl) = 0;
  // Converts the value on top of the stack to TYPE.
  virtual void genConvert(FeType *type) = 0;
  // Replaces the address on top of the stack by the TYPE value stored there.
  virtual void genLoadIndirect(uint32_t flags, FeType *type) = 0;
  // Pushes an integral constant of SIZE bytes (TYPE may be null).
  virtual void genLoadIntegralConstant(uint32_t low, uint32_t high, FeType *type,
                                       uint32_t size) = 0;
  virtual void genLoadFloatingConstant(long double value, FeType *type) = 0;
  // Replaces the object address on the stack by the bit-field member's value.
  virtual void genLoadMember(uint32_t offset, uint32_t fieldLayout) = 0;
  // Pops an integer and a pointer and pushes their sum.
  virtual void genPointerAdd() = 0;
  // Pops the index and the base and pushes base + index * AMOUNT.
  virtual void GenIndex(uint32_t amount) = 0;
  virtual void genComplement() = 0;
  virtual void genNegate() = 0;
  virtual void genNot() = 0;
  virtual void genIncrement() = 0;
  virtual void genDecrement() = 0;
  virtual void genDupValue() = 0;
  virtual void genLoadNull() = 0;
  virtual void genEqual() = 0;
  // The step of a two-operand operator (its node kind code) over the two values on top, giving
  // a TYPE value.
  virtual void genBinaryOperator(uint8_t kind, FeType *type) = 0;
  // The storage object DESC describes: the qualified type's object without a base object, else
  // the base object itself or the member path inside it (found in the base object's chain, or
  // made and placed there), numbered on first use.
  virtual FeIlObject *feIlObjectOf(const FeOperandDesc &desc);
  // An operator record with no operands (52: a volatile object was read for effect; 103: a
  // pointer moved to or from a base is tested for null).
  virtual void genOperatorRecord(uint8_t op) = 0;
  // Pops the value on top and answers whether it is zero (one that was not read counts as
  // zero), for the operators that choose what to evaluate.
  virtual bool valueOnStackIsZero() { return false; }
  // Pushes the TYPE value of DECL: by default its address, then the value stored there.
  virtual void genLoadDecl(const FeDecl &decl, FeType *type) {
    genObjectAddress(decl);
    genLoadIndirect(0, type);
  }
  // Pushes a string literal: DATA without its terminator, bytes or (WIDE) 16-bit units.
  virtual void genStringLiteral(std::string_view, bool) {}
  // The segment-and-offset operator over the two values on top.
  virtual void genColon() {}
  // A value the steps cannot produce (a member-pointer record exists only in the front end).
  virtual void genUnsupported() {}
};

// Bit of FeIlObject::qual: the object's address was taken.
inline constexpr uint8_t kFeIlQualAddressTaken = 0x04;

// The steps in use (null: nothing is generated).
FeEvalSteps *&feEvalSteps();

// Generates (for effect) the left and then the right part of NODE's operand block.
void genBothOperands(FeExpr &node);

// The value, address or store of DECL in MODE for NODE, which gets DECL's descriptor when it has
// none that holds.
void genDeclRef(FeExpr &node, FeDecl &decl, uint32_t mode);

} // namespace orx::fe
