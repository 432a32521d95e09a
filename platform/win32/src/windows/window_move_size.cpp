// Moving and sizing a top-level window with the pointer (SC_MOVE, SC_SIZE),
// maximising and restoring it (SC_MAXIMIZE, SC_RESTORE).
#include "windows/window_state.h"

#include <algorithm>

using namespace win32::window;

namespace {

// The smallest frame the user may size WINDOW to: its title bar's buttons
// fit with a button's room for the title, above an empty client. A frame the
// window draws itself is taken to hold every part.
SIZE track_minimum(HWND window) {
  ORX_FRAME_LOOK look{};
  bool menu = GetMenu(window) != nullptr;
  if (!OrxWindowFrameLook(window, &look)) {
    look.caption = look.framed = look.sizing = look.systemMenu = TRUE;
    look.minimize = look.maximize = TRUE;
  }
  const RECT insets = insets_of(look, menu);
  const int button = std::max(0, (look.caption ? metric(SM_CYCAPTION) : 0) - 4);
  int width = insets.left + insets.right + 4;
  if (look.caption) {
    const int buttons =
        (look.systemMenu ? 2 : 0) + (look.minimize ? 1 : 0) + (look.maximize ? 1 : 0);
    width += (buttons + 1) * (button + 2);
  }
  return SIZE{width, insets.top + insets.bottom};
}

// The rectangle START sized by the pointer's travel DX, DY from SIDE (WMSZ_*),
// kept at least SMALLEST.
RECT sized_from(const RECT &start, int side, LONG dx, LONG dy, SIZE smallest) {
  RECT r = start;
  const bool left = side == WMSZ_LEFT || side == WMSZ_TOPLEFT || side == WMSZ_BOTTOMLEFT;
  const bool right = side == WMSZ_RIGHT || side == WMSZ_TOPRIGHT || side == WMSZ_BOTTOMRIGHT;
  const bool top = side == WMSZ_TOP || side == WMSZ_TOPLEFT || side == WMSZ_TOPRIGHT;
  const bool bottom = side == WMSZ_BOTTOM || side == WMSZ_BOTTOMLEFT || side == WMSZ_BOTTOMRIGHT;
  if (left)
    r.left = std::min(start.left + dx, start.right - smallest.cx);
  if (right)
    r.right = std::max(start.right + dx, start.left + smallest.cx);
  if (top)
    r.top = std::min(start.top + dy, start.bottom - smallest.cy);
  if (bottom)
    r.bottom = std::max(start.bottom + dy, start.top + smallest.cy);
  return r;
}

void place_tracked(HWND window, const RECT &r) {
  SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

bool tracked_pointer_message(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCLBUTTONDOWN && message <= WM_NCLBUTTONDBLCLK);
}

bool tracked_key_message(UINT message) { return message >= WM_KEYDOWN && message <= WM_KEYLAST; }

// The next message for the loop: on a display it waits for one; headless the
// loop ends with the input queued.
bool next_tracked_message(MSG &m) {
  if (PeekMessageA(&m, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
      PeekMessageA(&m, nullptr, WM_PAINT + 1, 0xFFFFFFFF, PM_REMOVE))
    return true;
  if (!screen_present())
    return false;
  const BOOL got = GetMessageA(&m, nullptr, 0, 0);
  if (got == 0)
    PostQuitMessage(static_cast<int>(m.wParam));
  return got > 0;
}

} // namespace

namespace win32::window {

void track_move_size(HWND window, WPARAM command, LPARAM where) {
  if (!IsWindow(window) || (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) || IsZoomed(window) ||
      IsIconic(window))
    return;
  const bool moving = (command & 0xFFF0) == SC_MOVE;
  const int side = static_cast<int>(command & 0x0F);
  if (!moving && (side < WMSZ_LEFT || side > WMSZ_BOTTOMRIGHT))
    return;
  RECT start{};
  GetWindowRect(window, &start);
  const POINT from{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  const SIZE smallest = track_minimum(window);
  SetCapture(window);
  MSG m;
  bool cancelled = false;
  while (GetCapture() == window && next_tracked_message(m)) {
    if (tracked_pointer_message(m.message)) {
      if (m.message != WM_MOUSEMOVE && m.message != WM_LBUTTONUP && m.message != WM_NCLBUTTONUP)
        continue;
      const LONG dx = m.pt.x - from.x, dy = m.pt.y - from.y;
      if (moving)
        place_tracked(window,
                      RECT{start.left + dx, start.top + dy, start.right + dx, start.bottom + dy});
      else
        place_tracked(window, sized_from(start, side, dx, dy, smallest));
      if (m.message != WM_MOUSEMOVE)
        break;
      continue;
    }
    if (tracked_key_message(m.message)) {
      if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
        cancelled = true;
        break;
      }
      if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN)
        break;
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  if (cancelled && IsWindow(window))
    place_tracked(window, start);
  if (GetCapture() == window)
    ReleaseCapture();
}

void maximize_window(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement) || placement.showCmd == SW_SHOWMAXIMIZED)
    return;
  placement.showCmd = SW_SHOWMAXIMIZED;
  placement.flags = 0;
  SetWindowPlacement(window, &placement);
}

void restore_window(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement) || placement.showCmd == SW_SHOWNORMAL)
    return;
  placement.showCmd = SW_SHOWNORMAL;
  placement.flags = 0;
  SetWindowPlacement(window, &placement);
}

} // namespace win32::window
