// One stretch of a storage monitor's snapshot: a range of debuggee memory
// with its bytes, read (status 1) or unreadable (status 0, all bytes zero).
#pragma once

#include "cul/cul_buffer.hpp"
#include "idsl/address_location.hpp"

#include <cstdint>

class Memory_Block {
public:
  Memory_Block(const Location_Range &range, const CUL_Buffer &bytes, uint32_t status);

  const Location_Range &range() const { return range_; }
  const CUL_Buffer &bytes() const { return bytes_; }
  uint32_t status() const { return status_; }
  // Blocks differ when their ranges or their bytes do.
  bool operator!=(const Memory_Block &other) const;
  bool operator==(const Memory_Block &other) const { return !(*this != other); }

private:
  Location_Range range_;
  CUL_Buffer bytes_;
  uint32_t status_;
};
