// Result type derivation for arithmetic.
#include "result_types.hpp"

#include "data_types.hpp"

#include "orxws20.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace plieval {

namespace {

// Derives the attributes that PL/I arithmetic works in, without touching operand values. ORXQDEDC
// gives two operands a common base and scale type, and RESULT_TYPE then takes descriptors
// converted that way and works out the precision and scale of the result. FLOAT_TYPE_OF stands
// apart and picks a floating type for a single argument. All of them read the shared rules object,
// which callers change through arithmeticRules(), so a change affects the derivations made after
// it. Precision is counted in digits of the descriptor's own base, and the two digit tables
// translate between bases.
ArithmeticRules rules;

// Rounds p * 3.32 up, so 5 decimal digits need (1660 + 99) / 100 = 17 bits. Above 38 digits the
// entry stays at 127.
const std::array<uint8_t, 256> kDecimalToBinary = [] {
  std::array<uint8_t, 256> t{};
  for (int p = 0; p < 256; ++p)
    t[p] = p > 38 ? 127 : static_cast<uint8_t>((p * 332 + 99) / 100);
  // The formula gives 54 for 16 digits. 53 keeps the widest long decimal float within the limit
  // floatFormat sets for long binary; 54 would make it extended.
  t[16] = 53;
  return t;
}();

// The reverse conversion, also rounded up: 15 bits give (1500 + 331) / 332 = 5 digits, and 0 stays
// 0.
const std::array<uint8_t, 256> kBinaryToDecimal = [] {
  std::array<uint8_t, 256> t{};
  for (int p = 0; p < 256; ++p)
    t[p] = static_cast<uint8_t>((p * 100 + 331) / 332);
  return t;
}();

uint8_t u8(int v) { return static_cast<uint8_t>(v); }
// The descriptor stores the scale with 128 added so that a negative one fits an unsigned byte: 128
// is scale 0, 130 is 2 and 126 is -2.
int scaleOf(const PLI_DESCRIPTOR &d) { return int(d.arith.scale) - 128; }
uint8_t complexBit(const PLI_DESCRIPTOR &d) { return d.arith.flags & f_complex; }
bool isDecimalFloat(const PLI_DESCRIPTOR &d) { return (d.arith.flags & f_decimal) != 0; }

uint8_t floatFormat(int p, bool decimal) {
  if (p > (decimal ? 16 : 53))
    return f_long | f_extended;
  return p > (decimal ? 6 : 21) ? f_long : 0;
}

// The long flag is derived again from the precision, since more than 15 bits no longer fit a
// halfword.
PLI_DESCRIPTOR normalisedBinary(PLI_DESCRIPTOR d) {
  d.arith.flags &= u8(~(f_unsigned | f_nonnative | f_long));
  if (d.arith.precision > 15)
    d.arith.flags |= f_long;
  return d;
}

PLI_DESCRIPTOR ieee(PLI_DESCRIPTOR d) {
  d.arith.flags &= u8(~f_nonnative);
  return d;
}

PLI_DESCRIPTOR withCode(PLI_DESCRIPTOR d, uint8_t code) {
  d.arith.type = code;
  return d;
}

// Converts a FIXED BINARY type to decimal. A binary fraction of q bits needs q decimal digits to
// be exact, so only the integer part goes through the table: (15,5) has 10 integer bits, hence 4
// digits, and becomes (9,5).
PLI_DESCRIPTOR decimalForm(const PLI_DESCRIPTOR &b) {
  const int p = b.arith.precision, q = scaleOf(b), n = rules.fixed_decimal_limit;
  int precision, scale;
  if (q <= 0) {
    const int d = binaryToDecimalDigits(u8(p - q));
    precision = d > n ? n : d;
    scale = d > n ? n - d : 0;
  } else if (q < p) {
    const int d = binaryToDecimalDigits(u8(p - q)) + q;
    precision = d > n ? n : d;
    // When the digits exceed the limit, the scale falls by the excess, so fraction digits are
    // given up and integer digits kept.
    scale = d > n ? q + n - d : q;
  } else {
    // With q >= p the value has no integer bits, so every digit is a fraction digit.
    precision = scale = std::min(q, n);
  }
  return arithType(t_fixed_dec, u8(complexBit(b) | f_decimal), u8(precision), scale);
}

// One bit is added to the converted precision before the limit applies: decimal (5,2) becomes
// binary (18,7).
PLI_DESCRIPTOR decimalToBinaryForm(const PLI_DESCRIPTOR &d) {
  const int p =
      std::min(decimalToBinaryDigits(d.arith.precision) + 1, int(rules.fixed_binary_limit));
  const int q = scaleOf(d);
  // The table takes unsigned digits only, so a negative scale is converted by its magnitude and
  // negated again.
  const int scale = q >= 0 ? decimalToBinaryDigits(u8(q)) : -decimalToBinaryDigits(u8(-q));
  return arithType(t_fixed_bin, u8(complexBit(d) | (p > 15 ? f_long : 0)), u8(p), scale);
}

PLI_DESCRIPTOR floatOf(uint8_t complex, int precision, bool decimal) {
  return arithType(t_float,
                   u8(complex | (decimal ? f_decimal : 0) | floatFormat(precision, decimal)),
                   u8(precision), 0);
}

PLI_DESCRIPTOR binaryToFloatForm(const PLI_DESCRIPTOR &b, const PLI_DESCRIPTOR &other) {
  // Both precisions must be in bits before they are compared, so a decimal partner's goes through
  // the table first.
  int p = isDecimalFloat(other)
              ? std::max<int>(decimalToBinaryDigits(other.arith.precision), b.arith.precision)
              : std::max(b.arith.precision, other.arith.precision);
  p = std::min(p, int(rules.float_binary_limit));
  return floatOf(complexBit(b), p, false);
}

PLI_DESCRIPTOR floatDecimalToBinaryForm(const PLI_DESCRIPTOR &f) {
  const int p = std::min<int>(decimalToBinaryDigits(f.arith.precision), rules.float_binary_limit);
  // The long and extended flags are carried over from the decimal type, not worked out again from
  // the new precision.
  return arithType(t_float, u8(f.arith.flags & (f_complex | f_long | f_extended)), u8(p), 0);
}

PLI_DESCRIPTOR toFloatBinaryForm(const PLI_DESCRIPTOR &d, const PLI_DESCRIPTOR &other) {
  const int p =
      std::min(std::max<int>(decimalToBinaryDigits(d.arith.precision), other.arith.precision),
               int(rules.float_binary_limit));
  return floatOf(complexBit(d), p, false);
}

PLI_DESCRIPTOR toFloatDecimalForm(const PLI_DESCRIPTOR &d, const PLI_DESCRIPTOR &other) {
  const int p = std::min(std::max<int>(d.arith.precision, other.arith.precision),
                         int(rules.float_decimal_limit));
  return floatOf(complexBit(d), p, true);
}

// Strings take part in arithmetic as integers of the greatest precision: bit strings as FIXED
// BINARY, other non-arithmetic types as FIXED DECIMAL.
PLI_DESCRIPTOR asArithmetic(const PLI_DESCRIPTOR &d) {
  if (isArithmetic(d.arith.type))
    return d;
  if (d.arith.type == t_bit || d.arith.type == t_bit_varying)
    return arithType(t_fixed_bin, f_long, rules.fixed_binary_limit, 0);
  return arithType(t_fixed_dec, f_decimal, rules.fixed_decimal_limit, 0);
}

} // namespace

ArithmeticRules &arithmeticRules() { return rules; }

uint8_t decimalToBinaryDigits(uint8_t p) { return kDecimalToBinary[p]; }
uint8_t binaryToDecimalDigits(uint8_t p) { return kBinaryToDecimal[p]; }

void ORXQDEDC(PLI_DESCRIPTOR *first_target, PLI_DESCRIPTOR *second_target,
              const PLI_DESCRIPTOR *first, const PLI_DESCRIPTOR *second) {
  PLI_DESCRIPTOR a = asArithmetic(*first), b = asArithmetic(*second);
  PLI_DESCRIPTOR *ta = first_target, *tb = second_target;
  // Ordering the pair by type code means the switch needs each combination once. The target
  // pointers are swapped along with the operands, so each result still reaches its own operand's
  // target.
  if (a.arith.type > b.arith.type) {
    std::swap(a, b);
    std::swap(ta, tb);
  }
  const bool scaled = scaleOf(a) != 0 || scaleOf(b) != 0;
  // A non-zero scale on either operand is enough to move both to decimal when the binary rule is
  // off.
  const bool decimal_rule = !rules.binary_rule && scaled;
  PLI_DESCRIPTOR ra{}, rb{};
  switch (a.arith.type * 8 + b.arith.type) {
  case 0 * 8 + 0:
    if (decimal_rule) {
      ra = decimalForm(a);
      rb = decimalForm(b);
    } else {
      ra = normalisedBinary(a);
      rb = normalisedBinary(b);
    }
    break;
  case 0 * 8 + 1:
  case 0 * 8 + 5:
    if (decimal_rule) {
      ra = decimalForm(a);
      rb = withCode(b, t_fixed_dec);
    } else {
      ra = normalisedBinary(a);
      rb = decimalToBinaryForm(b);
    }
    break;
  case 0 * 8 + 2:
    ra = binaryToFloatForm(a, b);
    rb = isDecimalFloat(b) ? floatDecimalToBinaryForm(b) : ieee(b);
    break;
  case 0 * 8 + 7:
    ra = binaryToFloatForm(a, b);
    rb = toFloatBinaryForm(b, a);
    break;
  case 1 * 8 + 1:
    ra = a;
    rb = b;
    break;
  case 1 * 8 + 2:
    ra = isDecimalFloat(b) ? toFloatDecimalForm(a, b) : toFloatBinaryForm(a, b);
    rb = ieee(b);
    break;
  case 1 * 8 + 5:
    ra = a;
    rb = withCode(b, t_fixed_dec);
    break;
  case 1 * 8 + 7:
  case 5 * 8 + 7:
    ra = toFloatDecimalForm(a, b);
    rb = toFloatDecimalForm(b, a);
    break;
  case 2 * 8 + 2:
    if (isDecimalFloat(a) == isDecimalFloat(b)) {
      ra = ieee(a);
      rb = ieee(b);
    } else {
      // Mixed float bases meet in binary; the operand that is binary already keeps its precision.
      ra = isDecimalFloat(a) ? floatDecimalToBinaryForm(a) : ieee(a);
      rb = isDecimalFloat(b) ? floatDecimalToBinaryForm(b) : ieee(b);
    }
    break;
  case 2 * 8 + 5:
  case 2 * 8 + 7:
    ra = ieee(a);
    rb = isDecimalFloat(a) ? toFloatDecimalForm(b, a) : toFloatBinaryForm(b, a);
    break;
  case 5 * 8 + 5:
    ra = withCode(a, t_fixed_dec);
    rb = withCode(b, t_fixed_dec);
    break;
  case 7 * 8 + 7:
    ra = toFloatDecimalForm(a, b);
    rb = toFloatDecimalForm(b, a);
    break;
  default:
    // Leaves both targets unwritten.
    ORXPERNP("ORXQDEDC", 8);
    return;
  }
  *ta = ra;
  *tb = rb;
}

void RESULT_TYPE(PLI_DESCRIPTOR *result, const PLI_DESCRIPTOR *first, int operation,
                 const PLI_DESCRIPTOR *second) {
  const uint8_t complex = complexBit(*first) | complexBit(*second);
  if (first->arith.type == t_float) {
    // Assumes both operands are float by now, as only the first is tested. The larger precision
    // wins, and the second operand is taken on a tie.
    PLI_DESCRIPTOR r = second->arith.precision < first->arith.precision ? *first : *second;
    r.arith.flags = u8((r.arith.flags & ~f_nonnative) | complex);
    *result = r;
    return;
  }
  const int p1 = first->arith.precision, q1 = scaleOf(*first);
  const int p2 = second->arith.precision, q2 = scaleOf(*second);
  const bool both_decimal = first->arith.type == t_fixed_dec && second->arith.type == t_fixed_dec;
  const int n = rules.fixed_decimal_limit, m = rules.fixed_binary_limit;
  int p, q;
  switch (operation) {
  case 3:
    // Decimal (5,2) times (4,1) gives (10,3).
    q = q1 + q2;
    p = p1 + p2 + 1;
    break;
  case 4:
    if (both_decimal) {
      p = n;
      // The quotient takes full precision, and the scale gets what the integer digits leave over:
      // (5,2) / (4,1) under a limit of 31 gives scale 31 - 5 + 2 - 1 = 27.
      q = n - p1 + q1 - q2;
    } else if (rules.binary_rule) {
      p = m;
      q = m - p1 + q1 - q2;
    } else {
      p = p1;
      q = 0;
    }
    break;
  default:
    q = std::max(q1, q2);
    // Room for the longer integer part, one carry digit and the longer fraction: (5,2) + (4,1)
    // gives max(3, 3) + 1 + 2 = 6 digits with scale 2.
    p = std::max(p1 - q1, p2 - q2) + 1 + q;
    break;
  }
  // Keeps the scale in the range the biased byte can hold.
  q = std::clamp(q, -128, 127);
  uint8_t flags = complex;
  if (both_decimal) {
    p = std::min(p, n);
    flags |= f_decimal;
  } else {
    p = std::min(p, m);
    if (p > 15)
      flags |= f_long;
  }
  *result = arithType(first->arith.type, flags, u8(std::max(p, 0)), q);
}

void FLOAT_TYPE_OF(PLI_DESCRIPTOR *result, const PLI_DESCRIPTOR *argument) {
  const uint8_t code = argument->arith.type;
  if (isArithmetic(code)) {
    const bool decimal = (argument->arith.flags & f_decimal) != 0 || code == t_fixed_dec ||
                         code == t_picture_fixed || code == t_picture_float;
    *result = floatOf(complexBit(*argument), argument->arith.precision, decimal);
    return;
  }
  if (code == t_bit || code == t_bit_varying) {
    *result = arithType(t_float, f_long, 31, 0);
    return;
  }
  // With the default limits this is 18 digits, which floatFormat makes extended.
  const int p = std::min(rules.fixed_decimal_limit, rules.float_decimal_limit);
  *result = floatOf(0, p, true);
}

} // namespace plieval
