// Growable byte buffer.
#pragma once

#include <cstdint>
#include <memory>

class CUL_Buffer {
public:
  CUL_Buffer();
  explicit CUL_Buffer(uint32_t capacity);
  CUL_Buffer(uint32_t length, uint8_t fill);
  // An empty buffer when the pointer is null or the count is 0.
  CUL_Buffer(const void *bytes, uint32_t count);
  CUL_Buffer(const CUL_Buffer &other);
  ~CUL_Buffer();

  CUL_Buffer &operator=(const CUL_Buffer &other);
  bool operator==(const CUL_Buffer &other) const;

  // Nothing when the pointer is null.
  void assign(const void *bytes, uint32_t count);
  // When the capacity is below n, it becomes exactly n.
  void reserve(uint32_t n);
  void append(const CUL_Buffer &other);
  // Nothing when the pointer is null, the count is 0 or the offset is past the length.
  // The bytes may lie inside this buffer.
  void write_at(const void *bytes, uint32_t count, uint32_t offset);
  void write_at(const CUL_Buffer &other, uint32_t offset);

  const uint8_t *bytes() const { return bytes_.get(); }
  uint8_t *bytes() { return bytes_.get(); }
  uint32_t capacity() const { return capacity_; }
  uint32_t length() const { return length_; }

private:
  // Grows to exactly n bytes and hands back the old storage, so a source that
  // lies in it can still be copied from.
  std::unique_ptr<uint8_t[]> grow(uint32_t n);

  std::unique_ptr<uint8_t[]> bytes_;
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
};
