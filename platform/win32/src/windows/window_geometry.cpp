// The window tree, places and sizes, visibility, enabling and window text.
#include "win32/window_controls.h"
#include "window_input_script.h"
#include "windows/window_state.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace win32::window {

// Follows parents, not owners, so an owned dialog is its own top-level window. If a parent cannot
// be found the walk stops at the last window reached, so a window passed in never yields null.
std::shared_ptr<Window> top_level_locked(std::shared_ptr<Window> window) {
  while (window && window->parent) {
    auto parent = find_window_locked(window->parent);
    if (!parent)
      break;
    window = parent;
  }
  return window;
}

// Decides whether the window has a frame drawn for it, and which parts. Children, message-only
// windows, the desktop and classes with ORX_CS_OWNFRAME have none. LOOK is reset before the tests,
// so it is all zero when the result is false.
bool frame_look_locked(const Window &window, ORX_FRAME_LOOK &look) {
  look = ORX_FRAME_LOOK{};
  if (window.parent || window.messageOnly || (window.style & WS_CHILD))
    return false;
  if (state().desktop && window.handle == state().desktop->handle)
    return false;
  if (window.windowClass && (window.windowClass->style & ORX_CS_OWNFRAME))
    return false;
  const DWORD style = window.style;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a captioned window counts as bordered
  // here, and thin means WS_BORDER without either of the wider frames.
  const bool bordered = (style & (WS_DLGFRAME | WS_THICKFRAME)) != 0;
  const bool thin = !bordered && (style & WS_BORDER);
  // A menu bar alone is enough for a look: framed stays false and the edge 0, but insets_of still
  // leaves room for the bar.
  if (!bordered && !thin && !window.menuBar)
    return false;
  look.caption = (style & WS_CAPTION) == WS_CAPTION;
  look.framed = bordered || thin;
  look.thin = thin;
  look.sizing = (style & WS_THICKFRAME) != 0;
  // The buttons build on each other: no caption means no system menu, and no system menu means
  // neither minimize nor maximize.
  look.systemMenu = look.caption && (style & WS_SYSMENU);
  look.minimize = look.systemMenu && (style & WS_MINIMIZEBOX);
  look.maximize = look.systemMenu && (style & WS_MAXIMIZEBOX);
  // Active only while it is its thread's active window: with none active (a
  // dialog gone before its owner takes the activation back) a frame drawn
  // then would keep an active title beside the one activated next.
  auto queue = queue_of_locked(window.thread);
  look.inactive = !queue || queue->active != window.handle;
  return true;
}

// Width of the non-client area on each side; caption and menu bar add to the top only. With an
// edge of 3, a caption of 18 and a menu of 19 the insets are 3, 40, 3, 3.
RECT insets_of(const ORX_FRAME_LOOK &look, bool menu) {
  const int edge = !look.framed ? 0
                   : look.thin  ? metric(SM_CXBORDER)
                                : metric(look.sizing ? SM_CXFRAME : SM_CXDLGFRAME);
  const int top = edge + (look.caption ? metric(SM_CYCAPTION) : 0) + (menu ? metric(SM_CYMENU) : 0);
  return RECT{edge, top, edge, edge};
}

RECT frame_insets_locked(const Window &window) {
  ORX_FRAME_LOOK look;
  if (!frame_look_locked(window, look))
    return RECT{};
  return insets_of(look, window.menuBar);
}

namespace {

// Where the window's parent's client area starts on the screen, summed wide: a
// placement may put a corner at the edge of the range.
std::pair<int64_t, int64_t> parent_origin_wide(const Window &window) {
  // Each rectangle is relative to the client area of its parent, so every ancestor adds its corner
  // and its own insets. The window's own corner is not included, and callers add it. An ancestor
  // that is not found ends the sum.
  int64_t x = 0, y = 0;
  HWND parent = window.parent;
  while (parent) {
    auto up = find_window_locked(parent);
    if (!up)
      break;
    const RECT insets = frame_insets_locked(*up);
    x += int64_t(up->rect.left) + insets.left;
    y += int64_t(up->rect.top) + insets.top;
    parent = up->parent;
  }
  return {x, y};
}

// Clamps instead of wrapping: 2147483647 plus 10 stays 2147483647.
LONG within_range(int64_t v) { return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

POINT client_origin_locked(const Window &window) {
  const RECT own = frame_insets_locked(window);
  const auto [x, y] = parent_origin_wide(window);
  return POINT{within_range(x + window.rect.left + own.left),
               within_range(y + window.rect.top + own.top)};
}

// A window counts as visible only if all its ancestors are. A parent that cannot be found counts
// as hidden here, whereas enabled_chain_locked just ends its walk there.
bool visible_locked(const Window &window) {
  if (!window.visible)
    return false;
  HWND parent = window.parent;
  while (parent) {
    auto up = find_window_locked(parent);
    if (!up || !up->visible)
      return false;
    parent = up->parent;
  }
  return true;
}

// True if neither the window nor any ancestor reached is disabled; a null window gives true, so
// callers check for null first.
bool enabled_chain_locked(std::shared_ptr<Window> window) {
  for (; window; window = window->parent ? find_window_locked(window->parent) : nullptr)
    if (!window->enabled)
      return false;
  return true;
}

// Where the keys go when TOP becomes active. The remembered window counts only while it still
// exists, lies under this same top-level window, and is visible and enabled through its whole
// chain; otherwise TOP itself takes them.
std::shared_ptr<Window> keys_within_locked(const std::shared_ptr<Window> &top) {
  auto last = top->lastFocus ? find_window_locked(top->lastFocus) : nullptr;
  if (last && top_level_locked(last) == top && visible_locked(*last) && enabled_chain_locked(last))
    return last;
  return top;
}

// The direct children in order of serial, which GetWindow, GetDlgItem and ChildWindowFromPointEx
// rely on. Windows without a parent hold null there, so a null PARENT is ruled out or it would
// match all of them.
std::vector<std::shared_ptr<Window>> children_locked(HWND parent) {
  std::vector<std::shared_ptr<Window>> children;
  for (const auto &[k, window] : state().windows)
    if (window->parent == parent && parent != nullptr)
      children.push_back(window);
  std::sort(children.begin(), children.end(),
            [](const auto &a, const auto &b) { return a->serial < b->serial; });
  return children;
}

LRESULT send_now(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return SendMessageA(window, message, wparam, lparam);
}

} // namespace win32::window

using namespace win32::window;

namespace {

// Made at the first request and entered in the window table, so that lookups by handle find it.
// Until then state().desktop is null, which is why other functions test it before comparing
// handles. The caller holds the mutex.
std::shared_ptr<Window> desktop_locked() {
  auto &desktop = state().desktop;
  if (!desktop) {
    desktop = std::make_shared<Window>();
    desktop->handle = new_window_handle();
    desktop->visible = true;
    desktop->messageOnly = true; // gets no broadcasts
    desktop->text = "";
    state().windows[key(desktop->handle)] = desktop;
  }
  return desktop;
}

// The window's rectangle in screen coordinates, under the mutex.
RECT screen_rect_locked(const Window &window) {
  // The desktop's rectangle comes from the screen metrics, as none is stored in the window when it
  // is made.
  if (state().desktop && window.handle == state().desktop->handle)
    return RECT{0, 0, metric(SM_CXSCREEN), metric(SM_CYSCREEN)};
  const auto [x, y] = parent_origin_wide(window);
  return RECT{within_range(x + window.rect.left), within_range(y + window.rect.top),
              within_range(x + window.rect.right), within_range(y + window.rect.bottom)};
}

// The client's extent: the window's less its non-client area.
SIZE client_size_locked(const Window &window) {
  // A window smaller than its frame has an empty client, not a negative one: 4 wide with edges of
  // 3 gives 0 instead of -2.
  const RECT insets = frame_insets_locked(window);
  const RECT screen = screen_rect_locked(window);
  return SIZE{std::max<LONG>(0, screen.right - screen.left - insets.left - insets.right),
              std::max<LONG>(0, screen.bottom - screen.top - insets.top - insets.bottom)};
}

} // namespace

namespace win32::window {

UINT frame_hit(HWND handle, POINT p) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  return window ? frame_hit_locked(*window, p) : HTNOWHERE;
}

bool has_frame(HWND handle) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  ORX_FRAME_LOOK look;
  return window && frame_look_locked(*window, look);
}

// P is in screen coordinates and is made relative to the window's corner for OrxFrameHitTest. The
// right and bottom sides are exclusive, and a window without a frame is client area throughout.
UINT frame_hit_locked(const Window &window, POINT p) {
  const RECT whole = screen_rect_locked(window);
  if (p.x < whole.left || p.x >= whole.right || p.y < whole.top || p.y >= whole.bottom)
    return HTNOWHERE;
  ORX_FRAME_LOOK look;
  if (!frame_look_locked(window, look))
    return HTCLIENT;
  return OrxFrameHitTest(&look, whole.right - whole.left, whole.bottom - whole.top,
                         window.menuBar ? TRUE : FALSE, p.x - whole.left, p.y - whole.top);
}

} // namespace win32::window

namespace {

// The side of a sizing border X, Y lies on, in a frame WIDTH by HEIGHT with
// border EDGE; a corner reaches REACH along each side.
UINT sizing_part(int x, int y, int width, int height, int edge, int reach) {
  // The point must already lie on the border, as the last return takes whatever is left for the
  // bottom. In a 100 by 80 frame with edge 4 and reach 18, the point 2,10 is on the left edge near
  // the top and gives HTTOPLEFT, while 2,40 gives HTLEFT. Where corners overlap in a tiny frame,
  // the top left one wins.
  const bool left = x < edge, right = x >= width - edge;
  const bool top = y < edge, bottom = y >= height - edge;
  const bool nearLeft = x < reach, nearRight = x >= width - reach;
  const bool nearTop = y < reach, nearBottom = y >= height - reach;
  if ((top && nearLeft) || (left && nearTop))
    return HTTOPLEFT;
  if ((top && nearRight) || (right && nearTop))
    return HTTOPRIGHT;
  if ((bottom && nearLeft) || (left && nearBottom))
    return HTBOTTOMLEFT;
  if ((bottom && nearRight) || (right && nearBottom))
    return HTBOTTOMRIGHT;
  return left ? HTLEFT : right ? HTRIGHT : top ? HTTOP : HTBOTTOM;
}

} // namespace

// Places the signs in the caption and reports the span left for the title. The boxes are indexed 0
// system menu, 1 minimize, 2 maximize, 3 close; OrxFrameHitTest relies on that order, and on using
// this same layout.
extern "C" void WINAPI OrxCaptionButtons(const ORX_FRAME_LOOK *look, const RECT *caption,
                                         ORX_CAPTION_BUTTONS *buttons) {
  // Squares of the bar's height less 4, 2 pixels from its top and ends.
  constexpr int gap = 2;
  *buttons = ORX_CAPTION_BUTTONS{};
  // A bar of 4 pixels or less yields empty boxes, which no point can hit.
  const int size = std::max(0, static_cast<int>(caption->bottom - caption->top) - 4);
  const int top = caption->top + 2;
  const auto place = [&](int sign, int left) {
    buttons->box[sign] = RECT{left, top, left + size, top + size};
    buttons->shown[sign] = TRUE;
  };
  // For a bar from 0,0 to 200,18 with all signs, size is 14: the system menu spans 2 to 16, close
  // 184 to 198, maximize 168 to 182 and minimize 154 to 168, leaving 18 to 154 for the text.
  // Minimize and maximize touch; close stands apart by the gap.
  int left = caption->left + gap;
  if (look->systemMenu) {
    place(0, left);
    left += size + gap;
  }
  int right = caption->right - gap;
  if (look->systemMenu) {
    place(3, right - size);
    right -= size + gap;
  }
  if (look->maximize) {
    place(2, right - size);
    right -= size;
  }
  if (look->minimize) {
    place(1, right - size);
    right -= size;
  }
  buttons->textLeft = left;
  buttons->textRight = right;
}

// X and Y count from the outer corner of the window, frame included. The areas are tested from the
// outside in, border, caption, menu bar, client, and each test relies on the earlier ones having
// ruled out the rest.
extern "C" UINT WINAPI OrxFrameHitTest(const ORX_FRAME_LOOK *frame, int width, int height,
                                       BOOL menu, int x, int y) {
  if (!frame || x < 0 || y < 0 || x >= width || y >= height)
    return HTNOWHERE;
  const ORX_FRAME_LOOK &look = *frame;
  const RECT insets = insets_of(look, menu != FALSE);
  const int edge = insets.left;
  // Without a frame the edge is 0 and no point falls in here. A sizing corner reaches as far along
  // each side as a caption is high.
  if (x < edge || x >= width - edge || y < edge || y >= height - edge)
    return look.sizing ? sizing_part(x, y, width, height, edge, metric(SM_CYCAPTION)) : HTBORDER;
  const int captionBottom = edge + (look.caption ? metric(SM_CYCAPTION) : 0);
  if (y < captionBottom) {
    const RECT caption{edge, edge, width - edge, captionBottom};
    ORX_CAPTION_BUTTONS buttons;
    OrxCaptionButtons(&look, &caption, &buttons);
    // Same order as the box indexes of OrxCaptionButtons.
    static const UINT parts[] = {HTSYSMENU, HTMINBUTTON, HTMAXBUTTON, HTCLOSE};
    for (int sign = 0; sign < 4; ++sign) {
      const RECT &b = buttons.box[sign];
      if (buttons.shown[sign] && x >= b.left && x < b.right && y >= b.top && y < b.bottom)
        return parts[sign];
    }
    return HTCAPTION;
  }
  if (y < insets.top)
    return HTMENU;
  return HTCLIENT;
}

// Gives screen coordinates for children too, although their own rectangles are relative to the
// parent.
extern "C" BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window || !rect) {
    if (window)
      SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *rect = screen_rect_locked(*window);
  return TRUE;
}

// The client rectangle starts at 0,0, so right and bottom are its width and height.
extern "C" BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window || !rect) {
    if (window)
      SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SIZE client = client_size_locked(*window);
  *rect = RECT{0, 0, client.cx, client.cy};
  return TRUE;
}

namespace {

// Moves POINT by the window's client origin on the screen, times SIGN.
BOOL shift_point(HWND handle, LPPOINT point, LONG sign) {
  // Serves both directions: the client origin is added for ClientToScreen and subtracted for
  // ScreenToClient. An unknown window or a null point returns FALSE with nothing changed.
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window || !point)
    return FALSE;
  const POINT origin = state().desktop && handle == state().desktop->handle
                           ? POINT{0, 0}
                           : client_origin_locked(*window);
  point->x += sign * origin.x;
  point->y += sign * origin.y;
  return TRUE;
}

} // namespace

extern "C" BOOL WINAPI ClientToScreen(HWND handle, LPPOINT point) {
  return shift_point(handle, point, 1);
}

extern "C" BOOL WINAPI ScreenToClient(HWND handle, LPPOINT point) {
  return shift_point(handle, point, -1);
}

// X and Y are relative to the parent's client area, and the insert-after window is not used. The
// new place is stored first; then come WM_MOVE, WM_SIZE, showing or hiding, and last the repaint,
// all outside the mutex so that handlers may call back.
extern "C" BOOL WINAPI SetWindowPos(HWND handle, HWND, int x, int y, int width, int height,
                                    UINT flags) {
  bool moved = false, sized = false;
  RECT now{};
  SIZE client{};
  {
    std::lock_guard lock(state().mutex);
    auto window = find_window_locked(handle);
    if (!window)
      return FALSE;
    RECT &r = window->rect;
    // Putting in the current values lets the comparisons below find no change, so neither WM_MOVE
    // nor WM_SIZE goes out for a part that was to stay.
    if (flags & SWP_NOMOVE) {
      x = r.left;
      y = r.top;
    }
    if (flags & SWP_NOSIZE) {
      width = r.right - r.left;
      height = r.bottom - r.top;
    }
    width = std::max(0, width);
    height = std::max(0, height);
    moved = x != r.left || y != r.top;
    sized = width != r.right - r.left || height != r.bottom - r.top;
    r = RECT{x, y, x + width, y + height};
    now = r;
    // Has to follow the store into r, since it works from the window's own rectangle.
    client = client_size_locked(*window);
  }
  if (moved)
    SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
  if (sized)
    SendMessageA(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy));
  if (flags & SWP_SHOWWINDOW)
    ShowWindow(handle, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW)
    ShowWindow(handle, SW_HIDE);
  // The frame is redrawn only for a new size; a mere move still invalidates the client and
  // notifies of the change.
  if (sized || moved) {
    if (sized)
      paint_frame(handle);
    InvalidateRect(handle, nullptr, TRUE);
    notify_changed(handle);
  }
  return TRUE;
}

extern "C" BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A stand-alone window carrying just the styles goes through the same frame rules as a real one,
  // so the two agree. A style without a frame, such as WS_CHILD, therefore leaves the rectangle
  // unchanged.
  Window probe;
  probe.style = style;
  probe.exStyle = ex_style;
  probe.menuBar = menu != FALSE;
  ORX_FRAME_LOOK look;
  RECT insets{};
  {
    std::lock_guard lock(state().mutex);
    if (frame_look_locked(probe, look))
      insets = insets_of(look, probe.menuBar);
  }
  // Grows the client rectangle outwards: 0,0,200,100 with insets 3, 40, 3, 3 becomes
  // -3,-40,203,103.
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

extern "C" BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

extern "C" BOOL WINAPI OrxWindowFrameLook(HWND handle, ORX_FRAME_LOOK *look) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  ORX_FRAME_LOOK found;
  const bool framed = window && frame_look_locked(*window, found);
  if (look)
    *look = found;
  return framed ? TRUE : FALSE;
}

extern "C" BOOL WINAPI MoveWindow(HWND handle, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns whether the window was visible before, not whether the call worked. If the state already
// matches COMMAND nothing else happens, so showing a visible window does not activate it.
extern "C" BOOL WINAPI ShowWindow(HWND handle, int command) {
  bool before, after = command != SW_HIDE;
  const bool activates = after && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                         command != SW_SHOWMINIMIZED && command != SW_MINIMIZE;
  bool topLevel;
  HWND heir = nullptr;
  {
    std::lock_guard lock(state().mutex);
    auto window = find_window_locked(handle);
    if (!window)
      return FALSE;
    before = window->visible;
    // Only a window without a parent that is not message-only can take the activation when shown.
    topLevel = window->parent == nullptr && !window->messageOnly;
    if (before == after)
      return before;
    window->visible = after;
    // Seen by the screen before it is active, it would show without the keys.
    window->showingActive = topLevel && activates;
    if (!after) {
      // The heir is picked first, because forgetting the window clears the active entry that the
      // choice depends on. Forgetting covers this window alone; a focus on one of its children is
      // dealt with after the mutex is released.
      heir = owner_taking_activation_locked(handle);
      forget_window_locked(handle);
    } else
      note_input_script_change_locked(window->thread);
  }
  SendMessageA(handle, WM_SHOWWINDOW, after ? TRUE : FALSE, 0);
  // The focus leaves a hidden window's children: keys then go to the window
  // they are given to, not to a control nobody sees.
  if (!after)
    if (HWND focus = GetFocus(); focus && IsChild(handle, focus))
      SetFocus(nullptr);
  // The active window hidden, its owner is active (as on Windows).
  if (heir && IsWindow(heir) && !GetActiveWindow())
    SetActiveWindow(heir);
  // The mark set above stays on through the whole activation and is cleared even when that was
  // refused.
  if (after) {
    if (topLevel && activates)
      SetActiveWindow(handle);
    {
      // Looked up anew, since handlers run by the activation may have destroyed the window.
      std::lock_guard lock(state().mutex);
      if (auto window = find_window_locked(handle))
        window->showingActive = false;
    }
    paint_frame(handle);
    InvalidateRect(handle, nullptr, TRUE);
  }
  notify_changed(handle);
  return before;
}

// Takes the ancestors into account, unlike IsWindowEnabled, which reports only the window's own
// flag.
extern "C" BOOL WINAPI IsWindowVisible(HWND handle) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  return window && visible_locked(*window);
}

// Returns whether the window was disabled before; FALSE therefore means either that it was enabled
// or that the handle is unknown.
extern "C" BOOL WINAPI EnableWindow(HWND handle, BOOL enable) {
  bool wasDisabled;
  {
    std::lock_guard lock(state().mutex);
    auto window = find_window_locked(handle);
    if (!window)
      return FALSE;
    wasDisabled = !window->enabled;
    // Nothing changes if the window is already as asked: disabled with ENABLE 0 compares true with
    // true and returns before any message.
    if (wasDisabled == !enable)
      return wasDisabled;
    window->enabled = enable != FALSE;
  }
  if (!enable) {
    // The focus leaves a disabled window and its children.
    HWND focus = GetFocus();
    if (focus && (focus == handle || IsChild(handle, focus)))
      SetFocus(nullptr);
    // Only a capture held by the window itself is released; one held by a child stays.
    if (GetCapture() == handle)
      ReleaseCapture();
  }
  SendMessageA(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

extern "C" BOOL WINAPI IsWindowEnabled(HWND handle) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  return window && window->enabled;
}

// True for a descendant at any depth, but not for the window itself.
extern "C" BOOL WINAPI IsChild(HWND parent, HWND handle) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  while (window && window->parent) {
    if (window->parent == parent)
      return TRUE;
    // The count comes first because indexing a missing key would insert a null entry, which
    // children_locked would then dereference.
    window =
        state().windows.count(key(window->parent)) ? state().windows[key(window->parent)] : nullptr;
  }
  return FALSE;
}

// Moves a child under another parent and returns the old one. A window without a parent is
// refused. The stored rectangle is kept, so the window appears at the same offset within its new
// parent.
extern "C" HWND WINAPI SetParent(HWND handle, HWND new_parent) {
  HWND old = nullptr;
  {
    std::lock_guard lock(state().mutex);
    auto window = find_window_locked(handle);
    auto parent = find_window_locked(new_parent);
    if (!window || !parent) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (!window->parent) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // Walks up from the new parent to refuse the window itself or one of its descendants; such a
    // loop would keep the walks along the parents from ending.
    for (auto up = parent; up; up = up->parent ? find_window_locked(up->parent) : nullptr)
      if (up == window) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
    old = window->parent;
    window->parent = new_parent;
  }
  InvalidateRect(old, nullptr, TRUE);
  InvalidateRect(handle, nullptr, TRUE);
  return old;
}

// Answers GW_OWNER, GW_CHILD and GW_HWNDNEXT; other commands set ERROR_INVALID_PARAMETER. Running
// out of children or siblings gives null without setting an error here.
extern "C" HWND WINAPI GetWindow(HWND handle, UINT command) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return nullptr;
  if (command == GW_OWNER)
    return window->owner;
  if (command == GW_CHILD) {
    auto children = children_locked(handle);
    return children.empty() ? nullptr : children.front()->handle;
  }
  if (command == GW_HWNDNEXT) {
    if (!window->parent)
      return nullptr;
    // The list is sorted, so the first higher serial is the next sibling: among 3, 5 and 9, the
    // one after 5 is 9, and after 9 there is none.
    for (const auto &sibling : children_locked(window->parent))
      if (sibling->serial > window->serial)
        return sibling->handle;
    return nullptr;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// POINT is in the parent's client coordinates, as are the children's rectangles. Outside the
// client the result is null; inside it, but on no matching child, it is the parent. GetClientRect
// takes the mutex itself, so it is called before the lock.
extern "C" HWND WINAPI ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  RECT client;
  if (!GetClientRect(parent, &client))
    return nullptr;
  if (point.x < client.left || point.x >= client.right || point.y < client.top ||
      point.y >= client.bottom)
    return nullptr;
  std::lock_guard lock(state().mutex);
  auto children = children_locked(parent);
  // Goes from the highest serial down, so where children overlap the one with the highest serial
  // is found. Only direct children are looked at.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const Window &child = **it;
    if (((flags & CWP_SKIPINVISIBLE) && !child.visible) ||
        ((flags & CWP_SKIPDISABLED) && !child.enabled) ||
        ((flags & CWP_SKIPTRANSPARENT) && (child.exStyle & WS_EX_TRANSPARENT)))
      continue;
    if (point.x >= child.rect.left && point.x < child.rect.right && point.y >= child.rect.top &&
        point.y < child.rect.bottom)
      return child.handle;
  }
  return parent;
}

extern "C" HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point) {
  return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

// 0 stands for an unknown window and for one without a parent, as well as for a child whose id is
// 0.
extern "C" int WINAPI GetDlgCtrlID(HWND handle) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  return window && window->parent ? static_cast<int>(window->id) : 0;
}

// Searches the direct children only; if several share the id, the one with the lowest serial is
// returned.
extern "C" HWND WINAPI GetDlgItem(HWND parent, int id) {
  std::lock_guard lock(state().mutex);
  if (!find_window_locked(parent))
    return nullptr;
  for (const auto &child : children_locked(parent))
    if (static_cast<int>(child->id) == id)
      return child->handle;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

// The text travels as WM_SETTEXT, so the window's procedure decides what becomes of it. Null is
// sent as an empty string.
extern "C" BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  if (!IsWindow(window))
    return FALSE;
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                         : FALSE;
}

extern "C" int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int size) {
  if (!buffer || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Terminated before the handle is checked, so the caller gets an empty string even when the
  // window does not exist.
  buffer[0] = '\0';
  if (!IsWindow(window))
    return 0;
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size),
                                       reinterpret_cast<LPARAM>(buffer)));
}

extern "C" int WINAPI GetWindowTextLengthA(HWND window) {
  if (!IsWindow(window))
    return 0;
  return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

// Creates the desktop window if this is the first request; later calls return the same handle.
extern "C" HWND WINAPI GetDesktopWindow(void) {
  std::lock_guard lock(state().mutex);
  return desktop_locked()->handle;
}
