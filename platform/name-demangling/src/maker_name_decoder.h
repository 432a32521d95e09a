// The decoder behind Demangle: the compiler's encoded names back to declarations.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct MakerName {
  unsigned char kind = 0; // 1 data member, 2 function, 3 member function
  std::string text;       // A::f(int,char*) const
  std::string name;       // f
  size_t length = 0;      // characters read
};

// The declaration an encoded name stands for; nothing when it is not one.
std::optional<MakerName> decodeMakerName(std::string_view encoded);
