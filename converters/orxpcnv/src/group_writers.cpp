// Writers of the selected records of an array: Windows ICO and CUR, Kavos arrays.
#include "kavos_layout.h"
#include "orxpcnv.h"

// Builds a multi-image icon, cursor or Kavos array file in memory from the records whose selected
// flag is set, then hands the bytes to writeFile in one call. Offsets have to be stored ahead of
// data whose position is not yet known, and the two writers solve this differently. The Windows
// writer reserves room for its directory and copies it in at the end, while the Kavos writer emits
// headers and tables first and patches the offset fields as it appends the bits. With nothing
// selected, the result is 0 and no file is written.
#define ORXPCNV_EXPORT extern "C" __attribute__((visibility("default")))

namespace orxpcnv {
namespace {

// Sizes and counts arrive signed. A negative one counts as zero, since a plain cast would turn -1
// into a length of 4294967295.
std::uint32_t nonNegative(std::int32_t v) { return v < 0 ? 0 : static_cast<std::uint32_t>(v); }

// The result points into the caller's array and keeps its order, so the array must outlive it. A
// null array, or a count of zero or less, gives an empty list.
std::vector<const ImageRecord *> selectedRecords(const ImageRecord *records, std::int32_t count) {
  std::vector<const ImageRecord *> selected;
  for (std::int32_t i = 0; records != nullptr && i < count; ++i)
    if (records[i].selected != 0)
      selected.push_back(&records[i]);
  return selected;
}

bool hasColourImage(const ImageRecord &r) {
  return r.colourBits != nullptr && r.colourBitsSize > 0;
}

int saveWinGroup(const char *fileName, const ImageRecord *records, std::int32_t count, bool icon) {
  auto selected = selectedRecords(records, count);
  if (selected.empty())
    return 0;
  ByteWriter w;
  // The directory takes 6 bytes plus 16 per image, so with two images the first one starts at
  // offset 38. The space must match what dir collects below, because the final copy overwrites it
  // in place.
  w.zeros(6 + 16 * selected.size());
  ByteWriter dir;
  dir.u16(0);
  dir.u16(icon ? 1 : 2);
  dir.u16(static_cast<std::uint32_t>(selected.size()));
  for (const ImageRecord *r : selected) {
    std::uint32_t maskSize = nonNegative(r->maskBitsSize);
    std::uint32_t colourSize = hasColourImage(*r) ? nonNegative(r->colourBitsSize) : 0;
    // The cap limits the table copy to 256 entries, 1024 bytes, whatever count the record holds.
    std::uint32_t colours = std::min<std::uint32_t>(nonNegative(r->colourCount), 256);
    bool mono = colours == 2;
    std::uint32_t offset = static_cast<std::uint32_t>(w.size());
    w.u32(40);
    w.u32(static_cast<std::uint32_t>(r->maskWidth));
    // An icon's header counts the image rows and the mask rows stacked on each other, so the mask
    // height goes here and not the visible height.
    w.u32(static_cast<std::uint32_t>(r->maskHeight));
    w.u16(mono ? r->maskPlanes : r->planes);
    w.u16(static_cast<std::uint32_t>(mono ? r->maskBitCount : r->bitCount));
    w.u32(0);
    w.u32(mono ? maskSize : maskSize / 2 + colourSize);
    w.zeros(16);
    if (hasColourImage(*r)) {
      w.raw(r->colourTable, 4ull * colours);
      w.raw(r->colourBits, colourSize);
      // The mask holds two stacked halves, and a colour entry stores the second: bytes 128 to 255
      // of a 256-byte mask.
      if (r->maskBits != nullptr)
        w.raw(r->maskBits + maskSize / 2, maskSize - maskSize / 2);
    } else {
      w.raw(r->maskColourTable, 8);
      w.raw(r->maskBits, maskSize);
    }
    // A monochrome entry lists the image height: half the mask's.
    dir.u8(static_cast<std::uint32_t>(mono ? r->maskWidth : r->width) & 0xFF);
    dir.u8(static_cast<std::uint32_t>(mono ? r->maskHeight / 2 : r->height) & 0xFF);
    // A count of 256 wraps to 0, as a width or height of 256 does above; the format reads 0 as 256
    // there.
    dir.u8(colours & 0xFF);
    dir.u8(0);
    std::uint32_t planes = mono ? r->maskPlanes : r->planes;
    std::uint32_t bits = static_cast<std::uint32_t>(mono ? r->maskBitCount : r->bitCount);
    // Icons and cursors share the entry layout, but these two fields hold planes and bit count for
    // an icon and the hotspot for a cursor.
    dir.u16(icon ? planes : static_cast<std::uint32_t>(r->hotspotX));
    dir.u16(icon ? bits : static_cast<std::uint32_t>(r->hotspotY));
    // Counts header, table and bits. A monochrome image with a 256-byte mask gives 304, the 48
    // being a 40-byte header and two 4-byte table entries.
    dir.u32(mono ? maskSize + 48 : maskSize / 2 + colourSize + 4 * colours + 40);
    dir.u32(offset);
  }
  std::copy(dir.bytes.begin(), dir.bytes.end(), w.bytes.begin());
  return writeFile(fileName, w.bytes);
}

enum class GroupKind { Bitmap, Icon, Pointer };

int saveKavosGroup(const char *fileName, const ImageRecord *records, std::int32_t count,
                   GroupKind kind) {
  auto selected = selectedRecords(records, count);
  if (selected.empty())
    return 0;
  ByteWriter w;
  struct Pending {
    const ImageRecord *record;
    std::size_t maskOffset = 0;   // 0 when the entry has no mask
    std::size_t colourOffset = 0; // 0 when the entry has no colour image
  };
  std::vector<Pending> pending;
  // Position of the preceding entry's next field. Zero can stand for none, because the field lies
  // 6 bytes into an array header.
  std::size_t previousNext = 0;
  for (const ImageRecord *r : selected) {
    // An entry is linked once its successor's position is known. The last one keeps 0, which ends
    // the chain for readKavos.
    if (previousNext != 0)
      w.put32(previousNext, static_cast<std::uint32_t>(w.size()));
    std::uint32_t displayWidth = r->displayWidth;
    std::uint32_t displayHeight = r->displayHeight;
    if (kind != GroupKind::Bitmap && displayWidth == 0 && displayHeight != 0 &&
        (r->maskWidth == 20 || r->maskWidth == 40)) {
      displayWidth = 1024;
      displayHeight = 768;
    }
    previousNext = writeArrayHeader(w, displayWidth, displayHeight);
    Pending entry{r};
    std::uint32_t colours = std::min<std::uint32_t>(nonNegative(r->colourCount), 256);
    KavosHeader colour;
    colour.hotspotX = kind == GroupKind::Bitmap ? 0 : r->hotspotX;
    colour.hotspotY = kind == GroupKind::Bitmap ? 0 : r->hotspotY;
    colour.width = static_cast<std::uint32_t>(r->width);
    colour.height = static_cast<std::uint32_t>(r->height);
    colour.planes = r->planes;
    colour.bitCount = static_cast<std::uint32_t>(r->bitCount);
    colour.bitsSize = nonNegative(r->colourBitsSize);
    colour.coloursUsed = colour.coloursImportant = colours;
    if (kind == GroupKind::Bitmap) {
      colour.type = "BM";
      entry.colourOffset = writeKavosHeader(w, colour);
      w.raw(r->colourTable, 4ull * colours);
      pending.push_back(entry);
      continue;
    }
    bool withColour = hasColourImage(*r);
    // Both headers of a colour entry carry this same type; readIconPointer rejects an entry whose
    // two types differ.
    const char *type =
        kind == GroupKind::Icon ? (withColour ? "CI" : "IC") : (withColour ? "CP" : "PT");
    KavosHeader mask;
    mask.type = type;
    mask.hotspotX = r->hotspotX;
    mask.hotspotY = r->hotspotY;
    mask.width = static_cast<std::uint32_t>(r->maskWidth);
    mask.height = static_cast<std::uint32_t>(r->maskHeight);
    mask.planes = 1;
    mask.bitCount = 1;
    mask.bitsSize = nonNegative(r->maskBitsSize);
    mask.coloursImportant = 2;
    entry.maskOffset = writeKavosHeader(w, mask);
    w.raw(r->maskColourTable, 8);
    if (withColour) {
      colour.type = type;
      entry.colourOffset = writeKavosHeader(w, colour);
      w.raw(r->colourTable, 4ull * colours);
    }
    pending.push_back(entry);
  }
  // Bits follow the headers of the whole array, and their offsets count from the start of the
  // file. A lone bitmap with 16 colours has 14 + 78 + 64 bytes before them, so its offset field
  // becomes 156.
  for (const Pending &entry : pending) {
    const ImageRecord *r = entry.record;
    if (entry.maskOffset != 0) {
      w.put32(entry.maskOffset, static_cast<std::uint32_t>(w.size()));
      w.raw(r->maskBits, nonNegative(r->maskBitsSize));
    }
    if (entry.colourOffset != 0) {
      w.put32(entry.colourOffset, static_cast<std::uint32_t>(w.size()));
      w.raw(r->colourBits, nonNegative(r->colourBitsSize));
    }
  }
  return writeFile(fileName, w.bytes);
}

} // namespace
} // namespace orxpcnv

using namespace orxpcnv;

ORXPCNV_EXPORT int SaveWinGroupIcon(const char *fileName, const ImageRecord *records,
                                    int32_t count) {
  return saveWinGroup(fileName, records, count, true);
}

ORXPCNV_EXPORT int SaveWinGroupPointer(const char *fileName, const ImageRecord *records,
                                       int32_t count) {
  return saveWinGroup(fileName, records, count, false);
}

ORXPCNV_EXPORT int SaveKavosGroupBitmap(const char *fileName, const ImageRecord *records,
                                        int32_t count) {
  return saveKavosGroup(fileName, records, count, GroupKind::Bitmap);
}

ORXPCNV_EXPORT int SaveKavosGroupIcon(const char *fileName, const ImageRecord *records,
                                      int32_t count) {
  return saveKavosGroup(fileName, records, count, GroupKind::Icon);
}

ORXPCNV_EXPORT int SaveKavosGroupPointer(const char *fileName, const ImageRecord *records,
                                         int32_t count) {
  return saveKavosGroup(fileName, records, count, GroupKind::Pointer);
}
