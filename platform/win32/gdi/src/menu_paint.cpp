// Open menu windows: their size from their items, and their painting.
#include "gdi_state.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace win32::gdi;

namespace {

// Lays a menu out as one column of rows, text rows SM_CYMENU high and separators kSeparatorHeight
// high, inside a two-pixel margin. The window core reaches it through two hooks: one answers the
// size a menu needs, the other paints it with one row highlighted. Both read the items afresh
// through item_of and share the constants below and one font, so a change to a row's height or a
// column's width must be made in both or the rows no longer fit the window.
constexpr int kSeparatorHeight = 9;
constexpr int kMark = 20;  // room for the check mark on the left
constexpr int kArrow = 20; // room for a cascade's arrow on the right
constexpr int kGap = 16;   // between the text and the accelerator's text

// Made on the first call and kept for later ones, so callers select it but must not delete it.
HFONT menu_font() {
  static HFONT font = [] {
    LOGFONTA request{};
    request.lfHeight = -11;
    request.lfWeight = FW_NORMAL;
    std::strcpy(request.lfFaceName, "Helv");
    return CreateFontIndirectA(&request);
  }();
  return font;
}

struct Item {
  std::string text;        // with its "&" marks
  std::string accelerator; // after the tab
  UINT state = 0;
  bool cascade = false;
  bool separator = false;
};

// Splits "Open\tCtrl+O" into the text "Open" and the accelerator "Ctrl+O". The buffer starts
// zeroed, so an item whose text can't be read comes out empty.
Item item_of(HMENU menu, int position) {
  Item item;
  char text[256] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  item.text = text;
  if (const size_t tab = item.text.find('\t'); tab != std::string::npos) {
    item.accelerator = item.text.substr(tab + 1);
    item.text.resize(tab);
  }
  item.state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
  item.cascade = GetSubMenu(menu, position) != nullptr;
  // For an item with a submenu GetMenuState puts the item count in the high byte, so a cascade of
  // 8 items gives 0x800, the very bit of MF_SEPARATOR; cascades are therefore ruled out first. The
  // failure answer -1 has every bit set and is ruled out too.
  item.separator =
      !item.cascade && item.state != static_cast<UINT>(-1) && (item.state & MF_SEPARATOR);
  return item;
}

// The text without its marks, and the index of the mnemonic (or npos).
std::string plain(const std::string &text, size_t *mnemonic) {
  return shown_text(text.data(), static_cast<int>(text.size()), 0, mnemonic);
}

// Measures in the font selected into DC, so the menu font must be selected first.
int width_of(HDC dc, const std::string &text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// RIGHT and BOTTOM are exclusive, as FillRect takes them: 0 to 1 is one pixel.
void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Answers the widths of the widest text and accelerator text.
std::pair<int, int> widths(HDC dc, HMENU menu) {
  int text = 0, accelerator = 0;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const Item item = item_of(menu, i);
    size_t mnemonic;
    text = std::max(text, width_of(dc, plain(item.text, &mnemonic)));
    accelerator = std::max(accelerator, width_of(dc, item.accelerator));
  }
  return {text, accelerator};
}

SIZE measure(HMENU menu) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, menu_font());
  const auto [text, accelerator] = widths(dc, menu);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Two pixels above the rows and two below; paint starts its first row at 2.
  int height = 4;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i)
    height += item_of(menu, i).separator ? kSeparatorHeight : GetSystemMetrics(SM_CYMENU);
  // A text of 60 and an accelerator of 40 give 20 + 60 + 16 + 40 + 20 = 156; without accelerators
  // the gap goes too, leaving 100.
  const int width = kMark + text + (accelerator ? kGap + accelerator : 0) + kArrow;
  return SIZE{width, height};
}

void paint(HWND window, HMENU menu, int highlighted) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  if (!dc)
    return;
  RECT client{};
  GetClientRect(window, &client);
  fill(dc, 0, 0, client.right, client.bottom, GetSysColor(COLOR_MENU));
  // A raised edge with a dark outline.
  const COLORREF dark = GetSysColor(COLOR_BTNSHADOW), ink = GetSysColor(COLOR_MENUTEXT);
  fill(dc, 0, 0, client.right, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  fill(dc, 0, 0, 1, client.bottom, GetSysColor(COLOR_BTNHIGHLIGHT));
  // Drawn after the light edges, so the dark outline owns the top right and bottom left corners.
  fill(dc, 0, client.bottom - 1, client.right, client.bottom, GetSysColor(COLOR_WINDOWFRAME));
  fill(dc, client.right - 1, 0, client.right, client.bottom, GetSysColor(COLOR_WINDOWFRAME));
  HGDIOBJ old = SelectObject(dc, menu_font());
  // Otherwise each text would fill its cell with the background colour, over the highlight bar.
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  const int rowHeight = GetSystemMetrics(SM_CYMENU);
  const int count = GetMenuItemCount(menu);
  int top = 2;
  for (int i = 0; i < count; ++i) {
    const Item item = item_of(menu, i);
    if (item.separator) {
      // With a height of 9 the dark line is pixel row 3 and the light one row 4, which looks like
      // a groove.
      fill(dc, 2, top + kSeparatorHeight / 2 - 1, client.right - 2, top + kSeparatorHeight / 2,
           dark);
      fill(dc, 2, top + kSeparatorHeight / 2, client.right - 2, top + kSeparatorHeight / 2 + 1,
           GetSysColor(COLOR_BTNHIGHLIGHT));
      top += kSeparatorHeight;
      continue;
    }
    const bool disabled = item.state & (MF_GRAYED | MF_DISABLED);
    COLORREF colour = disabled ? GetSysColor(COLOR_GRAYTEXT) : ink;
    if (i == highlighted) {
      fill(dc, 2, top, client.right - 2, top + rowHeight, GetSysColor(COLOR_HIGHLIGHT));
      if (!disabled)
        colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    SetTextColor(dc, colour);
    const int textTop = top + (rowHeight - metrics.tmHeight) / 2;
    size_t mnemonic;
    const std::string shown = plain(item.text, &mnemonic);
    TextOutA(dc, kMark, textTop, shown.c_str(), static_cast<int>(shown.size()));
    if (mnemonic != std::string::npos) {
      // The underline starts after the text before the mnemonic: "E&xit" shows "Exit" with index
      // 1, so it lies under "x", past the width of "E".
      const int x = kMark + width_of(dc, shown.substr(0, mnemonic));
      const int w = width_of(dc, shown.substr(mnemonic, 1));
      fill(dc, x, textTop + metrics.tmHeight - 1, x + w, textTop + metrics.tmHeight, colour);
    }
    if (!item.accelerator.empty()) {
      const int w = width_of(dc, item.accelerator);
      // Accelerators end at one right edge, kArrow short of the window's.
      TextOutA(dc, client.right - kArrow - w, textTop, item.accelerator.c_str(),
               static_cast<int>(item.accelerator.size()));
    }
    if (item.state != static_cast<UINT>(-1) && (item.state & MF_CHECKED)) {
      // A check mark: a short stroke down, a long one up.
      const int x = 6, y = top + rowHeight / 2;
      // Columns 6 to 8, each two pixels high and one lower than the last; the next loop climbs
      // through columns 9 to 13, all within kMark.
      for (int d = 0; d < 3; ++d)
        fill(dc, x + d, y - 1 + d, x + d + 1, y + 1 + d, colour);
      for (int d = 0; d < 5; ++d)
        fill(dc, x + 3 + d, y + 1 - d, x + 4 + d, y + 3 - d, colour);
    }
    if (item.cascade) {
      // A small triangle pointing right.
      const int x = client.right - 12, y = top + rowHeight / 2;
      // The columns shrink by two pixels, 7, 5, 3 and 1 high, around the row's middle.
      for (int d = 0; d < 4; ++d)
        fill(dc, x + d, y - 3 + d, x + d + 1, y + 4 - d, colour);
    }
    top += rowHeight;
  }
  SelectObject(dc, old);
  EndPaint(window, &ps);
}

} // namespace

namespace win32::gdi {

void hook_menus(ORX_DRAWING_HOOKS &hooks) {
  hooks.measure_menu = measure;
  hooks.paint_menu = paint;
}

} // namespace win32::gdi
