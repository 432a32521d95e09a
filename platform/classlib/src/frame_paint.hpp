// Painting of what a frame holds besides its client: border, title bar with
// its system buttons, menu bar, tool bar buttons and the info and fly-over
// texts. Rectangles are in the painted window's coordinates.
#pragma once

#include "ifont.hpp"
#include "iwindow.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <string>
#include <vector>

namespace classlib::frame {

// For a WM_PAINT EVENT: runs PAINT with WINDOW's paint context and answers
// true (the event handled); false for any other event.
template <typename Paint> bool paint_event(HWND window, IEvent &event, Paint paint) {
  if (event.eventId() != WM_PAINT)
    return false;
  PAINTSTRUCT ps{};
  if (BeginPaint(window, &ps)) {
    paint(ps.hdc);
    EndPaint(window, &ps);
  }
  event.setResult(0);
  return true;
}

// Where a frame's decorations lie.
struct Decorations {
  long border = 0;
  RECT caption{};
  RECT menuBar{};
};

// What a frame shows of its decorations.
struct Look {
  bool caption = false;
  bool framed = false;
  bool sizing = false;
  bool systemMenu = false;
  bool minimize = false;
  bool maximize = false;
};

// The decorations of a frame WIDTH wide, with a menu bar when MENU is set.
Decorations decorations(const Look &look, long width, bool menu);
// The part (HT*) of a frame WIDTH by HEIGHT under X, Y, as the window core
// tells it for the frames it draws.
unsigned hit_test(const Look &look, long width, long height, bool menu, long x, long y);
// The text font of captions, menus and tool bars.
const IFont &menu_font();
// The rectangles of the menu bar's items in STRIP, by position.
std::vector<RECT> menu_bar_items(HMENU bar, const RECT &strip);
// The position of the item of BAR whose mnemonic is KEY (a letter or
// digit), or -1.
int mnemonic_item(HMENU bar, char key);

// The frame's border, title bar and menu bar.
void paint_frame(HDC dc, HWND frame, const Look &look, long width, long height);
// TEXT with "&x" marks in R, the mnemonic underlined, left aligned and
// centred vertically.
void paint_mnemonic_text(HDC dc, const RECT &r, const std::string &text, uint32_t colour);
// A strip of text on the face colour (the info area).
void paint_text_strip(HDC dc, long width, long height, const std::string &text);
// A fly-over text box.
void paint_fly_text(HDC dc, long width, long height, const std::string &text);

} // namespace classlib::frame
