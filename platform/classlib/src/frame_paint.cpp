#include "frame_paint.hpp"

#include "control_paint.hpp"
#include "iwindow_procedure.hpp"

#include <win32/gdi.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace classlib::frame {

namespace {

using paint::fill;
using paint::plain_text;
using paint::system_colour;

constexpr long itemPadding = 6;
constexpr long buttonGap = 2;

IRectangle irect(const RECT &r) {
  return IRectangle(IPoint(r.left, r.top), IPoint(r.right, r.bottom));
}

// A rectangle of longs, for the sums of the painting code.
struct Box {
  long left, top, right, bottom;
};

void fill_rect(HDC dc, const Box &r, uint32_t colour) {
  fill(dc, IRectangle(IPoint(r.left, r.top), IPoint(r.right, r.bottom)), colour);
}

void fill_rect(HDC dc, const RECT &r, uint32_t colour) { fill(dc, irect(r), colour); }

// A raised (or sunken) one-pixel edge just inside R.
void edge(HDC dc, const Box &r, bool sunken) {
  const uint32_t light = system_colour(COLOR_BTNHIGHLIGHT);
  const uint32_t dark = system_colour(COLOR_BTNSHADOW);
  const uint32_t topLeft = sunken ? dark : light, bottomRight = sunken ? light : dark;
  fill_rect(dc, Box{r.left, r.top, r.right, r.top + 1}, topLeft);
  fill_rect(dc, Box{r.left, r.top, r.left + 1, r.bottom}, topLeft);
  fill_rect(dc, Box{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  fill_rect(dc, Box{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// The item's text before any tab (the accelerator's text follows it).
std::string item_text(HMENU menu, int position) {
  char text[256] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  std::string shown = text;
  if (const size_t tab = shown.find('\t'); tab != std::string::npos)
    shown.resize(tab);
  return shown;
}

// A system button's box with its sign: 0 system menu, 1 minimise,
// 2 maximise, 3 close.
void system_button(HDC dc, const Box &r, int sign) {
  const uint32_t ink = system_colour(COLOR_BTNTEXT);
  fill_rect(dc, r, system_colour(COLOR_BTNFACE));
  edge(dc, r, false);
  const long w = r.right - r.left, h = r.bottom - r.top;
  const long x = r.left, y = r.top;
  switch (sign) {
  case 0:
    fill_rect(dc, Box{x + 3, y + h / 2 - 1, x + w - 3, y + h / 2 + 1}, ink);
    break;
  case 1:
    fill_rect(dc, Box{x + 4, y + h - 5, x + w - 5, y + h - 3}, ink);
    break;
  case 2:
    paint::outline(dc, IRectangle(IPoint(x + 3, y + 3), IPoint(x + w - 3, y + h - 3)), ink);
    fill_rect(dc, Box{x + 3, y + 4, x + w - 3, y + 5}, ink);
    break;
  default:
    // A cross of two diagonals, two pixels thick.
    for (long i = 0; i < w - 8; ++i) {
      fill_rect(dc, Box{x + 4 + i, y + 4 + i, x + 6 + i, y + 5 + i}, ink);
      fill_rect(dc, Box{x + w - 6 - i, y + 4 + i, x + w - 4 - i, y + 5 + i}, ink);
    }
  }
}

} // namespace

const IFont &menu_font() {
  static const IFont font("Helv", 8);
  return font;
}

Decorations decorations(const Look &look, long width, bool menu) {
  Decorations d;
  d.border = look.framed ? GetSystemMetrics(SM_CXDLGFRAME) : 0;
  const long caption = look.caption ? GetSystemMetrics(SM_CYCAPTION) : 0;
  const long bar = menu ? GetSystemMetrics(SM_CYMENU) : 0;
  const auto at = [](long v) { return static_cast<LONG>(v); };
  d.caption = RECT{at(d.border), at(d.border), at(width - d.border), at(d.border + caption)};
  d.menuBar =
      RECT{at(d.border), d.caption.bottom, at(width - d.border), at(d.caption.bottom + bar)};
  return d;
}

std::vector<RECT> menu_bar_items(HMENU bar, const RECT &strip) {
  std::vector<RECT> items;
  const int count = bar ? GetMenuItemCount(bar) : 0;
  long x = strip.left;
  for (int i = 0; i < count; ++i) {
    size_t mnemonic;
    const long width =
        paint::text_width(menu_font(), plain_text(item_text(bar, i), &mnemonic)) + 2 * itemPadding;
    items.push_back(
        RECT{static_cast<LONG>(x), strip.top, static_cast<LONG>(x + width), strip.bottom});
    x += width;
  }
  return items;
}

int mnemonic_item(HMENU bar, char key) {
  const int count = bar ? GetMenuItemCount(bar) : 0;
  const int wanted = std::toupper(static_cast<unsigned char>(key));
  for (int i = 0; i < count; ++i) {
    size_t mnemonic;
    const std::string plain = plain_text(item_text(bar, i), &mnemonic);
    if (mnemonic != std::string::npos &&
        std::toupper(static_cast<unsigned char>(plain[mnemonic])) == wanted)
      return i;
  }
  return -1;
}

void paint_mnemonic_text(HDC dc, const RECT &r, const std::string &text, uint32_t colour) {
  paint::draw_mnemonic_text(dc, irect(r), text, menu_font(), colour, DT_LEFT);
}

void paint_frame(HDC dc, HWND frame, const Look &look, long width, long height) {
  HMENU bar = GetMenu(frame);
  const Decorations d = decorations(look, width, bar != nullptr);
  if (d.border > 0) {
    const uint32_t face = system_colour(look.sizing ? COLOR_ACTIVEBORDER : COLOR_BTNFACE);
    fill_rect(dc, Box{0, 0, width, d.border}, face);
    fill_rect(dc, Box{0, height - d.border, width, height}, face);
    fill_rect(dc, Box{0, 0, d.border, height}, face);
    fill_rect(dc, Box{width - d.border, 0, width, height}, face);
    paint::outline(dc, IRectangle(IPoint(0, 0), IPoint(width, height)),
                   system_colour(COLOR_WINDOWFRAME));
  }
  if (look.caption && d.caption.bottom > d.caption.top) {
    fill_rect(dc, d.caption, system_colour(COLOR_ACTIVECAPTION));
    const long size = std::max<long>(0, d.caption.bottom - d.caption.top - 4);
    const long top = d.caption.top + 2;
    long left = d.caption.left + buttonGap;
    if (look.systemMenu) {
      system_button(dc, Box{left, top, left + size, top + size}, 0);
      left += size + buttonGap;
    }
    long right = d.caption.right - buttonGap;
    if (look.systemMenu) {
      system_button(dc, Box{right - size, top, right, top + size}, 3);
      right -= size + buttonGap;
    }
    if (look.maximize) {
      system_button(dc, Box{right - size, top, right, top + size}, 2);
      right -= size;
    }
    if (look.minimize) {
      system_button(dc, Box{right - size, top, right, top + size}, 1);
      right -= size;
    }
    IFont bold = menu_font();
    bold.setBold();
    paint::draw_text(dc,
                     IRectangle(IPoint(left + buttonGap, d.caption.top),
                                IPoint(std::max(left, right - buttonGap), d.caption.bottom)),
                     classlib::window_text(frame), bold, system_colour(COLOR_CAPTIONTEXT),
                     DT_LEFT | DT_VCENTER);
  }
  if (!bar)
    return;
  fill_rect(dc, d.menuBar, system_colour(COLOR_MENU));
  fill_rect(dc, Box{d.menuBar.left, d.menuBar.bottom - 1, d.menuBar.right, d.menuBar.bottom},
            system_colour(COLOR_BTNSHADOW));
  const std::vector<RECT> items = menu_bar_items(bar, d.menuBar);
  for (size_t i = 0; i < items.size(); ++i) {
    const UINT state = GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION);
    const bool known = state != static_cast<UINT>(-1);
    const bool disabled = known && (state & (MF_GRAYED | MF_DISABLED));
    // The item whose pull-down is open.
    const bool open = known && (state & MF_HILITE);
    if (open)
      fill_rect(dc, Box{items[i].left, items[i].top, items[i].right, items[i].bottom - 1},
                system_colour(COLOR_HIGHLIGHT));
    RECT text = items[i];
    text.left += itemPadding;
    const int ink = disabled ? COLOR_GRAYTEXT : open ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    paint_mnemonic_text(dc, text, item_text(bar, static_cast<int>(i)), system_colour(ink));
  }
}

void paint_text_strip(HDC dc, long width, long height, const std::string &text) {
  fill_rect(dc, Box{0, 0, width, height}, system_colour(COLOR_BTNFACE));
  edge(dc, Box{0, 0, width, height}, true);
  paint::draw_text(dc, IRectangle(IPoint(4, 0), IPoint(width - 2, height)), text, menu_font(),
                   system_colour(COLOR_BTNTEXT), DT_LEFT | DT_VCENTER);
}

void paint_fly_text(HDC dc, long width, long height, const std::string &text) {
  fill_rect(dc, Box{0, 0, width, height}, RGB(255, 255, 225));
  paint::outline(dc, IRectangle(IPoint(0, 0), IPoint(width, height)), system_colour(COLOR_BTNTEXT));
  paint::draw_text(dc, IRectangle(IPoint(0, 0), IPoint(width, height)), text, menu_font(),
                   system_colour(COLOR_BTNTEXT), DT_CENTER | DT_VCENTER);
}

} // namespace classlib::frame
