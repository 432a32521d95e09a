// FIXED BINARY compare, prefix minus and infix operations of the expression
// evaluator: 32-bit integer arithmetic that wraps, a range check on store.
#include "internal.h"

using namespace pli;

namespace {

// Bytes read and written of one part: 1, 2 or 4 (eight-byte parts use
// their first four).
int width(const PLI_DESCRIPTOR *d) {
  int n = fixed_bin_size(d);
  return n > 4 ? 4 : n;
}

// Assembles the bytes most significant first, from the front when PLI_FLAG_REVERSED is set and
// from the back otherwise. Parts lie a full storage size apart, even when fewer bytes are read.
int32_t read_part(const void *value, const PLI_DESCRIPTOR *d, int index) {
  const auto *p = static_cast<const uint8_t *>(value) + index * fixed_bin_size(d);
  int n = width(d);
  bool big = d->arith.flags & PLI_FLAG_REVERSED;
  uint32_t v = 0;
  for (int i = 0; i < n; ++i)
    v = (v << 8) | (big ? p[i] : p[n - 1 - i]);
  // Extends the sign of a short part: the byte FE becomes FFFFFFFE, which is -2. The test n < 4
  // also keeps the shift below 32 bits, where it would be undefined.
  if (!is_unsigned(d) && n < 4 && ((v >> (8 * n - 1)) & 1))
    v |= ~uint32_t{0} << (8 * n);
  return static_cast<int32_t>(v);
}

// A real value has im = 0, so the equality test and the negation need no separate real form.
struct Value {
  int32_t re, im;
};

Value read(const void *value, const PLI_DESCRIPTOR *d) {
  return {read_part(value, d, 0), is_complex(d) ? read_part(value, d, 1) : 0};
}

// Checks against the range of the storage that the precision implies, not against the precision
// itself: a signed precision of 5 accepts 100 because it fits in a byte. In the widest class every
// 32-bit pattern passes.
bool fits(int32_t v, const PLI_DESCRIPTOR *d) {
  int p = d->arith.precision;
  if (is_unsigned(d))
    return p > 16 || (v >= 0 && v <= (p <= 8 ? 255 : 65535));
  if (p <= 7)
    return v >= -128 && v <= 127;
  return p > 15 || (v >= -32768 && v <= 32767);
}

// Stores one part; a value out of range raises SIZE and is not stored.
bool store_part(void *result, const PLI_DESCRIPTOR *d, int index, int32_t v) {
  if (!fits(v, d)) {
    ORXPERSI();
    return false;
  }
  auto *p = static_cast<uint8_t *>(result) + index * fixed_bin_size(d);
  int n = width(d);
  bool big = d->arith.flags & PLI_FLAG_REVERSED;
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < n; ++i) {
    auto b = static_cast<uint8_t>(u >> (8 * i));
    p[big ? n - 1 - i : i] = b;
  }
  return true;
}

void store(void *result, const PLI_DESCRIPTOR *d, Value v) {
  // The imaginary part is stored only after the real part was in range. If the imaginary part then
  // fails, the real part has already been written.
  if (store_part(result, d, 0, v.re) && is_complex(d))
    store_part(result, d, 1, v.im);
}

// Reduces a 64-bit intermediate modulo 2^32. The sum, difference or product of two 32-bit values
// cannot overflow 64 bits, so 2147483647 + 1 arrives here intact and becomes -2147483648.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
int32_t add(int32_t a, int32_t b) { return wrap(int64_t{a} + b); }
int32_t sub(int32_t a, int32_t b) { return wrap(int64_t{a} - b); }
int32_t mul(int32_t a, int32_t b) { return wrap(int64_t{a} * b); }

// Truncated toward zero; false after ZERODIVIDE.
bool quotient(int32_t a, int32_t b, int32_t &q) {
  if (b == 0) {
    ORXPERZD();
    return false;
  }
  // Dividing in 64 bits matters for -2147483648 / -1, which would overflow in 32 bits; here it
  // wraps back to -2147483648.
  q = wrap(int64_t{a} / b);
  return true;
}

// Division has no name here and is reached through the default branches.
enum Operation { kAdd = 1, kSubtract = 2, kMultiply = 3, kPower = 5 };

int32_t power(int32_t a, int32_t n) {
  int32_t acc = a;
  // Multiplies n - 1 times, wrapping at each step: 3 to the power 4 runs through 3, 9, 27, 81.
  for (int32_t i = 1; i < n; ++i)
    acc = mul(acc, a);
  return acc;
}

} // namespace

extern "C" {

int32_t ORXPZXBC(const void *a, const PLI_DESCRIPTOR *da, const void *b, const PLI_DESCRIPTOR *db) {
  Value x = read(a, da), y = read(b, db);
  // Complex values have no order, so the answer is only equal (0) or unequal (1).
  if (is_complex(da) || is_complex(db))
    return x.re == y.re && x.im == y.im ? 0 : 1;
  return x.re < y.re ? -1 : x.re == y.re ? 0 : 1;
}

void ORXPZXBP(void *result, const PLI_DESCRIPTOR *d, const void *operand) {
  Value x = read(operand, d);
  // Negating the lowest value of a one-byte part gives 128, which the range check in store rejects
  // with SIZE.
  store(result, d, {sub(0, x.re), sub(0, x.im)});
}

// Splits by which operands are complex, collects the answer in r and stores it once at the end.
// The operands are read in full before anything is stored. Branches that return a call pass on the
// original operands, and that routine delivers the result.
void ORXPZXBI(void *result, const PLI_DESCRIPTOR *dr, const void *a, const PLI_DESCRIPTOR *da,
              int32_t operation, const void *b, const PLI_DESCRIPTOR *db, int32_t selector) {
  OverflowReport report(selector);
  Value x = read(a, da), y = read(b, db);
  bool cx = is_complex(da), cy = is_complex(db);
  Value r{0, 0};
  if (cx && cy) {
    if (operation == kMultiply)
      return ORXPMVUA(a, da, b, db, result, dr);
    if (operation != kAdd && operation != kSubtract)
      return ORXPMVUB(a, da, b, db, result, dr);
    r = operation == kAdd ? Value{add(x.re, y.re), add(x.im, y.im)}
                          : Value{sub(x.re, y.re), sub(x.im, y.im)};
  } else if (cy) {
    switch (operation) {
    case kAdd:
      r = {add(x.re, y.re), y.im};
      break;
    case kSubtract:
      // The real operand has no imaginary part, so the difference has that of b negated.
      r = {sub(x.re, y.re), sub(0, y.im)};
      break;
    case kMultiply:
      r = {mul(x.re, y.re), mul(x.re, y.im)};
      break;
    default:
      return ORXPMVUC(a, da, b, db, result, dr);
    }
  } else if (cx) {
    switch (operation) {
    case kAdd:
      r = {add(x.re, y.re), x.im};
      break;
    case kSubtract:
      r = {sub(x.re, y.re), x.im};
      break;
    case kMultiply:
      r = {mul(x.re, y.re), mul(x.im, y.re)};
      break;
    case kPower:
      // The exponent is passed as the integer already read, not as a field.
      return ORXPMVUD(a, da, y.re, result, dr);
    default:
      // Both quotients must succeed before anything is stored. The second is not tried after the
      // first fails, so a zero divisor is reported once.
      if (!quotient(x.re, y.re, r.re) || !quotient(x.im, y.re, r.im))
        return;
    }
  } else {
    switch (operation) {
    case kAdd:
      r.re = add(x.re, y.re);
      break;
    case kSubtract:
      r.re = sub(x.re, y.re);
      break;
    case kMultiply:
      r.re = mul(x.re, y.re);
      break;
    case kPower:
      r.re = power(x.re, y.re);
      break;
    default:
      if (!quotient(x.re, y.re, r.re))
        return;
    }
  }
  store(result, dr, r);
}

} // extern "C"
