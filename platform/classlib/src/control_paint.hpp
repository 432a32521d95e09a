// Painting helpers of the controls, over the core's device context. Colours
// are device context values (r | g << 8 | b << 16); rectangles are in the
// control's coordinates, y from the top.
#pragma once

#include "icontrol.hpp"
#include "ifont.hpp"
#include "ihandle.hpp"
#include "iwindow.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace classlib::paint {

RECT to_rect(const IRectangle &r);
// SIZE with its top left at 0, 0: a whole control in its own coordinates.
IRectangle at_origin(const ISize &size);
void fill(HDC dc, const IRectangle &r, uint32_t colour);
// A one-pixel outline just inside R.
void outline(HDC dc, const IRectangle &r, uint32_t colour);
// TEXT in R with FONT and COLOUR (DT_ flags of FORMAT), transparent.
void draw_text(HDC dc, const IRectangle &r, const std::string &text, const IFont &font,
               uint32_t colour, unsigned format);
// TEXT in R with FONT and COLOUR on as many lines as it has (DT_WORDBREAK in
// FORMAT: broken at words to R's width), from R's top, transparent.
void draw_lines(HDC dc, const IRectangle &r, const std::string &text, const IFont &font,
                uint32_t colour, unsigned format);
// The text without its "&" marks ("&&" is one "&"), and the index of the
// mnemonic in it (npos without one).
std::string plain_text(const std::string &text, size_t *mnemonic);
std::string plain_text(const std::string &text);
// TEXT with its marks in R (DT_LEFT or DT_CENTER, vertically centred): the
// mnemonic underlined, "&&" one "&".
void draw_mnemonic_text(HDC dc, const IRectangle &r, const std::string &text, const IFont &font,
                        uint32_t colour, unsigned format);
// The line height of FONT.
long font_height(const IFont &font);
// The width of TEXT in FONT.
long text_width(const IFont &font, const std::string &text);
// ICON (an icon handle, or the identifier of a system icon of
// ISystemPointerHandle) with its top left at X, Y, SIZE pixels square;
// nothing for the empty handle.
void draw_icon(HDC dc, long x, long y, const IPointerHandle &icon, long size);
// The core's icon of ICON; null for none.
HICON icon_of(const IPointerHandle &icon);
// The system colour INDEX (COLOR_ value).
uint32_t system_colour(int index);
// PART (ORX_PART_ value) in the state FLAGS over R, by the style engine.
void part(HDC dc, const IRectangle &r, unsigned part, unsigned flags);
// The part flags of CONTROL's enabled and focus state.
unsigned part_flags(const IWindow &control);
// CONTROL's text colour: its foreground, grey while it is disabled.
uint32_t text_colour(const IControl &control);
// The area inside PART over R where its control shows its text; R itself
// for a part without one.
IRectangle part_content(const IRectangle &r, unsigned part);

// AREA (ORX_AREA_ value) of PART drawn over R; none for an area the part
// does not have.
std::optional<IRectangle> part_area(const IRectangle &r, unsigned part, unsigned area);
bool contains(const IRectangle &r, long x, long y);

// The rows of a list: ITEMS from TOP on, ITEMHEIGHT each, those SELECTED
// answers for in the highlight colours, the focus on CURSOR while FLAGS
// hold ORX_PART_FOCUSED.
struct ListRows {
  const std::vector<std::string> &items;
  size_t top;
  long itemHeight;
  std::function<bool(size_t)> selected;
  long cursor;
  unsigned flags;
  const IFont &font;
  uint32_t ink, background;
};
// The list in a panel over a control of SIZE, as the list box draws it.
void draw_list(HDC dc, const ISize &size, const ListRows &rows);

} // namespace classlib::paint
