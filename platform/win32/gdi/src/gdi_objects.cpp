// GDI objects: brushes, pens and fonts, stock objects, selection.
#include "gdi_state.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace win32::gdi {

// The local static is initialised once even when several threads make the first call together;
// after that, access to the contents is guarded by the mutex inside.
State &state() {
  // Never destroyed: fonts and images must not outlive Qt's own teardown.
  static State *instance = new State;
  return *instance;
}

// The caller holds the mutex. The shared pointer returned keeps the object alive even if its
// handle is deleted afterwards. A miss sets the last error, also for callers that go on without
// the object.
std::shared_ptr<Object> object_locked(HGDIOBJ handle) {
  auto it = state().objects.find(key(handle));
  if (it == state().objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

HGDIOBJ add_object_locked(std::shared_ptr<Object> object) {
  uintptr_t handle = state().next;
  state().next += 2;
  state().objects[handle] = std::move(object);
  return reinterpret_cast<HGDIOBJ>(handle);
}

} // namespace win32::gdi

using namespace win32::gdi;

namespace {

// The mask drops the top byte of the COLORREF, so 0x02FF0000 is kept as 0xFF0000. EMPTY marks a
// brush or pen that draws nothing. The object has no handle until it is put in the table.
std::shared_ptr<Object> make(Kind kind, COLORREF colour, bool empty = false) {
  auto object = std::make_shared<Object>();
  object->kind = kind;
  object->colour = colour & 0xFFFFFF;
  object->empty = empty;
  return object;
}

// A negative height asks make_font for an em size in pixels rather than a cell height. The
// structure starts zeroed and the copy stops one short, so the face name stays terminated.
LOGFONTA stock_font(const char *face, int height, bool fixed) {
  LOGFONTA f{};
  f.lfHeight = height;
  f.lfWeight = FW_NORMAL;
  f.lfPitchAndFamily = fixed ? FIXED_PITCH : VARIABLE_PITCH;
  std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

// Stock objects have fixed handles: 0x40001 + 2 * index.
HGDIOBJ stock_locked(int index) {
  // GRAY_BRUSH, index 2, has handle 0x40005. The object is built on first request and found in the
  // table from then on, so repeated calls give equal handles.
  const uintptr_t handle = 0x40001 + 2 * static_cast<uintptr_t>(index);
  auto it = state().objects.find(handle);
  if (it != state().objects.end())
    return reinterpret_cast<HGDIOBJ>(handle);
  std::shared_ptr<Object> object;
  switch (index) {
  case WHITE_BRUSH:
    object = make(Kind::Brush, RGB(255, 255, 255));
    break;
  case LTGRAY_BRUSH:
    object = make(Kind::Brush, RGB(192, 192, 192));
    break;
  case GRAY_BRUSH:
    object = make(Kind::Brush, RGB(128, 128, 128));
    break;
  case DKGRAY_BRUSH:
    object = make(Kind::Brush, RGB(64, 64, 64));
    break;
  case BLACK_BRUSH:
    object = make(Kind::Brush, 0);
    break;
  case NULL_BRUSH:
    object = make(Kind::Brush, 0, true);
    break;
  case WHITE_PEN:
    object = make(Kind::Pen, RGB(255, 255, 255));
    break;
  case BLACK_PEN:
    object = make(Kind::Pen, 0);
    break;
  case NULL_PEN:
    object = make(Kind::Pen, 0, true);
    break;
  case ANSI_FIXED_FONT:
  case SYSTEM_FIXED_FONT:
    object = make(Kind::Font, 0);
    // make_font runs with the state mutex held here but without it in CreateFontIndirectA, so it
    // cannot count on either.
    object->font = make_font(stock_font("Courier", -13, true));
    break;
  case ANSI_VAR_FONT:
  case SYSTEM_FONT:
  case DEFAULT_GUI_FONT:
    object = make(Kind::Font, 0);
    object->font = make_font(stock_font("MS Sans Serif", -11, false));
    break;
  default:
    // An unknown index is not stored, so it fails again in the same way each time.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The mark makes DeleteObject refuse the object; the fixed handle therefore stays valid in every
  // context that has it selected.
  object->stock = true;
  state().objects[handle] = object;
  return reinterpret_cast<HGDIOBJ>(handle);
}

} // namespace

namespace win32::gdi {

// The default selection of a new device context.
void default_selection_locked(DeviceContext &dc) {
  // The bitmap is left alone, as it concerns memory contexts only. The caller holds the mutex and
  // has called ensure_qt, because the first request for the font loads it.
  dc.brush = stock_locked(WHITE_BRUSH);
  dc.pen = stock_locked(BLACK_PEN);
  dc.font = stock_locked(SYSTEM_FONT);
}

} // namespace win32::gdi

extern "C" HGDIOBJ WINAPI GetStockObject(int index) {
  ensure_qt();
  std::lock_guard lock(state().mutex);
  return stock_locked(index);
}

// Equal colours still give separate objects, each with its own handle to delete.
extern "C" HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
  std::lock_guard lock(state().mutex);
  return reinterpret_cast<HBRUSH>(add_object_locked(make(Kind::Brush, colour)));
}

// Only solid and null pens exist; other styles are refused rather than drawn as solid. A width of
// 0 or less becomes 1.
extern "C" HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
  if (style != PS_SOLID && style != PS_NULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = make(Kind::Pen, colour, style == PS_NULL);
  pen->width = std::max(1, width);
  std::lock_guard lock(state().mutex);
  return reinterpret_cast<HPEN>(add_object_locked(pen));
}

extern "C" HFONT WINAPI CreateFontIndirectA(const LOGFONTA *font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ensure_qt();
  auto object = make(Kind::Font, 0);
  // Loading the font can be slow, so it is done before the lock; no other thread can reach the
  // object until it is added. A handle is returned even when the font file did not load.
  object->font = make_font(*font);
  std::lock_guard lock(state().mutex);
  return reinterpret_cast<HFONT>(add_object_locked(object));
}

// Packs the arguments into a LOGFONTA, narrowing the flags to bytes. Without a face the name stays
// blank, and make_font then picks a substitute by pitch.
extern "C" HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation,
                                    int weight, DWORD italic, DWORD underline, DWORD strike_out,
                                    DWORD char_set, DWORD out_precision, DWORD clip_precision,
                                    DWORD quality, DWORD pitch_and_family, LPCSTR face) {
  LOGFONTA f{};
  f.lfHeight = height;
  f.lfWidth = width;
  f.lfEscapement = escapement;
  f.lfOrientation = orientation;
  f.lfWeight = weight;
  f.lfItalic = static_cast<BYTE>(italic);
  f.lfUnderline = static_cast<BYTE>(underline);
  f.lfStrikeOut = static_cast<BYTE>(strike_out);
  f.lfCharSet = static_cast<BYTE>(char_set);
  f.lfOutPrecision = static_cast<BYTE>(out_precision);
  f.lfClipPrecision = static_cast<BYTE>(clip_precision);
  f.lfQuality = static_cast<BYTE>(quality);
  f.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  if (face)
    std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&f);
}

// Returns the handle that was selected before, so that the caller can put it back. The context
// keeps only the handle, not a reference to the object.
extern "C" HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard lock(state().mutex);
  DeviceContext *context = context_locked(dc);
  auto selected = object_locked(object);
  if (!context || !selected)
    return nullptr;
  // A bitmap goes only into a memory context.
  if (selected->kind == Kind::Bitmap) {
    if (!context->memory)
      return nullptr;
    HGDIOBJ old = context->bitmap;
    context->bitmap = object;
    return old;
  }
  // Bitmaps have been dealt with above, so whatever is neither brush nor pen goes into the font
  // slot.
  HGDIOBJ *slot = selected->kind == Kind::Brush ? &context->brush
                  : selected->kind == Kind::Pen ? &context->pen
                                                : &context->font;
  HGDIOBJ old = *slot;
  *slot = object;
  return old;
}

// Contexts are not searched for the handle. One that still has it selected finds nothing at its
// next lookup: font_locked then returns null, and PatBlt with PATCOPY paints nothing.
extern "C" BOOL WINAPI DeleteObject(HGDIOBJ object) {
  std::lock_guard lock(state().mutex);
  auto found = object_locked(object);
  if (!found || found->stock)
    return FALSE;
  state().objects.erase(key(object));
  return TRUE;
}
