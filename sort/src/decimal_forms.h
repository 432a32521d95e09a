// Order-preserving forms of decimal and binary integer values, shared by the filter,
// the select constants and the key encoders.
#pragma once

#include <cstdint>
#include <string>

namespace vlqn {

// The byte-comparable form of a decimal number: F0 (not negative) or 00, the digit-byte
// count (complemented when negative), then the digits packed two per byte, the last digit
// in the high half of the last byte (all complemented when negative).
std::string ComparableDecimal(bool negative, const std::string &digits);
// The comparable form of a big-endian two's-complement integer of LENGTH bytes.
std::string EncodeFixed(const uint8_t *bytes, size_t length, bool is_signed = true);
// Sign and digits of a decimal field of TYPE (packed, zoned, extlss, exttss, extlns, exttns).
void decimalDigits(int type, const uint8_t *p, size_t length, bool *negative, std::string *digits);

} // namespace vlqn
