// Text helpers of the type tests.
#pragma once

#include <algorithm>
#include <string>

namespace orx::fe::testing {

// The text without its blanks (type texts are compared so against the compiler's).
inline std::string noBlanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

} // namespace orx::fe::testing
