// What the native and host assignments share: the source forms and the value
// each decimal or binary target receives.
#pragma once

#include "cobol_data.h"
#include "decimal_method.hpp"

#include <array>
#include <cstdint>

namespace cobol_data {

using Zoned18 = std::array<unsigned char, 18>;

// Source kinds: the numeric ones in the order 100, 150, 50, 20, 30, then text.
enum class SourceKind { Unsigned, Signed, Zoned, Short, Long, Text, Refused };

SourceKind sourceKind(uint16_t code);
inline bool isFloatSource(SourceKind kind) {
  return kind == SourceKind::Short || kind == SourceKind::Long;
}

// Target families of the normalised code; packed items only natively.
enum class TargetFamily {
  Text,
  JustifiedText,
  Short,
  Long,
  Zoned,
  Unsigned,
  Signed,
  Packed,
  Refused
};
struct TargetForm {
  TargetFamily family;
  int scale;
};
TargetForm targetForm(uint16_t code, bool packedTaken);

// The return code of the checks both assignments make: 2 for a refused target,
// 1 for a source the target does not take (text targets take only text, the
// others only numbers), else 0 with the source's KIND.
uint16_t checkedKinds(const TargetForm &form, uint16_t sourceCode, SourceKind &kind);

// A floating source as a double: a single widened exactly.
double floatSource(SourceKind kind, const void *data);

// Rounded to the target's precision once, from any numeric source.
float singleOf(SourceKind kind, const void *data);
double doubleOf(SourceKind kind, const void *data);

// X times 10^SCALE, rounded half away from zero and truncated; -2^63 for a NaN
// or a value out of range. The floating-point environment is left as found.
int64_t scaledInteger(double x, int scale);

// The 64-bit integer a binary target of SCALE receives (the magnitude for an
// unsigned target).
uint64_t binaryTargetValue(SourceKind kind, const void *data, int scale, bool unsignedTarget);

// The native zoned value a zoned target of SCALE receives.
Zoned18 zonedTargetValue(SourceKind kind, const void *data, int scale);

// The packed value a packed target of SCALE receives.
Packed18 packedTargetValue(SourceKind kind, const void *data, int scale);

// Text operands: the field from the 1-based start position; a negative length
// is empty.
struct TextField {
  const unsigned char *bytes;
  uint32_t length;
};
TextField textField(const CobItemDesc *desc, const void *data);

} // namespace cobol_data
