// Reading Kavos images with every offset and size checked against the buffer.
#include "kavos_reader.h"

#include <algorithm>

namespace orxpcnv {

namespace {

// Turns a Kavos file held in memory into image records without copying pixels: colour tables are
// copied, while header and bit pointers refer to the caller's buffer, which must stay allocated as
// long as the records are used. kavosForm comes first, as the 12 or 64 it returns is the infoSize
// that readKavos needs. readKavos then takes a single image or walks an array chain, and readOne
// picks the bitmap or the icon and pointer reader. These parse both header sizes into the same
// Info and check tables and bits against the buffer. A failure can leave records partly filled, so
// the caller has to clear them.
struct Info {
  std::uint32_t type0 = 0, type1 = 0;
  std::int32_t hotspotX = 0, hotspotY = 0;
  std::uint64_t bitsOffset = 0;
  std::int64_t width = 0, height = 0;
  std::uint32_t planes = 0, bitCount = 0, imageSize = 0, coloursUsed = 0;
  std::uint64_t tableAt = 0;
  std::uint64_t entrySize = 0;
};

// Reads the file header and information header at AT.
std::optional<Info> readInfo(const ByteView &f, std::uint64_t at, std::uint32_t infoSize) {
  // The range test must stay first, since the size field at AT + 14 may otherwise lie past the end
  // of the buffer.
  if (!f.has(at, 14ull + infoSize) || f.u32(at + 14) != infoSize)
    return std::nullopt;
  Info info;
  info.type0 = f.data[at];
  info.type1 = f.data[at + 1];
  // Hotspots are signed 16-bit values, so 0xFFFF is read as -1.
  info.hotspotX = static_cast<std::int16_t>(f.u16(at + 6));
  info.hotspotY = static_cast<std::int16_t>(f.u16(at + 8));
  info.bitsOffset = f.u32(at + 10);
  std::uint64_t i = at + 14;
  // The short header has 16-bit dimensions and 3-byte table entries, but no image size or
  // used-colour count. Those two stay 0, which makes bitsFit compute the size and the readers take
  // the full palette.
  if (infoSize == 12) {
    info.width = f.u16(i + 4);
    info.height = f.u16(i + 6);
    info.planes = f.u16(i + 8);
    info.bitCount = f.u16(i + 10);
    info.entrySize = 3;
  } else {
    info.width = static_cast<std::int32_t>(f.u32(i + 4));
    info.height = static_cast<std::int32_t>(f.u32(i + 8));
    info.planes = f.u16(i + 12);
    info.bitCount = f.u16(i + 14);
    if (f.u32(i + 16) != 0) // compressed bits are not supported
      return std::nullopt;
    info.imageSize = f.u32(i + 20);
    info.coloursUsed = f.u32(i + 32);
    info.entrySize = 4;
  }
  // Negative dimensions are refused as well as zero, because bitsFit casts both to unsigned.
  if (!validBitCount(info.bitCount) || info.width <= 0 || info.height <= 0)
    return std::nullopt;
  info.tableAt = i + infoSize;
  return info;
}

bool hasType(const Info &info, const char *type) {
  return info.type0 == static_cast<unsigned char>(type[0]) &&
         info.type1 == static_cast<unsigned char>(type[1]);
}

// Copies ENTRIES table entries (widened to 4 bytes) when they lie in the buffer.
bool copyTable(const ByteView &f, const Info &info, std::uint64_t entries, unsigned char *table) {
  // Sixteen 3-byte entries need 48 bytes of the file but fill 64 bytes of TABLE, so the caller
  // must bound ENTRIES by the room in TABLE.
  if (!f.has(info.tableAt, entries * info.entrySize))
    return false;
  for (std::uint64_t e = 0; e < entries; ++e) {
    const unsigned char *src = f.data + info.tableAt + e * info.entrySize;
    table[4 * e] = src[0];
    table[4 * e + 1] = src[1];
    table[4 * e + 2] = src[2];
    table[4 * e + 3] = info.entrySize == 4 ? src[3] : 0;
  }
  return true;
}

// The bits of an image: the header's size when given, else computed; both must fit.
std::optional<std::uint64_t> bitsFit(const ByteView &f, const Info &info) {
  std::uint64_t needed = bitsSize(static_cast<std::uint64_t>(info.width),
                                  static_cast<std::uint64_t>(info.height), info.bitCount);
  std::uint64_t size = info.imageSize != 0 ? info.imageSize : needed;
  // A header may state less than its dimensions need. Requiring the larger of the two to fit keeps
  // code that goes by the dimensions inside the buffer, though the stated size is what gets
  // returned.
  if (needed > kMaxSize || size > kMaxSize || !f.has(info.bitsOffset, std::max(size, needed)))
    return std::nullopt;
  return size;
}

bool readBitmap(const ByteView &f, std::uint64_t at, std::uint32_t infoSize, unsigned char *start,
                ImageRecord &r) {
  auto info = readInfo(f, at, infoSize);
  if (!info || !hasType(*info, "BM"))
    return false;
  std::uint32_t colours = paletteSize(info->bitCount);
  std::uint64_t entries = colours;
  if (info->coloursUsed != 0) {
    if (info->coloursUsed > 256)
      return false;
    // With a palette of 16 and 10 colours used, 10 entries are copied while colourCount still
    // becomes 16. The other six keep what the record held before.
    entries = std::min<std::uint64_t>(entries, info->coloursUsed);
  }
  auto size = bitsFit(f, *info);
  if (!size || !copyTable(f, *info, entries, &r.colourTable[0][0]))
    return false;
  // For an array entry this is the position of its array header, 14 bytes before the bitmap's own
  // file header.
  r.colourHeader = start;
  r.colourBits = const_cast<unsigned char *>(f.data) + info->bitsOffset;
  r.colourBitsSize = static_cast<std::int32_t>(*size);
  r.colourCount = static_cast<std::int32_t>(colours);
  r.width = static_cast<std::int32_t>(info->width);
  r.height = static_cast<std::int32_t>(info->height);
  r.planes = info->planes;
  r.bitCount = static_cast<std::int32_t>(info->bitCount);
  return true;
}

bool readIconPointer(const ByteView &f, std::uint64_t at, std::uint32_t infoSize,
                     const char *colourType, ImageRecord &r) {
  auto mask = readInfo(f, at, infoSize);
  if (!mask || mask->bitCount != 1)
    return false;
  if (!hasType(*mask, "IC") && !hasType(*mask, "CI") && !hasType(*mask, "PT") &&
      !hasType(*mask, "CP"))
    return false;
  auto maskSize = bitsFit(f, *mask);
  if (!maskSize || !copyTable(f, *mask, 2, &r.maskColourTable[0][0]))
    return false;
  unsigned char *base = const_cast<unsigned char *>(f.data);
  r.hotspotX = mask->hotspotX;
  r.hotspotY = mask->hotspotY;
  r.maskHeader = base + at;
  r.maskBits = base + mask->bitsOffset;
  r.maskBitsSize = static_cast<std::int32_t>(*maskSize);
  r.maskColourCount = 2;
  r.maskWidth = static_cast<std::int32_t>(mask->width);
  r.maskHeight = static_cast<std::int32_t>(mask->height);
  r.maskPlanes = mask->planes;
  r.maskBitCount = 1;
  bool hasColourImage = hasType(*mask, "CI") || hasType(*mask, "CP");
  // The colour image's file header follows the mask's two table entries: 86 bytes after the mask
  // header in the 64-byte form (78 + 8), 32 in the 12-byte form (26 + 6).
  std::uint64_t colourAt = mask->tableAt + 2 * mask->entrySize;
  std::optional<Info> colour;
  std::optional<std::uint64_t> size;
  std::uint64_t entries = 0;
  if (hasColourImage) {
    // The colour image is checked even when the caller asked for the other kind.
    colour = readInfo(f, colourAt, infoSize);
    if (!colour || colour->type0 != mask->type0 || colour->type1 != mask->type1)
      return false;
    entries = paletteSize(colour->bitCount);
    // The stated count replaces the palette size here, even when larger, so the limit of 256 below
    // is what bounds the later copy.
    if (infoSize == 64 && colour->coloursUsed != 0)
      entries = colour->coloursUsed;
    size = bitsFit(f, *colour);
    if (entries > 256 || !size || !f.has(colour->tableAt, entries * colour->entrySize))
      return false;
  }
  // Reached for monochrome files and for a colour type other than the requested one. The record
  // then describes the mask alone, whose height spans two stacked halves, so a 64-row mask gives a
  // height of 32.
  if (!hasType(*mask, colourType)) {
    r.colourCount = 2;
    r.width = r.maskWidth;
    r.height = r.maskHeight / 2;
    return true;
  }
  // colour and size are set from here on, provided that colourType is "CI" or "CP"; another type
  // would get past the test above with both still empty.
  std::uint32_t colours = paletteSize(colour->bitCount);
  // The result needs no test, because the table's range was checked above.
  copyTable(f, *colour, entries, &r.colourTable[0][0]);
  r.hotspotX = colour->hotspotX;
  r.hotspotY = colour->hotspotY;
  r.colourHeader = base + colourAt;
  r.colourBits = base + colour->bitsOffset;
  r.colourBitsSize = static_cast<std::int32_t>(*size);
  r.colourCount = static_cast<std::int32_t>(colours);
  r.width = static_cast<std::int32_t>(colour->width);
  r.height = static_cast<std::int32_t>(colour->height);
  r.planes = colour->planes;
  r.bitCount = static_cast<std::int32_t>(colour->bitCount);
  return true;
}

bool readOne(const ByteView &f, std::uint64_t at, unsigned char *start, const ReadRequest &req,
             ImageRecord &r) {
  if (req.kind == ImageKind::Bitmap)
    return readBitmap(f, at, req.infoSize, start, r);
  return readIconPointer(f, at, req.infoSize, req.colourType, r);
}

} // namespace

std::uint32_t kavosForm(const ByteView &f, ImageKind kind) {
  if (!f.has(0, 6))
    return 0;
  bool array = f.typeIs(0, "BA");
  // In an array, the 14-byte array header comes before the 14-byte file header, which moves the
  // information header from 14 to 28.
  std::uint64_t infoAt = array ? 28 : 14;
  if (!f.has(infoAt, 4))
    return 0;
  std::uint32_t marker = f.u32(2);
  std::uint32_t infoSize = f.u32(infoAt);
  // The marker is a header size that must agree with the form: 26 is 14 + 12 and 40 adds an array
  // header to that; likewise 78 and 92 for the 64-byte form. A Windows bitmap with a 40-byte
  // information header matches neither and gives 0.
  if ((marker == 26 || marker == 40) && infoSize == 12)
    return 12;
  if ((marker == 78 || marker == 92) && infoSize == 64)
    return 64;
  // A single "PT" file is accepted whatever its marker, on the strength of the information header
  // size.
  if (kind == ImageKind::IconPointer && f.typeIs(0, "PT") && (infoSize == 12 || infoSize == 64))
    return infoSize;
  return 0;
}

int readKavos(unsigned char *buffer, std::uint64_t size, const ReadRequest &req,
              ImageRecord *records, bool &isArray) {
  ByteView f{buffer, size};
  isArray = false;
  if (!f.typeIs(0, "BA")) {
    bool known = req.kind == ImageKind::Bitmap ? f.typeIs(0, "BM")
                                               : f.typeIs(0, "IC") || f.typeIs(0, "CI") ||
                                                     f.typeIs(0, "PT") || f.typeIs(0, "CP");
    if (!known || !readOne(f, 0, buffer, req, records[0]))
      return 0;
    return 1;
  }
  isArray = true;
  std::uint32_t arraySize = req.infoSize == 64 ? 92 : 40;
  std::uint64_t at = 0;
  int count = 0;
  for (;;) {
    if (!f.has(at, 14) || !f.typeIs(at, "BA") || f.u32(at + 2) != arraySize)
      return 0;
    // Counted from the start of the file, not from this entry.
    std::uint64_t next = f.u32(at + 6);
    ImageRecord &r = records[count];
    // One bad entry fails the whole file, even if earlier ones were read.
    if (!readOne(f, at + 14, buffer + at, req, r))
      return 0;
    r.displayWidth = f.u16(at + 10);
    r.displayHeight = f.u16(at + 12);
    ++count;
    // A chain longer than the record array is cut off here without an error.
    if (next == 0 || count == ORXPCNV_MAX_IMAGES)
      return count;
    // Each entry must lie further on, so the chain cannot loop.
    if (next <= at || next >= size)
      return 0;
    at = next;
  }
}

} // namespace orxpcnv
