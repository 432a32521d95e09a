// Numbers and character constants of the preprocessor (C89 widths: int and long are 32 bits).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orx::pp {

enum class PpNumType {
  Int,
  Long,
  LongLong,
  UInt,
  ULong,
  ULongLong,
  Float,
  Double,
  LongDouble,
  Bad
};

// Messages a conversion raised: preprocessor number and its first insert.
using PpLiteralMessages = std::vector<std::pair<int, std::string>>;

struct PpNumber {
  PpNumType type = PpNumType::Bad;
  uint64_t value = 0;
  long double real = 0;
};

bool ppIsUnsigned(PpNumType t);
bool ppIs64(PpNumType t);
bool ppIsFloating(PpNumType t);
// The value of a hexadecimal digit, -1 for any other character.
int ppHexDigit(char c);

// Converts a pp-number spelling.
PpNumber ppConvertNumber(std::string_view spelling, bool longLong, PpLiteralMessages &messages);

// Converts a character constant spelling ('x' or L'x'); chars are unsigned.
PpNumber ppConvertChar(std::string_view spelling, PpLiteralMessages &messages);

} // namespace orx::pp
