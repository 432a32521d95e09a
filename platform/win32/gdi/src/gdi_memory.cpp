// Device-independent bitmaps, memory and screen contexts, and the raster
// operations between them.
#include "gdi_state.h"

#include <algorithm>
#include <cstring>

using namespace win32::gdi;

namespace {

// Stores a copy of DC under a new handle. Contexts and objects draw on the same counter, so a
// handle from here never equals one from add_object_locked. The caller holds the mutex.
HDC add_context_locked(const DeviceContext &dc) {
  const uintptr_t handle = state().next;
  state().next += 2;
  state().contexts[handle] = dc;
  return reinterpret_cast<HDC>(handle);
}

// Takes the mutex itself; the callers check their context in an inner block and have released the
// lock by the time they get here.
HBITMAP add_bitmap(QImage image) {
  auto object = std::make_shared<Object>();
  object->kind = Kind::Bitmap;
  object->bitmap = std::move(image);
  std::lock_guard lock(state().mutex);
  return static_cast<HBITMAP>(add_object_locked(object));
}

// The pixels a context draws into and where it may draw; null when it draws
// nowhere (the screen, a memory context without a bitmap).
QImage *surface_locked(DeviceContext &dc, QRect &clip) {
  // The returned pointer refers to an image owned by the object table, not by the local reference,
  // so it may be used only while the mutex is held.
  if (dc.memory) {
    auto object = object_locked(dc.bitmap);
    if (!object || object->kind != Kind::Bitmap)
      return nullptr;
    clip = object->bitmap.rect();
    return &object->bitmap;
  }
  if (!dc.window || !IsWindow(dc.window))
    return nullptr;
  QImage *image = &image_locked(dc.window);
  // The clip of a window context is cut to the image, so that callers can index scan lines with
  // any coordinate inside it.
  clip =
      QRect(dc.clip.left, dc.clip.top, dc.clip.right - dc.clip.left, dc.clip.bottom - dc.clip.top)
          .intersected(image->rect());
  return image;
}

// Works on the 24 colour bits and forces the result opaque; without that SRCINVERT of two opaque
// pixels would clear the alpha byte. Inverting 0x00FF00 with white gives 0xFF00FF. Codes not
// listed, SRCCOPY among them, copy the source.
QRgb combine(QRgb target, QRgb source, DWORD operation) {
  const QRgb t = target & 0xFFFFFF, s = source & 0xFFFFFF;
  QRgb out;
  switch (operation) {
  case SRCAND:
    out = t & s;
    break;
  case SRCPAINT:
    out = t | s;
    break;
  case SRCINVERT:
    out = t ^ s;
    break;
  default:
    out = s;
    break;
  }
  return 0xFF000000u | out;
}

} // namespace

namespace win32::gdi {

// The context gets neither a window nor the memory flag, so drawing to it has no effect, but its
// default font still lets text be measured.
HDC open_screen_context() {
  ensure_qt();
  std::lock_guard lock(state().mutex);
  DeviceContext dc;
  default_selection_locked(dc);
  return add_context_locked(dc);
}

} // namespace win32::gdi

extern "C" HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER *header, DWORD init,
                                         const void *bits, const BITMAPINFO *info, UINT) {
  {
    std::lock_guard lock(state().mutex);
    if (!context_locked(dc)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  // A negative height is valid and means rows stored top down. The limit of 16384 either way also
  // makes the negation below free of overflow.
  if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biWidth > 0x4000 ||
      header->biHeight > 0x4000 || header->biHeight < -0x4000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int width = header->biWidth;
  const bool bottom_up = header->biHeight > 0;
  const int height = bottom_up ? header->biHeight : -header->biHeight;
  ensure_qt();
  QImage image(width, height, QImage::Format_RGB32);
  // Without CBM_INIT the bitmap stays as filled here, opaque black.
  image.fill(0xFF000000u);
  if (init & CBM_INIT) {
    if (!bits || !info) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // The size comes from HEADER, but depth, compression and palette come from INFO, which
    // describes the caller's pixels.
    const BITMAPINFOHEADER &format = info->bmiHeader;
    const int depth = format.biBitCount;
    if (format.biCompression != BI_RGB || (depth != 1 && depth != 4 && depth != 8 && depth != 24)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // A count of 0 or one too large for the depth means a full table: 4 bits with 0 used colours
    // gives 16, while a count of 2 stays 2.
    int colours = depth <= 8 ? static_cast<int>(format.biClrUsed) : 0;
    if (depth <= 8 && (colours <= 0 || colours > (1 << depth)))
      colours = 1 << depth;
    const auto *table = reinterpret_cast<const unsigned char *>(info->bmiColors);
    // Pixels may hold an index beyond a shortened palette; they become black instead of reading
    // past the table. Entries are stored blue, green, red, unused.
    auto entry = [&](int index) -> QRgb {
      if (index >= colours)
        return 0xFF000000u;
      const unsigned char *c = table + 4 * index;
      return qRgb(c[2], c[1], c[0]);
    };
    // Source rows are padded to 4 bytes: 10 pixels of 24 bits use 30 bytes but advance by 32.
    const size_t stride = ((static_cast<size_t>(width) * depth + 31) / 32) * 4;
    const auto *pixels = static_cast<const unsigned char *>(bits);
    for (int row = 0; row < height; ++row) {
      const unsigned char *line = pixels + stride * static_cast<size_t>(row);
      // In a bottom-up bitmap the first stored row is the lowest, so row 0 goes to scan line
      // height - 1.
      auto *out = reinterpret_cast<QRgb *>(image.scanLine(bottom_up ? height - 1 - row : row));
      for (int x = 0; x < width; ++x) {
        switch (depth) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
          out[x] = entry((line[x / 8] >> (7 - x % 8)) & 1);
          break;
        case 4:
          // Two pixels share a byte, the even one in the high half.
          out[x] = entry(x % 2 ? line[x / 2] & 0x0F : line[x / 2] >> 4);
          break;
        case 8:
          out[x] = entry(line[x]);
          break;
        default:
          out[x] = qRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
          break;
        }
      }
    }
  }
  return add_bitmap(std::move(image));
}

// DC is only checked for existence. The bitmap has the same 32-bit format whatever the context,
// which is what lets BitBlt and PatBlt treat scan lines as QRgb.
extern "C" HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
  {
    std::lock_guard lock(state().mutex);
    if (!context_locked(dc)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  if (width <= 0 || height <= 0 || width > 0x4000 || height > 0x4000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ensure_qt();
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(0xFF000000u);
  return add_bitmap(std::move(image));
}

// A null DC is accepted. The new context is given a brush, pen and font but no bitmap, so raster
// operations on it do nothing until SelectObject puts one in.
extern "C" HDC WINAPI CreateCompatibleDC(HDC dc) {
  ensure_qt();
  std::lock_guard lock(state().mutex);
  if (dc && !context_locked(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DeviceContext memory;
  memory.memory = true;
  default_selection_locked(memory);
  return add_context_locked(memory);
}

// Removes memory contexts only; for a window or screen context it returns FALSE and leaves it in
// place. A selected bitmap survives, as the context holds just its handle.
extern "C" BOOL WINAPI DeleteDC(HDC dc) {
  std::lock_guard lock(state().mutex);
  auto it = state().contexts.find(key(dc));
  if (it == state().contexts.end() || !it->second.memory)
    return FALSE;
  state().contexts.erase(it);
  return TRUE;
}

extern "C" BOOL WINAPI BitBlt(HDC target, int x, int y, int width, int height, HDC source,
                              int source_x, int source_y, DWORD operation) {
  std::lock_guard lock(state().mutex);
  DeviceContext *to = context_locked(target);
  DeviceContext *from = context_locked(source);
  if (!to || !from) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  QRect to_clip, from_clip;
  QImage *to_image = surface_locked(*to, to_clip);
  QImage *from_image = surface_locked(*from, from_clip);
  if (!to_image || !from_image)
    return TRUE; // nothing to draw into or from
  // A copy, in case both are the same image.
  const QImage source_pixels = from_image->copy();
  // Each pixel must lie inside both clips, otherwise it is skipped and the target keeps its
  // colour. The right and bottom of a QRect are inclusive, hence the tests with ">". With y = -5
  // the first five rows are passed over.
  for (int row = 0; row < height; ++row) {
    const int ty = y + row, sy = source_y + row;
    if (ty < to_clip.top() || ty > to_clip.bottom() || sy < from_clip.top() ||
        sy > from_clip.bottom())
      continue;
    auto *out = reinterpret_cast<QRgb *>(to_image->scanLine(ty));
    const auto *in = reinterpret_cast<const QRgb *>(source_pixels.constScanLine(sy));
    for (int column = 0; column < width; ++column) {
      const int tx = x + column, sx = source_x + column;
      if (tx < to_clip.left() || tx > to_clip.right() || sx < from_clip.left() ||
          sx > from_clip.right())
        continue;
      out[tx] = combine(out[tx], in[sx], operation);
    }
  }
  return TRUE;
}

extern "C" BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD operation) {
  std::lock_guard lock(state().mutex);
  DeviceContext *context = context_locked(dc);
  if (!context) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The operation is settled before the surface is looked up, so an unsupported code fails even
  // where nothing could be drawn.
  QRgb value;
  if (operation == WHITENESS) {
    value = 0xFFFFFFFFu;
  } else if (operation == BLACKNESS) {
    value = 0xFF000000u;
  } else if (operation == PATCOPY) {
    auto brush = object_locked(context->brush);
    // An empty brush, such as the stock NULL_BRUSH, paints nothing and still counts as success.
    if (!brush || brush->empty)
      return TRUE;
    value = colour_of(brush->colour).rgb();
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  QRect clip;
  QImage *image = surface_locked(*context, clip);
  if (!image)
    return TRUE;
  // When the areas do not overlap the result is an empty rectangle whose bottom is above its top,
  // and the loop does not run.
  const QRect area = QRect(x, y, width, height).intersected(clip);
  for (int row = area.top(); row <= area.bottom(); ++row) {
    auto *line = reinterpret_cast<QRgb *>(image->scanLine(row));
    std::fill(line + area.left(), line + area.right() + 1, value);
  }
  return TRUE;
}

extern "C" int WINAPI GetMapMode(HDC dc) {
  std::lock_guard lock(state().mutex);
  DeviceContext *context = context_locked(dc);
  return context ? context->mapMode : 0;
}

// MM_TEXT, one unit per pixel, is the only mode accepted. A return of 0 means failure, since
// success gives the previous mode.
extern "C" int WINAPI SetMapMode(HDC dc, int mode) {
  std::lock_guard lock(state().mutex);
  DeviceContext *context = context_locked(dc);
  if (!context || mode != MM_TEXT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int previous = context->mapMode;
  context->mapMode = mode;
  return previous;
}

// With MM_TEXT as the only mode that can be set, device and logical points are the same, so the
// points are left as they are and only the arguments are checked.
extern "C" BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count) {
  std::lock_guard lock(state().mutex);
  return context_locked(dc) && (points || count == 0) ? TRUE : FALSE;
}
