// Writers of one image: Windows BMP, ICO and CUR; Kavos bitmap, icon and pointer.
#include "kavos_layout.h"
#include "orxpcnv.h"

// Writes one image per file from loose parameters instead of records. The sizes of headers, tables
// and bits are known up front, so offsets are computed before anything is written and never
// patched; each formula must therefore match the order and length of the writes after it. The icon
// and cursor exports share one helper per format, with a flag choosing between the two, while the
// bitmap exports build their files directly.
#define ORXPCNV_EXPORT extern "C" __attribute__((visibility("default")))

namespace orxpcnv {
namespace {

// Keeps a negative size or count from becoming a huge unsigned length in the sums and copies
// below.
std::uint32_t nonNegative(std::int32_t v) { return v < 0 ? 0 : static_cast<std::uint32_t>(v); }

// The file is a 6-byte directory header, one 16-byte entry, a 40-byte information header, the
// colour table, and then the bits. Two colours mean monochrome, where the mask supplies all of the
// bits and colourBits is ignored.
int saveWinIconPointer(const char *fileName, bool icon, const void *colourBits,
                       std::int32_t colourBitsSize, std::int32_t width, std::int32_t height,
                       std::int32_t colourCount, std::uint32_t planes, std::int32_t bitCount,
                       const void *colourTable, std::int32_t hotspotX, std::int32_t hotspotY,
                       const void *maskBits, std::int32_t maskBitsSize, std::int32_t headerWidth,
                       std::int32_t headerHeight, std::uint32_t maskPlanes,
                       std::int32_t maskBitCount) {
  std::uint32_t colours = nonNegative(colourCount);
  std::uint32_t maskSize = nonNegative(maskBitsSize);
  std::uint32_t colourSize = nonNegative(colourBitsSize);
  bool mono = colours == 2;
  ByteWriter w;
  w.u16(0);
  w.u16(icon ? 1 : 2);
  w.u16(1);
  w.u8(static_cast<std::uint32_t>(width) & 0xFF);
  w.u8(static_cast<std::uint32_t>(height) & 0xFF);
  // A count of 256 is stored as 0, as the one-byte field cannot hold it.
  w.u8(colours & 0xFF);
  w.u8(0);
  // This field and the next hold planes and bit count for an icon, but the hotspot for a cursor.
  w.u16(icon ? planes : static_cast<std::uint32_t>(hotspotX));
  w.u16(icon ? static_cast<std::uint32_t>(bitCount) : static_cast<std::uint32_t>(hotspotY));
  // Size of everything after the directory. A 32x32 image with 16 colours, 512 colour bytes and a
  // 256-byte mask gives 128 + 512 + 64 + 40 = 744; a monochrome one with that mask gives 256 + 48
  // = 304.
  w.u32(mono ? maskSize + 48 : maskSize / 2 + colourSize + 4 * colours + 40);
  // The image starts right after the directory, at 6 + 16.
  w.u32(22);
  w.u32(40);
  w.u32(static_cast<std::uint32_t>(headerWidth));
  // Differs from the entry's height above: an icon's information header counts image and mask rows
  // together, so a 32-row icon needs 64 here.
  w.u32(static_cast<std::uint32_t>(headerHeight));
  w.u16(mono ? maskPlanes : planes);
  w.u16(static_cast<std::uint32_t>(mono ? maskBitCount : bitCount));
  w.u32(0);
  w.u32(mono ? maskSize : maskSize / 2 + colourSize);
  w.zeros(16);
  // A null table is written as zeros, which keeps the bits where the sizes above place them.
  writeTable(w, colourTable, colours);
  const auto *mask = static_cast<const unsigned char *>(maskBits);
  if (mono) {
    w.raw(mask, maskSize);
  } else {
    w.raw(colourBits, colourSize);
    // The mask buffer holds two stacked halves, and a colour image stores the second. Without a
    // mask, the file ends after the colour bits.
    if (mask != nullptr)
      w.raw(mask + maskSize / 2, maskSize - maskSize / 2);
  }
  return writeFile(fileName, w.bytes);
}

// The order in the file is mask header, mask table, colour header, colour table, mask bits, colour
// bits. A monochrome file leaves out the three colour parts.
int saveKavosIconPointer(const char *fileName, bool icon, const void *colourBits,
                         std::int32_t colourBitsSize, std::int32_t width, std::int32_t height,
                         std::int32_t colourCount, std::uint32_t planes, std::int32_t bitCount,
                         const void *colourTable, std::int32_t hotspotX, std::int32_t hotspotY,
                         const void *maskBits, std::int32_t maskBitsSize, std::int32_t maskWidth,
                         std::int32_t maskHeight, std::int32_t maskColourCount,
                         std::uint32_t maskPlanes, std::int32_t maskBitCount,
                         const void *maskColourTable) {
  std::uint32_t colours = nonNegative(colourCount);
  std::uint32_t maskColours = nonNegative(maskColourCount);
  std::uint32_t maskSize = nonNegative(maskBitsSize);
  std::uint32_t colourSize = nonNegative(colourBitsSize);
  // Without colour bits there is no colour image: a monochrome file.
  bool colour = colourSize != 0;
  // The type tells a reader whether a second header follows the mask table, so it must agree with
  // the colour flag.
  const char *type = colour ? (icon ? "CI" : "CP") : (icon ? "IC" : "PT");
  KavosHeader mask;
  mask.type = type;
  // An icon gets its centre as hotspot, 16 for a width of 32, and the values passed in are
  // ignored.
  mask.hotspotX = icon ? width / 2 : hotspotX;
  mask.hotspotY = icon ? height / 2 : hotspotY;
  // The mask bits come after all headers and tables. With 16 colours and 2 mask colours that is 4
  // * 18 + 156 = 228; a monochrome file has 8 + 78 = 86.
  mask.bitsOffset = colour ? 4 * (colours + maskColours) + 2 * kKavosHeaderSize
                           : 4 * maskColours + kKavosHeaderSize;
  mask.width = static_cast<std::uint32_t>(maskWidth);
  mask.height = static_cast<std::uint32_t>(maskHeight);
  mask.planes = maskPlanes;
  mask.bitCount = static_cast<std::uint32_t>(maskBitCount);
  mask.bitsSize = maskSize;
  mask.coloursImportant = maskColours;
  ByteWriter w;
  writeKavosHeader(w, mask);
  writeTable(w, maskColourTable, maskColours);
  if (colour) {
    // Starting from the mask's header carries over the type and hotspot. The type has to be the
    // same in both, as readIconPointer compares them.
    KavosHeader image = mask;
    // The colour bits follow the mask bits directly: 228 + 256 = 484 for a 256-byte mask.
    image.bitsOffset = mask.bitsOffset + maskSize;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.planes = planes;
    image.bitCount = static_cast<std::uint32_t>(bitCount);
    image.bitsSize = colourSize;
    image.coloursUsed = image.coloursImportant = colours;
    writeKavosHeader(w, image);
    writeTable(w, colourTable, colours);
  }
  // Mask bits must go first, because the colour offset was computed on that basis.
  w.raw(maskBits, maskSize);
  if (colour)
    w.raw(colourBits, colourSize);
  return writeFile(fileName, w.bytes);
}

} // namespace
} // namespace orxpcnv

using namespace orxpcnv;

// The 54 in the sums below is the 14-byte file header plus the 40-byte information header. With 16
// colours the bits start at 54 + 64 = 118, and 512 bytes of them make a file of 630 bytes. An
// image without a table passes a colour count of 0, which puts the bits at 54.
ORXPCNV_EXPORT int SaveWinBitmap(const char *fileName, const void *bits, int32_t bitsSize,
                                 int32_t width, int32_t height, int32_t colourCount,
                                 uint32_t planes, int32_t bitCount, const void *colourTable) {
  std::uint32_t colours = nonNegative(colourCount);
  std::uint32_t size = nonNegative(bitsSize);
  ByteWriter w;
  w.type("BM");
  w.u32(54 + 4 * colours + size);
  w.u32(0);
  w.u32(54 + 4 * colours);
  w.u32(40);
  w.u32(static_cast<std::uint32_t>(width));
  w.u32(static_cast<std::uint32_t>(height));
  w.u16(planes);
  w.u16(static_cast<std::uint32_t>(bitCount));
  w.u32(0);
  w.u32(size);
  w.u32(0);
  w.u32(0);
  w.u32(colours);
  w.u32(colours);
  writeTable(w, colourTable, colours);
  w.raw(bits, size);
  return writeFile(fileName, w.bytes);
}

// The bitmap is wrapped in an array of one entry, so readKavos reports such a file as an array
// with one image.
ORXPCNV_EXPORT int SaveKavosBitmap(const char *fileName, const void *bits, int32_t bitsSize,
                                   int32_t width, int32_t height, int32_t colourCount,
                                   uint32_t planes, int32_t bitCount, const void *colourTable) {
  std::uint32_t colours = nonNegative(colourCount);
  std::uint32_t size = nonNegative(bitsSize);
  ByteWriter w;
  // The next field stays 0, which marks this entry as the last, and the display size is left at 0
  // by 0.
  writeArrayHeader(w, 0, 0);
  KavosHeader h;
  h.type = "BM";
  // The hotspot is set to the centre of the bitmap, whereas the group writer stores 0 for bitmaps.
  h.hotspotX = width / 2;
  h.hotspotY = height / 2;
  // Offsets count from the start of the file, so the array header is included: 64 + 14 + 78 = 156
  // for 16 colours.
  h.bitsOffset = 4 * colours + kArrayHeaderSize + kKavosHeaderSize;
  h.width = static_cast<std::uint32_t>(width);
  h.height = static_cast<std::uint32_t>(height);
  h.planes = planes;
  h.bitCount = static_cast<std::uint32_t>(bitCount);
  h.bitsSize = size;
  h.coloursUsed = h.coloursImportant = colours;
  writeKavosHeader(w, h);
  writeTable(w, colourTable, colours);
  w.raw(bits, size);
  return writeFile(fileName, w.bytes);
}

ORXPCNV_EXPORT int SaveWinIcon(const char *fileName, const void *colourBits, int32_t colourBitsSize,
                               int32_t width, int32_t height, int32_t colourCount, uint32_t planes,
                               int32_t bitCount, const void *colourTable, const void *maskBits,
                               int32_t maskBitsSize, int32_t headerWidth, int32_t headerHeight,
                               uint32_t maskPlanes, int32_t maskBitCount) {
  // The two zeros are the hotspot, which the helper does not use for icons.
  return saveWinIconPointer(fileName, true, colourBits, colourBitsSize, width, height, colourCount,
                            planes, bitCount, colourTable, 0, 0, maskBits, maskBitsSize,
                            headerWidth, headerHeight, maskPlanes, maskBitCount);
}

ORXPCNV_EXPORT int SaveWinPointer(const char *fileName, const void *colourBits,
                                  int32_t colourBitsSize, int32_t width, int32_t height,
                                  int32_t colourCount, uint32_t planes, int32_t bitCount,
                                  const void *colourTable, int32_t hotspotX, int32_t hotspotY,
                                  const void *maskBits, int32_t maskBitsSize, int32_t headerWidth,
                                  int32_t headerHeight, uint32_t maskPlanes, int32_t maskBitCount) {
  return saveWinIconPointer(fileName, false, colourBits, colourBitsSize, width, height, colourCount,
                            planes, bitCount, colourTable, hotspotX, hotspotY, maskBits,
                            maskBitsSize, headerWidth, headerHeight, maskPlanes, maskBitCount);
}

ORXPCNV_EXPORT int SaveKavosIcon(const char *fileName, const void *colourBits,
                                 int32_t colourBitsSize, int32_t width, int32_t height,
                                 int32_t colourCount, uint32_t planes, int32_t bitCount,
                                 const void *colourTable, const void *maskBits,
                                 int32_t maskBitsSize, int32_t maskWidth, int32_t maskHeight,
                                 int32_t maskColourCount, uint32_t maskPlanes, int32_t maskBitCount,
                                 const void *maskColourTable) {
  // The zero hotspot is a placeholder; the helper puts the centre of the image in its place.
  return saveKavosIconPointer(fileName, true, colourBits, colourBitsSize, width, height,
                              colourCount, planes, bitCount, colourTable, 0, 0, maskBits,
                              maskBitsSize, maskWidth, maskHeight, maskColourCount, maskPlanes,
                              maskBitCount, maskColourTable);
}

ORXPCNV_EXPORT int SaveKavosPointer(const char *fileName, const void *colourBits,
                                    int32_t colourBitsSize, int32_t width, int32_t height,
                                    int32_t colourCount, uint32_t planes, int32_t bitCount,
                                    const void *colourTable, int32_t hotspotX, int32_t hotspotY,
                                    const void *maskBits, int32_t maskBitsSize, int32_t maskWidth,
                                    int32_t maskHeight, int32_t maskColourCount,
                                    uint32_t maskPlanes, int32_t maskBitCount,
                                    const void *maskColourTable) {
  // Here the hotspot is stored as given, cut to 16 bits by writeKavosHeader, so -1 is written as
  // 0xFFFF and read back as -1.
  return saveKavosIconPointer(fileName, false, colourBits, colourBitsSize, width, height,
                              colourCount, planes, bitCount, colourTable, hotspotX, hotspotY,
                              maskBits, maskBitsSize, maskWidth, maskHeight, maskColourCount,
                              maskPlanes, maskBitCount, maskColourTable);
}
