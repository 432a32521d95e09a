// Pieces of the COBOL programs that the GnuCOBOL oracle tests write.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace cobtest {

using Int128 = __int128;

inline std::string integerText(Int128 v) {
  if (v == 0)
    return "0";
  const bool negative = v < 0;
  std::string s;
  for (Int128 m = negative ? -v : v; m != 0; m /= 10)
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
  return negative ? "-" + s : s;
}

// N / 10^scale as a COBOL literal.
inline std::string decimalLiteral(Int128 n, int scale) {
  const bool negative = n < 0;
  std::string digits = integerText(negative ? -n : n);
  if (scale > 0) {
    if (digits.size() <= static_cast<size_t>(scale))
      digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(scale), ".");
  }
  return negative ? "-" + digits : digits;
}

inline Int128 tenTo(int n) {
  Int128 p = 1;
  while (n-- > 0)
    p *= 10;
  return p;
}

inline std::string scaledPicture(bool isSigned, int scale) {
  std::string p = isSigned ? "S" : "";
  if (scale < 18)
    p += "9(" + std::to_string(18 - scale) + ")";
  if (scale > 0)
    p += "V9(" + std::to_string(scale) + ")";
  return p;
}

// The whole of a file the oracle program wrote.
inline std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace cobtest
