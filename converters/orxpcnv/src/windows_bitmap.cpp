// A Windows BMP (or a bare information header with its table and bits) as a Kavos bitmap.
#include "kavos_layout.h"

namespace orxpcnv {

// Checks the whole layout first and only then writes header, colour table and bits. The copies at
// the end rely on the bounds settled by the checks (tableAt, colours, bitsAt, size), so those
// checks have to stay ahead of the writer. A refused file gives nullopt.
std::optional<std::vector<unsigned char>> windowsBitmapToKavos(const ByteView &file) {
  bool fileHeader = file.typeIs(0, "BM") || (file.has(2, 4) && file.u32(2) == file.size);
  std::uint64_t infoAt = fileHeader ? 14 : 0;
  if (fileHeader && !file.has(0, 14))
    return std::nullopt;
  if (!file.has(infoAt, 4))
    return std::nullopt;
  std::uint32_t infoSize = file.u32(infoAt);
  if ((infoSize != 12 && infoSize != 40) || !file.has(infoAt, infoSize))
    return std::nullopt;

  // Signed, so that a negative height, which marks a top-down BMP, is seen as below zero and
  // refused rather than taken for a huge size.
  std::int64_t width, height;
  std::uint32_t planes, bitCount, compression = 0, imageSize = 0, coloursUsed = 0;
  if (infoSize == 12) {
    width = file.u16(infoAt + 4);
    height = file.u16(infoAt + 6);
    planes = file.u16(infoAt + 8);
    bitCount = file.u16(infoAt + 10);
  } else {
    width = static_cast<std::int32_t>(file.u32(infoAt + 4));
    height = static_cast<std::int32_t>(file.u32(infoAt + 8));
    planes = file.u16(infoAt + 12);
    bitCount = file.u16(infoAt + 14);
    compression = file.u32(infoAt + 16);
    imageSize = file.u32(infoAt + 20);
    coloursUsed = file.u32(infoAt + 32);
  }
  if (!validBitCount(bitCount) || compression != 0 || width <= 0 || height <= 0)
    return std::nullopt;
  std::uint64_t colours = coloursUsed != 0 ? coloursUsed : paletteSize(bitCount);
  if (colours > 256 || (bitCount <= 8 && colours > paletteSize(bitCount)))
    return std::nullopt;
  // Entries have three bytes only when a file header comes before a 12-byte information header. A
  // bare header therefore has four-byte entries, and bitsAt below can step over the table with
  // colours * 4.
  std::uint64_t entrySize = fileHeader && infoSize == 12 ? 3 : 4;
  std::uint64_t tableAt = infoAt + infoSize;
  if (!file.has(tableAt, colours * entrySize))
    return std::nullopt;
  std::uint64_t bitsAt = fileHeader ? file.u32(10) : tableAt + colours * 4;
  // Keeps the subtraction for available from wrapping: with a file of 100 bytes and bitsAt at 104
  // it would come out huge.
  if (bitsAt > file.size)
    return std::nullopt;
  std::uint64_t needed =
      bitsSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), bitCount);
  std::uint64_t available = file.size - bitsAt;
  // With no stated image size, everything up to the end of the file counts as bits, trailing bytes
  // included.
  std::uint64_t size = imageSize != 0 ? imageSize : available;
  if (needed > kMaxSize || size < needed || size > available)
    return std::nullopt;

  ByteWriter w;
  KavosHeader h;
  h.type = "BM";
  h.hotspotX = static_cast<std::int32_t>(width / 2);
  h.hotspotY = static_cast<std::int32_t>(height / 2);
  h.bitsOffset = static_cast<std::uint32_t>(kKavosHeaderSize + 4 * colours);
  h.width = static_cast<std::uint32_t>(width);
  h.height = static_cast<std::uint32_t>(height);
  h.planes = planes;
  h.bitCount = bitCount;
  h.bitsSize = static_cast<std::uint32_t>(size);
  h.coloursUsed = h.coloursImportant = static_cast<std::uint32_t>(colours);
  writeKavosHeader(w, h);
  // The output entry has four bytes and a zero last byte whatever the source had. In a three-byte
  // table, entry 2 is read from tableAt + 6.
  for (std::uint64_t i = 0; i < colours; ++i) {
    w.raw(file.data + tableAt + i * entrySize, 3);
    w.u8(0);
  }
  w.raw(file.data + bitsAt, size);
  return std::move(w.bytes);
}

} // namespace orxpcnv
