// Value-stack operators driven directly, with and without values.
#include "eval/debug_types.h"
#include "eval/operators.h"
#include "eval_fixture.h"

#include <climits>
#include <cmath>
#include <functional>

namespace orx::cx {
namespace {

// Drives each operator as a plain function over the shared value stack: a test pushes operands,
// calls the operator and pops what it left. The helpers hold the common checks, so a test mostly
// names operands and the expected value. The error code, the division flag and the stack all live
// in state that outlasts a call, so a test that expects a failure resets the code before its next
// case. Built-in types are given by number, with 130 for a 32-bit int, and other types by a record
// added to the engine.
class CxOperators : public EvalTest {
protected:
  void push(ItemPtr item) { stackPush(std::move(item)); }
  // T has to have the width that CODE stands for, since its bytes become the item's value as they
  // are.
  template <class T> void pushValue(uint32_t code, T v) { push(heldOf(code, v)); }
  // An item of TYPE without a value, as validation pushes it.
  void pushTyped(DbgTypeId type) {
    ItemPtr item = stackItemNew(0);
    item->typeId = type;
    // The same value class that binary() expects of a result, so the item differs from an ordinary
    // operand only in having no bytes.
    item->valueClass = 3;
    push(std::move(item));
  }
  // Pops the result and checks that nothing lies beneath it. This holds only if the stack was
  // empty before the operands were pushed, so a test that leaves two items must use stackPop()
  // itself.
  ItemPtr top() {
    ItemPtr item = stackPop();
    EXPECT_TRUE(item);
    EXPECT_EQ(evalState().stackTop, nullptr) << "one result only";
    return item;
  }
  DbgTypeId pointerType(DbgTypeId target) {
    Pointer_Type p;
    p.flags = 1;
    p.target_type = target;
    return engine.addType(p);
  }
  // Pushes A first, so B is on top and is the right operand: for division A is the dividend. The
  // result is read back as T, the type of the operands.
  template <class T> T binary(uint32_t code, T a, T b, void (*op)()) {
    pushValue(code, a);
    pushValue(code, b);
    op();
    EXPECT_EQ(evalError(), 0u);
    ItemPtr r = top();
    EXPECT_EQ(r->valueClass, 3u);
    return valueOf<T>(*r);
  }

  // The caller pushes the operands beforehand. Comparisons driven here give a four-byte int
  // whatever the operands' type was, so the answer is read as int32_t even after comparing
  // doubles.
  int32_t truth(void (*op)()) {
    op();
    EXPECT_EQ(evalError(), 0u);
    ItemPtr r = top();
    EXPECT_EQ(r->typeId.index, 130u);
    EXPECT_EQ(r->size, 4u);
    return valueOf<int32_t>(*r);
  }
};

TEST_F(CxOperators, IntegerArithmeticInEachWidth) {
  // Results wrap at the width of the type: 0x7fffffff + 1 becomes 0x80000000, and in one byte 250
  // + 10 = 260 becomes 260 - 256 = 4.
  EXPECT_EQ(binary<int32_t>(130, INT32_MAX, 1, genAdd), INT32_MIN);
  EXPECT_EQ(binary<uint8_t>(132, 250, 10, genAdd), 4);
  // Signed division truncates toward zero, so -7 / 2 is -3 and the remainder keeps the dividend's
  // sign: -7 - (-3 * 2) = -1.
  EXPECT_EQ(binary<int16_t>(129, -7, 2, genDivide), -3);
  EXPECT_EQ(binary<int32_t>(130, -7, 2, genRemainder), -1);
  // The same bits as -7, but unsigned: 4294967289 / 2 = 0x7ffffffc. A signed division would give
  // -3.
  EXPECT_EQ(binary<uint32_t>(134, 0xfffffff9u, 2, genDivide), 0x7ffffffcu);
  EXPECT_EQ(binary<uint32_t>(134, 0x10000u, 0x10000u, genMult), 0u);
  // This sum and the next difference carry and borrow across bit 32, which arithmetic on separate
  // halves would lose.
  EXPECT_EQ(binary<int64_t>(155, 0xffffffffLL, 1, genAdd), 0x100000000LL);
  EXPECT_EQ(binary<int64_t>(155, 0x100000000LL, 1, genSubtract), 0xffffffffLL);
  EXPECT_EQ(binary<uint64_t>(156, ~0ull, 3, genDivide), ~0ull / 3);
  EXPECT_EQ(binary<int64_t>(155, -9, 4, genRemainder), -1);
  // The product is 2 to the 70th, whose low 64 bits are all zero.
  EXPECT_EQ(binary<int64_t>(155, 1LL << 40, 1LL << 30, genMult), 0);
}

TEST_F(CxOperators, FloatingArithmeticAtItsPrecision) {
  // A float has 24 significant bits, so 2 to the 24th plus 1 cannot be held and rounds back to
  // 16777216. The double on the next line holds it exactly.
  EXPECT_EQ(binary<float>(136, 16777216.0f, 1.0f, genAdd), 16777216.0f);
  EXPECT_EQ(binary<double>(137, 16777216.0, 1.0, genAdd), 16777217.0);
  EXPECT_EQ(binary<double>(137, 1.0, 4.0, genDivide), 0.25);
  long double a = 1.0L, b = 3.0L;
  // The x87 extended format fills ten bytes; the rest of a long double's storage is padding, so
  // only ten are pushed and only ten are copied back below.
  push(held(138, &a, 10));
  push(held(138, &b, 10));
  genDivide();
  ItemPtr r = top();
  long double q = 0;
  std::memcpy(&q, r->value.get(), 10);
  EXPECT_EQ(q, 1.0L / 3.0L);
  EXPECT_EQ(r->size, 12u); // the size of the type in an i386 debuggee
}

// A zero divisor is reported through divideByZero and not through the error code, and an item is
// still pushed. That item has no value after the int and double divisions, but the 64-bit
// remainder leaves the dividend, 5, in place.
TEST_F(CxOperators, DivisionByZeroSetsTheFlag) {
  pushValue<int32_t>(130, 5);
  pushValue<int32_t>(130, 0);
  genDivide();
  EXPECT_EQ(evalError(), 0u);
  EXPECT_EQ(evalState().divideByZero, 1u);
  EXPECT_EQ(top()->value, nullptr);
  // The flag stays set until someone clears it; without this the next check would pass on the
  // earlier division's flag.
  evalState().divideByZero = 0;
  pushValue<int64_t>(155, 5);
  pushValue<int64_t>(155, 0);
  genRemainder();
  EXPECT_EQ(evalState().divideByZero, 1u);
  EXPECT_EQ(valueOf<int64_t>(*top()), 5);
  evalState().divideByZero = 0;
  pushValue<double>(137, 5.0);
  pushValue<double>(137, 0.0);
  genDivide();
  EXPECT_EQ(evalState().divideByZero, 1u);
  EXPECT_EQ(top()->value, nullptr);
}

// The quotient 2147483648 does not fit in an int, and the x86 division instruction raises an
// exception for it, even when only the remainder is wanted. The operators must therefore detect
// the pair beforehand: they answer error 99 and push nothing.
TEST_F(CxOperators, MostNegativeDividedByMinusOneFailsWithoutTrap) {
  for (auto op : {genDivide, genRemainder}) {
    evalError() = 0;
    pushValue<int32_t>(130, INT32_MIN);
    pushValue<int32_t>(130, -1);
    op();
    EXPECT_EQ(evalError(), 99u);
    EXPECT_EQ(evalState().stackTop, nullptr);
  }
  evalError() = 0;
  pushValue<int64_t>(155, INT64_MIN);
  pushValue<int64_t>(155, -1);
  genDivide();
  EXPECT_EQ(evalError(), 99u);
  // Unsigned has no such case.
  evalError() = 0;
  // Read as unsigned, the dividend 0x80000000 is smaller than the divisor 0xffffffff, so the
  // quotient is simply 0.
  EXPECT_EQ(binary<uint32_t>(134, 0x80000000u, 0xffffffffu, genDivide), 0u);
}

// Two refusals are told apart: 3 for a built-in number the operator does not take, such as a
// remainder of doubles or a shift of a 16-bit value, and 1 for the operand types of the last four
// rows. Either way both operands are consumed and no result is pushed.
TEST_F(CxOperators, UnsuitableOperandsRefused) {
  const struct {
    uint32_t code;
    void (*op)();
    uint32_t error;
  } cases[] = {
      {137, genRemainder, 3},
      {136, genBitAnd, 3},
      {128, genLogicalShiftLeft, 3},
      {133, genArithmeticShiftRight, 3},
      {137, genLogicalShiftRight, 3},
      {151, genAdd, 1},
      {151, genBitOr, 1},
      {151, genLT, 1},
      {0xa2, genLogicalShiftLeft, 1},
  };
  for (const auto &c : cases) {
    evalError() = 0;
    // Eight zero bytes fill even a double, so the refusal comes from the type and not from a value
    // that is too short, which would give 99.
    const uint64_t zero = 0;
    push(held(c.code, &zero, 8));
    push(held(c.code, &zero, 8));
    c.op();
    EXPECT_EQ(evalError(), c.error) << c.code;
    EXPECT_EQ(evalState().stackTop, nullptr) << c.code;
  }
}

TEST_F(CxOperators, BitwiseOperators) {
  EXPECT_EQ(binary<uint16_t>(133, 0xf0f0, 0x0ff0, genBitAnd), 0x00f0);
  EXPECT_EQ(binary<int32_t>(130, 0x10, 0x01, genBitOr), 0x11);
  // The operands have bits on both sides of bit 32: the upper parts give 0xff ^ 0x0f = 0xf0 and
  // the lower parts 0 ^ 0xff = 0xff.
  EXPECT_EQ(binary<uint64_t>(156, 0xff00000000ull, 0x0f000000ffull, genBitXor), 0xf0000000ffull);
}

// The two widths treat a large count differently. In 32 bits a count of 32 or 40 shifts everything
// out, leaving 0 or, for a negative signed value shifted arithmetically, -1. In 64 bits a count of
// 64 wraps to 0 and leaves the value as it was. The arithmetic shift fills with the sign only for
// signed types, while the logical one fills with zeros even for them: -8 is 0xfffffff8 and becomes
// 0x7ffffffc.
TEST_F(CxOperators, ShiftsAsTheTableSays) {
  const struct {
    uint32_t code;
    int64_t value;
    int32_t count;
    void (*op)();
    int64_t expected;
  } cases[] = {
      {130, -8, 40, genArithmeticShiftRight, -1},
      {130, 8, 40, genArithmeticShiftRight, 0},
      {130, 1, 32, genLogicalShiftLeft, 0},
      {130, 1, 31, genLogicalShiftLeft, INT32_MIN},
      {130, -8, 1, genArithmeticShiftRight, -4},
      {130, -8, 1, genLogicalShiftRight, 0x7ffffffc},
      {130, 1, -31, genLogicalShiftLeft, 2}, // a negative count shifts by its low bits
      {134, static_cast<int64_t>(0x80000000u), 40, genArithmeticShiftRight, 0},
      {134, static_cast<int64_t>(0x80000000u), 4, genArithmeticShiftRight, 0x08000000},
      {155, 1, 64, genLogicalShiftLeft, 1},
      {155, 1, 40, genLogicalShiftLeft, 1LL << 40},
      {155, INT64_MIN, 33, genArithmeticShiftRight, INT64_MIN >> 33},
      {156, INT64_MIN, 63, genArithmeticShiftRight, 1},
      {155, -1, 60, genLogicalShiftRight, 15},
  };
  for (const auto &c : cases) {
    evalError() = 0;
    const uint32_t bytes = c.code == 130 || c.code == 134 ? 4 : 8;
    // Taking the first four bytes of the 64-bit table value gives its low half, which relies on a
    // little-endian host. The count is pushed as an int for both widths.
    push(held(c.code, &c.value, bytes));
    pushValue<int32_t>(130, c.count);
    c.op();
    ASSERT_EQ(evalError(), 0u);
    ItemPtr r = top();
    const int64_t got = bytes == 4 ? valueOf<int32_t>(*r) : valueOf<int64_t>(*r);
    // The expected value is narrowed like the result, so an unsigned 32-bit pattern compares equal
    // by its bits.
    const int64_t want = bytes == 4 ? static_cast<int32_t>(c.expected) : c.expected;
    EXPECT_EQ(got, want) << c.code << " " << c.value << " " << c.count;
  }
}

TEST_F(CxOperators, Comparisons) {
  pushValue<int32_t>(130, 1);
  pushValue<int32_t>(130, 1);
  EXPECT_EQ(truth(genEQ), 1);
  // 1 < 0xffffffff holds only as unsigned; the signed pair after it has the same bits in its right
  // operand and must answer 0.
  pushValue<uint32_t>(134, 1);
  pushValue<uint32_t>(134, 0xffffffffu);
  EXPECT_EQ(truth(genLT), 1);
  pushValue<int32_t>(130, 1);
  pushValue<int32_t>(130, -1);
  EXPECT_EQ(truth(genLT), 0);
  pushValue<int64_t>(155, -1);
  pushValue<int64_t>(155, 1);
  EXPECT_EQ(truth(genLT), 1);
  // The low half of the left operand is 0, less than 5, so a comparison that looked at 32 bits
  // only would answer wrongly.
  pushValue<uint64_t>(156, 1ull << 32);
  pushValue<uint64_t>(156, 5);
  EXPECT_EQ(truth(genGT), 1);
  pushValue<int32_t>(130, 3);
  pushValue<int32_t>(130, 3);
  EXPECT_EQ(truth(genGE), 1);
  pushValue<int32_t>(130, 3);
  pushValue<int32_t>(130, 3);
  EXPECT_EQ(truth(genNE), 0);
  // Unordered floating values: equal and less are false, so "not greater" is true.
  pushValue<double>(137, NAN);
  pushValue<double>(137, NAN);
  EXPECT_EQ(truth(genEQ), 0);
  pushValue<double>(137, NAN);
  pushValue<double>(137, 1.0);
  EXPECT_EQ(truth(genLE), 1);
}

TEST_F(CxOperators, PointerEqualityAndOrder) {
  const DbgTypeId intPointer = pointerType(primitiveType(130));
  // heldOf takes a built-in code, so the item is pushed with code 0 and then given the pointer's
  // type while it is on top of the stack.
  push(heldOf<uint32_t>(0, 0));
  evalState().stackTop->typeId = intPointer;
  pushValue<uint32_t>(0x97 + 0x20 + 0x20 - 0x20, 0); // the null-pointer constant's code 183
  evalState().stackTop->typeId = primitiveType(183);
  EXPECT_EQ(truth(genEQ), 1);
  push(heldOf<uint32_t>(0, 0x1000));
  evalState().stackTop->typeId = intPointer;
  push(heldOf<uint32_t>(0, 0x1000));
  evalState().stackTop->typeId = intPointer;
  EXPECT_EQ(truth(genEQ), 1);
  // Ordered by their addresses, unsigned.
  const struct {
    // The pair 0x80000000 and 0x1000 shows that the order is unsigned: as signed numbers the left
    // one would be negative and so the smaller.
    uint32_t left, right;
    void (*op)();
    int32_t truth;
  } orders[] = {
      {0x1000, 0x2000, genLT, 1}, {0x2000, 0x1000, genLT, 0},     {0x1000, 0x1000, genLT, 0},
      {0x1000, 0x2000, genGT, 0}, {0x80000000, 0x1000, genGT, 1}, {0x1000, 0x1000, genLE, 1},
      {0x2000, 0x1000, genLE, 0}, {0x1000, 0x1000, genGE, 1},     {0x1000, 0x2000, genGE, 0},
  };
  for (const auto &c : orders) {
    push(heldOf<uint32_t>(0, c.left));
    evalState().stackTop->typeId = intPointer;
    push(heldOf<uint32_t>(0, c.right));
    evalState().stackTop->typeId = intPointer;
    EXPECT_EQ(truth(c.op), c.truth) << std::hex << c.left << " " << c.right;
  }
  // A class value compares with nothing.
  evalError() = 0;
  Class_Type c;
  c.name = engine.text("K");
  c.byte_size = 4;
  const DbgTypeId k = engine.addType(c);
  push(heldOf<uint32_t>(0, 1));
  evalState().stackTop->typeId = k;
  push(heldOf<uint32_t>(0, 1));
  evalState().stackTop->typeId = k;
  genEQ();
  EXPECT_EQ(evalError(), 1u);
  evalError() = 0;
  push(heldOf<uint32_t>(0, 1));
  evalState().stackTop->typeId = k;
  push(heldOf<uint32_t>(0, 1));
  evalState().stackTop->typeId = k;
  genLT();
  EXPECT_EQ(evalError(), 1u);
  EXPECT_EQ(evalState().stackTop, nullptr);
}

// A pointer cast to a built-in pointer type holds its target's code beside the address flag: the
// operators still take it as an address.
TEST_F(CxOperators, CastPointersAreAddressesNotTheirTargetsNumbers) {
  // The type says char, yet the value has the four bytes of an address; isAddressValue is what
  // tells the operators to use all of them.
  const auto castPointer = [&](uint32_t address) {
    push(heldOf<uint32_t>(128, address));
    evalState().stackTop->isAddressValue = 1;
  };
  castPointer(0x40004014);
  castPointer(0x4000400c);
  genSubtract();
  ASSERT_EQ(evalError(), 0u);
  ItemPtr r = top();
  EXPECT_EQ(r->typeId.index, 130u);
  EXPECT_EQ(valueOf<int32_t>(*r), 8);
  castPointer(0x4000400c);
  castPointer(0x40004014);
  EXPECT_EQ(truth(genLT), 1);
  // Both addresses have a low byte of 0, so compared as chars they would be equal. The zero test
  // of 0x100 below rests on the same idea.
  castPointer(0x1100);
  castPointer(0x2200);
  EXPECT_EQ(truth(genEQ), 0);
  castPointer(0x100);
  EXPECT_FALSE(ValueOnStackIsZero());
  EXPECT_EQ(evalError(), 0u);
}

TEST_F(CxOperators, UnaryOperators) {
  pushValue<double>(137, 0.0);
  genNegate();
  ItemPtr r = top();
  // Negating 0.0 gives a positive zero, as 0.0 - 0.0 does; merely flipping the sign bit would give
  // -0.0.
  EXPECT_FALSE(std::signbit(valueOf<double>(*r)));
  pushValue<int64_t>(155, 1);
  genNegate();
  EXPECT_EQ(valueOf<int64_t>(*top()), -1);
  pushValue<uint16_t>(133, 0x00ff);
  genComplement();
  EXPECT_EQ(valueOf<uint16_t>(*top()), 0xff00);
  pushValue<int32_t>(130, 0);
  EXPECT_EQ(truth(genNot), 1);
  pushValue<float>(136, -0.0f);
  // A float is tested by its value and not by its bits: -0.0 has its sign bit set but still counts
  // as zero.
  EXPECT_EQ(truth(genNot), 1);
  pushValue<float>(136, 1.0f);
  genComplement();
  EXPECT_EQ(evalError(), 1u);
  evalError() = 0;
  push(heldOf<uint32_t>(0, 0x1000));
  evalState().stackTop->typeId = pointerType(primitiveType(128));
  genNot();
  EXPECT_EQ(evalError(), 1u);
}

// The test consumes the item it looks at, which is why the last call here finds the stack empty
// and fails with 14. An item without a value counts as zero, but valueMissing records that nothing
// was really tested.
TEST_F(CxOperators, ZeroTest) {
  push(heldOf<uint32_t>(0, 0));
  evalState().stackTop->typeId = pointerType(primitiveType(128));
  EXPECT_TRUE(ValueOnStackIsZero());
  EXPECT_EQ(evalError(), 0u);
  // Only the high half is nonzero, so all eight bytes have to be looked at.
  pushValue<int64_t>(155, 1LL << 32);
  EXPECT_FALSE(ValueOnStackIsZero());
  pushValue<double>(137, -0.0);
  EXPECT_TRUE(ValueOnStackIsZero());
  pushTyped(primitiveType(130));
  EXPECT_TRUE(ValueOnStackIsZero());
  EXPECT_EQ(evalState().valueMissing, 1u);
  EXPECT_FALSE(ValueOnStackIsZero());
  EXPECT_EQ(evalError(), 14u);
}

TEST_F(CxOperators, PointerArithmetic) {
  const DbgTypeId intPointer = pointerType(primitiveType(130));
  push(heldOf<uint32_t>(0, 0x1000));
  evalState().stackTop->typeId = intPointer;
  pushValue<int32_t>(130, 3);
  // GenIndex scales by the element size it is given: 0x1000 + 3 * 4 = 0x100c. genPointerAdd below
  // does not scale: 0x100c - 4 = 0x1008.
  GenIndex(4);
  ItemPtr r = top();
  EXPECT_EQ(valueOf<uint32_t>(*r), 0x100cu);
  EXPECT_TRUE(sameType(r->typeId, intPointer));
  EXPECT_EQ(r->size, 4u);
  push(std::move(r));
  pushValue<int16_t>(129, -4);
  genPointerAdd();
  r = top();
  EXPECT_EQ(valueOf<uint32_t>(*r), 0x1008u);
  push(std::move(r));
  push(heldOf<uint32_t>(0, 0x1000));
  evalState().stackTop->typeId = intPointer;
  // The difference is counted in bytes, 0x1008 - 0x1000 = 8, and not in ints, which would give 2.
  genPointerSubtract();
  r = top();
  EXPECT_EQ(valueOf<int32_t>(*r), 8);
  EXPECT_EQ(r->typeId.index, 130u);
  EXPECT_EQ(r->typeId.table, nullptr);
  // The difference through subtraction by the pointer's type text.
  push(heldOf<uint32_t>(0, 0x1010));
  evalState().stackTop->typeId = intPointer;
  push(heldOf<uint32_t>(0, 0x1000));
  evalState().stackTop->typeId = intPointer;
  genSubtract();
  EXPECT_EQ(valueOf<int32_t>(*top()), 16);
}

TEST_F(CxOperators, PointerArithmeticOnAStringLiteralFails) {
  push(heldOf<uint32_t>(0, 0x1000));
  pushValue<int32_t>(130, 1);
  // Code 15 is a state that an earlier step leaves for a string literal. genPointerAdd turns it
  // into the real error 1, while genAdd returns with it unchanged.
  evalError() = 15;
  genPointerAdd();
  EXPECT_EQ(evalError(), 1u);
  // Other operators leave the literal's state in place.
  evalError() = 15;
  genAdd();
  EXPECT_EQ(evalError(), 15u);
}

TEST_F(CxOperators, IncrementDecrementAndDuplicate) {
  pushValue<int32_t>(130, 10);
  // Both steps change the top item in place, 10 + 4 - 1 = 13, so only the duplication adds a
  // second item.
  genIncStack(4);
  genDecStack(1);
  genDupValue();
  ItemPtr copy = stackPop();
  ASSERT_TRUE(copy);
  EXPECT_EQ(valueOf<int32_t>(*copy), 13);
  ItemPtr original = stackPop();
  ASSERT_TRUE(original);
  EXPECT_EQ(valueOf<int32_t>(*original), 13);
  // The copy owns its own bytes; with a shared buffer, changing or releasing one item would affect
  // the other.
  EXPECT_NE(copy->value.get(), original->value.get());
  pushValue<int16_t>(129, 1);
  genIncStack(1);
  EXPECT_EQ(evalError(), 99u);
  EXPECT_EQ(evalState().stackTop, nullptr);
  evalError() = 0;
  ItemPtr odd = stackItemNew(0);
  odd->valueClass = 7;
  push(std::move(odd));
  genDupValue();
  EXPECT_EQ(evalError(), 99u);
}

// Validation runs the same operators to learn the result's type. With no divisor to look at,
// genDivide cannot report a division by zero, and it still gives the result its type and size.
TEST_F(CxOperators, WithoutValuesTheResultIsTypedOnly) {
  pushTyped(primitiveType(130));
  pushTyped(primitiveType(130));
  genDivide();
  EXPECT_EQ(evalError(), 0u);
  EXPECT_EQ(evalState().divideByZero, 0u);
  ItemPtr r = top();
  EXPECT_EQ(r->value, nullptr);
  EXPECT_EQ(r->typeId.index, 130u);
  EXPECT_EQ(r->size, 4u);
  pushTyped(primitiveType(137));
  pushTyped(primitiveType(137));
  genLT();
  r = top();
  EXPECT_EQ(r->value, nullptr);
  EXPECT_EQ(r->typeId.index, 130u);
  // Without values, pointers are ordered into a typed truth value.
  const DbgTypeId p = pointerType(primitiveType(130));
  pushTyped(p);
  pushTyped(p);
  genLT();
  r = top();
  EXPECT_EQ(r->value, nullptr);
  EXPECT_EQ(r->typeId.index, 130u);
}

// A 32-bit int with a one-byte value would make an operator read past the end of its buffer. The
// length is checked against the type first, and the operands are dropped with error 99.
TEST_F(CxOperators, ValuesShorterThanTheirTypeAreRefusedNotOverrun) {
  for (auto op : {genAdd, genBitAnd, genLT, genEQ, genLogicalShiftLeft}) {
    evalError() = 0;
    const uint8_t one = 1;
    push(held(130, &one, 1));
    push(held(130, &one, 1));
    op();
    EXPECT_EQ(evalError(), 99u);
    EXPECT_EQ(evalState().stackTop, nullptr);
  }
  for (auto op : {genNegate, genComplement, genNot}) {
    evalError() = 0;
    const uint8_t one = 1;
    push(held(155, &one, 1));
    op();
    EXPECT_EQ(evalError(), 99u);
  }
}

TEST_F(CxOperators, EmptyStackAndEarlierErrors) {
  for (auto op : {genAdd, genEQ, genNot, genNegate, genDupValue, genPointerAdd}) {
    evalError() = 0;
    op();
    EXPECT_EQ(evalError(), 14u);
    EXPECT_EQ(evalState().stackTop, nullptr);
  }
  evalError() = 0;
  pushValue<int32_t>(130, 1);
  genAdd();
  EXPECT_EQ(evalError(), 14u);
  EXPECT_EQ(evalState().stackTop, nullptr) << "the popped operand is released";
  // With an error already set, an operator returns without touching the stack, so the first
  // failure is the one reported. Both operands are still there and come off in reverse order, 2
  // and then 1.
  evalError() = 7;
  pushValue<int32_t>(130, 1);
  pushValue<int32_t>(130, 2);
  genAdd();
  EXPECT_EQ(evalError(), 7u);
  EXPECT_EQ(valueOf<int32_t>(*stackPop()), 2);
  EXPECT_EQ(valueOf<int32_t>(*stackPop()), 1);
  evalError() = 0;
  genColon();
  EXPECT_EQ(evalError(), 1u);
}

TEST_F(CxOperators, ConvertThroughTheTypeText) {
  pushValue<double>(137, -3.9);
  // The conversion truncates toward zero: -3.9 becomes -3, where rounding down would give -4.
  genConvert("i");
  ItemPtr r = top();
  EXPECT_EQ(valueOf<int32_t>(*r), -3);
  EXPECT_EQ(r->typeId.index, 130u);
  Class_Type c;
  c.name = engine.text("K");
  c.byte_size = 4;
  push(heldOf<uint32_t>(0, 1));
  evalState().stackTop->typeId = engine.addType(c);
  // The class is also declared by its name, so the conversion is refused for what the type is and
  // not because its name cannot be found.
  Named_Type_Record udt;
  udt.kind = symbol_udt;
  udt.type = evalState().stackTop->typeId;
  engine.addSymbol("K", udt);
  genConvert("i");
  EXPECT_EQ(evalError(), 99u);
  EXPECT_EQ(evalState().stackTop, nullptr);
}

} // namespace
} // namespace orx::cx
