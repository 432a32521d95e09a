/*
 * Draws a frame's decorations and answers where they lie, by turning a Look into the core's
 * ORX_FRAME_LOOK and handing geometry, hit testing and painting to the Orx functions. decorations,
 * hit_test and paint_frame share that conversion, so they must be given the same look and size for
 * the mouse and the picture to agree. The info strip and the fly-over box are drawn here directly,
 * with the paint helpers and the shared menu font.
 */
#include "frame_paint.hpp"

#include "control_paint.hpp"

#include <win32/gdi.h>

namespace classlib::frame {

namespace {

using paint::fill;
using paint::system_colour;

// A rectangle of longs, for the sums of the painting code.
struct Box {
  long left, top, right, bottom;
};

void fill_rect(HDC dc, const Box &r, uint32_t colour) {
  fill(dc, IRectangle(IPoint(r.left, r.top), IPoint(r.right, r.bottom)), colour);
}

// A sunken one-pixel edge just inside R.
void sunken_edge(HDC dc, const Box &r) {
  const uint32_t light = system_colour(COLOR_BTNHIGHLIGHT);
  const uint32_t dark = system_colour(COLOR_BTNSHADOW);
  fill_rect(dc, Box{r.left, r.top, r.right, r.top + 1}, dark);
  fill_rect(dc, Box{r.left, r.top, r.left + 1, r.bottom}, dark);
  // Painted after the dark sides, so the top right and bottom left corner pixels are light.
  fill_rect(dc, Box{r.left, r.bottom - 1, r.right, r.bottom}, light);
  fill_rect(dc, Box{r.right - 1, r.top, r.right, r.bottom}, light);
}

// The initialisers go by position, so their order must follow the fields of ORX_FRAME_LOOK.
// paint_frame sets inactive afterwards.
ORX_FRAME_LOOK core_look(const Look &look) {
  return ORX_FRAME_LOOK{look.caption,  look.framed,   look.sizing, look.systemMenu,
                        look.minimize, look.maximize, FALSE,       FALSE};
}

} // namespace

const IFont &menu_font() {
  static const IFont font("Helv", 8);
  return font;
}

Decorations decorations(const Look &look, long width, bool menu) {
  Decorations d;
  const ORX_FRAME_LOOK core = core_look(look);
  // The core writes an int, while Decorations holds the border as a long, so it goes through a
  // local.
  int border = 0;
  OrxFrameParts(&core, static_cast<int>(width), menu, &border, &d.caption, &d.menuBar);
  d.border = border;
  return d;
}

unsigned hit_test(const Look &look, long width, long height, bool menu, long x, long y) {
  const ORX_FRAME_LOOK core = core_look(look);
  return OrxFrameHitTest(&core, static_cast<int>(width), static_cast<int>(height), menu,
                         static_cast<int>(x), static_cast<int>(y));
}

std::vector<RECT> menu_bar_items(HMENU bar, const RECT &strip) {
  // Asked twice: without a buffer the call answers the number of items, then it fills a vector of
  // that size.
  std::vector<RECT> items(static_cast<size_t>(OrxMenuBarItems(bar, &strip, nullptr, 0)));
  OrxMenuBarItems(bar, &strip, items.data(), static_cast<int>(items.size()));
  return items;
}

int mnemonic_item(HMENU bar, char key) { return OrxMenuBarMnemonicItem(bar, key); }

void paint_mnemonic_text(HDC dc, const RECT &r, const std::string &text, uint32_t colour) {
  OrxDrawMnemonicText(dc, &r, text.c_str(), colour);
}

void paint_frame(HDC dc, HWND frame, const Look &look, long width, long height) {
  ORX_FRAME_LOOK core = core_look(look);
  // Drawn active only while it is the thread's active window (the window
  // core's rule for the frames it draws).
  HWND top = frame;
  // A frame that is itself a child window takes its active state from the top-level window around
  // it, since GetActiveWindow does not answer a child.
  while ((GetWindowLongA(top, GWL_STYLE) & WS_CHILD) && GetParent(top))
    top = GetParent(top);
  core.inactive = GetActiveWindow() != top;
  OrxPaintFrame(dc, frame, &core, static_cast<int>(width), static_cast<int>(height));
}

void paint_text_strip(HDC dc, long width, long height, const std::string &text) {
  fill_rect(dc, Box{0, 0, width, height}, system_colour(COLOR_BTNFACE));
  sunken_edge(dc, Box{0, 0, width, height});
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
