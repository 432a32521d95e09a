// What a top-level window draws round its client: border, title bar with
// its text and system buttons, and the menu bar with its items.
#include "gdi_state.h"
#include "win32/gdi_memory.h"
#include "win32/process.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace win32::gdi;

namespace {

// OrxMenuBarItems adds this twice to a text's width and OrxPaintFrame adds it once to the text's
// left edge, so the two must share the value.
constexpr int itemPadding = 6;
constexpr int buttonGap = 2;

// Both fonts are made on the first call, under call_once, so threads that race here still get one
// pair. Later calls share the handles, so a caller may select them but must not delete them.
HFONT frame_font(bool bold) {
  static HFONT fonts[2] = {};
  static std::once_flag made;
  std::call_once(made, [] {
    for (int i = 0; i < 2; ++i) {
      LOGFONTA request{};
      request.lfHeight = -11; // 8 points at 96 pixels an inch
      request.lfWeight = i ? FW_BOLD : FW_NORMAL;
      std::strcpy(request.lfFaceName, "Helv");
      fonts[i] = CreateFontIndirectA(&request);
    }
  });
  return fonts[bold ? 1 : 0];
}

// RIGHT and BOTTOM lie just outside the filled area: left 2 and right 5 colour columns 2, 3 and 4.
void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void fill(HDC dc, const RECT &r, COLORREF colour) {
  fill(dc, r.left, r.top, r.right, r.bottom, colour);
}

void outline(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  fill(dc, left, top, right, top + 1, colour);
  fill(dc, left, bottom - 1, right, bottom, colour);
  fill(dc, left, top, left + 1, bottom, colour);
  fill(dc, right - 1, top, right, bottom, colour);
}

// A raised one-pixel edge just inside R.
void raised(HDC dc, const RECT &r) {
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
  fill(dc, r.left, r.top, r.right, r.top + 1, light);
  fill(dc, r.left, r.top, r.left + 1, r.bottom, light);
  // The dark strips come after the light ones and so own the two shared corners, bottom left and
  // top right.
  fill(dc, r.left, r.bottom - 1, r.right, r.bottom, dark);
  fill(dc, r.right - 1, r.top, r.right, r.bottom, dark);
}

std::string plain_text(const std::string &text, size_t *mnemonic) {
  return shown_text(text.data(), static_cast<int>(text.size()), 0, mnemonic);
}

// The item's text before any tab (the accelerator's text follows it).
std::string item_text(HMENU menu, int position) {
  char text[256] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  std::string shown = text;
  // "&Open\tCtrl+O" becomes "&Open"; the ampersand stays in for plain_text to resolve.
  if (const size_t tab = shown.find('\t'); tab != std::string::npos)
    shown.resize(tab);
  return shown;
}

// Runs WORK with the frame font selected into DC.
template <typename Work> void with_font(HDC dc, bool bold, Work work) {
  // The old font goes back in afterwards, so the shared frame font does not stay selected in the
  // caller's context.
  HGDIOBJ old = SelectObject(dc, frame_font(bold));
  work();
  SelectObject(dc, old);
}

int width_of(HDC dc, const std::string &text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// Text widths in the menu font, measured on the screen's context.
int menu_text_width(const std::string &text) {
  HDC dc = GetDC(nullptr);
  int width = 0;
  with_font(dc, false, [&] { width = width_of(dc, text); });
  ReleaseDC(nullptr, dc);
  return width;
}

void draw_text(HDC dc, RECT r, const std::string &text, bool bold, COLORREF colour) {
  with_font(dc, bold, [&] {
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    // A title may hold a real ampersand, which DT_NOPREFIX keeps as it is.
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  });
}

// A system button's box with its sign: 0 system menu, 1 minimise,
// 2 maximise, 3 close.
void system_button(HDC dc, const RECT &r, int sign) {
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  fill(dc, r, GetSysColor(COLOR_BTNFACE));
  raised(dc, r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = r.left, y = r.top;
  switch (sign) {
  case 0:
    fill(dc, x + 3, y + h / 2 - 1, x + w - 3, y + h / 2 + 1, ink);
    break;
  case 1:
    fill(dc, x + 4, y + h - 5, x + w - 5, y + h - 3, ink);
    break;
  case 2:
    outline(dc, x + 3, y + 3, x + w - 3, y + h - 3, ink);
    fill(dc, x + 3, y + 4, x + w - 3, y + 5, ink);
    break;
  default:
    // A cross of two diagonals, two pixels thick.
    for (int i = 0; i < w - 8; ++i) {
      // For a width of 16 the loop covers eight rows, 4 to 11. One stroke starts at columns 4 and
      // 5 and moves right, the other starts at 10 and 11 and moves left, so they mirror each
      // other.
      fill(dc, x + 4 + i, y + 4 + i, x + 6 + i, y + 5 + i, ink);
      fill(dc, x + w - 6 - i, y + 4 + i, x + w - 4 - i, y + 5 + i, ink);
    }
  }
}

} // namespace

// Stacks the parts downwards in window coordinates, with 0, 0 at the window's outer corner. With
// an edge of 4, a title and a bar of 18 and a width of 200, the caption is 4, 4, 196, 22 and the
// bar 4, 22, 196, 40. The output pointers may be null, LOOK may not.
extern "C" void WINAPI OrxFrameParts(const ORX_FRAME_LOOK *look, int width, BOOL menu, int *border,
                                     LPRECT caption, LPRECT menuBar) {
  const int edge = !look->framed ? 0
                   : look->thin  ? GetSystemMetrics(SM_CXBORDER)
                                 : GetSystemMetrics(look->sizing ? SM_CXFRAME : SM_CXDLGFRAME);
  const int title = look->caption ? GetSystemMetrics(SM_CYCAPTION) : 0;
  const int bar = menu ? GetSystemMetrics(SM_CYMENU) : 0;
  if (border)
    *border = edge;
  const RECT top{edge, edge, width - edge, edge + title};
  if (caption)
    *caption = top;
  if (menuBar)
    *menuBar = RECT{edge, top.bottom, width - edge, top.bottom + bar};
}

// Returns how many items the bar has, not how many were written, so a caller can pass null ITEMS
// first, size its array and call again. Items stand side by side from the strip's left edge;
// nothing wraps at its right edge.
extern "C" int WINAPI OrxMenuBarItems(HMENU bar, const RECT *strip, LPRECT items, int count) {
  const int total = bar ? GetMenuItemCount(bar) : 0;
  int x = strip->left;
  for (int i = 0; i < total; ++i) {
    size_t mnemonic;
    const int width = menu_text_width(plain_text(item_text(bar, i), &mnemonic)) + 2 * itemPadding;
    if (items && i < count)
      items[i] = RECT{x, strip->top, x + width, strip->bottom};
    x += width;
  }
  // GetMenuItemCount answers -1 for a bad handle, and callers size a vector with this result, so
  // it must not be negative.
  return std::max(total, 0);
}

// Ignores case, and the lowest position wins when two items share a letter. A null BAR or no match
// gives -1.
extern "C" int WINAPI OrxMenuBarMnemonicItem(HMENU bar, char key) {
  const int count = bar ? GetMenuItemCount(bar) : 0;
  const int wanted = std::toupper(static_cast<unsigned char>(key));
  for (int i = 0; i < count; ++i) {
    size_t mnemonic;
    const std::string plain = plain_text(item_text(bar, i), &mnemonic);
    // An item without a mnemonic has npos here, which must not be used as an index.
    if (mnemonic != std::string::npos &&
        std::toupper(static_cast<unsigned char>(plain[mnemonic])) == wanted)
      return i;
  }
  return -1;
}

extern "C" void WINAPI OrxDrawMnemonicText(HDC dc, const RECT *r, LPCSTR text, COLORREF colour) {
  with_font(dc, false, [&] { OrxDrawMnemonicTextEx(dc, r, text, colour, DT_LEFT | DT_VCENTER); });
}

extern "C" void WINAPI OrxPaintFrame(HDC dc, HWND window, const ORX_FRAME_LOOK *look, int width,
                                     int height) {
  HMENU bar = GetMenu(window);
  int border = 0;
  RECT caption{}, menuBar{};
  OrxFrameParts(look, width, bar != nullptr, &border, &caption, &menuBar);
  if (border > 0) {
    const COLORREF face = GetSysColor(!look->sizing    ? COLOR_BTNFACE
                                      : look->inactive ? COLOR_INACTIVEBORDER
                                                       : COLOR_ACTIVEBORDER);
    fill(dc, 0, 0, width, border, face);
    fill(dc, 0, height - border, width, height, face);
    fill(dc, 0, 0, border, height, face);
    fill(dc, width - border, 0, width, height, face);
    // Drawn over the border fills, so the outermost ring of pixels ends up in the frame colour.
    outline(dc, 0, 0, width, height, GetSysColor(COLOR_WINDOWFRAME));
  }
  if (look->caption && caption.bottom > caption.top) {
    fill(dc, caption, GetSysColor(look->inactive ? COLOR_INACTIVECAPTION : COLOR_ACTIVECAPTION));
    ORX_CAPTION_BUTTONS b;
    OrxCaptionButtons(look, &caption, &b);
    for (int sign = 0; sign < 4; ++sign)
      if (b.shown[sign])
        system_button(dc, b.box[sign], sign);
    const int left = b.textLeft, right = b.textRight;
    // One byte more than the length, for the terminator. "Notes" gets 6 bytes and is then cut back
    // to the 5 that GetWindowTextA reports as copied.
    std::string title(static_cast<size_t>(std::max(0, GetWindowTextLengthA(window))) + 1, '\0');
    title.resize(
        static_cast<size_t>(GetWindowTextA(window, title.data(), static_cast<int>(title.size()))));
    draw_text(
        dc, RECT{left + buttonGap, caption.top, std::max(left, right - buttonGap), caption.bottom},
        title, true, GetSysColor(look->inactive ? COLOR_INACTIVECAPTIONTEXT : COLOR_CAPTIONTEXT));
  }
  if (!bar)
    return;
  fill(dc, menuBar, GetSysColor(COLOR_MENU));
  fill(dc, menuBar.left, menuBar.bottom - 1, menuBar.right, menuBar.bottom,
       GetSysColor(COLOR_BTNSHADOW));
  const int count = OrxMenuBarItems(bar, &menuBar, nullptr, 0);
  std::vector<RECT> items(static_cast<size_t>(count));
  OrxMenuBarItems(bar, &menuBar, items.data(), count);
  for (int i = 0; i < count; ++i) {
    const UINT state = GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION);
    // GetMenuState reports failure as all bits set, which would otherwise read as greyed and open
    // at once.
    const bool known = state != static_cast<UINT>(-1);
    const bool disabled = known && (state & (MF_GRAYED | MF_DISABLED));
    // The item whose pull-down is open.
    const bool open = known && (state & MF_HILITE);
    const RECT &item = items[static_cast<size_t>(i)];
    // The highlight stops one pixel short of the bottom to leave the bar's shadow line visible.
    if (open)
      fill(dc, item.left, item.top, item.right, item.bottom - 1, GetSysColor(COLOR_HIGHLIGHT));
    RECT text = item;
    text.left += itemPadding;
    // Grey wins over the highlight's text colour when a disabled item is open.
    const int ink = disabled ? COLOR_GRAYTEXT : open ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    OrxDrawMnemonicText(dc, &text, item_text(bar, i).c_str(), GetSysColor(ink));
  }
}

namespace win32::gdi {

// Paints the frame into a temporary bitmap, stores a copy in state().frames under the window's key
// and then asks for a repaint. The mutex is held just around the access to the map, since drawing
// calls such as FillRect take it themselves.
void paint_window_frame(HWND window) {
  ORX_FRAME_LOOK look;
  // A window that has no frame look loses any frame stored earlier, so no stale one stays behind.
  if (!OrxWindowFrameLook(window, &look)) {
    std::lock_guard lock(state().mutex);
    state().frames.erase(key(window));
    return;
  }
  // The painting asks the window for its text.
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
    return;
  RECT whole{};
  POINT client{0, 0};
  GetWindowRect(window, &whole);
  ClientToScreen(window, &client);
  const int width = std::max<LONG>(1, whole.right - whole.left);
  const int height = std::max<LONG>(1, whole.bottom - whole.top);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  OrxPaintFrame(dc, window, &look, width, height);
  // The bitmap leaves the context before the context is deleted, and must itself live on until its
  // pixels are copied below.
  SelectObject(dc, old);
  DeleteDC(dc);
  // Where the bar's items lie, for the core's clicks and pull-downs.
  if (HMENU bar = GetMenu(window)) {
    RECT strip{};
    OrxFrameParts(&look, width, TRUE, nullptr, nullptr, &strip);
    std::vector<RECT> items(static_cast<size_t>(OrxMenuBarItems(bar, &strip, nullptr, 0)));
    OrxMenuBarItems(bar, &strip, items.data(), static_cast<int>(items.size()));
    // Turns window coordinates into client ones. With the window at 100, 50 and its client area at
    // 104, 90 the shift is -4, -40, so an item at 4, 22 lands at 0, -18: above the client area,
    // hence the negative height.
    const LONG dx = whole.left - client.x, dy = whole.top - client.y;
    for (RECT &item : items)
      item = RECT{item.left + dx, item.top + dy, item.right + dx, item.bottom + dy};
    OrxSetMenuBarPlaces(window, items.data(), static_cast<int>(items.size()));
  }
  {
    std::lock_guard lock(state().mutex);
    // The stored frame is a deep copy, so deleting the bitmap afterwards does not touch it.
    if (auto object = object_locked(bitmap))
      state().frames[key(window)] = object->bitmap.copy();
  }
  DeleteObject(bitmap);
  presenter_repaint(window);
}

void hook_frames(ORX_DRAWING_HOOKS &hooks) {
  hooks.paint_frame = paint_window_frame;
  hooks.menu_mnemonic = OrxMenuBarMnemonicItem;
}

} // namespace win32::gdi
