// The registers window's rows as its window dump gives them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

// The EIP row of a registers window's dump, 0 when it has none.
inline uint32_t eipRowOf(const std::string &dump) {
  const std::string row = "item \"EIP\t";
  const size_t at = dump.find(row);
  return at == std::string::npos
             ? 0
             : static_cast<uint32_t>(std::strtoul(dump.c_str() + at + row.size(), nullptr, 16));
}
