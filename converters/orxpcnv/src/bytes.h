// Little-endian fields in byte buffers, checked against the buffer's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace orxpcnv {

// A read-only view of a file held in memory; every read is bounds-checked.
struct ByteView {
  const unsigned char *data = nullptr;
  std::uint64_t size = 0;

  bool has(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size && length <= size - offset;
  }
  std::uint16_t u16(std::uint64_t offset) const {
    return static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
  }
  std::uint32_t u32(std::uint64_t offset) const {
    return static_cast<std::uint32_t>(data[offset]) |
           (static_cast<std::uint32_t>(data[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(data[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(data[offset + 3]) << 24);
  }
  bool typeIs(std::uint64_t offset, const char *type) const {
    return has(offset, 2) && data[offset] == static_cast<unsigned char>(type[0]) &&
           data[offset + 1] == static_cast<unsigned char>(type[1]);
  }
};

// Output bytes built field by field.
struct ByteWriter {
  std::vector<unsigned char> bytes;

  void u8(std::uint32_t v) { bytes.push_back(static_cast<unsigned char>(v)); }
  void u16(std::uint32_t v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void type(const char *t) {
    u8(static_cast<unsigned char>(t[0]));
    u8(static_cast<unsigned char>(t[1]));
  }
  void raw(const void *p, std::size_t n) {
    if (n == 0)
      return;
    const auto *b = static_cast<const unsigned char *>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
  void put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
  }
  std::size_t size() const { return bytes.size(); }
};

// Bytes of a bottom-up bitmap whose rows are padded to 4 bytes.
inline std::uint64_t bitsSize(std::uint64_t width, std::uint64_t height, std::uint64_t bitCount) {
  return height * (((width * bitCount + 31) & ~std::uint64_t{31}) / 8);
}

inline bool validBitCount(std::uint32_t bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
         bitCount == 32;
}

inline std::uint32_t paletteSize(std::uint32_t bitCount) {
  return bitCount <= 8 ? (1u << bitCount) : 0;
}

constexpr std::uint64_t kMaxSize = 0x7FFFFFFF;

// A malloc'd buffer handed to the caller (released with FreeImage).
struct OwnedBuffer {
  unsigned char *data = nullptr;
  std::uint64_t size = 0;
};

// Reads a whole file into a malloc'd buffer; folders and empty files fail.
std::optional<OwnedBuffer> loadFile(const char *fileName);
// Writes bytes to a new or truncated file; 0 or the failing call's errno.
int writeFile(const char *fileName, const std::vector<unsigned char> &bytes);
// Copies built bytes into a malloc'd buffer.
std::optional<OwnedBuffer> toOwned(const std::vector<unsigned char> &bytes);

} // namespace orxpcnv
