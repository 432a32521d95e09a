/*
 * Turns a native source operand into the value that a target of a given family and scale receives.
 * The target code is resolved by targetForm, and checkedKinds then pairs it with the source; the
 * value functions do no such check and need a kind that passed it. Integer and zoned sources are
 * shifted left by the scale and lose high digits that no longer fit, while floating sources reach
 * binary and decimal targets through scaledInteger. No state is kept between calls.
 */
#include "assign_core.hpp"

#include "qtrrlib.h"

#include <cfenv>
#include <cmath>
#include <cstring>

namespace cobol_data {

namespace {

constexpr int kDigits = 18;

// Factors 10^s: singles up to 10^10, doubles above; all exact.
constexpr float kSingleFactors[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                    1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr double kDoubleFactors[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                     1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// The result fits 64 bits up to exponent 19; callers here stay within 18.
constexpr uint64_t powerOf10(int exponent) {
  uint64_t p = 1;
  for (int i = 0; i < exponent; ++i)
    p *= 10;
  return p;
}

// A run-time conversion returns the address of its result, which need not be the buffer it was
// given. Dropping this copy would lose the result in that case, and the test avoids copying an
// array onto itself.
template <size_t N> void copyFrom(std::array<unsigned char, N> &out, const void *converted) {
  if (converted != out.data())
    std::memcpy(out.data(), converted, N);
}

// Any kind other than the two binary ones is read as 18 zoned bytes, so floating sources must be
// handled before this call.
Packed18 integerToPacked(SourceKind kind, const void *data) {
  Packed18 p{};
  if (kind == SourceKind::Unsigned)
    copyFrom(p, _qtrcBCD_CONV_Uns8_To_Pckd(readUnsigned(data), p.data(), kDigits));
  else if (kind == SourceKind::Signed)
    copyFrom(p, _qtrcBCD_CONV_Int8_To_Pckd(readSigned(data), p.data(), kDigits));
  else
    copyFrom(p, _qtrcBCD_CONV_ZndTO_To_Pckd(data, p.data(), kDigits, kDigits));
  return p;
}

Packed18 int64ToPacked(int64_t value) {
  Packed18 p{};
  copyFrom(p, _qtrcBCD_CONV_Int8_To_Pckd(value, p.data(), kDigits));
  return p;
}

// Unsigned wraparound gives 2^63 for the smallest signed value, where a signed negation would
// overflow.
uint64_t negated(uint64_t v) { return 0 - v; }

} // namespace

// Sources are accepted by base code alone: 150 is taken, but 152, a signed item with two decimals,
// is refused.
SourceKind sourceKind(uint16_t code) {
  switch (code) {
  case COBT_BINARY_UNSIGNED:
    return SourceKind::Unsigned;
  case COBT_BINARY_SIGNED:
    return SourceKind::Signed;
  case COBT_ZONED:
    return SourceKind::Zoned;
  case COBT_FLOAT_SHORT:
    return SourceKind::Short;
  case COBT_FLOAT_LONG:
    return SourceKind::Long;
  case COBT_ALPHANUMERIC:
    return SourceKind::Text;
  default:
    return SourceKind::Refused;
  }
}

TargetForm targetForm(uint16_t code, bool packedTaken) {
  struct Run {
    uint16_t base;
    TargetFamily family;
  };
  static constexpr Run kRuns[] = {{COBT_ZONED, TargetFamily::Zoned},
                                  {COBT_BINARY_UNSIGNED, TargetFamily::Unsigned},
                                  {COBT_BINARY_SIGNED, TargetFamily::Signed},
                                  {COBT_PACKED, TargetFamily::Packed}};
  switch (code) {
  case COBT_ALPHANUMERIC:
    return {TargetFamily::Text, 0};
  case COBT_ALPHANUMERIC_JUST:
    return {TargetFamily::JustifiedText, 0};
  case COBT_FLOAT_SHORT:
    return {TargetFamily::Short, 0};
  case COBT_FLOAT_LONG:
    return {TargetFamily::Long, 0};
  default:
    break;
  }
  for (const Run &run : kRuns) {
    // Each run covers its base plus scales 0 to 18, so 152 gives Signed with scale 2, and 169 lies
    // in no run and is refused.
    if (code < run.base || code > run.base + kDigits)
      continue;
    if (run.family == TargetFamily::Packed && !packedTaken)
      break;
    return {run.family, code - run.base};
  }
  return {TargetFamily::Refused, 0};
}

// The target is judged first, so a pair with both sides wrong returns 2, and kind is then left
// unset.
uint16_t checkedKinds(const TargetForm &form, uint16_t sourceCode, SourceKind &kind) {
  if (form.family == TargetFamily::Refused)
    return 2;
  kind = sourceKind(sourceCode);
  const bool textTarget =
      form.family == TargetFamily::Text || form.family == TargetFamily::JustifiedText;
  return kind != SourceKind::Refused && (kind == SourceKind::Text) == textTarget ? 0 : 1;
}

double floatSource(SourceKind kind, const void *data) {
  if (kind == SourceKind::Short) {
    float f = 0;
    std::memcpy(&f, data, sizeof f);
    return f;
  }
  double d = 0;
  std::memcpy(&d, data, sizeof d);
  return d;
}

// Integers go straight to single, because a stop at double could round twice and give a different
// last bit. A Long source is already a double and is rounded once in the default case.
float singleOf(SourceKind kind, const void *data) {
  switch (kind) {
  case SourceKind::Unsigned:
    return static_cast<float>(readUnsigned(data));
  case SourceKind::Signed:
    return static_cast<float>(readSigned(data));
  case SourceKind::Zoned:
    return static_cast<float>(zonedInteger(data));
  case SourceKind::Short: {
    float f = 0;
    std::memcpy(&f, data, sizeof f);
    return f;
  }
  default:
    return static_cast<float>(floatSource(kind, data));
  }
}

double doubleOf(SourceKind kind, const void *data) {
  switch (kind) {
  case SourceKind::Unsigned:
    return static_cast<double>(readUnsigned(data));
  case SourceKind::Signed:
    return static_cast<double>(readSigned(data));
  case SourceKind::Zoned:
    return static_cast<double>(zonedInteger(data));
  default:
    return floatSource(kind, data);
  }
}

int64_t scaledInteger(double x, int scale) {
  // Clears the exception flags and holds back traps; the restore at the end then discards whatever
  // flags the scaling and truncation raised.
  std::fenv_t saved;
  std::feholdexcept(&saved);
  volatile double v = x;
  if (scale >= 1 && scale <= 10)
    v = v * static_cast<double>(kSingleFactors[scale]);
  else if (scale >= 11 && scale <= 18)
    v = v * kDoubleFactors[scale];
  // Adding half before truncation rounds away from zero: 1.25 at scale 1 becomes 12.5, then 13.0,
  // then 13, and -1.25 gives -13.
  v = std::isless(v, 0.0) ? v - 0.5 : v + 0.5;
  int64_t n = INT64_MIN;
  const double t = v;
  // The upper bound is exclusive because 2^63 itself does not fit. A NaN fails both tests without
  // raising an exception, so n keeps its preset minimum and the cast is never reached with a value
  // it cannot represent.
  if (std::isgreaterequal(t, -9223372036854775808.0) && std::isless(t, 9223372036854775808.0))
    n = static_cast<int64_t>(t);
  std::fesetenv(&saved);
  return n;
}

// Floating sources are handled first, so the rule that scale 18 leaves no integer digits does not
// touch them: 0.5 at scale 18 still gives 5 * 10^17.
uint64_t binaryTargetValue(SourceKind kind, const void *data, int scale, bool unsignedTarget) {
  if (isFloatSource(kind)) {
    const int64_t n = scaledInteger(floatSource(kind, data), scale);
    const auto bits = static_cast<uint64_t>(n);
    return unsignedTarget && n < 0 ? negated(bits) : bits;
  }
  if (scale >= kDigits)
    return 0;
  uint64_t magnitude = 0;
  bool negative = false;
  if (kind == SourceKind::Unsigned) {
    magnitude = readUnsigned(data);
    // At scale 0 the value passes unreduced, so binary values of 19 or 20 digits survive; the cut
    // to 18 digits applies from scale 1.
    if (scale == 0)
      return magnitude;
  } else {
    const int64_t v = kind == SourceKind::Signed ? readSigned(data) : zonedInteger(data);
    if (scale == 0)
      return unsignedTarget && v < 0 ? negated(static_cast<uint64_t>(v)) : static_cast<uint64_t>(v);
    negative = v < 0;
    magnitude = negative ? negated(static_cast<uint64_t>(v)) : static_cast<uint64_t>(v);
  }
  // The low 18 - s digits become the integer digits; the product stays below
  // 10^18.
  const uint64_t n = magnitude % powerOf10(kDigits - scale) * powerOf10(scale);
  // For -1234567 at scale 2, n is 123456700; a signed target gets its two's complement and an
  // unsigned one the magnitude.
  return negative && !unsignedTarget ? negated(n) : n;
}

Zoned18 zonedTargetValue(SourceKind kind, const void *data, int scale) {
  Zoned18 z{};
  if (isFloatSource(kind)) {
    const Packed18 p = int64ToPacked(scaledInteger(floatSource(kind, data), scale));
    copyFrom(z, _qtrcBCD_CONV_Pckd_To_ZndTO(p.data(), z.data(), kDigits, kDigits));
    return z;
  }
  if (scale >= kDigits) {
    z.fill('0');
    return z;
  }
  if (kind == SourceKind::Zoned) {
    // Without a shift the source bytes are copied as they are, sign and digits unchanged.
    if (scale == 0) {
      std::memcpy(z.data(), data, z.size());
      return z;
    }
    unsigned char shifted[kDigits + kDigits]; // up to 35 digits
    // The shift widens the field to 18 + scale digits, and the next conversion narrows it to 18.
    // At scale 2 the top two of the original digits fall away.
    const void *s = _qtrcBCD_SHFD_ZndTO_Left(data, shifted, kDigits + scale, kDigits, scale);
    copyFrom(z, _qtrcBCD_CONV_ZndTO_To_ZndTO(s, z.data(), kDigits, kDigits + scale));
    return z;
  }
  const Packed18 p = integerToPacked(kind, data);
  if (scale == 0) {
    copyFrom(z, _qtrcBCD_CONV_Pckd_To_ZndTO(p.data(), z.data(), kDigits, kDigits));
    return z;
  }
  unsigned char shifted[kDigits]; // 35 digits take 18 bytes
  const void *s = _qtrcBCD_SHFD_Pckd_Left(p.data(), shifted, kDigits + scale, kDigits, scale);
  copyFrom(z, _qtrcBCD_CONV_Pckd_To_ZndTO(s, z.data(), kDigits, kDigits + scale));
  return z;
}

Packed18 packedTargetValue(SourceKind kind, const void *data, int scale) {
  if (isFloatSource(kind))
    return int64ToPacked(scaledInteger(floatSource(kind, data), scale));
  // No integer digit remains at scale 18, so the answer is packed zero with the plus sign C in the
  // last half byte.
  if (scale >= kDigits)
    return Packed18{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0C};
  const Packed18 p = integerToPacked(kind, data);
  if (scale == 0)
    return p;
  Packed18 shifted{};
  // Shifts within 18 digits in one step, unlike the zoned path, which widens first.
  copyFrom(shifted, _qtrcBCD_SHFD_Pckd_Left(p.data(), shifted.data(), kDigits, kDigits, scale));
  return shifted;
}

TextField textField(const CobItemDesc *desc, const void *data) {
  // An empty field keeps the unshifted data pointer with length 0, whereas textOf returns null.
  if (desc->length <= 0)
    return {static_cast<const unsigned char *>(data), 0};
  const int64_t offset = static_cast<int64_t>(desc->start) - 1;
  return {static_cast<const unsigned char *>(data) + offset, static_cast<uint32_t>(desc->length)};
}

} // namespace cobol_data
