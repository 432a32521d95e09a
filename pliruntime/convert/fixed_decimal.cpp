// FIXED DECIMAL moves and conversions to and from FIXED BINARY and FLOAT.
#include "internal.h"

#include <charconv>
#include <cmath>

using namespace pli;

namespace {

// Moves packed decimal fields between precisions and scales, and converts them to and from binary
// integers and floating point. A decimal move works on a digit array whose element 0 is the least
// significant. Decimal to float first tries one native operation and otherwise builds a
// PLI_BCD_WORK record; float to decimal first tries the shortest digits and otherwise calls
// pliFloatToBcd. The integer conversions are built on these steps, with a direct reading of the
// packed bytes for unscaled targets of up to 31 bits.
constexpr PLI_DESCRIPTOR kFloatDec17 = {{PLI_TYPE_FLOAT, 0x16, 17, 0x80}};
constexpr PLI_DESCRIPTOR kFloatDec33 = {{PLI_TYPE_FLOAT, 0x16, 33, 0x80}};
constexpr PLI_DESCRIPTOR kExtendedTemp = {{PLI_TYPE_FLOAT, 0x12, 54, 0x80}};
constexpr PLI_DESCRIPTOR kFixedBin31 = {{PLI_TYPE_FIXED_BIN, 0, 31, 0x80}};

const uint8_t *bytes(const void *p) { return static_cast<const uint8_t *>(p); }

void move_decimal(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                  const PLI_DESCRIPTOR *td) {
  int p1 = sd->arith.precision;
  int p2 = td->arith.precision;
  int sl = packed_length(p1);
  int tl = packed_length(p2);
  const uint8_t *s = bytes(source);
  // A positive k puts k zeros in at the low end, a negative one drops -k low digits without
  // rounding. 12.34 going to scale 1 gives k = -1, and digits 4,3,2,1 become 3,2,1, that is 12.3.
  int k = scale_of(td) - scale_of(sd);
  Digits src, shifted;
  digits_from_packed(s, sl, src);
  shifted.n = 0;
  if (k >= 0) {
    for (int i = 0; i < k && shifted.n < kMaxDigits; ++i)
      shifted.d[shifted.n++] = 0;
    for (int i = 0; i < src.n && shifted.n < kMaxDigits; ++i)
      shifted.d[shifted.n++] = src.d[i];
  } else {
    for (int i = -k; i < src.n; ++i)
      shifted.d[shifted.n++] = src.d[i];
  }
  bool lost = false;
  // High digits count as lost only when they are not zero: 00123 fits precision 3 without a
  // signal, while 1234 signals and goes on as 234 if ORXPERSI returns.
  for (int i = p2; i < shifted.n; ++i)
    if (shifted.d[i] != 0)
      lost = true;
  if (lost && !(td->arith.flags & PLI_FLAG_NO_SIZE))
    ORXPERSI();
  if (shifted.n > p2)
    shifted.n = p2;
  // The source's sign nibble is passed on as it stands, even if truncation left only zeros. It is
  // read before the target is written, which matters when both are the same storage.
  uint8_t sign = s[sl - 1] & 0xF;
  digits_to_packed(shifted, static_cast<uint8_t *>(target), tl, sign);
}

// Reads two digits from each full byte and one from the last, whose low nibble is the sign:
// precision 5 with bytes 12 34 5C gives 1234, then 12345. The sum is unsigned, so larger values
// wrap modulo 2^32 without a signal; packed_int_checked adds the range test.
int32_t packed_int4(const void *field, int32_t precision) {
  const uint8_t *p = bytes(field);
  int full = precision / 2;
  uint32_t v = 0;
  for (int i = 0; i < full; ++i)
    v = v * 100u + (p[i] >> 4) * 10u + (p[i] & 0xF);
  v = v * 10u + (p[full] >> 4);
  if (negative_sign(p[full] & 0xF))
    v = 0u - v;
  return static_cast<int32_t>(v);
}

// Nine digits cannot leave the 32-bit range, so short fields skip the test. Longer ones are
// compared in packed form, before any arithmetic could wrap.
int32_t packed_int_checked(const void *field, int32_t precision) {
  if (precision <= 9)
    return packed_int4(field, precision);
  static const uint8_t kNegativeLimit[6] = {0x02, 0x14, 0x74, 0x83, 0x64, 0x8F};
  static const uint8_t kPositiveLimit[6] = {0x02, 0x14, 0x74, 0x83, 0x64, 0x7F};
  int len = packed_length(precision);
  const uint8_t *p = bytes(field);
  const uint8_t *last6 = p + len - 6;
  bool negative = negative_sign(p[len - 1] & 0xF);
  // Packed digits run from high to low, so byte order is numeric order. Both limits end in the
  // nibble F, the highest, so a field with the same digits as its limit passes whatever its sign
  // nibble is.
  bool size = std::memcmp(last6, negative ? kNegativeLimit : kPositiveLimit, 6) > 0;
  // Bytes ahead of the last six are not part of the comparison, so anything but zero there is out
  // of range too.
  for (int i = 0; i < len - 6; ++i)
    if (p[i] != 0)
      size = true;
  if (size)
    ORXPERSI();
  // Precision 11 fills exactly these six bytes. After a signal that returns, the result is their
  // value modulo 2^32.
  return packed_int4(last6, 11);
}

void work_from_packed(const void *source, const PLI_DESCRIPTOR *sd, PLI_BCD_WORK &w) {
  int len = packed_length(sd->arith.precision);
  const uint8_t *s = bytes(source);
  Digits d;
  digits_from_packed(s, len, d);
  std::memset(&w, 0, sizeof w);
  // Two digits share a byte, the less significant one in the low nibble: 123 is stored as 0x23,
  // 0x01. The record takes at most 34 digits.
  for (int i = 0; i < d.n && i < 34; ++i) {
    uint8_t &b = w.digits[i / 2];
    b = static_cast<uint8_t>(i % 2 == 0 ? (b & 0xF0) | d.d[i] : (b & 0x0F) | (d.d[i] << 4));
  }
  w.sign = negative_sign(s[len - 1] & 0xF) ? 0x80 : 0;
  // 12.34 at scale 2 becomes the digits 1234 with exponent -2.
  w.exponent = -scale_of(sd);
}

// A correctly rounded short or long result for small operands, where going
// through the extended format could round twice.
bool exact_float_result(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                        const PLI_DESCRIPTOR *td) {
  uint8_t f = td->arith.flags;
  // A complex target is refused because this path writes a single part, while ORXPCYFF also fills
  // the second.
  if (f & (PLI_FLAG_HEX | PLI_FLAG_EXTENDED | PLI_FLAG_COMPLEX))
    return false;
  int len = packed_length(sd->arith.precision);
  Digits d;
  digits_from_packed(bytes(source), len, d);
  digits_trim(d);
  int q = scale_of(sd);
  bool negative = negative_sign(bytes(source)[len - 1] & 0xF);
  uint64_t v = 0;
  for (int i = d.n - 1; i >= 0; --i)
    v = v * 10 + d.d[i];
  if (f & PLI_FLAG_LONG) {
    static constexpr double kPow[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Fifteen digits stay below 2^53 and powers of ten up to 10^22 are exact in a double, so both
    // operands are exact and the one division or multiplication rounds once. 12.5 is computed as
    // 125 / 10.
    if (d.n > 15 || q > 22 || q < -22)
      return false;
    double r = q >= 0 ? static_cast<double>(v) / kPow[q] : static_cast<double>(v) * kPow[-q];
    if (negative)
      r = -r;
    std::memcpy(target, &r, 8);
    return true;
  }
  static constexpr float kPowF[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                      1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  // The same argument for the short format: seven digits stay below 2^24, and 10^10 is the last
  // power of ten that a float holds exactly.
  if (d.n > 7 || q > 10 || q < -10)
    return false;
  float r = q >= 0 ? static_cast<float>(v) / kPowF[q] : static_cast<float>(v) * kPowF[-q];
  if (negative)
    r = -r;
  std::memcpy(target, &r, 4);
  return true;
}

void decimal_to_float(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                      const PLI_DESCRIPTOR *td) {
  // The field is checked before either path below interprets its nibbles as digits.
  check_packed(source, packed_length(sd->arith.precision));
  if (exact_float_result(source, sd, target, td))
    return;
  PLI_BCD_WORK w;
  work_from_packed(source, sd, w);
  long double x;
  pliBcdToFloat(&w, &x);
  uint8_t temp[16] = {};
  store_extended(temp, x);
  ORXPCYFF(temp, &kFloatDec17, target, td);
}

void decimal_to_fixed_bin(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                          const PLI_DESCRIPTOR *td) {
  int q1 = scale_of(sd);
  int p1 = sd->arith.precision;
  // Short route for a target that a 32-bit integer can feed without floating point.
  if (q1 >= 0 && td->arith.type == PLI_TYPE_FIXED_BIN && scale_of(td) == 0 &&
      td->arith.precision <= 31) {
    pliCheckPackedData(source, sd);
    int32_t v;
    if (q1 == 0) {
      v = packed_int_checked(source, p1);
    } else {
      uint8_t temp[32];
      // An integer field of the source's own precision; moving into it cuts the fraction, so 12.99
      // becomes 12, and no high digit can be lost.
      PLI_DESCRIPTOR integer = {
          {PLI_TYPE_FIXED_DEC, PLI_FLAG_DECIMAL, static_cast<uint8_t>(p1), 0x80}};
      ORXPCKDD(source, sd, temp, &integer);
      v = packed_int_checked(temp, p1);
    }
    // packed_int_checked tested the 32-bit range; this call tests the target's own precision.
    // 40000 passes the first and signals here for precision 15.
    ORXPCYXX(&v, &kFixedBin31, target, td);
    return;
  }
  uint8_t temp[16] = {};
  // Scaled or wider targets take a floating temporary, and decimal_to_float does the packed check
  // on this route.
  decimal_to_float(source, sd, temp, &kFloatDec17);
  ORXPCEFX(temp, &kFloatDec17, target, td);
}

// Shortest decimal digits that identify a short or long IEEE value.
bool shortest_work(const void *source, const PLI_DESCRIPTOR *sd, PLI_BCD_WORK &w) {
  uint8_t f = sd->arith.flags;
  if (f & (PLI_FLAG_HEX | PLI_FLAG_EXTENDED))
    return false;
  char text[64];
  std::to_chars_result r;
  if (f & PLI_FLAG_LONG) {
    double x;
    std::memcpy(&x, source, 8);
    if (!std::isfinite(x))
      return false;
    // Without a precision argument to_chars gives the fewest digits that read back as the same
    // value, so 0.1 yields the single digit 1 and not the long tail of its binary expansion.
    r = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific);
  } else {
    float x;
    std::memcpy(&x, source, 4);
    if (!std::isfinite(x))
      return false;
    r = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific);
  }
  *r.ptr = '\0';
  std::memset(&w, 0, sizeof w);
  const char *p = text;
  if (*p == '-') {
    w.sign = 0x80;
    ++p;
  }
  char digits[34];
  int n = 0;
  for (; *p != 'e' && *p != '\0'; ++p)
    if (*p >= '0' && *p <= '9' && n < 34)
      digits[n++] = *p;
  int e = 0;
  // from_chars accepts a minus but no leading plus, so a plus is stepped over.
  if (*p == 'e')
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, e);
  for (int k = 0; k < n; ++k) {
    // The first digit goes to the top position, 33. 12.5 prints as 1.25e+01, so 1, 2, 5 land in
    // positions 33, 32, 31 and the exponent is 1 - 33 = -32.
    int pos = 33 - k; // digit position from the least significant
    uint8_t &b = w.digits[pos / 2];
    uint8_t v = static_cast<uint8_t>(digits[k] - '0');
    b = static_cast<uint8_t>(pos % 2 == 0 ? (b & 0xF0) | v : (b & 0x0F) | (v << 4));
  }
  bool zero = true;
  for (int k = 0; k < n; ++k)
    if (digits[k] != '0')
      zero = false;
  // A zero gets exponent 0, not the -33 that the general rule would give.
  w.exponent = zero ? 0 : e - 33;
  return true;
}

void float_to_decimal(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                      const PLI_DESCRIPTOR *td) {
  PLI_BCD_WORK w;
  if (!shortest_work(source, sd, w)) {
    long double x;
    // Reached for hexadecimal and extended sources and for infinities and NaNs. Hexadecimal bytes
    // must be converted first because load_ieee reads IEEE layouts.
    if (sd->arith.flags & PLI_FLAG_HEX) {
      uint8_t temp[16] = {};
      ORXPCYFF(source, sd, temp, &kExtendedTemp);
      x = load_extended(temp);
    } else {
      x = load_ieee(source, sd);
    }
    pliFloatToBcd(&x, &w);
  }
  pliBcdToFixedDec(&w, target, td);
}

void fixed_bin_to_decimal(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                          const PLI_DESCRIPTOR *td) {
  uint8_t temp[16] = {};
  // The binary scale is applied while the temporary is written, so 12 at scale 2 reaches the
  // decimal step as 3.
  ORXPCNF(source, sd, temp, &kFloatDec33);
  float_to_decimal(temp, &kFloatDec33, target, td);
}

} // namespace

extern "C" {

void ORXPCKDD(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  move_decimal(s, sd, t, td);
}
void ORXPHKDD(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  move_decimal(s, sd, t, td);
}
void ORXPCDN(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  decimal_to_fixed_bin(s, sd, t, td);
}
void ORXPHDN(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  decimal_to_fixed_bin(s, sd, t, td);
}
void ORXPCEDF(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  decimal_to_float(s, sd, t, td);
}
void ORXPHEDF(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  decimal_to_float(s, sd, t, td);
}
void ORXPCND(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  fixed_bin_to_decimal(s, sd, t, td);
}
void ORXPHND(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  fixed_bin_to_decimal(s, sd, t, td);
}
void ORXPCHFD(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  float_to_decimal(s, sd, t, td);
}
void ORXPHHFD(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_DESCRIPTOR *td) {
  float_to_decimal(s, sd, t, td);
}
int32_t ORXPCDNQ(const void *field, int32_t precision) {
  return packed_int_checked(field, precision);
}
int32_t ORXPHDNQ(const void *field, int32_t precision) {
  return packed_int_checked(field, precision);
}
// Unlike ORXPCDNQ, this entry makes no range test and gives no signal.
int32_t ORXPCDN4(const void *field, int32_t precision) { return packed_int4(field, precision); }
int32_t ORXPHDN4(const void *field, int32_t precision) { return packed_int4(field, precision); }
int32_t ORXPCDVN(const void *field, int32_t length) { return packed_valid(field, length) ? 1 : 0; }

} // extern "C"
