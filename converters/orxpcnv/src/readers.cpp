// The two readers and FreeImage.
#include "kavos_layout.h"
#include "kavos_reader.h"

#include <cstring>

// Loads a file, converts it to Kavos form in memory if kavosForm does not recognise it, and fills
// the caller's records from the result. The returned buffer belongs to the caller, who releases it
// with FreeImage; the records point into it and become unusable then. On failure the result is
// null, the records are cleared and the reported flags are 0.
#define ORXPCNV_EXPORT extern "C" __attribute__((visibility("default")))

namespace orxpcnv {
namespace {

struct Flags {
  int32_t count = 0;
  int32_t isArray = 0;
  int32_t fromWindows = 0;
  int32_t header64 = 0;
};

// The caller's array must hold ORXPCNV_MAX_IMAGES records, however few images the file has.
void clearRecords(ImageRecord *records) {
  if (records != nullptr)
    std::memset(records, 0, sizeof(ImageRecord) * ORXPCNV_MAX_IMAGES);
}

// Runs after failures too, so outputs never keep old values. A null pointer skips that output.
void report(const Flags &flags, int32_t *count, int32_t *isArray, int32_t *fromWindows,
            int32_t *header64) {
  if (count != nullptr)
    *count = flags.count;
  if (isArray != nullptr)
    *isArray = flags.isArray;
  if (fromWindows != nullptr)
    *fromWindows = flags.fromWindows;
  if (header64 != nullptr)
    *header64 = flags.header64;
}

// Reads FILENAME as a Kavos file of KIND, or converts it from Windows.
void *readImages(const char *fileName, ImageKind kind, bool wantIcon, ImageRecord *records,
                 Flags &flags) {
  clearRecords(records);
  if (records == nullptr)
    return nullptr;
  auto loaded = loadFile(fileName);
  if (!loaded)
    return nullptr;
  OwnedBuffer buffer = *loaded;
  ReadRequest request;
  request.kind = kind;
  request.colourType = wantIcon ? "CI" : "CP";
  ByteView view{buffer.data, buffer.size};
  std::uint32_t form = kavosForm(view, kind);
  if (form == 0) {
    auto converted =
        kind == ImageKind::Bitmap ? windowsBitmapToKavos(view) : windowsIconToKavos(view, wantIcon);
    // The converted copy stands on its own, so the original can go whether or not conversion
    // worked. view dangles from here on and must not be used again.
    std::free(buffer.data);
    if (!converted)
      return nullptr;
    auto owned = toOwned(*converted);
    if (!owned)
      return nullptr;
    buffer = *owned;
    form = 64;
    flags.fromWindows = 1;
  }
  request.infoSize = form;
  bool isArray = false;
  int count = readKavos(buffer.data, buffer.size, request, records, isArray);
  if (count == 0) {
    clearRecords(records);
    std::free(buffer.data);
    // Also drops fromWindows, which a successful conversion may already have set.
    flags = Flags{};
    return nullptr;
  }
  flags.count = count;
  flags.isArray = isArray ? 1 : 0;
  flags.header64 = form == 64 ? 1 : 0;
  // Ownership passes to the caller, so this path must not free the buffer.
  return buffer.data;
}

} // namespace
} // namespace orxpcnv

using namespace orxpcnv;

ORXPCNV_EXPORT void *pbGetBitmap(const char *fileName, ImageRecord *records, int32_t *imageCount,
                                 int32_t *isArray, int32_t *fromWindows, int32_t *header64) {
  Flags flags;
  void *buffer = readImages(fileName, ImageKind::Bitmap, false, records, flags);
  report(flags, imageCount, isArray, fromWindows, header64);
  return buffer;
}

ORXPCNV_EXPORT void *pbGetIconPointer(const char *fileName, int32_t wantIcon, ImageRecord *records,
                                      int32_t *imageCount, int32_t *isArray, int32_t *fromWindows,
                                      int32_t *header64) {
  Flags flags;
  void *buffer = readImages(fileName, ImageKind::IconPointer, wantIcon != 0, records, flags);
  report(flags, imageCount, isArray, fromWindows, header64);
  return buffer;
}

// Accepts null, as std::free does.
ORXPCNV_EXPORT void FreeImage(void *buffer) { std::free(buffer); }
