// FIXED BINARY arithmetic in 32-bit integers with overflow detection.
#include "evaluation.hpp"
#include "result_types.hpp"

#include "orxws20.h"

#include <cstring>

namespace plieval {

namespace {

// Decides which condition a store that does not fit raises; ORXQXBI turns it on for its own
// duration.
bool sizeAsOverflow = false;

void sizeCondition() {
  if (sizeAsOverflow)
    ORXPERFO();
  else
    ORXPERSI();
}

// The descriptor keeps the scale with 128 added: 128 is scale 0, 130 is scale 2 and 127 is scale
// -1.
int scaleOf(const PLI_DESCRIPTOR *t) { return int(t->arith.scale) - 128; }
bool isComplex(const PLI_DESCRIPTOR *t) { return (t->arith.flags & f_complex) != 0; }

[[noreturn]] void overflow() {
  ORXPERFO();
  fail(0); // not reached: the condition ends the evaluation
}

// Callers compute in 64 bits and narrow here, so overflow is found by range and not by wrapped
// 32-bit results.
int32_t checked(int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX)
    overflow();
  return static_cast<int32_t>(v);
}

// Widens by size and sign: the byte 0xFF loads as 255 when unsigned and as -1 otherwise. Any size
// other than 1 or 2 is read as four bytes.
int32_t load(const uint8_t *data, const PLI_DESCRIPTOR *type) {
  const uint32_t size = ELEMENT_SIZE(type);
  const bool is_unsigned = (type->arith.flags & f_unsigned) != 0;
  if (size == 1)
    return is_unsigned ? int32_t{data[0]} : int32_t{static_cast<int8_t>(data[0])};
  if (size == 2) {
    uint16_t v;
    std::memcpy(&v, data, 2);
    return is_unsigned ? int32_t{v} : int32_t{static_cast<int16_t>(v)};
  }
  int32_t v;
  std::memcpy(&v, data, 4);
  return v;
}

// The range test only raises the condition. Should control come back from it, the low-order bytes
// are stored. Four-byte values need no test, since the argument already has that width.
void store(int32_t value, uint8_t *data, const PLI_DESCRIPTOR *type) {
  const uint32_t size = ELEMENT_SIZE(type);
  const bool is_unsigned = (type->arith.flags & f_unsigned) != 0;
  if (size == 1) {
    if (is_unsigned ? (value < 0 || value > 255) : (value < -128 || value > 127))
      sizeCondition();
    data[0] = static_cast<uint8_t>(value);
  } else if (size == 2) {
    if (is_unsigned ? (value < 0 || value > 65535) : (value < -32768 || value > 32767))
      sizeCondition();
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(data, &v, 2);
  } else {
    std::memcpy(data, &value, 4);
  }
}

// Adds or subtracts two scaled integers; the result has the larger of the two scales. With a = 5
// at scale 2 (1.25) and b = 3 at scale 0, d is 2 and the result is 17 at scale 2 (4.25).
int32_t aligned(int32_t a, int sa, int32_t b, int sb, bool subtract) {
  const int d = sa - sb;
  // Negated in 64 bits because the negative of INT32_MIN does not fit in 32.
  const int64_t bb = subtract ? -int64_t{b} : int64_t{b};
  if (d == 0)
    return checked(int64_t{a} + bb);
  if (d > 0) {
    // Shifting b this far pushes any nonzero value out of range, so only a zero b leaves an
    // answer, which is a itself.
    if (d > 31) {
      if (b != 0)
        overflow();
      return a;
    }
    // The high part of a is added to b and the low d bits are put back afterwards. The shift
    // rounds down and the remainder is not negative, so the OR works as an addition for negative
    // values too: -5 with d = 2 splits into -2 and 3, and -8 | 3 is -5 again.
    const int64_t q = int64_t{a} >> d;
    const int64_t r = int64_t{a} & ((int64_t{1} << d) - 1);
    return checked(((q + bb) * (int64_t{1} << d)) | r);
  }
  const int e = -d;
  if (e > 31) {
    if (a != 0)
      overflow();
    // Still checked, since subtracting INT32_MIN from zero gives 2147483648.
    return checked(bb);
  }
  return checked(int64_t{a} * (int64_t{1} << e) + bb);
}

} // namespace

int32_t BIN_LOAD_REAL(const void *data, const PLI_DESCRIPTOR *type) {
  return load(static_cast<const uint8_t *>(data), type);
}

int32_t BIN_LOAD_IMAG(const void *data, const PLI_DESCRIPTOR *type) {
  // The imaginary part lies directly after the real part, one element size further on.
  return load(static_cast<const uint8_t *>(data) + ELEMENT_SIZE(type), type);
}

void BIN_STORE_REAL(int32_t value, void *data, const PLI_DESCRIPTOR *type) {
  store(value, static_cast<uint8_t *>(data), type);
}

void BIN_STORE_IMAG(int32_t value, void *data, const PLI_DESCRIPTOR *type) {
  store(value, static_cast<uint8_t *>(data) + ELEMENT_SIZE(type), type);
}

// Multiplies by 2**d, raising overflow when the result leaves 32 bits. A negative d shifts right
// and rounds down, so -5 with d = -1 gives -3; beyond 31 places to the right the result is 0.
int32_t BIN_SCALE_SHIFT(int32_t value, int d) {
  if (d == 0)
    return value;
  // Handled before the multiplication, which then stays within 2**62 in size and cannot overflow
  // its 64 bits.
  if (d > 31) {
    if (value != 0)
      overflow();
    return 0;
  }
  if (d > 0)
    return checked(int64_t{value} * (int64_t{1} << d));
  if (d < -31)
    return 0;
  return value >> -d;
}

int32_t BIN_ADD_ALIGNED(int32_t a, const PLI_DESCRIPTOR *ta, int32_t b, const PLI_DESCRIPTOR *tb) {
  return aligned(a, scaleOf(ta), b, scaleOf(tb), false);
}

int32_t BIN_SUB_ALIGNED(int32_t a, const PLI_DESCRIPTOR *ta, int32_t b, const PLI_DESCRIPTOR *tb) {
  return aligned(a, scaleOf(ta), b, scaleOf(tb), true);
}

// Operation 1 adds, 2 subtracts, 3 multiplies and any other value divides. Sums are stored in the
// larger operand scale without a shift to the result's scale, so rt must already carry that scale.
void ORXQXBI(void *result, const PLI_DESCRIPTOR *rt, const void *left, const PLI_DESCRIPTOR *lt,
             int operation, const void *right, const PLI_DESCRIPTOR *rgt) {
  // A store that does not fit is FIXEDOVERFLOW here, not SIZE.
  struct SizeAsOverflow {
    bool before = sizeAsOverflow;
    SizeAsOverflow() { sizeAsOverflow = true; }
    // Puts back the earlier setting and not simply false, so a nested use leaves the outer one in
    // force.
    ~SizeAsOverflow() { sizeAsOverflow = before; }
  } size_as_overflow;
  [&] {
    const bool lc = isComplex(lt), rc = isComplex(rgt);
    const int32_t a = BIN_LOAD_REAL(left, lt), b = BIN_LOAD_REAL(right, rgt);
    // A real operand takes part with an imaginary part of 0, which lets mixed sums use the same
    // code.
    const int32_t ai = lc ? BIN_LOAD_IMAG(left, lt) : 0, bi = rc ? BIN_LOAD_IMAG(right, rgt) : 0;
    const int ls = scaleOf(lt), rs = scaleOf(rgt), res = scaleOf(rt);
    if (operation == 1 || operation == 2) {
      const bool sub = operation == 2;
      BIN_STORE_REAL(aligned(a, ls, b, rs, sub), result, rt);
      if (isComplex(rt))
        BIN_STORE_IMAG(aligned(ai, ls, bi, rs, sub), result, rt);
      return;
    }
    if (operation == 3) {
      if (lc && rc) {
        ORXPMVUA(left, lt, right, rgt, result, rt);
        return;
      }
      // The raw product has scale ls + rs; d moves it to the result's scale. Scales 2 and 3 with a
      // result scale of 4 give d = -1. The product is checked before this shift, so one that is
      // too large overflows even when the shift would have reduced it.
      const int d = res - ls - rs;
      if (!lc && !rc) {
        BIN_STORE_REAL(BIN_SCALE_SHIFT(checked(int64_t{a} * b), d), result, rt);
        return;
      }
      // With one real operand, k is that operand and it multiplies both parts of the other.
      const int32_t k = lc ? b : a;
      const int32_t re = lc ? a : b, im = lc ? ai : bi;
      BIN_STORE_REAL(BIN_SCALE_SHIFT(checked(int64_t{re} * k), d), result, rt);
      BIN_STORE_IMAG(BIN_SCALE_SHIFT(checked(int64_t{im} * k), d), result, rt);
      return;
    }
    if (rc) {
      if (lc)
        ORXPMVUB(left, lt, right, rgt, result, rt);
      else
        ORXPMVUC(left, lt, right, rgt, result, rt);
      return;
    }
    // Should control come back from the zero-divide condition, the result is left unwritten.
    if (b == 0) {
      ORXPERZD();
      return;
    }
    auto divide = [&](int32_t x) -> int32_t {
      if (!arithmeticRules().binary_rule)
        return checked(int64_t{x} / b);
      // Under the binary rule the dividend is first shifted up to 31 digits to gain fraction bits.
      // For 7 / 2 with precision 15 and scales 0, up is 16 and 458752 / 2 is 229376, which is 3.5
      // at scale 16; a result scale of 16 makes d zero. Without the rule the plain quotient is
      // taken, cut toward zero.
      const int up = 31 - lt->arith.precision;
      const int32_t scaled = BIN_SCALE_SHIFT(x, up);
      const int32_t q = checked(int64_t{scaled} / b);
      const int d = res - ls + rs - up;
      return d != 0 ? BIN_SCALE_SHIFT(q, d) : q;
    };
    BIN_STORE_REAL(divide(a), result, rt);
    if (lc && isComplex(rt))
      BIN_STORE_IMAG(divide(ai), result, rt);
  }();
}

void BIN_NEGATE(void *result, const PLI_DESCRIPTOR *type, const void *operand) {
  const int32_t re = BIN_LOAD_REAL(operand, type);
  // INT32_MIN has no positive counterpart in 32 bits, so it is passed on unchanged instead of
  // being negated.
  BIN_STORE_REAL(re == INT32_MIN ? INT32_MIN : -re, result, type);
  if (isComplex(type)) {
    const int32_t im = BIN_LOAD_IMAG(operand, type);
    BIN_STORE_IMAG(im == INT32_MIN ? INT32_MIN : -im, result, type);
  }
}

int BIN_COMPARE(const void *left, const PLI_DESCRIPTOR *lt, const void *right,
                const PLI_DESCRIPTOR *rgt) {
  int d = scaleOf(lt) - scaleOf(rgt);
  // A 32-bit shift by 32 or more is undefined; at 31 the shift leaves just the sign, 0 or -1.
  if (d > 31)
    d = 31;
  auto part = [&](int32_t l, int32_t r) {
    if (d <= 0)
      return l < r ? -1 : l > r ? 1 : 0;
    // Whole parts are compared first and the left side's extra fraction bits break a tie: l = 5
    // with d = 2 against r = 1 shifts to 1, and the remaining bit makes the left side greater.
    const int32_t shifted = l >> d;
    if (shifted != r)
      return shifted < r ? -1 : 1;
    return (static_cast<uint32_t>(l) & ((uint32_t{1} << d) - 1)) != 0 ? 1 : 0;
  };
  const bool lc = isComplex(lt), rc = isComplex(rgt);
  const int real = part(BIN_LOAD_REAL(left, lt), BIN_LOAD_REAL(right, rgt));
  if (!lc && !rc)
    return real;
  const int imag = part(lc ? BIN_LOAD_IMAG(left, lt) : 0, rc ? BIN_LOAD_IMAG(right, rgt) : 0);
  // Complex values have no order, so the answer is 0 for equal and 1 for unequal.
  return real == 0 && imag == 0 ? 0 : 1;
}

} // namespace plieval
