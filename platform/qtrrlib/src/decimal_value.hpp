// Decimal work values of the stand-in: 128-bit integers, packed or zoned only
// at the edges.
#pragma once

#include <cstdint>

namespace qtr {

using Int128 = __int128;

// Digit counts the stand-in accepts; anything outside is clamped.
constexpr int kMaxDigits = 35;

int clampDigits(int32_t digits);
Int128 powerOfTen(int exponent); // exponent 0..38

// Any byte gives a defined value: a digit half-byte above 9 counts modulo 10,
// sign half-bytes 0xB and 0xD are minus, every other one plus.
Int128 readPacked(const void *source, int digits);
void writePacked(void *target, int digits, Int128 value);
// Zoned: digit from the low half of each byte (modulo 10), minus when the last
// byte's zone is 0x7.
Int128 readZoned(const void *source, int digits);
void writeZoned(void *target, int digits, Int128 value);

} // namespace qtr
