/*
 * Keeps bytes in one block with a separate length and capacity, growing to exactly the size needed
 * with no spare room. Assignments and writes go through grow, which returns the replaced storage.
 * The caller holds it until its copy is done, so the source may lie in the buffer being grown.
 */
#include "cul/cul_buffer.hpp"

#include <cstring>

CUL_Buffer::CUL_Buffer() = default;

// Only sets room aside: the length stays 0 and the bytes are uninitialised.
CUL_Buffer::CUL_Buffer(uint32_t capacity) : capacity_(capacity) {
  if (capacity_ != 0)
    bytes_ = std::make_unique_for_overwrite<uint8_t[]>(capacity_);
}

CUL_Buffer::CUL_Buffer(uint32_t length, uint8_t fill) : capacity_(length), length_(length) {
  if (length_ == 0)
    return;
  bytes_ = std::make_unique_for_overwrite<uint8_t[]>(length_);
  std::memset(bytes_.get(), fill, length_);
}

CUL_Buffer::CUL_Buffer(const void *bytes, uint32_t count) {
  if (bytes == nullptr || count == 0)
    return;
  bytes_ = std::make_unique_for_overwrite<uint8_t[]>(count);
  std::memcpy(bytes_.get(), bytes, count);
  capacity_ = length_ = count;
}

CUL_Buffer::CUL_Buffer(const CUL_Buffer &other) : CUL_Buffer(other.bytes(), other.length_) {}

CUL_Buffer::~CUL_Buffer() = default;

CUL_Buffer &CUL_Buffer::operator=(const CUL_Buffer &other) {
  if (this != &other)
    assign(other.bytes(), other.length_);
  return *this;
}

bool CUL_Buffer::operator==(const CUL_Buffer &other) const {
  if (length_ != other.length_)
    return false;
  // Capacity plays no part in equality. The length test keeps memcmp away from the null pointers
  // of empty buffers.
  return length_ == 0 || std::memcmp(bytes_.get(), other.bytes_.get(), length_) == 0;
}

std::unique_ptr<uint8_t[]> CUL_Buffer::grow(uint32_t n) {
  if (capacity_ >= n)
    return nullptr;
  auto fresh = std::make_unique_for_overwrite<uint8_t[]>(n);
  if (length_ != 0)
    std::memcpy(fresh.get(), bytes_.get(), length_);
  capacity_ = n;
  bytes_.swap(fresh);
  // After the swap this is the old storage; null means nothing was replaced.
  return fresh;
}

void CUL_Buffer::reserve(uint32_t n) { grow(n); }

void CUL_Buffer::assign(const void *bytes, uint32_t count) {
  if (bytes == nullptr)
    return;
  // With length 0, grow skips copying contents that are about to be overwritten.
  length_ = 0;
  auto old = grow(count);
  length_ = count;
  if (count != 0)
    std::memmove(bytes_.get(), bytes, count);
}

void CUL_Buffer::append(const CUL_Buffer &other) {
  if (other.length_ == 0)
    return;
  write_at(other.bytes(), other.length_, length_);
}

void CUL_Buffer::write_at(const void *bytes, uint32_t count, uint32_t offset) {
  if (bytes == nullptr || count == 0 || offset > length_)
    return;
  std::unique_ptr<uint8_t[]> old;
  // The length only ever goes up here: with length 10, 4 bytes at offset 8 make it 12, while 4
  // bytes at offset 2 leave it at 10.
  if (uint64_t(offset) + count > length_) {
    old = grow(offset + count);
    length_ = offset + count;
  }
  std::memmove(bytes_.get() + offset, bytes, count);
}

void CUL_Buffer::write_at(const CUL_Buffer &other, uint32_t offset) {
  write_at(other.bytes(), other.length_, offset);
}
