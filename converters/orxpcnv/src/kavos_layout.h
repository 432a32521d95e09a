// Kavos header blocks: a 14-byte file header followed by a 64-byte information header.
#pragma once

#include "bytes.h"

namespace orxpcnv {

struct KavosHeader {
  const char *type = "BM";
  std::int32_t hotspotX = 0;
  std::int32_t hotspotY = 0;
  std::uint32_t bitsOffset = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t planes = 1;
  std::uint32_t bitCount = 1;
  std::uint32_t bitsSize = 0;
  std::uint32_t coloursUsed = 0;
  std::uint32_t coloursImportant = 0;
};

constexpr std::uint32_t kKavosHeaderSize = 78; // file header and 64-byte information header
constexpr std::uint32_t kArrayHeaderSize = 14;

// Writes the 78 bytes; returns the position of the bits-offset field.
inline std::size_t writeKavosHeader(ByteWriter &w, const KavosHeader &h) {
  w.type(h.type);
  w.u32(kKavosHeaderSize);
  w.u16(static_cast<std::uint32_t>(h.hotspotX) & 0xFFFF);
  w.u16(static_cast<std::uint32_t>(h.hotspotY) & 0xFFFF);
  std::size_t offsetField = w.size();
  w.u32(h.bitsOffset);
  w.u32(64);
  w.u32(h.width);
  w.u32(h.height);
  w.u16(h.planes);
  w.u16(h.bitCount);
  w.u32(0); // compression
  w.u32(h.bitsSize);
  w.u32(0);
  w.u32(0);
  w.u32(h.coloursUsed);
  w.u32(h.coloursImportant);
  w.zeros(24);
  return offsetField;
}

// Writes a "BA" array header; returns the position of the next-entry field.
inline std::size_t writeArrayHeader(ByteWriter &w, std::uint32_t displayWidth,
                                    std::uint32_t displayHeight) {
  w.type("BA");
  w.u32(92);
  std::size_t nextField = w.size();
  w.u32(0);
  w.u16(displayWidth & 0xFFFF);
  w.u16(displayHeight & 0xFFFF);
  return nextField;
}

inline void writeTable(ByteWriter &w, const void *table, std::uint32_t entries) {
  const auto *t = static_cast<const unsigned char *>(table);
  for (std::uint32_t i = 0; i < entries; ++i) {
    if (t != nullptr)
      w.raw(t + 4 * i, 4);
    else
      w.zeros(4);
  }
}

// Conversions of Windows files into Kavos files held in memory.
std::optional<std::vector<unsigned char>> windowsBitmapToKavos(const ByteView &file);
std::optional<std::vector<unsigned char>> windowsIconToKavos(const ByteView &file, bool icon);

} // namespace orxpcnv
