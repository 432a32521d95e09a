// Invalid areas of windows and the WM_PAINT they bring.
#include "windows/window_state.h"

#include <algorithm>

namespace win32::window {

namespace {

// Keeps one rectangle per window that needs painting, with a flag for erasing its background.
// InvalidateRect grows it, ValidateRect shrinks it, and take_paint_area hands both over and clears
// them. WM_PAINT is not queued: take_paint_locked makes one up from the window's state and leaves
// the area as it is, so many invalidations give one message, and it comes again until the area is
// cleared.
RECT unite(const RECT &a, const RECT &b) {
  if (rect_empty(a))
    return b;
  if (rect_empty(b))
    return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT client_of(const Window &window) {
  const RECT insets = frame_insets_locked(window);
  return RECT{0, 0,
              std::max<LONG>(0, window.rect.right - window.rect.left - insets.left - insets.right),
              std::max<LONG>(0, window.rect.bottom - window.rect.top - insets.top - insets.bottom)};
}

// Rectangles that do not meet give one with left past right or top past bottom, so callers test
// the result with rect_empty before they use it.
RECT intersect(const RECT &a, const RECT &b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

} // namespace

bool take_paint_locked(MessageQueue &queue, HWND filter, UINT first, UINT last, MSG *message) {
  std::shared_ptr<Window> next;
  for (const auto &[k, window] : state().windows) {
    if (window->thread != queue.thread || rect_empty(window->invalid) || window->destroying ||
        !visible_locked(*window))
      continue;
    MSG m{};
    m.hwnd = window->handle;
    m.message = WM_PAINT;
    if (!passes_filter(m, filter, first, last))
      continue;
    // Parents paint before their children, older windows first.
    if (!next || window->serial < next->serial)
      next = window;
  }
  if (!next)
    return false;
  *message = MSG{};
  message->hwnd = next->handle;
  message->message = WM_PAINT;
  message->time = static_cast<DWORD>(now_ms());
  return true;
}

bool take_paint_area(HWND handle, RECT *area, bool *erase) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return false;
  *area = window->invalid;
  *erase = window->erase && !rect_empty(window->invalid);
  window->invalid = RECT{};
  window->erase = false;
  return true;
}

} // namespace win32::window

using namespace win32::window;

extern "C" BOOL WINAPI InvalidateRect(HWND handle, LPCRECT rect, BOOL erase) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return FALSE;
  RECT client = client_of(*window);
  RECT area = rect ? intersect(*rect, client) : client;
  if (rect_empty(area))
    return TRUE;
  // The union is the box around both: corners 0 to 10 and 90 to 100 give 0 to 100, and what lies
  // between is painted too. A request to erase sticks until the area is taken or validated.
  window->invalid = unite(window->invalid, area);
  window->erase = window->erase || erase;
  // Wakes a thread that waits for messages, since nothing was put in its queue.
  if (auto queue = queue_of_locked(window->thread))
    queue->changed.notify_all();
  return TRUE;
}

extern "C" BOOL WINAPI ValidateRect(HWND handle, LPCRECT rect) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return FALSE;
  if (!rect) {
    window->invalid = RECT{};
    window->erase = false;
    return TRUE;
  }
  // The invalid area is kept as one rectangle: a validated band across its
  // whole width or height shrinks it; anything else leaves it.
  RECT &inv = window->invalid;
  RECT cut = intersect(*rect, inv);
  if (rect_empty(cut))
    return TRUE;
  // With an invalid area 100 wide from 0 to 50, validating its rows 0 to 20 leaves 20 to 50; a
  // band in the middle changes nothing.
  if (cut.left <= inv.left && cut.right >= inv.right) {
    if (cut.top <= inv.top)
      inv.top = cut.bottom;
    else if (cut.bottom >= inv.bottom)
      inv.bottom = cut.top;
  } else if (cut.top <= inv.top && cut.bottom >= inv.bottom) {
    if (cut.left <= inv.left)
      inv.left = cut.right;
    else if (cut.right >= inv.right)
      inv.right = cut.left;
  }
  if (rect_empty(inv)) {
    inv = RECT{};
    window->erase = false;
  }
  return TRUE;
}

extern "C" BOOL WINAPI GetUpdateRect(HWND handle, LPRECT rect, BOOL) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return FALSE;
  if (rect)
    *rect = window->invalid;
  return rect_empty(window->invalid) ? FALSE : TRUE;
}

extern "C" BOOL WINAPI UpdateWindow(HWND handle) {
  bool needed;
  {
    std::lock_guard lock(state().mutex);
    auto window = find_window_locked(handle);
    if (!window)
      return FALSE;
    needed = !rect_empty(window->invalid) && visible_locked(*window);
  }
  // Sent straight to the window after the lock is let go: a window procedure on another thread
  // would otherwise block on the lock while this one waits for it.
  if (needed)
    SendMessageA(handle, WM_PAINT, 0, 0);
  return TRUE;
}
