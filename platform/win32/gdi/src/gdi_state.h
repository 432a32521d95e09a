// The drawing library's state: GDI objects, device contexts and window
// images, guarded by one mutex.
#pragma once

#include "gdi/presenter.h"
#include "win32/gdi.h"

#include <QImage>
#include <QRawFont>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace win32::gdi {

enum class Kind { Brush, Pen, Font, Bitmap };

struct Font {
  LOGFONTA request{};
  std::string face; // what GetTextFaceA answers
  bool fixed = false;
  QRawFont raw;
  int ascent = 0;
  int descent = 0;
  int advances[256] = {}; // whole-pixel advance of each character
  int average = 0;
  int widest = 0;
};

struct Object {
  Kind kind;
  bool stock = false;
  COLORREF colour = 0;
  bool empty = false; // NULL_BRUSH, PS_NULL
  int width = 1;      // pens
  std::shared_ptr<Font> font;
  QImage bitmap;
};

struct DeviceContext {
  HWND window = nullptr;
  bool painting = false;
  RECT clip{}; // client coordinates
  HGDIOBJ brush = nullptr;
  HGDIOBJ pen = nullptr;
  HGDIOBJ font = nullptr;
  COLORREF text = 0;
  COLORREF background = 0xFFFFFF;
  int mode = OPAQUE;
  POINT position{};
  // Memory and screen contexts: no window; a memory one draws into BITMAP.
  bool memory = false;
  HGDIOBJ bitmap = nullptr;
  int mapMode = 1; // MM_TEXT
};

struct State {
  std::mutex mutex;
  std::map<uintptr_t, std::shared_ptr<Object>> objects;
  std::map<uintptr_t, DeviceContext> contexts;
  std::map<uintptr_t, QImage> images;
  // The non-client areas the core gives top-level windows, window sized.
  std::map<uintptr_t, QImage> frames;
  uintptr_t next = 0x50001;
};

State &state();
// A context of the screen (GetDC(NULL)): no window, nothing drawn.
HDC open_screen_context();
// Makes the Qt application (offscreen without a display) once.
void ensure_qt();

// Under the mutex.
std::shared_ptr<Object> object_locked(HGDIOBJ handle);
HGDIOBJ add_object_locked(std::shared_ptr<Object> object);
DeviceContext *context_locked(HDC dc);
// The window's image, sized to its client area (new pixels white).
QImage &image_locked(HWND window);

std::shared_ptr<Font> make_font(const LOGFONTA &request);
// Under the mutex: the font selected into DC, or null.
std::shared_ptr<Font> font_locked(HDC dc);
int text_width(const Font &font, const char *text, int length);
// Under the mutex: the stock brush, pen and font of a new device context.
void default_selection_locked(DeviceContext &dc);

// TEXT as DrawTextA shows it with FORMAT: without DT_NOPREFIX, "&x" shows x
// and "&&" shows "&"; MNEMONIC (when given) is set to the index of the first
// such x, or npos.
std::string shown_text(const char *text, int length, UINT format, size_t *mnemonic = nullptr);

// Under the mutex: the window's image with its visible children drawn over.
QImage composed_image_locked(HWND window);

// The core hooks each part of the library fills.
void hook_background_erase(ORX_DRAWING_HOOKS &hooks);
void hook_presenter(ORX_DRAWING_HOOKS &hooks);
void hook_menus(ORX_DRAWING_HOOKS &hooks);
void hook_frames(ORX_DRAWING_HOOKS &hooks);
// No lock held, on the window's thread: paints the window's non-client area
// into its frame image (and drops the image of a window without one).
void paint_window_frame(HWND window);

inline QColor colour_of(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

inline uintptr_t key(const void *handle) { return reinterpret_cast<uintptr_t>(handle); }

} // namespace win32::gdi
