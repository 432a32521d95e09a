// The attributes of arithmetic operands and results derived at run time.
#include "internal.h"

#include <algorithm>

namespace {

// Works out the type, flags, precision and scale of arithmetic operands and results when they are
// not known until run time. Descriptors are read into small Head values, transformed there and
// written back, so the rules never touch the caller's descriptors halfway. ORXPZDDC brings an
// operand pair to a like form, ORXPZDDR derives a result's attributes from such a pair, and
// ORXPZDDF gives the FLOAT form of one operand. They share the precision limits in g_max, which
// start at zero, so ORXPZDDI has to run before them or derived precisions are cut to zero.
struct Maxima {
  uint8_t dec, bin, fdec, fbin;
};
Maxima g_max{}; // process-wide, set once by ORXPZDDI

// Divides by 3.32 and rounds up: 31 bits give 3431 / 332 = 10 digits, and 0 bits give 0.
int bits_to_digits(int n) { return (n * 100 + 331) / 332; }

int digits_to_bits(int d) {
  // The formula would give 54 bits for 16 digits, which float_size_flags treats as extended, while
  // 16 decimal digits still count as long. The exception keeps both bases in the same format.
  if (d == 16)
    return 53;
  return std::min((d * 332 + 99) / 100, 127);
}

// A working copy of the arithmetic descriptor. The scale byte is kept with 128 added, so 130 means
// q = 2. complex() returns the flag bit itself, ready to be merged into other flags.
struct Head {
  uint8_t type, flags, precision, scale;
  int q() const { return static_cast<int>(scale) - 128; }
  bool decimal() const { return flags & PLI_FLAG_DECIMAL; }
  uint8_t complex() const { return flags & PLI_FLAG_COMPLEX; }
};

Head read(const PLI_DESCRIPTOR *d) {
  return {d->arith.type, d->arith.flags, d->arith.precision, d->arith.scale};
}
void write(PLI_DESCRIPTOR *d, const Head &h) {
  d->arith.type = h.type;
  d->arith.flags = h.flags;
  d->arith.precision = h.precision;
  d->arith.scale = h.scale;
}

uint8_t u8(int v) { return static_cast<uint8_t>(v); }

// Decimal precisions up to 6 are short, up to 16 long and beyond that extended; for binary the
// limits are 21 and 53. Extended sets the long flag as well.
uint8_t float_size_flags(int p, bool decimal) {
  int long_above = decimal ? 6 : 21, extended_above = decimal ? 16 : 53;
  if (p > extended_above)
    return PLI_FLAG_LONG | PLI_FLAG_EXTENDED;
  return p > long_above ? PLI_FLAG_LONG : 0;
}

Head without(Head h, uint8_t flags) {
  h.flags &= static_cast<uint8_t>(~flags);
  return h;
}
Head as_decimal_head(Head h) {
  h.type = PLI_TYPE_FIXED_DEC;
  return h;
}

Head to_decimal(const Head &x) {
  int p = x.precision, q = x.q(), n = g_max.dec;
  Head h{PLI_TYPE_FIXED_DEC, u8(PLI_FLAG_DECIMAL | x.complex()), 0, 128};
  if (q <= 0) {
    // For an integer or negative scale, p - q bits are converted. With 15 digits allowed,
    // precision 31 and scale -30 give k = 19, so precision 15 and scale -4 keep the leading
    // digits.
    int k = bits_to_digits(p - q);
    h.precision = u8(std::min(k, n));
    h.scale = u8(128 + (k > n ? n - k : 0));
  } else if (q < p) {
    // Each fraction bit needs one decimal digit to be exact, and only the integer bits are
    // converted. (15,3) needs 3 + 4 = 7 digits at scale 3. If the limit were 5, the scale would
    // drop to 1 and the four integer digits would survive.
    int k = q + bits_to_digits(p - q);
    int precision = std::min(k, n);
    h.precision = u8(precision);
    h.scale = u8(128 + precision + q - k);
  } else {
    // A pure fraction has as many digits as its scale, up to the limit.
    h.precision = u8(std::min(q, n));
    h.scale = u8(128 + std::min(q, n));
  }
  return h;
}

Head to_binary(const Head &x) {
  int q = x.q();
  // The unary plus turns the byte limit into an int, so that both arguments of std::min have one
  // type. Five digits give 17 + 1 = 18 bits.
  Head h{PLI_TYPE_FIXED_BIN, x.complex(), u8(std::min(digits_to_bits(x.precision) + 1, +g_max.bin)),
         0};
  h.scale = u8(128 + (q >= 0 ? digits_to_bits(q) : -digits_to_bits(-q)));
  return h;
}

int bits_of(const Head &x) { return x.decimal() ? digits_to_bits(x.precision) : x.precision; }

// The first operand in FLOAT form, at the larger precision of the two in bits but with its own
// complex flag. Calling it again with the arguments exchanged gives the matching second operand.
Head float_binary_of(const Head &x, const Head &y) {
  int p = std::min(std::max(bits_of(x), bits_of(y)), +g_max.fbin);
  return {PLI_TYPE_FLOAT, u8(x.complex() | float_size_flags(p, false)), u8(p), 128};
}

Head float_decimal_of(const Head &x, const Head &y) {
  int p = std::min(std::max(+x.precision, +y.precision), +g_max.fdec);
  return {PLI_TYPE_FLOAT, u8(PLI_FLAG_DECIMAL | x.complex() | float_size_flags(p, true)), u8(p),
          128};
}

Head to_float_binary(const Head &x) {
  // The size flags are carried over, not recomputed: 6 digits become 20 bits and 16 become 53,
  // which stay within the short and long limits.
  int p = std::min(digits_to_bits(x.precision), +g_max.fbin);
  return {PLI_TYPE_FLOAT, u8(x.flags & (PLI_FLAG_COMPLEX | PLI_FLAG_LONG | PLI_FLAG_EXTENDED)),
          u8(p), x.scale};
}

bool arithmetic(uint8_t type) { return type <= 7; }

Head replace_non_arithmetic(const Head &x) {
  if (arithmetic(x.type))
    return x;
  // These two types count as integers of the largest binary precision; the other non-arithmetic
  // types count as the largest decimal integer.
  if (x.type == 9 || x.type == 11)
    return {PLI_TYPE_FIXED_BIN, 0, g_max.bin, 128};
  return {PLI_TYPE_FIXED_DEC, PLI_FLAG_DECIMAL, g_max.dec, 128};
}

} // namespace

extern "C" {

void ORXPZDDI(int32_t n_dec, int32_t n_bin, int32_t n_fdec, int32_t n_fbin) {
  g_max = {u8(n_dec), u8(n_bin), u8(n_fdec), u8(n_fbin)};
}

void ORXPZDDR(PLI_DESCRIPTOR *result, const PLI_DESCRIPTOR *a, uint8_t operation,
              const PLI_DESCRIPTOR *b) {
  Head x = read(a), y = read(b), r = read(result);
  uint8_t complex = x.complex() | y.complex();
  // Only the first operand is tested, so both must already be of like type. The more precise one
  // supplies the attributes, the second on a tie, and the result's own scale byte is kept.
  if (x.type == PLI_TYPE_FLOAT) {
    const Head &from = x.precision > y.precision ? x : y;
    r.type = from.type;
    r.flags = u8((from.flags & ~PLI_FLAG_HEX) | complex);
    r.precision = from.precision;
    write(result, r);
    return;
  }
  int p1 = x.precision, q1 = x.q(), p2 = y.precision, q2 = y.q();
  bool both_decimal = x.decimal() && y.decimal();
  int p, q;
  if (operation == 3) {
    // The scales add up, and the precision gets one digit beyond p1 + p2.
    q = q1 + q2;
    p = p1 + p2 + 1;
  } else if (operation == 4) {
    if (both_decimal) {
      p = g_max.dec;
      // The quotient uses the full precision, and what the integer part does not need goes to the
      // scale. With a limit of 15, (5,2) / (3,1) gives scale 15 - 5 + 2 - 1 = 11.
      q = g_max.dec - p1 + q1 - q2;
    } else {
      p = p1;
      q = 0;
    }
  } else {
    // Room for the longer integer part, the longer fraction and a carry: (5,2) + (4,3) gives
    // precision 3 + 3 + 1 = 7 and scale 3.
    q = std::max(q1, q2);
    p = std::max(p1 - q1, p2 - q2) + q + 1;
  }
  // The range that the scale byte can hold.
  q = std::clamp(q, -128, 127);
  p = std::min(p, both_decimal ? +g_max.dec : +g_max.bin);
  write(result, {x.type, u8((both_decimal ? PLI_FLAG_DECIMAL : 0) | complex), u8(p), u8(q + 128)});
}

void ORXPZDDF(PLI_DESCRIPTOR *result, const PLI_DESCRIPTOR *operand) {
  Head x = read(operand);
  if (arithmetic(x.type)) {
    uint8_t flags = x.flags & (PLI_FLAG_COMPLEX | PLI_FLAG_DECIMAL);
    write(result, {PLI_TYPE_FLOAT, u8(flags | float_size_flags(x.precision, x.decimal())),
                   x.precision, 128});
    return;
  }
  if (x.type == 9 || x.type == 11) {
    write(result, {PLI_TYPE_FLOAT, PLI_FLAG_LONG, 31, 128});
    return;
  }
  int p = std::min(+g_max.fdec, +g_max.dec);
  write(result, {PLI_TYPE_FLOAT, u8(PLI_FLAG_DECIMAL | float_size_flags(p, true)), u8(p), 128});
}

void ORXPZDDC(PLI_DESCRIPTOR *target_a, PLI_DESCRIPTOR *target_b, const PLI_DESCRIPTOR *a,
              const PLI_DESCRIPTOR *b) {
  Head L = replace_non_arithmetic(read(a)), H = replace_non_arithmetic(read(b));
  PLI_DESCRIPTOR *tl = target_a, *th = target_b;
  // Ordering the pair by type leaves half of the combinations to handle. The target pointers are
  // exchanged too, so each operand still gets its own attributes.
  if (H.type < L.type) {
    std::swap(L, H);
    std::swap(tl, th);
  }
  const uint8_t kSizeFlags = PLI_FLAG_UNSIGNED | PLI_FLAG_REVERSED;
  bool scales_zero = L.q() == 0 && H.q() == 0;
  auto both = [&](const Head &l, const Head &h) {
    write(tl, l);
    write(th, h);
  };
  switch (L.type) {
  case 0:
    switch (H.type) {
    case 0:
      // Two integers stay binary, signed and in the usual byte order. Once either has a scale,
      // both go to decimal.
      if (scales_zero)
        return both(without(L, kSizeFlags), without(H, kSizeFlags));
      return both(to_decimal(L), to_decimal(H));
    case 1:
    case 5:
      if (scales_zero)
        return both(without(L, kSizeFlags), to_binary(H));
      return both(to_decimal(L), as_decimal_head(H));
    case 2:
      // Fixed binary pulls a decimal FLOAT partner over to binary; fixed decimal below follows the
      // base of its FLOAT partner.
      return both(float_binary_of(L, H),
                  H.decimal() ? to_float_binary(H) : without(H, PLI_FLAG_HEX));
    case 7:
      return both(float_binary_of(L, H), float_binary_of(H, L));
    default:
      return;
    }
  case 1:
    switch (H.type) {
    case 1:
      return both(L, H);
    case 2:
      return both(H.decimal() ? float_decimal_of(L, H) : float_binary_of(L, H),
                  without(H, PLI_FLAG_HEX));
    case 5:
      return both(L, as_decimal_head(H));
    case 7:
      return both(float_decimal_of(L, H), float_decimal_of(H, L));
    default:
      return;
    }
  case 2:
    switch (H.type) {
    case 2:
      // With mixed bases the decimal side is converted and the binary side keeps its precision.
      return both(L.decimal() && !H.decimal() ? to_float_binary(L) : without(L, PLI_FLAG_HEX),
                  H.decimal() && !L.decimal() ? to_float_binary(H) : without(H, PLI_FLAG_HEX));
    case 5:
    case 7:
      return both(without(L, PLI_FLAG_HEX),
                  L.decimal() ? float_decimal_of(H, L) : float_binary_of(H, L));
    default:
      return;
    }
  case 5:
    if (H.type == 5)
      return both(as_decimal_head(L), as_decimal_head(H));
    if (H.type == 7)
      return both(float_decimal_of(L, H), float_decimal_of(H, L));
    return;
  case 7:
    if (H.type == 7)
      return both(float_decimal_of(L, H), float_decimal_of(H, L));
    return;
  default:
    ORXPERNP();
    return;
  }
}

} // extern "C"
