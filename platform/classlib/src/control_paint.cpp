/*
 * Turns the class library's rectangles, fonts, colours and icon handles into GDI and Orx
 * control-part calls, for painting controls and measuring their text. Text drawing and text
 * measuring both go through with_font, which selects a font from a cache shared by the process;
 * measuring borrows the context of a hidden window, so it needs no paint in progress. Rectangles
 * stay half-open throughout, with the right and bottom edges outside. The small helpers build up
 * to draw_list, which paints a whole list from its rows and state flags.
 */
#include "control_paint.hpp"

#include <win32/gdi.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace classlib::paint {

namespace {

HFONT make_font(const IFont &font) {
  LOGFONTA request{};
  request.lfHeight = static_cast<LONG>(font.pixelHeight());
  request.lfWeight = font.isBold() ? FW_BOLD : FW_NORMAL;
  request.lfItalic = font.isItalic();
  request.lfUnderline = font.isUnderscore();
  request.lfStrikeOut = font.isStrikeout();
  // The copy stops one byte short of the field and the structure starts zeroed, so a face name
  // that is too long is cut but still ends in NUL.
  std::strncpy(request.lfFaceName, font.name().c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectA(&request);
}

// The fonts made so far, kept for the process: controls share the few they
// use.
HFONT shared_font(const IFont &font) {
  // The lock covers both the search and the creation, so two threads asking for the same new font
  // get one handle. The cache owns the handles: callers must not delete them.
  static std::mutex lock;
  static std::vector<std::pair<IFont, HFONT>> made;
  std::lock_guard guard(lock);
  for (const auto &[known, handle] : made)
    if (known == font)
      return handle;
  made.emplace_back(font, make_font(font));
  return made.back().second;
}

// Runs WORK with FONT selected into DC.
template <typename Work> void with_font(HDC dc, const IFont &font, Work work) {
  // The previous font goes back before the context is returned or reused, so the shared font does
  // not stay selected in a context that is about to go away.
  HGDIOBJ old = SelectObject(dc, shared_font(font));
  work();
  SelectObject(dc, old);
}

// A context for measuring: any window's, here a message-only one made once
// (it is in no list of top-level windows).
HWND measuring_window() {
  static HWND window = [] {
    WNDCLASSA plain{};
    plain.lpfnWndProc = DefWindowProcA;
    plain.lpszClassName = "OrxMeasure";
    RegisterClassA(&plain);
    return CreateWindowExA(0, "OrxMeasure", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
  }();
  return window;
}

// WORK must copy out what it needs, since the context is released as soon as it returns.
template <typename Work> void measure(const IFont &font, Work work) {
  HWND window = measuring_window();
  HDC dc = GetDC(window);
  with_font(dc, font, [&] { work(dc); });
  ReleaseDC(window, dc);
}

} // namespace

RECT to_rect(const IRectangle &r) {
  return RECT{static_cast<LONG>(r.minPoint().x()), static_cast<LONG>(r.minPoint().y()),
              static_cast<LONG>(r.maxPoint().x()), static_cast<LONG>(r.maxPoint().y())};
}

IRectangle at_origin(const ISize &size) {
  return IRectangle(IPoint(0, 0), IPoint(size.width(), size.height()));
}

void fill(HDC dc, const IRectangle &r, uint32_t colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT area = to_rect(r);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

void outline(HDC dc, const IRectangle &r, uint32_t colour) {
  const long x0 = r.minPoint().x(), y0 = r.minPoint().y();
  // The last column and row inside the rectangle. For (0,0)-(10,5) they are 9 and 4, so the bottom
  // edge fills (0,4)-(10,5) and the right edge (9,0)-(10,5).
  const long x1 = r.maxPoint().x() - 1, y1 = r.maxPoint().y() - 1;
  fill(dc, IRectangle(IPoint(x0, y0), IPoint(x1 + 1, y0 + 1)), colour);
  fill(dc, IRectangle(IPoint(x0, y1), IPoint(x1 + 1, y1 + 1)), colour);
  fill(dc, IRectangle(IPoint(x0, y0), IPoint(x0 + 1, y1 + 1)), colour);
  fill(dc, IRectangle(IPoint(x1, y0), IPoint(x1 + 1, y1 + 1)), colour);
}

// Line breaks in the text are kept, and DT_NOPREFIX draws an ampersand as it stands.
void draw_lines(HDC dc, const IRectangle &r, const std::string &shown, const IFont &font,
                uint32_t colour, unsigned format) {
  with_font(dc, font, [&] {
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    RECT area = to_rect(r);
    DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &area, format | DT_NOPREFIX);
  });
}

void draw_text(HDC dc, const IRectangle &r, const std::string &shown, const IFont &font,
               uint32_t colour, unsigned format) {
  // DrawText honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE.
  draw_lines(dc, r, shown, font, colour, format | DT_SINGLELINE);
}

std::string plain_text(const std::string &text, size_t *mnemonic) {
  std::string out(text.size() + 1, '\0');
  const int at = OrxStripMnemonic(text.c_str(), out.data(), static_cast<int>(out.size()));
  // The buffer was sized for the unstripped text plus its NUL; this drops the unused tail. A
  // negative position from the strip call becomes npos.
  out.resize(std::strlen(out.c_str()));
  *mnemonic = at < 0 ? std::string::npos : static_cast<size_t>(at);
  return out;
}

std::string plain_text(const std::string &text) {
  size_t mnemonic;
  return plain_text(text, &mnemonic);
}

void draw_mnemonic_text(HDC dc, const IRectangle &r, const std::string &text, const IFont &font,
                        uint32_t colour, unsigned format) {
  with_font(dc, font, [&] {
    const RECT area = to_rect(r);
    OrxDrawMnemonicTextEx(dc, &area, text.c_str(), colour, format | DT_VCENTER);
  });
}

long font_height(const IFont &font) {
  TEXTMETRICA metrics{};
  measure(font, [&](HDC dc) { GetTextMetricsA(dc, &metrics); });
  return metrics.tmHeight;
}

// Counts each character given, ampersands included, so a label with a mnemonic should pass through
// plain_text first.
long text_width(const IFont &font, const std::string &shown) {
  SIZE size{};
  measure(font, [&](HDC dc) {
    GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  });
  return size.cx;
}

// Small values are identifiers and large ones real handles: 10 gives the question icon, 2 (the
// wait pointer) gives null, and 0x10000 or more is used as the handle itself.
HICON icon_of(const IPointerHandle &icon) {
  switch (icon.value()) {
  case 0:
    return nullptr;
  case ISystemPointerHandle::questionIcon:
    return LoadIconA(nullptr, IDI_QUESTION);
  case ISystemPointerHandle::informationIcon:
    return LoadIconA(nullptr, IDI_INFORMATION);
  case ISystemPointerHandle::warningIcon:
    return LoadIconA(nullptr, IDI_WARNING);
  case ISystemPointerHandle::errorIcon:
    return LoadIconA(nullptr, IDI_ERROR);
  case ISystemPointerHandle::applicationIcon:
    return LoadIconA(nullptr, IDI_APPLICATION);
  default:
    // The other small numbers are pointers, not icons.
    return icon.value() < 0x10000 ? nullptr
                                  : reinterpret_cast<HICON>(static_cast<uintptr_t>(icon.value()));
  }
}

void draw_icon(HDC dc, long x, long y, const IPointerHandle &icon, long size) {
  // DrawIconEx takes a zero width or height as the icon's own size, so a size of 0 has to be
  // stopped here to draw nothing.
  if (HICON handle = icon_of(icon); handle && size > 0)
    DrawIconEx(dc, static_cast<int>(x), static_cast<int>(y), handle, static_cast<int>(size),
               static_cast<int>(size), 0, nullptr, DI_NORMAL);
}

uint32_t system_colour(int index) { return GetSysColor(index); }

void part(HDC dc, const IRectangle &r, unsigned part, unsigned flags) {
  const RECT area = to_rect(r);
  OrxDrawControlPart(dc, &area, part, flags);
}

uint32_t text_colour(const IControl &control) {
  return control.isEnabled() ? control.foregroundColor().asRGBLong()
                             : system_colour(COLOR_GRAYTEXT);
}

// When the part reports no content area the whole rectangle is the answer, whereas part_area
// answers nullopt, so its callers can tell that the area is absent.
IRectangle part_content(const IRectangle &r, unsigned part) {
  const RECT area = to_rect(r);
  RECT inner{};
  if (!OrxControlPartContent(&area, part, &inner))
    return r;
  return IRectangle(IPoint(inner.left, inner.top), IPoint(inner.right, inner.bottom));
}

std::optional<IRectangle> part_area(const IRectangle &r, unsigned part, unsigned area) {
  const RECT whole = to_rect(r);
  RECT found{};
  if (!OrxControlPartArea(&whole, part, area, &found))
    return std::nullopt;
  return IRectangle(IPoint(found.left, found.top), IPoint(found.right, found.bottom));
}

// With the far edges excluded, a point on the border between two adjoining rectangles belongs to
// just one of them.
bool contains(const IRectangle &r, long x, long y) {
  return x >= r.minPoint().x() && x < r.maxPoint().x() && y >= r.minPoint().y() &&
         y < r.maxPoint().y();
}

void draw_list(HDC dc, const ISize &size, const ListRows &rows) {
  fill(dc, at_origin(size), rows.background);
  // Stops at the first row starting at or below the bottom edge; a partly visible row is still
  // drawn. With height 50, rows of 20 and top 3, items 3, 4 and 5 go at y 0, 20 and 40. A top past
  // the end leaves only background and panel.
  for (size_t i = rows.top;
       i < rows.items.size() && static_cast<long>(i - rows.top) * rows.itemHeight < size.height();
       ++i) {
    const long y = static_cast<long>(i - rows.top) * rows.itemHeight;
    const IRectangle row(IPoint(0, y), IPoint(size.width(), y + rows.itemHeight));
    const bool selected = rows.selected(i);
    if (selected)
      part(dc, row, ORX_PART_ITEM, rows.flags | ORX_PART_CHECKED);
    // The cursor row is separate from the selection: it may be unselected, and a negative cursor
    // marks no row. The mark shows only while the flags carry the focus.
    if (static_cast<long>(i) == rows.cursor && (rows.flags & ORX_PART_FOCUSED))
      part(dc, row, ORX_PART_FOCUS, rows.flags);
    draw_text(dc, IRectangle(IPoint(2, row.minPoint().y()), row.maxPoint()), rows.items[i],
              rows.font, selected ? system_colour(COLOR_HIGHLIGHTTEXT) : rows.ink,
              DT_LEFT | DT_VCENTER);
  }
  // Rows span the full width and the last may run past the bottom, so the panel comes after them
  // to keep its own drawing on top.
  part(dc, at_origin(size), ORX_PART_PANEL, rows.flags);
}

unsigned part_flags(const IWindow &control) {
  unsigned flags = 0;
  if (!control.isEnabled())
    flags |= ORX_PART_DISABLED;
  if (control.hasFocus())
    flags |= ORX_PART_FOCUSED;
  return flags;
}

} // namespace classlib::paint
