// The address block of _debug_attach: host address at 0, port at 4.
#pragma once

#include <arpa/inet.h>

#include <cstdint>
#include <cstring>

struct Block {
  unsigned char bytes[8];
};

inline Block block(const char *address, uint32_t port) {
  Block b{};
  uint32_t a = inet_addr(address);
  std::memcpy(b.bytes, &a, 4);
  std::memcpy(b.bytes + 4, &port, 4);
  return b;
}
