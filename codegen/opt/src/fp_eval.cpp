// Floating-point evaluation for constant folding. Every operation runs with
// all exceptions masked and the flags saved and restored around it; the
// unit's precision and rounding settings are used as they are found.
#include "opt/float_fold.h"

#include "il/il.h"

#include <cfenv>
#include <cmath>
#include <cstring>

// Folds one operation on constants: the bool returned says whether the fold may be used, and the
// answer lies in fp_result_float or fp_result_int. Both globals are overwritten by later
// evaluations, so a caller reads them right after a true return; after false they may already hold
// a refused value. Arithmetic and conversions run inside an FpScope and are refused when they
// raise one of REFUSING_FLAGS, while comparisons return without that check. The remaining
// functions hand their results back directly and serve rounding, reciprocals and the byte form of
// constants.
long double fp_result_float;
int64_t fp_result_int;

namespace {

// FE_INEXACT is left out on purpose, as 1/3 must still fold although it is rounded.
constexpr int REFUSING_FLAGS = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;

// Brackets one evaluation: holds the environment with the flags clear and
// every exception masked, and answers whether a refusing flag was raised.
class FpScope {
public:
  FpScope() { std::feholdexcept(&saved_); }
  // Restoring with fesetenv drops the flags raised inside the scope, so clean() has to be asked
  // before the scope ends.
  ~FpScope() { std::fesetenv(&saved_); }
  FpScope(const FpScope &) = delete;
  FpScope &operator=(const FpScope &) = delete;
  bool clean() const { return std::fetestexcept(REFUSING_FLAGS) == 0; }

private:
  std::fenv_t saved_;
};

constexpr long double TWO_31 = 2147483648.0L;
constexpr long double TWO_63 = 9223372036854775808.0L;
constexpr long double TWO_64 = 18446744073709551616.0L;

// Truncation toward zero into [lo, hi): false (invalid) outside or for NaN.
bool truncate_in(long double x, long double lo, long double hi, long double *t) {
  // NaN is the only value unequal to itself; without this test it would pass the range check
  // below, where both comparisons are false for it.
  if (!(x == x))
    return false;
  long double v = std::truncl(x);
  // The range is tested after truncation, so 2147483647.9 still fits below 2^31.
  if (v < lo || v >= hi)
    return false;
  *t = v;
  return true;
}

// Conversion of a floating value to the node's type and size.
bool convert_float(const IlNode *node, long double x, bool wide) {
  if (node->flags & 0x00008000) // kept wide: rounding belongs to run time
    return false;
  long double t;
  switch (node->data_type) {
  case 11: {
    // The volatile copies make the conversion happen at run time inside the caller's FpScope, so
    // that its flags are seen there.
    volatile long double in = x;
    if (wide || node->size == 16) {
      fp_result_float = in;
    } else if (node->size == 4) {
      volatile float f = static_cast<float>(in);
      fp_result_float = f;
    } else if (node->size == 8) {
      volatile double d = static_cast<double>(in);
      fp_result_float = d;
    } else {
      return false;
    }
    return true;
  }
  case 5:
    if (node->size == 8) {
      if (!truncate_in(x, -TWO_63, TWO_63, &t))
        return false;
      fp_result_int = static_cast<int64_t>(t);
      return true;
    }
    // Sizes below 8 share the 32-bit range and then wrap: 300.0 to size 1 is 0x12C, cut to 0x2C,
    // giving 44.
    if (!truncate_in(x, -TWO_31, TWO_31, &t))
      return false;
    fp_result_int = static_cast<int32_t>(t);
    if (node->size == 1)
      fp_result_int = static_cast<int8_t>(fp_result_int);
    else if (node->size == 2)
      fp_result_int = static_cast<int16_t>(fp_result_int);
    return true;
  case 6: {
    if (node->size == 8) {
      // Truncation toward zero; values in (-1, 0) give 0.
      if (!truncate_in(x, -1.0L, TWO_64, &t) || t <= -1.0L)
        return false;
      // The upper half does not fit a signed conversion, so 2^63 is subtracted first and put back
      // as the top bit.
      if (t >= TWO_63)
        fp_result_int = static_cast<int64_t>(static_cast<uint64_t>(t - TWO_63) | uint64_t{1} << 63);
      else
        fp_result_int = static_cast<int64_t>(static_cast<uint64_t>(t));
      return true;
    }
    // The signed 64-bit range lets negative values wrap: -1.0 gives 255 at size 1 and 4294967295
    // at size 4.
    if (!truncate_in(x, -TWO_63, TWO_63, &t))
      return false;
    auto v = static_cast<uint64_t>(static_cast<int64_t>(t));
    if (node->size == 1)
      v &= 0xFF;
    else if (node->size == 2)
      v &= 0xFFFF;
    else
      v &= 0xFFFFFFFF;
    fp_result_int = static_cast<int64_t>(v);
    return true;
  }
  default:
    return false;
  }
}

// Conversion of the integer constant operand to the floating node.
bool convert_integer(const IlNode *node, bool wide) {
  const IlNode *v = node->operands[0];
  long double x;
  if (v->size <= 4) {
    auto w = static_cast<uint32_t>(v->value1);
    x = v->data_type == 5 ? static_cast<long double>(static_cast<int32_t>(w))
                          : static_cast<long double>(w);
  } else {
    // Both halves pass through uint32_t, since sign extension of a negative low half would
    // overwrite the high one.
    uint64_t w = uint64_t(uint32_t(v->value2)) << 32 | uint32_t(v->value1);
    x = v->data_type == 5 ? static_cast<long double>(static_cast<int64_t>(w))
                          : static_cast<long double>(w);
  }
  volatile long double in = x;
  // A 4-byte float has 24 significant bits, so 16777217 becomes 16777216 here, while the wide form
  // keeps it exact.
  if (!wide && node->size == 4 && v->size <= 4) {
    // Rounded to nearest, as the processor stores it.
    volatile float f = static_cast<float>(in);
    fp_result_float = f;
  } else {
    fp_result_float = in;
  }
  return true;
}

bool eval_unary(const IlNode *node, long double x, bool wide) {
  if (node->operand_count < 1)
    return false;
  const IlNode *v = node->operands[0];
  // For an integer operand x is ignored and the value is read from the operand node itself.
  if (v->data_type != 11) {
    if (node->opcode != 65 || node->data_type != 11 || v->opcode != 27)
      return false;
    return convert_integer(node, wide);
  }
  volatile long double in = x;
  switch (node->opcode) {
  case 1:
    fp_result_float = std::fabs(in);
    return true;
  case 2:
    fp_result_float = -in;
    return true;
  case 65:
    return convert_float(node, in, wide);
  default:
    return false;
  }
}

bool unary(const IlNode *node, long double x, bool wide) {
  FpScope scope;
  if (!eval_unary(node, x, wide))
    return false;
  return scope.clean();
}

} // namespace

bool fp_eval_unary(const IlNode *node, long double x) { return unary(node, x, false); }

bool fp_eval_unary_wide(const IlNode *node, long double x) { return unary(node, x, true); }

// The second argument is the left operand of the arithmetic: a = 2 and b = 6 give 4 for opcode 17
// and 3 for opcode 14.
bool fp_eval_binary(const IlNode *node, long double a, long double b) {
  FpScope scope;
  volatile long double va = a;
  volatile long double vb = b;
  volatile long double r = 0;
  // With a NaN on either side every comparison yields 0 except opcode 23, which yields 1.
  bool ordered = !std::isunordered(a, b);
  // Arithmetic needs no such test, because a signaling NaN raises FE_INVALID there and clean()
  // refuses it.
  if (node->opcode != 13 && node->opcode != 14 && node->opcode != 16 && node->opcode != 17 &&
      (issignaling(a) || issignaling(b)))
    return false;
  switch (node->opcode) {
  case 13:
    r = vb + va;
    break;
  case 17:
    r = vb - va;
    break;
  case 16:
    r = vb * va;
    break;
  case 14:
    r = vb / va;
    break;
  case 18:
    fp_result_int = ordered && a == b;
    return true;
  case 23:
    fp_result_int = !ordered || a != b;
    return true;
  case 19:
    fp_result_int = ordered && a <= b;
    return true;
  case 20:
    fp_result_int = ordered && a < b;
    return true;
  case 21:
    fp_result_int = ordered && b <= a;
    return true;
  case 22:
    fp_result_int = ordered && b < a;
    return true;
  default:
    return false;
  }
  fp_result_float = r;
  return scope.clean();
}

void fp_to_bytes(long double x, uint8_t out[16]) {
  // Only ten bytes carry the value; clearing the rest keeps padding out of the output.
  std::memset(out, 0, 16);
  std::memcpy(out, &x, 10);
}

long double fp_from_bytes(const uint8_t *value, int32_t size) {
  if (size == 4) {
    float f;
    std::memcpy(&f, value, 4);
    return f;
  }
  if (size == 8) {
    double d;
    std::memcpy(&d, value, 8);
    return d;
  }
  // Any other size reads ten bytes, so the buffer must hold that many.
  long double x = 0;
  std::memcpy(&x, value, 10);
  return x;
}

bool fp_round_to(long double x, int32_t size, long double *rounded) {
  FpScope scope;
  volatile long double in = x;
  volatile long double r;
  if (size == 4) {
    volatile float f = static_cast<float>(in);
    r = f;
  } else if (size == 8) {
    volatile double d = static_cast<double>(in);
    r = d;
  } else {
    r = in;
  }
  // Only range failures refuse; an inexact result is accepted, and on failure *rounded stays
  // untouched.
  if (std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW))
    return false;
  *rounded = r;
  return true;
}

bool fp_reciprocal(long double v, int32_t size, long double *result) {
  FpScope scope;
  volatile long double one = 1.0L;
  volatile long double divisor = v;
  volatile long double q = one / divisor;
  volatile long double r = q;
  if (size == 4) {
    volatile float f = static_cast<float>(q);
    r = f;
  } else if (size == 8) {
    volatile double d = static_cast<double>(q);
    r = d;
  }
  // A zero divisor ends here through FE_DIVBYZERO, leaving *result unwritten.
  if (!scope.clean())
    return false;
  *result = r;
  return true;
}

int32_t fp_min_exact_size(long double r) {
  uint8_t b[16];
  fp_to_bytes(r, b);
  uint64_t significand;
  std::memcpy(&significand, b, 8);
  // The 15-bit exponent is biased by 16383, so 0x3F81 to 0x407E below means -126 to 127, the
  // normal range of a float.
  unsigned exponent = (unsigned(b[9] & 0x7F) << 8) | b[8];
  if (r == 0)
    return 4;
  // Infinities and NaNs get 8 whatever their significand holds.
  if (exponent == 0x7FFF)
    return 8;
  // Forty clear low bits leave the 24 a float can hold: 1.5 passes, but 16777217 needs 25 and gets
  // 8.
  if ((significand & ((uint64_t{1} << 40) - 1)) == 0 && exponent >= 0x3F81 && exponent <= 0x407E)
    return 4;
  if ((significand & 0x7FF) == 0 && exponent >= 0x3C01 && exponent <= 0x43FE)
    return 8;
  return 16;
}
