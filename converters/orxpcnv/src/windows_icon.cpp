// A Windows ICO or CUR file as a Kavos icon or pointer (an array when it holds several images).
#include "kavos_layout.h"

#include <algorithm>

namespace orxpcnv {

namespace {

// Turns the directory and images of an icon or cursor file into Kavos headers followed by their
// bits. Every image is parsed and checked by readImage before any output is written, so one bad
// image refuses the whole file. The parsed images hold pointers into the input, which must outlive
// them. Writing takes two passes: the first emits headers and colour tables and remembers where
// each bits offset belongs, the second appends the bits and fills those offsets in.
struct IconImage {
  std::int32_t hotspotX = 0;
  std::int32_t hotspotY = 0;
  std::uint32_t width = 0;
  std::uint32_t headerHeight = 0; // twice the image height
  std::uint32_t planes = 1;
  std::uint32_t bitCount = 1;
  // The full palette for the bit count, which is what gets written; tableEntries is how many
  // entries the file really holds.
  std::uint32_t colours = 0;
  const unsigned char *table = nullptr;
  std::uint32_t tableEntries = 0;
  const unsigned char *xorBits = nullptr; // the whole mask for a monochrome image
  std::uint64_t xorSize = 0;
  // Stays null when andFromAlpha is set. For a monochrome image it points just past xorBits and
  // andSize is 0.
  const unsigned char *andBits = nullptr;
  std::uint64_t andSize = 0;
  bool andFromAlpha = false;
  bool monochrome() const { return bitCount == 1; }
};

constexpr std::uint32_t kMaxImages = 32;

// The caller must have checked that the 16-byte directory entry at this offset lies inside the
// file.
std::optional<IconImage> readImage(const ByteView &file, std::uint64_t entry, bool icon) {
  std::uint32_t resourceSize = file.u32(entry + 8);
  std::uint64_t at = file.u32(entry + 12);
  // The range test comes first, so the header is read only once it is known to be there. A PNG
  // frame fails here, as its first four bytes are not 40.
  if (!file.has(at, resourceSize) || resourceSize < 40 || file.u32(at) != 40)
    return std::nullopt;
  IconImage image;
  std::int64_t width = static_cast<std::int32_t>(file.u32(at + 4));
  std::int64_t headerHeight = static_cast<std::int32_t>(file.u32(at + 8));
  image.planes = file.u16(at + 12);
  image.bitCount = file.u16(at + 14);
  std::uint32_t compression = file.u32(at + 16);
  std::uint32_t coloursUsed = file.u32(at + 32);
  if (!validBitCount(image.bitCount) || compression != 0 || width <= 0 || headerHeight < 2)
    return std::nullopt;
  image.width = static_cast<std::uint32_t>(width);
  image.headerHeight = static_cast<std::uint32_t>(headerHeight);
  std::uint64_t height = image.headerHeight / 2;
  image.colours = paletteSize(image.bitCount);
  std::uint64_t entries = coloursUsed != 0 ? coloursUsed : image.colours;
  if (entries > 256 || (image.bitCount <= 8 && entries > image.colours))
    return std::nullopt;
  image.tableEntries = static_cast<std::uint32_t>(entries);
  std::uint64_t end = at + resourceSize;
  std::uint64_t tableAt = at + 40;
  std::uint64_t bitsAt = tableAt + 4 * entries;
  image.table = file.data + tableAt;
  // A monochrome image keeps both masks in one block, so its size comes from the doubled height:
  // 32 x 32 pixels give 4 bytes x 64 rows = 256.
  if (image.monochrome()) {
    image.xorSize = bitsSize(image.width, image.headerHeight, 1);
  } else {
    image.xorSize = bitsSize(image.width, height, image.bitCount);
    image.andSize = bitsSize(image.width, height, 1);
  }
  // Measured against the end of this image's resource, not of the file, so an image cannot claim
  // bits beyond its own directory size.
  if (image.xorSize > kMaxSize || bitsAt + image.xorSize > end)
    return std::nullopt;
  image.xorBits = file.data + bitsAt;
  if (bitsAt + image.xorSize + image.andSize <= end) {
    image.andBits = file.data + bitsAt + image.xorSize;
  } else if (image.bitCount == 32) {
    // Some writers leave out the AND mask of 32-bit images: transparency is in the alpha.
    image.andFromAlpha = true;
  } else {
    return std::nullopt;
  }
  // An icon's directory entry has no hotspot, so the centre is used: a header height of 64 means
  // 32 rows and a hotspot at 16.
  if (icon) {
    image.hotspotX = static_cast<std::int32_t>(image.width / 2);
    image.hotspotY = static_cast<std::int32_t>(image.headerHeight / 4);
  } else {
    image.hotspotX = file.u16(entry + 4);
    image.hotspotY = file.u16(entry + 6);
  }
  return image;
}

// An AND mask with a set bit for every pixel whose alpha is 0.
void writeMaskFromAlpha(ByteWriter &w, const IconImage &image) {
  std::uint64_t height = image.headerHeight / 2;
  std::uint64_t rowBytes = bitsSize(image.width, 1, 1);
  std::uint64_t colourRow = bitsSize(image.width, 1, 32);
  for (std::uint64_t y = 0; y < height; ++y) {
    std::vector<unsigned char> row(rowBytes, 0);
    // Mask rows are written in the order of the colour rows, so both keep the same vertical
    // direction.
    const unsigned char *pixels = image.xorBits + y * colourRow;
    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in row[1].
    for (std::uint64_t x = 0; x < image.width; ++x)
      if (pixels[4 * x + 3] == 0)
        row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    w.raw(row.data(), row.size());
  }
}

} // namespace

std::optional<std::vector<unsigned char>> windowsIconToKavos(const ByteView &file, bool icon) {
  if (!file.has(0, 6) || file.u16(0) != 0 || file.u16(2) != (icon ? 1 : 2))
    return std::nullopt;
  std::uint32_t count = file.u16(4);
  // Tests the count the file claims, before it is capped: 65535 entries need 1048560 bytes after
  // the first six.
  if (count == 0 || !file.has(6, 16ull * count))
    return std::nullopt;
  // Images past the limit are dropped without being read; they do not make the file fail.
  count = std::min(count, kMaxImages);
  std::vector<IconImage> images;
  std::uint64_t total = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto image = readImage(file, 6 + 16ull * i, icon);
    if (!image)
      return std::nullopt;
    // Directory entries may share the same data, so the output can grow larger than the input. The
    // sum is bounded before anything is written.
    total += image->xorSize + 2 * image->andSize + 400 + 4ull * image->colours;
    images.push_back(*image);
  }
  if (total > kMaxSize)
    return std::nullopt;

  const char *monoType = icon ? "IC" : "PT";
  const char *colourType = icon ? "CI" : "CP";
  bool array = images.size() > 1;
  ByteWriter w;
  struct Fixups {
    std::size_t maskOffset = 0;
    std::size_t colourOffset = 0;
    bool colour = false;
  };
  std::vector<Fixups> fixups;
  std::size_t previousNext = 0;
  for (const IconImage &image : images) {
    // Each array header is linked from the one before it, by storing the position where the new
    // header is about to start. The patch must therefore come before writeArrayHeader; zero means
    // there is no previous header yet.
    if (array) {
      if (previousNext != 0)
        w.put32(previousNext, static_cast<std::uint32_t>(w.size()));
      previousNext = writeArrayHeader(w, 0, 0);
    }
    Fixups fix;
    fix.colour = !image.monochrome();
    KavosHeader mask;
    mask.type = fix.colour ? colourType : monoType;
    mask.hotspotX = image.hotspotX;
    mask.hotspotY = image.hotspotY;
    mask.width = image.width;
    mask.height = image.headerHeight;
    mask.planes = 1;
    mask.bitCount = 1;
    // A colour image's mask block is a blank half plus the AND mask, 2 x 128 bytes for 32 x 32.
    // For monochrome, xorSize already covers both halves.
    mask.bitsSize = static_cast<std::uint32_t>(fix.colour ? 2 * image.andSize : image.xorSize);
    mask.coloursImportant = 2;
    fix.maskOffset = writeKavosHeader(w, mask);
    static const unsigned char kBlackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    w.raw(kBlackWhite, sizeof kBlackWhite);
    if (fix.colour) {
      KavosHeader colour = mask;
      colour.type = colourType;
      colour.height = image.headerHeight / 2;
      colour.planes = image.planes;
      colour.bitCount = image.bitCount;
      colour.bitsSize = static_cast<std::uint32_t>(image.xorSize);
      colour.coloursImportant = image.colours;
      fix.colourOffset = writeKavosHeader(w, colour);
      // The table is always written at full palette length: 10 entries of a 16-colour image give
      // 40 bytes copied and 24 zeros. Entries beyond the palette are left out.
      std::uint32_t copied = std::min(image.colours, image.tableEntries);
      w.raw(image.table, 4ull * copied);
      w.zeros(4ull * (image.colours - copied));
    }
    fixups.push_back(fix);
  }
  // Runs over the images in the same order as the first pass, since fixups[i] belongs to
  // images[i].
  for (std::size_t i = 0; i < images.size(); ++i) {
    const IconImage &image = images[i];
    w.put32(fixups[i].maskOffset, static_cast<std::uint32_t>(w.size()));
    if (!fixups[i].colour) {
      w.raw(image.xorBits, image.xorSize);
      continue;
    }
    // The blank first half that the doubled mask height calls for; the AND mask follows it.
    w.zeros(image.andSize);
    if (image.andFromAlpha)
      writeMaskFromAlpha(w, image);
    else
      w.raw(image.andBits, image.andSize);
    // Taken only after the mask bits are out, because the current size is then where the colour
    // bits start.
    w.put32(fixups[i].colourOffset, static_cast<std::uint32_t>(w.size()));
    w.raw(image.xorBits, image.xorSize);
  }
  return std::move(w.bytes);
}

} // namespace orxpcnv
