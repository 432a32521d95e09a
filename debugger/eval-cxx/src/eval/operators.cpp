// Arithmetic, bitwise, shift, comparison, logical and pointer operators on value-stack items.
#include "eval/operators.h"

#include "eval/debug_types.h"
#include "eval/eval_scope.h"
#include "eval/eval_services.h"
#include "eval/value_conversion.h"
#include "eval/value_stack.h"
#include "item_numbers.h"

#include <string>

namespace orx::cx {

// Reads the context afresh on each call, so typeSize and start_mangled_type work in whatever
// context evalState holds at that moment.
DbgContext currentScopeContext() { return evalState().currentContext; }

namespace {

// Holds the popped items while an operator works on them. The left item usually becomes the
// result: it is changed in place and moved back to the stack, so o.left must not be used after
// that. On a failing path neither operand is put back.
struct Operands {
  ItemPtr left;
  ItemPtr right;
  // Dereferences both items, so it may only be asked once popTwo has returned true.
  bool bothHeld() const { return left->value != nullptr && right->value != nullptr; }
  // Either value is shorter than BYTES.
  bool shortOf(uint32_t bytes) const { return !holds(*left, bytes) || !holds(*right, bytes); }
};

// Records the error and traces which exit was taken, so that fail(errNotSupported, "genAdd", 2)
// traces "genAdd E2". Exit numbers need only be told apart within one operator; E1 is the one
// enter uses. The caller must still return without pushing a result.
void fail(uint32_t code, const char *name, int exit) {
  evalError() = code;
  trace("%s E%d\n", name, exit);
}

// An error already set makes the operator a no-op that leaves the stack alone. A sequence of
// operator calls can therefore run on after a failure without popping operands that were never
// pushed.
bool enter(const char *name) {
  if (evalError() != 0) {
    trace("%s E1\n", name);
    return false;
  }
  return true;
}

// Pops the right and then the left operand.
bool popTwo(const char *name, Operands &o) {
  if (!enter(name))
    return false;
  // The right operand was pushed last, so it comes off first; swapping the two pops would reverse
  // subtraction, division, shifts and ordering.
  o.right = stackPop();
  if (!o.right)
    return false;
  o.left = stackPop();
  if (!o.left)
    return false;
  trace("%s\n", name);
  return true;
}

ItemPtr popOne(const char *name) {
  if (!enter(name))
    return nullptr;
  ItemPtr item = stackPop();
  if (item)
    trace("%s\n", name);
  return item;
}

// The result: an immediate value of its type's size.
void finish(ItemPtr item) {
  // The size is worked out from typeId, so an operator that changes the result's type has to do so
  // before calling this. The address flag passed is 0, which is why the pointer operators set
  // their size of 4 themselves.
  item->valueClass = 3;
  item->size = typeSize(0, currentScopeContext(), item->typeId);
  stackPush(std::move(item));
}

// When either operand has no value, the left item goes on as the result without one: true then.
bool passedOnWithoutValue(Operands &o) {
  // A missing value is no error here: the typed but empty item lets the rest of the expression
  // still be checked for its types. Callers test this before shortOf, so that a missing value is
  // not reported as one that is too short.
  if (o.bothHeld())
    return false;
  o.left->dropValue();
  finish(std::move(o.left));
  return true;
}

// A new truth value, a signed 32-bit one (C++'s bool of a byte); without a value when either
// operand had none.
void pushTruth(bool held, bool truth) {
  // With cplusplus set, a true result is one byte holding 1 under codeBool; otherwise it is four
  // bytes under codeLong. An operand without a value gives an item of the same type and size but
  // with no bytes allocated.
  const uint32_t size = evalState().cplusplus != 0 ? 1 : 4;
  ItemPtr result = stackItemNew(held ? size : 0);
  if (!result)
    return;
  result->typeId = primitiveType(size == 1 ? codeBool : codeLong);
  result->valueClass = 3;
  result->size = size;
  if (held)
    writeInteger(*result, size, truth ? 1 : 0);
  stackPush(std::move(result));
}

// The type text of ITEM, built when it has none; false with the build's code in evalError.
const char *typeTextOf(ValueStackItem &item) {
  // The text is kept on the item, so a second call costs nothing. The returned pointer belongs to
  // the item and is good only while the item lives and its typeText is not replaced or reset.
  if (!item.typeText) {
    std::string text;
    if (start_mangled_type(item.isAddressValue, &text, currentScopeContext(), item.typeId) != 0)
      return nullptr;
    item.setTypeText(text.c_str());
  }
  return item.typeText.get();
}

// The left address becomes the signed 32-bit byte difference of the two.
bool addressDifference(Operands &o, const char *name, int exit) {
  if (o.bothHeld()) {
    // The subtraction wraps at 32 bits, which gives the signed result: 0x1000 minus 0x1010 is
    // 0xFFFFFFF0, read as -16. The count is in bytes and is not divided by an element size here.
    if (!setFirstWord(*o.left, firstWord(*o.left) - firstWord(*o.right))) {
      fail(errInternal, name, exit);
      return false;
    }
  } else {
    o.left->dropValue();
  }
  // The difference is an integer, not an address.
  o.left->typeId = primitiveType(codeLong);
  o.left->isAddressValue = 0;
  // The cached text still describes the pointer type, so it has to go along with the old typeId;
  // otherwise typeTextOf would hand out the stale text for what is now an integer.
  o.left->typeText.reset();
  return true;
}

enum class Arith { add, subtract, multiply, divide, remainder };

template <class F> F floatingOp(Arith op, F a, F b) {
  switch (op) {
  case Arith::add:
    return a + b;
  case Arith::subtract:
    return a - b;
  case Arith::multiply:
    return a * b;
  // Remainder would also land here, but arithmetic turns a floating remainder away before any
  // computing starts.
  default:
    return a / b;
  }
}

// Operands travel as long double but are narrowed to the type of N bytes before the operation, so
// a 4-byte addition is a float addition and not a long double one.
long double floatingAt(uint32_t n, Arith op, long double a, long double b) {
  if (n == 4)
    return floatingOp<float>(op, static_cast<float>(a), static_cast<float>(b));
  if (n == 8)
    return floatingOp<double>(op, static_cast<double>(a), static_cast<double>(b));
  return floatingOp<long double>(op, a, b);
}

// The processor's fault on the most negative integer divided by -1 ends the request.
bool overflowsDivision(int64_t a, int64_t b, uint32_t n, bool isSigned) {
  if (!isSigned || b != -1)
    return false;
  // The division in integerOp runs on 64-bit numbers, where INT32_MIN / -1 would simply give
  // 2147483648, so the 4-byte case has to be caught by this test. Narrower operands are let
  // through: -128 / -1 gives 128.
  return (n == 4 && a == INT32_MIN) || (n == 8 && a == INT64_MIN);
}

// Integer arithmetic of N bytes; false when the divisor was zero or the division faults.
bool integerOp(Arith op, ValueStackItem &left, const ValueStackItem &right, uint32_t n,
               bool isSigned, const char *name) {
  const int64_t a = readInteger(left, n, isSigned);
  const int64_t b = readInteger(right, n, isSigned);
  // Add, subtract and multiply are done unsigned because signed overflow is undefined in C++,
  // while unsigned arithmetic wraps. The low N bytes come out the same for signed and unsigned
  // operands.
  const auto ua = static_cast<uint64_t>(a);
  const auto ub = static_cast<uint64_t>(b);
  uint64_t r = 0;
  switch (op) {
  case Arith::add:
    r = ua + ub;
    break;
  case Arith::subtract:
    r = ua - ub;
    break;
  case Arith::multiply:
    r = ua * ub;
    break;
  case Arith::divide:
  case Arith::remainder: {
    // Validation only types the quotient: the values it saw are not the ones evaluated.
    if (evalState().validating != 0)
      break;
    // A zero divisor is told through divideByZero and not through evalError, so the caller can
    // tell it from the faulting division below, which does set evalError.
    if (b == 0) {
      evalState().divideByZero = 1;
      return false;
    }
    if (overflowsDivision(a, b, n, isSigned)) {
      traceVerbose("ExceptionHandler(%d)\n", 3);
      fail(errInternal, name, 5);
      return false;
    }
    if (isSigned)
      r = static_cast<uint64_t>(op == Arith::divide ? a / b : a % b);
    else {
      // Cuts both operands to N bytes so that no higher bits take part in an unsigned division;
      // for n = 4 the mask is 0xFFFFFFFF. Eight bytes need their own case because shifting a
      // 64-bit number by 64 is undefined.
      const uint64_t mask = n == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
      r = op == Arith::divide ? (ua & mask) / (ub & mask) : (ua & mask) % (ub & mask);
    }
    break;
  }
  }
  writeInteger(left, n, r);
  return true;
}

void arithmetic(const char *name, Arith op) {
  Operands o;
  if (!popTwo(name, o))
    return;
  // The right operand's code decides how both operands are read, while the result keeps the left
  // one's typeId. The two must therefore have been brought to a common type before the operator
  // runs.
  const NumberCode code = operandCode(*o.right);
  if (code.kind == NumberKind::other) {
    if (op != Arith::subtract) {
      fail(errNotSupported, name, 2);
      return;
    }
    // A pointer or array difference in bytes, as a signed 32-bit integer.
    const char *text = typeTextOf(*o.right);
    // Only the trace is written here, since typeTextOf has already left its code in evalError and
    // fail would overwrite it.
    if (text == nullptr) {
      trace("%s E3\n", name);
      return;
    }
    if (text[0] != 'P' && text[0] != 'A') {
      fail(errNotSupported, name, 4);
      return;
    }
    if (addressDifference(o, name, 6))
      finish(std::move(o.left));
    return;
  }
  if (code.kind == NumberKind::floating && op == Arith::remainder) {
    fail(errNotApplicable, name, 3);
    return;
  }
  if (passedOnWithoutValue(o))
    return;
  if (o.shortOf(code.bytes)) {
    fail(errInternal, name, 7);
    return;
  }
  if (code.kind == NumberKind::floating) {
    const long double a = readFloating(*o.left, code.bytes);
    const long double b = readFloating(*o.right, code.bytes);
    // The comparison also holds for negative zero. The quotient is not computed then, and the left
    // item loses its value further down.
    if (op == Arith::divide && b == 0.0L)
      evalState().divideByZero = 1;
    else
      writeFloating(*o.left, code.bytes, floatingAt(code.bytes, op, a, b));
  } else {
    // The returned flag is not needed: a faulting division shows in evalError and ends the
    // operator, whereas a zero divisor leaves evalError clear and goes on to the push.
    integerOp(op, *o.left, *o.right, code.bytes, code.isSigned, name);
    if (evalError() != 0)
      return;
  }
  if (op == Arith::divide && evalState().divideByZero != 0)
    o.left->dropValue();
  finish(std::move(o.left));
}

enum class Bitwise { bitAnd, bitOr, bitXor };

void bitwise(const char *name, Bitwise op) {
  Operands o;
  if (!popTwo(name, o))
    return;
  const NumberCode code = operandCode(*o.right);
  if (code.kind == NumberKind::floating) {
    fail(errNotApplicable, name, 2);
    return;
  }
  if (code.kind == NumberKind::other) {
    fail(errNotSupported, name, 3);
    return;
  }
  if (passedOnWithoutValue(o))
    return;
  if (o.shortOf(code.bytes)) {
    fail(errInternal, name, 4);
    return;
  }
  // Both sides are read as unsigned because the sign makes no difference to a bitwise result of
  // the same width.
  const auto a = static_cast<uint64_t>(readInteger(*o.left, code.bytes, false));
  const auto b = static_cast<uint64_t>(readInteger(*o.right, code.bytes, false));
  writeInteger(*o.left, code.bytes,
               op == Bitwise::bitAnd  ? a & b
               : op == Bitwise::bitOr ? a | b
                                      : a ^ b);
  finish(std::move(o.left));
}

enum class Shift { left, arithmeticRight, logicalRight };

void shift(const char *name, Shift op) {
  Operands o;
  if (!popTwo(name, o))
    return;
  // Here the left operand's type decides, unlike in arithmetic and bitwise: the count may have
  // another type without changing the result's type.
  if (!isPrimitive(o.left->typeId)) {
    fail(errNotSupported, name, 2);
    return;
  }
  // Char and short codes are refused rather than widened, so a narrow left operand has to be
  // converted to a 4-byte code before the shift.
  const uint32_t code = o.left->typeId.index;
  const bool narrowOrFloating = code == codeChar || code == codeShort || code == codeUChar ||
                                code == codeUShort || code == codeFloat || code == codeDouble ||
                                code == codeLongDouble;
  if (narrowOrFloating) {
    fail(errNotApplicable, name, 3);
    return;
  }
  if (code != codeLong && code != codeULong && code != codeLongLong && code != codeULongLong) {
    fail(errNotSupported, name, 4);
    return;
  }
  const uint32_t bytes = code == codeLong || code == codeULong ? 4 : 8;
  if (passedOnWithoutValue(o))
    return;
  if (!holds(*o.left, bytes)) {
    fail(errInternal, name, 5);
    return;
  }
  const auto count = static_cast<int32_t>(firstWord(*o.right));
  if (bytes == 4) {
    const auto v = static_cast<uint32_t>(readInteger(*o.left, 4, false));
    // C++ leaves a shift by the full width or more undefined, so large counts are handled apart:
    // the result is 0, or copies of the sign bit for a signed right shift. For example, -8 shifted
    // right by 40 is shifted by 31 and gives -1.
    const bool beyond = count > 31;
    const uint32_t by = static_cast<uint32_t>(count) & 31;
    uint32_t r = 0;
    if (op == Shift::left)
      r = beyond ? 0 : v << by;
    else if (op == Shift::arithmeticRight && code == codeLong)
      r = static_cast<uint32_t>(static_cast<int32_t>(v) >> (beyond ? 31 : by));
    else
      r = beyond ? 0 : v >> by;
    writeInteger(*o.left, 4, r);
  } else {
    const auto v = static_cast<uint64_t>(readInteger(*o.left, 8, false));
    // Eight-byte counts are reduced modulo 64, with no case for larger ones as there is at four
    // bytes: a count of 65 shifts by 1.
    const uint32_t by = static_cast<uint32_t>(count) & 63;
    uint64_t r = 0;
    if (op == Shift::left)
      r = v << by;
    else if (op == Shift::arithmeticRight && code == codeLongLong)
      r = static_cast<uint64_t>(static_cast<int64_t>(v) >> by);
    else
      r = v >> by;
    writeInteger(*o.left, 8, r);
  }
  finish(std::move(o.left));
}

// Only the two strict orders exist; genLE and genGE are made by negating the opposite one.
enum class Order { less, greater };

// Both operands compared by the right one's code; -1 when the code cannot be compared.
int compareNumbers(const NumberCode &code, const ValueStackItem &a, const ValueStackItem &b,
                   bool equality, Order order) {
  if (code.kind == NumberKind::floating) {
    const long double x = readFloating(a, code.bytes);
    const long double y = readFloating(b, code.bytes);
    if (equality)
      return x == y;
    return order == Order::less ? x < y : x > y;
  }
  const int64_t x = readInteger(a, code.bytes, code.isSigned);
  const int64_t y = readInteger(b, code.bytes, code.isSigned);
  if (equality)
    return x == y;
  // Eight-byte values with the top bit set come back negative in int64_t, so unsigned codes are
  // compared after a cast. Without it 0x8000000000000000 would count as less than 1.
  if (!code.isSigned) {
    const auto ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
    return order == Order::less ? ux < uy : ux > uy;
  }
  return order == Order::less ? x < y : x > y;
}

// Pointers (or arrays) ordered by their flat addresses, as C orders pointers into one object.
void orderedAddresses(const char *name, Operands &o, Order order) {
  const char *left = typeTextOf(*o.left);
  // The right text is built only when the left one succeeded, so a single null test covers both
  // failures.
  const char *right = left != nullptr ? typeTextOf(*o.right) : nullptr;
  if (right == nullptr) {
    trace("%s E6\n", name);
    return;
  }
  if (isAddressTypeText(left, 0) == 0 || isAddressTypeText(right, 0) == 0) {
    fail(errNotSupported, name, 4);
    return;
  }
  const bool held = o.bothHeld();
  if (held && o.shortOf(4)) {
    fail(errInternal, name, 5);
    return;
  }
  // The addresses are compared as unsigned words, which puts 0x80000000 above 0x7FFFFFFF.
  const uint32_t a = held ? firstWord(*o.left) : 0, b = held ? firstWord(*o.right) : 0;
  pushTruth(held, order == Order::less ? a < b : a > b);
}

void ordered(const char *name, Order order) {
  Operands o;
  if (!popTwo(name, o))
    return;
  const NumberCode code = operandCode(*o.right);
  if (code.kind == NumberKind::other) {
    orderedAddresses(name, o, order);
    return;
  }
  const bool held = o.bothHeld();
  if (held && o.shortOf(code.bytes)) {
    fail(errInternal, name, 5);
    return;
  }
  // Testing held first keeps compareNumbers from reading an item that has no value; the truth
  // passed on is then ignored by pushTruth.
  const bool truth = held && compareNumbers(code, *o.left, *o.right, false, order) == 1;
  pushTruth(held, truth);
}

// NOT of the truth value on top, as the negated comparisons need.
void negateTop() { genNot(); }

} // namespace

void genAdd() { arithmetic("genAdd", Arith::add); }
void genSubtract() { arithmetic("genSubtract", Arith::subtract); }
void genMult() { arithmetic("genMult", Arith::multiply); }
void genDivide() { arithmetic("genDivide", Arith::divide); }
void genRemainder() { arithmetic("genRemainder", Arith::remainder); }
void genBitAnd() { bitwise("genBitAnd", Bitwise::bitAnd); }
void genBitOr() { bitwise("genBitOr", Bitwise::bitOr); }
void genBitXor() { bitwise("genBitXor", Bitwise::bitXor); }
void genLogicalShiftLeft() { shift("genLogicalShiftLeft", Shift::left); }
void genArithmeticShiftRight() { shift("genArithmeticShiftRight", Shift::arithmeticRight); }
void genLogicalShiftRight() { shift("genLogicalShiftRight", Shift::logicalRight); }
void genLT() { ordered("genLT", Order::less); }
void genGT() { ordered("genGT", Order::greater); }

void genEQ() {
  const char *name = "genEQ";
  Operands o;
  if (!popTwo(name, o))
    return;
  // Numbers are compared by value here. A primitive code that is not a number, such as a built-in
  // pointer code, is only traced and falls through to the address comparison.
  if (isPrimitive(o.right->typeId)) {
    const NumberCode code = operandCode(*o.right);
    if (code.kind != NumberKind::other) {
      const bool held = o.bothHeld();
      if (held && o.shortOf(code.bytes)) {
        fail(errInternal, name, 2);
        return;
      }
      pushTruth(held, held && compareNumbers(code, *o.left, *o.right, true, Order::less) == 1);
      return;
    }
    trace("%s E3.5\n", name);
  }
  // Pointers: equal when their addresses are, a null-pointer constant included.
  const char *left = typeTextOf(*o.left);
  if (left == nullptr) {
    trace("%s E4\n", name);
    return;
  }
  const char *right = typeTextOf(*o.right);
  if (right == nullptr) {
    trace("%s E5\n", name);
    return;
  }
  if (isAddressTypeText(left, 0) == 0 || isAddressTypeText(right, 0) == 0) {
    fail(errNotSupported, name, 6);
    return;
  }
  const bool held = o.bothHeld();
  pushTruth(held, held && firstWord(*o.left) == firstWord(*o.right));
}

// If genEQ fails with evalError set, genNot stops in enter and pops nothing, so the negation
// cannot hit an unrelated item. A truth without a value stays without one.
void genNE() {
  genEQ();
  negateTop();
}
// Computed as NOT (left > right): for 3 and 3, genGT pushes 0 and the negation turns it into 1.
void genLE() {
  genGT();
  negateTop();
}
void genGE() {
  genLT();
  negateTop();
}

// Pops a number of any width and pushes a new truth value, so the operand's type is not kept,
// unlike in genNegate and genComplement.
void genNot() {
  const char *name = "genNot";
  ItemPtr item = popOne(name);
  if (!item)
    return;
  const NumberCode code = numberCode(item->typeId);
  if (code.kind == NumberKind::other) {
    fail(errNotSupported, name, 2);
    return;
  }
  const bool held = item->value != nullptr;
  if (held && !holds(*item, code.bytes)) {
    fail(errInternal, name, 3);
    return;
  }
  bool truth = false;
  if (held && code.kind == NumberKind::floating)
    truth = readFloating(*item, code.bytes) == 0.0L;
  else if (held)
    truth = readInteger(*item, code.bytes, false) == 0;
  pushTruth(held, truth);
}

void genNegate() {
  const char *name = "genNegate";
  ItemPtr item = popOne(name);
  if (!item)
    return;
  const NumberCode code = numberCode(item->typeId);
  if (code.kind == NumberKind::other) {
    fail(errNotSupported, name, 2);
    return;
  }
  // An operand without a value skips the computing but is still pushed with its type, as in the
  // binary operators.
  if (item->value != nullptr) {
    if (!holds(*item, code.bytes)) {
      fail(errInternal, name, 3);
      return;
    }
    if (code.kind == NumberKind::floating)
      writeFloating(*item, code.bytes,
                    floatingAt(code.bytes, Arith::subtract, 0.0L, readFloating(*item, code.bytes)));
    else
      writeInteger(*item, code.bytes,
                   0 - static_cast<uint64_t>(readInteger(*item, code.bytes, false)));
  }
  finish(std::move(item));
}

void genComplement() {
  const char *name = "genComplement";
  ItemPtr item = popOne(name);
  if (!item)
    return;
  const NumberCode code = numberCode(item->typeId);
  // Names the two integer kinds, so floating operands are refused along with the non-numbers.
  if (code.kind != NumberKind::integer && code.kind != NumberKind::wide) {
    fail(errNotSupported, name, 2);
    return;
  }
  if (item->value != nullptr) {
    if (!holds(*item, code.bytes)) {
      fail(errInternal, name, 3);
      return;
    }
    writeInteger(*item, code.bytes, ~static_cast<uint64_t>(readInteger(*item, code.bytes, false)));
  }
  finish(std::move(item));
}

namespace {

// The offset or index operand as a 32-bit number, sign-extended from a narrower signed code.
uint32_t offsetWord(const ValueStackItem &item) {
  // Extending the sign lets a negative index move a pointer backwards: a 2-byte 0xFFFF of a signed
  // code becomes 0xFFFFFFFF, and adding that to 0x1000 gives 0x0FFF. Anything else supplies its
  // first 32-bit word.
  const NumberCode code = numberCode(item.typeId);
  if (code.kind == NumberKind::integer && holds(item, code.bytes))
    return static_cast<uint32_t>(readInteger(item, code.bytes, code.isSigned));
  return firstWord(item);
}

// The pointer operand moved by DELTA bytes (when both operands have values).
void movePointer(const char *name, Operands &o, bool held, uint32_t delta) {
  if (held) {
    if (!setFirstWord(*o.left, firstWord(*o.left) + delta)) {
      fail(errInternal, name, 3);
      return;
    }
  } else {
    o.left->dropValue();
  }
  // A member's or an element's address within a variable kept nowhere; through a pointer or
  // reference it holds, nothing is known.
  if (o.left->nowhere == nowhere_address || o.left->nowhere == nowhere_part_address) {
    o.left->nowhere = nowhere_part_address;
  } else if (o.left->nowhere != nowhere_none) {
    fail(errNotSupported, name, 4);
    return;
  }
  // The item is still an address of its old type, so its size is the 4 bytes of a pointer; finish
  // would ask for the size with the address flag off.
  o.left->valueClass = 3;
  o.left->size = 4;
  stackPush(std::move(o.left));
}

// Pointer arithmetic on a string literal fails.
void refuseStringLiteral() {
  // Has to run before popTwo. It only swaps the error code, and popTwo then sees an error and
  // returns with the stack untouched.
  if (evalError() == errStringLiteral)
    evalError() = errNotSupported;
}

} // namespace

void genPointerAdd() {
  refuseStringLiteral();
  Operands o;
  if (!popTwo("genPointerAdd", o))
    return;
  const bool held = o.bothHeld();
  // Without both values the offset is never used, because movePointer drops the left value; 0
  // merely stands in for it.
  uint32_t offset = held ? offsetWord(*o.right) : 0;
  // A member of an object-model class lies where the object-model evaluator says its class's
  // data begins.
  const EvalScope *scope = o.right->scope;
  // Both bits of 20 (16 and 4) must be set, so flags of 16 alone do not qualify. The class is
  // found through the scope of the right operand, the one that carries the member's offset.
  if (held && scope != nullptr && scope->classInfo != nullptr &&
      (scope->classInfo->flags & 20) == 20) {
    uint32_t displacement = 0;
    // The left address is handed over before movePointer changes it. When the call returns
    // nonzero, the plain offset is used alone.
    if (objectClassDisplacement(scope->context, firstWord(*o.left), scope->classInfo->classType,
                                &displacement) == 0)
      offset += displacement;
  }
  movePointer("genPointerAdd", o, held, offset);
}

void GenIndex(uint32_t elementSize) {
  refuseStringLiteral();
  Operands o;
  if (!popTwo("GenIndex", o))
    return;
  traceVerbose("    amount %u\n", elementSize);
  const bool held = o.bothHeld();
  // The product wraps at 32 bits, so negative indexes work: -2 with 4-byte elements is 0xFFFFFFFE
  // * 4 = 0xFFFFFFF8, which moves the address back by 8.
  movePointer("GenIndex", o, held, held ? offsetWord(*o.right) * elementSize : 0);
}

void genPointerSubtract() {
  const char *name = "genPointerSubtract";
  refuseStringLiteral();
  Operands o;
  if (!popTwo(name, o))
    return;
  if (!addressDifference(o, name, 2))
    return;
  o.left->isAddressValue = 0;
  o.left->valueClass = 3;
  o.left->size = 4;
  stackPush(std::move(o.left));
}

namespace {

// The caller passes the step in bytes, already scaled. Stepping down adds the 32-bit complement of
// the amount, so 0x1000 and 4 give 0x0FFC.
void stepBy(const char *name, uint32_t amount, bool up) {
  ItemPtr item = popOne(name);
  if (!item)
    return;
  traceVerbose("   %u\n", amount);
  // Only 4-byte items can be stepped, since the addition changes just the first word. The item's
  // own address flag is passed, so that a pointer is measured as an address.
  if (typeSize(item->isAddressValue, currentScopeContext(), item->typeId) != 4) {
    fail(errInternal, name, 2);
    return;
  }
  if (item->value != nullptr &&
      !setFirstWord(*item, firstWord(*item) + (up ? amount : 0 - amount))) {
    fail(errInternal, name, 3);
    return;
  }
  item->valueClass = 3;
  item->size = 4;
  stackPush(std::move(item));
}

} // namespace

void genIncStack(uint32_t amount) { stepBy("genIncStack", amount, true); }
void genDecStack(uint32_t amount) { stepBy("genDecStack", amount, false); }

// Pops the top item, makes a copy with its own value bytes, and pushes both back with the copy on
// top. Failing after the pop leaves neither on the stack.
void genDupValue() {
  const char *name = "genDupValue";
  ItemPtr item = popOne(name);
  if (!item)
    return;
  uint32_t bytes = 0;
  // Decides how many value bytes to copy: class 1 goes by its type, or 4 for an address; class 2
  // copies none; class 3 uses the size recorded on the item.
  switch (item->valueClass) {
  case 1:
    bytes = item->isAddressValue != 0 ? 4 : typeSize(0, currentScopeContext(), item->typeId);
    break;
  case 2:
    break;
  case 3:
    bytes = item->size;
    break;
  default:
    fail(errInternal, name, 2);
    trace("err2\n");
    return;
  }
  ItemPtr copy = stackItemNew(0);
  if (!copy) {
    trace("err1\n");
    return;
  }
  copy->typeId = item->typeId;
  copy->valueClass = item->valueClass;
  copy->isStringLiteral = item->isStringLiteral;
  copy->isAddressValue = item->isAddressValue;
  copy->scope = item->scope;
  copy->size = item->size;
  copy->reg = item->reg;
  copy->address = item->address;
  copy->resultCode = item->resultCode;
  copy->isArray = item->isArray;
  copy->isPointerFromReference = item->isPointerFromReference;
  copy->isClassObject = item->isClassObject;
  copy->request = item->request;
  copy->treeRoot = item->treeRoot;
  if (bytes != 0) {
    if (!copy->allocateValue(bytes)) {
      fail(errInternal, name, 3);
      trace("err3\n");
      return;
    }
    if (item->value != nullptr) {
      // Takes the smaller of the two lengths, so a value shorter than its type's size is not read
      // past its end.
      const uint32_t n = bytes < item->valueBytes ? bytes : item->valueBytes;
      std::memcpy(copy->value.get(), item->value.get(), n);
    } else {
      // Keeps "no value" distinct from a value of zero bytes: the copy must be as empty as the
      // original.
      copy->dropValue();
    }
  }
  stackPush(std::move(item));
  stackPush(std::move(copy));
}

// Consumes the item it tests, so a value needed afterwards has to be duplicated first. False is
// also the answer on failure; evalError tells that apart from a nonzero value.
bool ValueOnStackIsZero() {
  const char *name = "ValueOnStackIsZero";
  ItemPtr item = popOne(name);
  if (!item)
    return false;
  if (item->value == nullptr) {
    // A missing value counts as zero, and this flag is how the caller can tell it from a real
    // zero.
    evalState().valueMissing = 1;
    return true;
  }
  // A built-in pointer code (a reference's address loaded as a pointer) is an address.
  const bool primitivePointer = isPrimitive(item->typeId) && item->typeId.index >= 128 &&
                                (item->typeId.index & pointerModeBits) != 0;
  if (primitivePointer)
    return holds(*item, 4) && firstWord(*item) == 0;
  // An item that is the address of a primitive must not be read as a number of that type, so it
  // goes on to the type text test below.
  if (isPrimitive(item->typeId) && item->isAddressValue == 0) {
    const NumberCode code = numberCode(item->typeId);
    if (code.kind == NumberKind::other || !holds(*item, code.bytes)) {
      fail(errNotSupported, name, 2);
      return false;
    }
    if (code.kind == NumberKind::floating)
      return readFloating(*item, code.bytes) == 0.0L;
    return readInteger(*item, code.bytes, false) == 0;
  }
  const char *text = typeTextOf(*item);
  if (text == nullptr || (text[0] != 'P' && text[0] != 'A')) {
    if (text != nullptr)
      fail(errNotSupported, name, 3);
    return false;
  }
  return firstWord(*item) == 0;
}

void genConvert(const char *target) {
  const char *name = "genConvert";
  ItemPtr item = popOne(name);
  if (!item)
    return;
  traceVerbose("  %s\n", target != nullptr ? target : "");
  // Besides checking for failure, this makes sure the item carries its type text before
  // convertValue receives it.
  if (typeTextOf(*item) == nullptr) {
    trace("genConvert err 1\n");
    return;
  }
  ItemPtr converted;
  // The conversion fills a separate item, and only that one is pushed. On a nonzero code the
  // popped source is not put back.
  const uint16_t code = convertValue(*item, &converted, target);
  if (code != 0) {
    evalError() = code;
    trace("genConvert err 2\n");
    return;
  }
  stackPush(std::move(converted));
}

void genColon() { evalError() = errNotSupported; }

} // namespace orx::cx
