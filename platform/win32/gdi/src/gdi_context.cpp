// Device contexts of windows: BeginPaint/EndPaint and GetDC/ReleaseDC, and
// the per-window images they draw into.
#include "gdi_state.h"
#include "windows/window_state.h"

namespace win32::gdi {

// The caller must hold the state's mutex for as long as it uses the returned pointer, since
// closing the context erases the entry.
DeviceContext *context_locked(HDC dc) {
  auto it = state().contexts.find(key(dc));
  if (it == state().contexts.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

// Returns the window's image, made or resized to the client area, at least 1 by 1. Resizing keeps
// the top left part and leaves the rest white: from 200 by 100 to 300 by 80, 80 rows of 800 bytes
// are copied and columns 200 to 299 stay white.
QImage &image_locked(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const int width = std::max<LONG>(1, client.right);
  const int height = std::max<LONG>(1, client.bottom);
  QImage &image = state().images[key(window)];
  if (image.width() != width || image.height() != height) {
    QImage sized(width, height, QImage::Format_RGB32);
    sized.fill(Qt::white);
    if (!image.isNull()) {
      for (int y = 0; y < std::min(height, image.height()); ++y)
        std::memcpy(sized.scanLine(y), image.constScanLine(y),
                    static_cast<size_t>(std::min(width, image.width())) * 4);
    }
    image = std::move(sized);
  }
  return image;
}

} // namespace win32::gdi

using namespace win32::gdi;

namespace {

// Drops the images of windows that are gone (handles are never reused).
void sweep_locked() {
  for (auto it = state().images.begin(); it != state().images.end();)
    it = IsWindow(reinterpret_cast<HWND>(it->first)) ? std::next(it) : state().images.erase(it);
  for (auto it = state().frames.begin(); it != state().frames.end();)
    it = IsWindow(reinterpret_cast<HWND>(it->first)) ? std::next(it) : state().frames.erase(it);
}

HDC open_context(HWND window, bool painting, const RECT &clip) {
  ensure_qt();
  std::lock_guard lock(state().mutex);
  // Sweeping only when a window has no image yet spares the other calls a walk through both maps.
  if (state().images.find(key(window)) == state().images.end())
    sweep_locked();
  image_locked(window);
  DeviceContext dc;
  dc.window = window;
  dc.painting = painting;
  dc.clip = clip;
  default_selection_locked(dc);
  uintptr_t handle = state().next;
  state().next += 2;
  state().contexts[handle] = dc;
  return reinterpret_cast<HDC>(handle);
}

bool close_context(HWND window, HDC dc) {
  std::lock_guard lock(state().mutex);
  auto it = state().contexts.find(key(dc));
  // A context closes only for the window it was opened for; a second close finds no entry and
  // fails.
  if (it == state().contexts.end() || it->second.window != window)
    return false;
  state().contexts.erase(it);
  return true;
}

} // namespace

extern "C" HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  if (!paint || !IsWindow(window)) {
    SetLastError(paint ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  *paint = PAINTSTRUCT{};
  bool erase = false;
  if (!win32::window::take_paint_area(window, &paint->rcPaint, &erase))
    return nullptr;
  paint->hdc = open_context(window, true, paint->rcPaint);
  // The context must be open by now, because the handler draws through it, and the mutex must be
  // free, because that drawing takes it. A handler that returns 0 has not erased, so fErase tells
  // the painter to do it.
  if (erase)
    paint->fErase =
        SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
  return paint->hdc;
}

extern "C" BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT *paint) {
  if (!paint || !close_context(window, paint->hdc))
    return FALSE;
  // The repaint is asked for once the context is closed and its drawing complete.
  presenter_repaint(window);
  return TRUE;
}

extern "C" HDC WINAPI GetDC(HWND window) {
  if (!window)
    return win32::gdi::open_screen_context();
  RECT client{};
  if (!GetClientRect(window, &client))
    return nullptr;
  return open_context(window, false, client);
}

extern "C" int WINAPI ReleaseDC(HWND window, HDC dc) {
  if (!close_context(window, dc))
    return 0;
  // The screen's context has no window to repaint.
  if (window)
    presenter_repaint(window);
  return 1;
}
