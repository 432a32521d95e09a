/*
 * Renders a bit pattern as IString text, in hexadecimal for any width and in decimal for the
 * 32-bit form.
 */
#include "cul/cul_assert.hpp"
#include "cul/unsigned_bits.hpp"

#include <istring.hpp>

#include <cstdio>
#include <vector>

IString Unsigned_Bits::to_hex_string() const {
  // The extra character holds the terminator that write_hex adds.
  std::vector<char> digits(2 * size_t(byte_count()) + 1);
  write_hex(digits.data());
  return IString(digits.data());
}

void Unsigned_Bits::print(IString &text) const {
  if (wide_) {
    cul_assert_failed("Unsigned_Bits::print not yet supported");
    return;
  }
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", value_);
  text = digits;
}
