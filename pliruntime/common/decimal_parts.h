// Working descriptors and deliveries shared by the FIXED DECIMAL arithmetic
// of the evaluator and the COMPLEX FIXED DECIMAL routines.
#pragma once

#include "internal.h"

namespace pli {

// Enough bytes for a packed field of 64 digits.
constexpr int kWideField = 33;

// The head of base with another precision and scale (type and flags kept,
// the complex flag dropped: the descriptor of one part).
inline PLI_DESCRIPTOR working(const PLI_DESCRIPTOR *base, int precision, int scale) {
  PLI_DESCRIPTOR d = *base;
  d.arith.flags = static_cast<uint8_t>(d.arith.flags & ~PLI_FLAG_COMPLEX);
  d.arith.precision = static_cast<uint8_t>(precision);
  d.arith.scale = static_cast<uint8_t>(scale + 128);
  return d;
}

inline PLI_DESCRIPTOR part_of(const PLI_DESCRIPTOR *d) {
  return working(d, d->arith.precision, scale_of(d));
}

// Address of part index (0 real, 1 imaginary) of a FIXED DECIMAL value.
inline const uint8_t *decimal_part(const void *value, const PLI_DESCRIPTOR *d, int index) {
  return static_cast<const uint8_t *>(value) + index * packed_length(d->arith.precision);
}
inline uint8_t *decimal_part(void *value, const PLI_DESCRIPTOR *d, int index) {
  return static_cast<uint8_t *>(value) + index * packed_length(d->arith.precision);
}

// Converts a field of the given precision and scale into part index of the
// target (SIZE unless the target has the no-SIZE flag); a scale beyond the
// descriptor's range is first brought to the nearest end of it.
void deliver_decimal(const void *field, int precision, int scale, void *target,
                     const PLI_DESCRIPTOR *td, int index);

} // namespace pli
