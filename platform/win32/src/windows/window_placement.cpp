// Window placement: the show state with the normal rectangle and the
// minimised and maximised corners.
#include "windows/window_state.h"

#include <algorithm>
#include <cstdint>

using namespace win32::window;

// Keeps a window's show state together with its normal rectangle and its minimised and maximised
// corners. The setter stores the caller's record under the state mutex, works out the rectangle
// that belongs to the new state, and moves the window once the lock is released. The getter fills
// a record from the same fields, and the two state queries look at the show state only.
static_assert(sizeof(WINDOWPLACEMENT) == 44, "the placement record keeps its Win32 size");

namespace {

constexpr LONG iconicOrigin = -32000;
constexpr LONG iconicWidth = 160;

// Only the pair (-1, -1) stands for no corner given and selects the default origin; (-1, 0) is a
// real position.
bool unset(const POINT &point) { return point.x == -1 && point.y == -1; }

// FROM + SIZE, kept within 32 bits.
LONG beyond(LONG from, int64_t size) {
  // Added in 64 bits, since the corner comes from the caller: 2147483600 + 160 gives 2147483647
  // instead of overflowing.
  return static_cast<LONG>(std::clamp<int64_t>(from + size, INT32_MIN, INT32_MAX));
}

bool fits(const RECT &r) {
  // An empty rectangle passes, a reversed one does not. The widened difference refuses left
  // -2000000000 with right 2000000000, whose width of 4000000000 would overflow the LONG
  // subtraction done when the window is moved.
  return r.right >= r.left && r.bottom >= r.top && int64_t{r.right} - r.left <= INT32_MAX &&
         int64_t{r.bottom} - r.top <= INT32_MAX;
}

// Where the window goes in STATE, in its parent's client coordinates
// (under the mutex).
RECT rect_for_locked(const Window &window, UINT state) {
  if (state == SW_SHOWMAXIMIZED) {
    LONG width = metric(SM_CXSCREEN), height = metric(SM_CYSCREEN);
    // A child fills its parent's client area, not the screen: a parent 400 wide with insets of 4
    // on each side gives a width of 392.
    if (auto parent = window.parent ? find_window_locked(window.parent) : nullptr) {
      const RECT insets = frame_insets_locked(*parent);
      width = parent->rect.right - parent->rect.left - insets.left - insets.right;
      height = parent->rect.bottom - parent->rect.top - insets.top - insets.bottom;
    }
    const POINT origin = unset(window.maxPosition) ? POINT{0, 0} : window.maxPosition;
    return RECT{origin.x, origin.y, beyond(origin.x, width), beyond(origin.y, height)};
  }
  if (state == SW_SHOWMINIMIZED) {
    const POINT origin =
        unset(window.minPosition) ? POINT{iconicOrigin, iconicOrigin} : window.minPosition;
    return RECT{origin.x, origin.y, beyond(origin.x, iconicWidth),
                beyond(origin.y, metric(SM_CYCAPTION))};
  }
  return window.normalRect;
}

UINT state_of(UINT showCmd) {
  switch (showCmd) {
  case SW_SHOWMAXIMIZED:
    return SW_SHOWMAXIMIZED;
  case SW_SHOWMINIMIZED:
  case SW_MINIMIZE:
  case SW_SHOWMINNOACTIVE:
    return SW_SHOWMINIMIZED;
  // SW_HIDE lands here too: the window is stored as normal, and the setter hides it in a separate
  // step.
  default:
    return SW_SHOWNORMAL;
  }
}

} // namespace

extern "C" BOOL WINAPI GetWindowPlacement(HWND handle, WINDOWPLACEMENT *placement) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return FALSE;
  if (!placement) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->flags = window->showState == SW_SHOWMINIMIZED && window->restoreToMaximized
                         ? WPF_RESTORETOMAXIMIZED
                         : 0;
  placement->showCmd = window->showState;
  placement->ptMinPosition = window->minPosition;
  placement->ptMaxPosition = window->maxPosition;
  // In the normal state the current rectangle is the normal one; the stored copy only answers
  // while the window is minimised or maximised.
  placement->rcNormalPosition =
      window->showState == SW_SHOWNORMAL ? window->rect : window->normalRect;
  return TRUE;
}

extern "C" BOOL WINAPI SetWindowPlacement(HWND handle, const WINDOWPLACEMENT *placement) {
  RECT target{};
  {
    std::lock_guard lock(state().mutex);
    auto window = find_window_locked(handle);
    if (!window)
      return FALSE;
    // Checked before the first field is written, so a refused record leaves the window as it was.
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT) ||
        !fits(placement->rcNormalPosition)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const UINT next = state_of(placement->showCmd);
    window->minPosition = placement->ptMinPosition;
    window->maxPosition = placement->ptMaxPosition;
    window->normalRect = placement->rcNormalPosition;
    window->restoreToMaximized =
        next == SW_SHOWMINIMIZED && (placement->flags & WPF_RESTORETOMAXIMIZED) != 0;
    window->showState = next;
    target = rect_for_locked(*window, next);
  }
  // Works from the copied target alone, as the lock and the window pointer end with the block
  // above.
  SetWindowPos(handle, nullptr, target.left, target.top, target.right - target.left,
               target.bottom - target.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (placement->showCmd == SW_HIDE)
    ShowWindow(handle, SW_HIDE);
  return TRUE;
}

extern "C" BOOL WINAPI IsIconic(HWND handle) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  return window && window->showState == SW_SHOWMINIMIZED;
}

extern "C" BOOL WINAPI IsZoomed(HWND handle) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  return window && window->showState == SW_SHOWMAXIMIZED;
}
