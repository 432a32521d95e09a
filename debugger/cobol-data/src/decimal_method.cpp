/*
 * Compares a first operand that has no decimals with a decimal or binary second operand of a given
 * scale. The decimal path brings both to packed form, shifts the first left by the scale and asks
 * the run time for the opposite relation; values too long for 18 packed digits go to 128-bit
 * integers instead. Floating first operands take a separate path, where the second operand is
 * rounded to a double. The outcome goes to the CompareCall, whose answer only ever sets the result
 * to 1, so it must be cleared beforehand.
 */
#include "decimal_method.hpp"

#include "qtrrlib.h"

#include <cmath>
#include <cstring>

namespace cobol_data {

namespace {

constexpr int kPackedDigits = 18;
// The shifted first operand may have at most this many digits; the overflow tests from scale 13 on
// rest on it.
constexpr int kMaxAligned = 30;

// Powers 10^0 to 10^30, all well within 127 bits; an exponent outside that range would index past
// the table.
constexpr std::array<Int128, 31> kPowers = [] {
  std::array<Int128, 31> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i)
    p[i] = p[i - 1] * 10;
  return p;
}();

Int128 powerOfTen(int exponent) { return kPowers[static_cast<size_t>(exponent)]; }

Int128 magnitudeOf(Int128 v) { return v < 0 ? -v : v; }

bool isBinary(FirstKind kind) { return kind == FirstKind::Unsigned || kind == FirstKind::Signed; }

// Unsigned items are read apart so that values from 2^63 up stay positive. The kind must be one of
// the two binary ones.
Int128 binaryFirst(const CompareCall &call, FirstKind kind) {
  if (kind == FirstKind::Unsigned)
    return static_cast<Int128>(readUnsigned(call.data1));
  return readSigned(call.data1);
}

// The conversion may return an address other than the work area; the result is then brought into
// it.
void copyPacked(Packed18 &work, const void *converted) {
  if (converted != work.data())
    std::memcpy(work.data(), converted, work.size());
}

// Any kind other than the two binary ones is read as 18 zoned digits, so floating and refused
// codes must not get here.
Packed18 firstToPacked(const CompareCall &call, FirstKind kind) {
  Packed18 p{};
  switch (kind) {
  case FirstKind::Unsigned:
    copyPacked(p, _qtrcBCD_CONV_Uns8_To_Pckd(readUnsigned(call.data1), p.data(), kPackedDigits));
    break;
  case FirstKind::Signed:
    copyPacked(p, _qtrcBCD_CONV_Int8_To_Pckd(readSigned(call.data1), p.data(), kPackedDigits));
    break;
  default:
    copyPacked(p, _qtrcBCD_CONV_ZndTO_To_Pckd(call.data1, p.data(), kPackedDigits, kPackedDigits));
    break;
  }
  return p;
}

// The sign is the low half of the last byte; D and B count as minus, everything else as plus.
bool packedNegative(const Packed18 &p) {
  const int sign = p.back() & 0x0F;
  return sign == 0x0D || sign == 0x0B;
}

// True when P1 times 10^scale needs more than 30 digits.
bool alignmentOverflows(const Packed18 &p1, int scale) {
  static const Packed18 zero = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0C};
  Packed18 quotient{};
  // Shifting right by 30 - scale leaves just the digits that would pass the limit. At scale 13
  // that is a shift of 17, so one digit remains, and it is nonzero from 10^17 up.
  const void *q = _qtrcBCD_SHFD_Pckd_Right(p1.data(), quotient.data(), kPackedDigits, kPackedDigits,
                                           kMaxAligned - scale);
  return _qtrcBCD_EQU_Pckd(q, zero.data(), kPackedDigits, kPackedDigits) != 1;
}

void writeLostDigits(const CompareCall &call, FirstKind kind, int scale, int siteBase) {
  // The statement number grows by 25 per scale step: a signed first operand at scale 15 gives
  // siteBase + 4 + 50. Scales below 13 must not come here.
  const int site = siteBase + (kind == FirstKind::Signed ? 4 : 0) + 25 * (scale - 13);
  _qtrWriteERRmsg(36, 0, qtrText(call.program.name()), qtrNumber(site), qtrNoInsert());
}

// The relation of a first value that is too large for every second operand.
void answerBySign(const CompareCall &call, bool negative) {
  switch (call.relation) {
  // Such a value equals no second operand, so the result stays 0.
  case Relation::Equal:
    return;
  case Relation::Less:
    call.answer(negative);
    return;
  case Relation::Greater:
    call.answer(!negative);
    return;
  }
}

void answerExact(const CompareCall &call, Int128 left, Int128 right) {
  switch (call.relation) {
  case Relation::Equal:
    call.answer(left == right);
    return;
  case Relation::Less:
    call.answer(left < right);
    return;
  case Relation::Greater:
    call.answer(left > right);
    return;
  }
}

// Pairs where an 8-byte binary operand has 19 or 20 digits: the 18-digit packed
// values cannot hold them, so the scaled values are compared in 128 bits.
void exactMethod(const CompareCall &call, FirstKind kind, const DecimalSecond &second, int scale,
                 int siteBase) {
  // The largest product, about 1.8 * 10^19 times 10^18, stays below 2^127, so the multiplication
  // cannot overflow.
  const Int128 first = isBinary(kind) ? binaryFirst(call, kind) : zonedInteger(call.data1);
  // The message is written as on the packed path, but here the answer still comes from the exact
  // values and not from the sign alone.
  if (isBinary(kind) && scale >= 13 && magnitudeOf(first) >= powerOfTen(kMaxAligned - scale))
    writeLostDigits(call, kind, scale, siteBase);
  answerExact(call, first * powerOfTen(scale), second.integer());
}

bool beyondPacked(const CompareCall &call, FirstKind kind, const DecimalSecond &second) {
  if (second.beyondPacked())
    return true;
  // Binary first operands leave the packed path from 10^18 on; a zoned one has 18 digits and
  // cannot reach that.
  return isBinary(kind) && magnitudeOf(binaryFirst(call, kind)) >= powerOfTen(kPackedDigits);
}

// Asks whether the relation fails: Less is put as greater-or-equal. Callers take any reply but 1
// as the relation holding, so a new case here must also return the opposite question. The digit
// count of the right side comes before that of the left.
int32_t askComplement(Relation relation, const void *left, const void *right, int rightDigits,
                      int leftDigits) {
  switch (relation) {
  case Relation::Equal:
    return _qtrcBCD_NEQ_Pckd(left, right, rightDigits, leftDigits);
  case Relation::Less:
    return _qtrcBCD_GEQ_Pckd(left, right, rightDigits, leftDigits);
  case Relation::Greater:
    break;
  }
  return _qtrcBCD_LEQ_Pckd(left, right, rightDigits, leftDigits);
}

// The same questions with the sides swapped.
int32_t askMirrored(Relation relation, const void *second, const void *first) {
  // First less than second fails when second is less than or equal to first, hence LEQ for Less
  // and GEQ for Greater.
  switch (relation) {
  case Relation::Equal:
    return _qtrcBCD_NEQ_Pckd(second, first, kPackedDigits, kPackedDigits);
  case Relation::Less:
    return _qtrcBCD_LEQ_Pckd(second, first, kPackedDigits, kPackedDigits);
  case Relation::Greater:
    break;
  }
  return _qtrcBCD_GEQ_Pckd(second, first, kPackedDigits, kPackedDigits);
}

} // namespace

FirstKind numericFirstKind(uint16_t code) {
  switch (code) {
  case COBT_BINARY_UNSIGNED:
    return FirstKind::Unsigned;
  case COBT_BINARY_SIGNED:
    return FirstKind::Signed;
  case COBT_ZONED:
    return FirstKind::Zoned;
  case COBT_FLOAT_SHORT:
    return FirstKind::Short;
  case COBT_FLOAT_LONG:
    return FirstKind::Long;
  default:
    return FirstKind::Refused;
  }
}

// Copying the eight bytes lets the item lie at any address, aligned or not.
uint64_t readUnsigned(const void *data) {
  uint64_t v = 0;
  std::memcpy(&v, data, sizeof v);
  return v;
}

int64_t readSigned(const void *data) {
  int64_t v = 0;
  std::memcpy(&v, data, sizeof v);
  return v;
}

// The first byte is the most significant: 0x30 0x0C gives 48 * 256 + 12 = 12300. More than 8 bytes
// would push the leading ones out.
uint64_t readBigEndian(const void *data, int bytes) {
  const auto *p = static_cast<const unsigned char *>(data);
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v = v << 8 | p[i];
  return v;
}

void decimalMethod(const CompareCall &call, const DecimalSecond &second, int scale, int siteBase) {
  const FirstKind kind = numericFirstKind(call.code1);
  // This test must come before the packed conversion, which has room for 18 digits only.
  if (beyondPacked(call, kind, second)) {
    exactMethod(call, kind, second, scale, siteBase);
    return;
  }
  const Packed18 p1 = firstToPacked(call, kind);
  // Scale 13 is the first at which 18 digits can pass 30, since 18 + 13 = 31. The sign then
  // settles the order, because the aligned first value would exceed any 18-digit second one.
  if (scale >= 13 && alignmentOverflows(p1, scale)) {
    if (isBinary(kind))
      writeLostDigits(call, kind, scale, siteBase);
    answerBySign(call, packedNegative(p1));
    return;
  }
  Packed30 aligned{};
  const void *left = p1.data();
  int leftDigits = kPackedDigits;
  if (scale > 0) {
    // Scale 5 gives 23 digits; from scale 12 on the width stays at 30, which loses nothing once
    // the overflow test above has passed.
    leftDigits = kPackedDigits + scale < kMaxAligned ? kPackedDigits + scale : kMaxAligned;
    left = _qtrcBCD_SHFD_Pckd_Left(p1.data(), aligned.data(), leftDigits, kPackedDigits, scale);
  }
  Packed18 work{};
  const unsigned char *p2 = second.packed(work);
  call.answer(askComplement(call.relation, left, p2, kPackedDigits, leftDigits) != 1);
}

// For second operands compared without a shift. secondFirst changes only which operand is
// converted first, not the question asked. The exact path gets scale 0, so it writes no message
// and its site of 0 goes unused.
void mirroredMethod(const CompareCall &call, const DecimalSecond &second, bool secondFirst) {
  const FirstKind kind = numericFirstKind(call.code1);
  if (beyondPacked(call, kind, second)) {
    exactMethod(call, kind, second, 0, 0);
    return;
  }
  Packed18 work{};
  const unsigned char *p2 = secondFirst ? second.packed(work) : nullptr;
  const Packed18 p1 = firstToPacked(call, kind);
  if (!secondFirst)
    p2 = second.packed(work);
  call.answer(askMirrored(call.relation, p2, p1.data()) != 1);
}

void floatRelation(const CompareCall &call, double first, double second) {
  // With a NaN on either side Equal fails while Less and Greater both hold, matching the packed
  // path, where a relation holds unless its opposite is confirmed.
  const bool unordered = std::isnan(first) || std::isnan(second);
  switch (call.relation) {
  case Relation::Equal:
    call.answer(!unordered && first == second);
    return;
  case Relation::Less:
    call.answer(unordered || first < second);
    return;
  case Relation::Greater:
    call.answer(unordered || first > second);
    return;
  }
}

// Gives magnitude / 10^scale rounded once to the nearest double, so 12300 at scale 2 is exactly
// 123.0. The scale must not exceed 18.
double scaledToDouble(bool negative, uint64_t magnitude, int scale) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                       1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  double v = 0;
  if (scale <= 0 || magnitude == 0) {
    v = static_cast<double>(magnitude); // rounds to nearest, ties to even
  } else if (magnitude < (uint64_t{1} << 53)) {
    v = static_cast<double>(magnitude) / kPowers[scale]; // both exact: one rounding
  } else {
    // magnitude * 2^63 / 10^scale has more than 56 bits; round it once to 53.
    using U128 = unsigned __int128;
    // A 64-bit magnitude shifted by 63 takes at most 127 bits, so nothing is lost.
    const U128 numerator = static_cast<U128>(magnitude) << 63;
    const auto denominator = static_cast<U128>(powerOfTen(scale));
    const U128 quotient = numerator / denominator;
    const bool inexact = numerator % denominator != 0;
    int bits = 0;
    for (U128 q = quotient; q != 0; q >>= 1)
      ++bits;
    // magnitude >= 2^53 and 10^scale < 2^60 leave at least 57 bits.
    const int shift = bits > 54 ? bits - 53 : 1;
    U128 mantissa = quotient >> shift;
    const U128 low = quotient & ((U128{1} << shift) - 1);
    const U128 half = U128{1} << (shift - 1);
    // Half in the dropped bits is a true tie only if the division left no remainder; a tie goes to
    // the even mantissa, and any remainder tips it upward.
    if (low > half || (low == half && (inexact || (mantissa & 1))))
      ++mantissa;
    // The mantissa is at most 2^53 and converts exactly; the exponent takes back the 63 bits added
    // before the division.
    v = std::ldexp(static_cast<double>(static_cast<uint64_t>(mantissa)), shift - 63);
  }
  return negative ? -v : v;
}

void floatingMethod(const CompareCall &call, bool negative, uint64_t magnitude, int scale) {
  const double second = scaledToDouble(negative, magnitude, scale);
  double first = 0;
  if (call.code1 == COBT_FLOAT_SHORT) {
    float f = 0;
    std::memcpy(&f, call.data1, sizeof f);
    // A single widens exactly and keeps its own rounding error, so a single 0.1 does not equal a
    // decimal 0.1.
    first = f;
  } else {
    std::memcpy(&first, call.data1, sizeof first);
  }
  floatRelation(call, first, second);
}

void floatingMethod(const CompareCall &call, int64_t integer, int scale) {
  const bool negative = integer < 0;
  // Subtracting as unsigned gives 2^63 for the smallest integer without overflow.
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(integer) : static_cast<uint64_t>(integer);
  floatingMethod(call, negative, magnitude, scale);
}

// Goes through packed form; 18 digits stay below 10^18 and so fit a signed 64-bit integer.
int64_t zonedInteger(const void *zoned) {
  Packed18 work{};
  const void *p = _qtrcBCD_CONV_ZndTO_To_Pckd(zoned, work.data(), kPackedDigits, kPackedDigits);
  return packedInteger(p);
}

int64_t packedInteger(const void *packed) {
  int64_t v = 0;
  _qtrcBCD_CONV_Pckd_To_Int8(packed, kPackedDigits, &v);
  return v;
}

} // namespace cobol_data
