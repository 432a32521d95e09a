#include "idsl/memory_block.hpp"

Memory_Block::Memory_Block(const Location_Range &range, const CUL_Buffer &bytes, uint32_t status)
    : range_(range), bytes_(bytes), status_(status) {}

bool Memory_Block::operator!=(const Memory_Block &other) const {
  if (this == &other)
    return false;
  return !(range_ == other.range_) || !(bytes_ == other.bytes_);
}
