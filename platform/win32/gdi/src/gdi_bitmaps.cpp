// Bitmaps loaded from BITMAP resources (a device-independent bitmap without
// its file header).
#include "gdi_state.h"
#include "resources/resource_file.h"

#include <QByteArray>

#include <cstring>

using namespace win32::gdi;

extern "C" HBITMAP WINAPI LoadBitmapA(HINSTANCE module, LPCSTR name) {
  const auto *entry = win32::res::find(module, win32::res::kBitmap, name);
  if (!entry)
    return nullptr;
  const std::string &dib = entry->data;
  // 40 bytes is the size of a BITMAPINFOHEADER; the field reads below rely on at least that much
  // data.
  if (dib.size() < 40) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // A file header in front: "BM", size, reserved, offset of the pixels
  // (behind the info header and the colour table).
  const uint32_t header = win32::res::le32(dib, 0);
  const uint16_t bits = win32::res::le16(dib, 14);
  // A colour count of 0 means a full table for depths up to 8 bits: 4 bits give 16 entries.
  uint32_t colours = win32::res::le32(dib, 32);
  if (colours == 0 && bits <= 8)
    colours = 1u << bits;
  // Compression 3 is BI_BITFIELDS, where three 4-byte colour masks follow the header.
  const uint32_t compression = win32::res::le32(dib, 16);
  const uint32_t masks = compression == 3 ? 12 : 0;
  // An 8-bit image with a 40-byte header and a full table has its pixels at 14 + 40 + 0 + 1024 =
  // 1078.
  const uint32_t offset = 14 + header + masks + 4 * colours;
  QByteArray file;
  file.append("BM", 2);
  // BMP fields are little-endian, so 1078 (0x436) is written as 36 04 00 00.
  auto put32 = [&file](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put32(static_cast<uint32_t>(14 + dib.size()));
  put32(0);
  put32(offset);
  file.append(dib.data(), static_cast<qsizetype>(dib.size()));
  ensure_qt();
  QImage image;
  if (!image.loadFromData(file, "BMP")) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  auto object = std::make_shared<Object>();
  object->kind = Kind::Bitmap;
  // Four bytes a pixel is what GetObjectA reports and what the direct pixel writes of the drawing
  // code depend on.
  object->bitmap = image.convertToFormat(QImage::Format_RGB32);
  std::lock_guard lock(state().mutex);
  return static_cast<HBITMAP>(add_object_locked(object));
}

extern "C" int WINAPI GetObjectA(HGDIOBJ handle, int size, LPVOID buffer) {
  std::lock_guard lock(state().mutex);
  auto object = object_locked(handle);
  // A font answers the LOGFONTA it was made from.
  if (object && object->kind == Kind::Font && object->font) {
    // A null buffer asks for the size needed; a buffer that is too small is refused, not partly
    // filled.
    if (!buffer)
      return sizeof(LOGFONTA);
    if (size < static_cast<int>(sizeof(LOGFONTA))) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    std::memcpy(buffer, &object->font->request, sizeof(LOGFONTA));
    return sizeof(LOGFONTA);
  }
  if (!object || object->kind != Kind::Bitmap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!buffer)
    return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAP bm{};
  bm.bmWidth = object->bitmap.width();
  bm.bmHeight = object->bitmap.height();
  // Each pixel takes four bytes, so rows need no padding: 100 pixels make 400 bytes.
  bm.bmWidthBytes = object->bitmap.width() * 4;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = 32;
  std::memcpy(buffer, &bm, sizeof bm);
  return sizeof bm;
}
