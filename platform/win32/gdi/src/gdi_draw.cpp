// Drawing into a window's image: colours and modes, rectangles, lines,
// text and bitmaps.
#include "gdi_state.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace win32::gdi;

namespace {

QRect qrect(const RECT &r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// A painter on DC's image clipped to CLIP (and the context's own clip).
struct Canvas {
  DeviceContext *dc;
  QImage *image;
  QRect clip;
};

// Chooses the image that a context draws into and the area it may touch. The pointers in CANVAS
// hold only while the caller keeps the mutex.
bool canvas_locked(HDC handle, Canvas &canvas) {
  DeviceContext *dc = context_locked(handle);
  if (!dc)
    return false;
  // A memory context draws into its bitmap.
  if (dc->memory) {
    auto object = object_locked(dc->bitmap);
    if (!object || object->kind != Kind::Bitmap)
      return false;
    canvas.dc = dc;
    canvas.image = &object->bitmap;
    canvas.clip = object->bitmap.rect();
    return true;
  }
  if (!IsWindow(dc->window))
    return false;
  canvas.dc = dc;
  canvas.image = &image_locked(dc->window);
  // The window may have shrunk since the context was opened, so the clip is cut to the image as it
  // is now. fill_locked and plot write straight into the pixel rows and rely on this clip as their
  // bounds check.
  canvas.clip = qrect(dc->clip).intersected(canvas.image->rect());
  return true;
}

void fill_locked(const Canvas &canvas, const RECT &r, COLORREF colour) {
  QRect area = qrect(r).intersected(canvas.clip);
  if (area.isEmpty())
    return;
  const QRgb value = colour_of(colour).rgb();
  // QRect's right and bottom are the last pixels inside, hence the <= here and the + 1 below. The
  // rectangle 2, 1, 5, 3 fills columns 2 to 4 of rows 1 and 2.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(canvas.image->scanLine(y));
    std::fill(line + area.left(), line + area.right() + 1, value);
  }
}

void plot(const Canvas &canvas, int x, int y, QRgb value) {
  if (canvas.clip.contains(x, y))
    reinterpret_cast<QRgb *>(canvas.image->scanLine(y))[x] = value;
}

// Draws TEXT with its cell's top left at X, Y, clipped to CLIP.
void text_locked(const Canvas &canvas, const Font &font, int x, int y, const std::string &text,
                 const QRect &clip) {
  const DeviceContext &dc = *canvas.dc;
  const int width = text_width(font, text.data(), static_cast<int>(text.size()));
  const int height = font.ascent + font.descent;
  const QRect area = clip.intersected(canvas.clip);
  if (area.isEmpty())
    return;
  QPainter painter(canvas.image);
  painter.setClipRect(area);
  // The opaque background is painted before the checks on text and font, so it appears even when
  // no glyph can be drawn.
  if (dc.mode == OPAQUE)
    painter.fillRect(QRect(x, y, width, height), colour_of(dc.background));
  if (text.empty() || !font.raw.isValid())
    return;
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setPen(colour_of(dc.text));
  QString string = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  QList<quint32> glyphs = font.raw.glyphIndexesForString(string);
  QList<QPointF> positions;
  positions.reserve(glyphs.size());
  int pen = 0;
  // Latin-1 gives one character a byte, so byte i goes with glyph i. Advances of 6 and 5 put the
  // first three glyphs at 0, 6 and 11. Both counts bound the loop, so neither list is overrun.
  for (size_t i = 0; i < text.size() && positions.size() < glyphs.size(); ++i) {
    positions.append(QPointF(pen, 0));
    pen += font.advances[static_cast<unsigned char>(text[i])];
  }
  QGlyphRun run;
  run.setRawFont(font.raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  // Y is the top of the cell while glyphs are placed by their baseline, which lies the ascent
  // further down.
  painter.drawGlyphRun(QPointF(x, y + font.ascent), run);
}

// LINE broken at blanks into lines no wider than WIDTH, as a word-wrapping
// text is: a word wider than WIDTH stands alone on its line.
void break_at_words(const Font &font, const std::string &line, int width,
                    std::vector<std::string> &lines) {
  const auto wide = [&font](const std::string &part) {
    return text_width(font, part.data(), static_cast<int>(part.size()));
  };
  std::string current;
  size_t at = 0;
  while (at < line.size()) {
    const size_t blank = line.find(' ', at);
    const size_t end = blank == std::string::npos ? line.size() : blank;
    const std::string word = line.substr(at, end - at);
    const std::string joined = current.empty() ? word : current + " " + word;
    // With room for seven characters of equal width, "one two three" gives "one two" and "three".
    // The test for an empty line lets a word that is too wide through, where it would otherwise
    // push out an empty line first.
    if (!current.empty() && wide(joined) > width) {
      lines.push_back(current);
      current = word;
    } else {
      current = joined;
    }
    at = end == line.size() ? end : end + 1;
  }
  // Also runs for an empty LINE, so a blank line in the text keeps its height.
  lines.push_back(current);
}

} // namespace

extern "C" COLORREF WINAPI SetTextColor(HDC handle, COLORREF colour) {
  std::lock_guard lock(state().mutex);
  DeviceContext *dc = context_locked(handle);
  if (!dc)
    return CLR_INVALID;
  // The old colour is returned so that a caller can put it back, as OrxDrawMnemonicTextEx does.
  // The mask drops the top byte and keeps the three colour bytes.
  return std::exchange(dc->text, colour & 0xFFFFFF);
}

extern "C" COLORREF WINAPI SetBkColor(HDC handle, COLORREF colour) {
  std::lock_guard lock(state().mutex);
  DeviceContext *dc = context_locked(handle);
  if (!dc)
    return CLR_INVALID;
  return std::exchange(dc->background, colour & 0xFFFFFF);
}

extern "C" int WINAPI SetBkMode(HDC handle, int mode) {
  std::lock_guard lock(state().mutex);
  DeviceContext *dc = context_locked(handle);
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return std::exchange(dc->mode, mode);
}

extern "C" int WINAPI FillRect(HDC handle, const RECT *rect, HBRUSH brush) {
  std::lock_guard lock(state().mutex);
  Canvas canvas;
  auto object = object_locked(reinterpret_cast<HGDIOBJ>(brush));
  if (!rect || !object || object->kind != Kind::Brush || !canvas_locked(handle, canvas))
    return 0;
  // An empty brush counts as success but leaves the pixels alone.
  if (!object->empty)
    fill_locked(canvas, *rect, object->colour);
  return 1;
}

extern "C" BOOL WINAPI MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
  std::lock_guard lock(state().mutex);
  DeviceContext *dc = context_locked(handle);
  if (!dc)
    return FALSE;
  if (previous)
    *previous = dc->position;
  dc->position = POINT{x, y};
  return TRUE;
}

extern "C" BOOL WINAPI LineTo(HDC handle, int x, int y) {
  std::lock_guard lock(state().mutex);
  Canvas canvas;
  if (!canvas_locked(handle, canvas))
    return FALSE;
  DeviceContext &dc = *canvas.dc;
  auto pen = object_locked(dc.pen);
  POINT from = dc.position;
  // The position moves even when the pen is missing or empty, so a chain of LineTo calls continues
  // from the right point.
  dc.position = POINT{x, y};
  if (!pen || pen->empty)
    return TRUE;
  const QRgb value = colour_of(pen->colour).rgb();
  // Bresenham from the start to just before the end point.
  int x0 = from.x, y0 = from.y;
  const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  // From 0, 0 to 3, 1 the error starts at 3 - 1 = 2 and the points drawn are 0, 0, then 1, 0, then
  // 2, 1. The end point is left for the next line to start on.
  int error = dx + dy;
  // Spreads the pen's square around the point: width 3 covers offsets -1 to 1, width 2 covers 0
  // and 1.
  const int half = (pen->width - 1) / 2;
  while (x0 != x || y0 != y) {
    for (int oy = -half; oy < pen->width - half; ++oy)
      for (int ox = -half; ox < pen->width - half; ++ox)
        plot(canvas, x0 + ox, y0 + oy, value);
    // Both tests below must see the same error value, so it is doubled once, before either step
    // changes it.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
  return TRUE;
}

extern "C" BOOL WINAPI TextOutA(HDC handle, int x, int y, LPCSTR text, int length) {
  std::lock_guard lock(state().mutex);
  Canvas canvas;
  auto font = font_locked(handle);
  // Null text is accepted only with length 0. Ampersands are not treated as prefixes here, unlike
  // in DrawTextA.
  if (!font || (!text && length > 0) || length < 0 || !canvas_locked(handle, canvas))
    return FALSE;
  text_locked(canvas, *font, x, y, std::string(text ? text : "", static_cast<size_t>(length)),
              canvas.clip);
  return TRUE;
}

extern "C" BOOL WINAPI OrxDrawBitmap(HDC handle, int x, int y, HBITMAP bitmap) {
  ensure_qt();
  std::lock_guard lock(state().mutex);
  Canvas canvas;
  auto object = object_locked(reinterpret_cast<HGDIOBJ>(bitmap));
  if (!object || object->kind != Kind::Bitmap || !canvas_locked(handle, canvas)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A window's context draws into the window's image and a memory context into its own bitmap;
  // canvas_locked has settled which.
  QPainter painter(canvas.image);
  painter.setClipRect(canvas.clip);
  painter.drawImage(QPoint(x, y), object->bitmap);
  return TRUE;
}

// Splits the text into lines first, then either measures them (DT_CALCRECT) or draws them. Both
// ways return the height of all lines, and 0 means failure.
extern "C" int WINAPI DrawTextA(HDC handle, LPCSTR text, int length, LPRECT rect, UINT format) {
  if (!text || !rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (length < 0)
    length = static_cast<int>(std::strlen(text));
  std::lock_guard lock(state().mutex);
  auto font = font_locked(handle);
  if (!font)
    return 0;
  std::vector<std::string> lines;
  // Prefixes are resolved before anything is measured, so widths count only the characters that
  // show.
  const std::string shown = shown_text(text, length, format);
  if (format & DT_SINGLELINE) {
    std::string line = shown;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::erase(line, '\r');
    lines.push_back(line);
  } else {
    size_t start = 0;
    for (;;) {
      // "a\n" yields two lines, "a" and an empty one, and both count towards the height.
      size_t end = shown.find('\n', start);
      std::string line = shown.substr(start, end == std::string::npos ? end : end - start);
      std::erase(line, '\r');
      if (format & DT_WORDBREAK)
        break_at_words(*font, line, rect->right - rect->left, lines);
      else
        lines.push_back(line);
      if (end == std::string::npos)
        break;
      start = end + 1;
    }
  }
  const int lineHeight = font->ascent + font->descent;
  const int height = lineHeight * static_cast<int>(lines.size());
  // Measuring needs the font but no image, so it returns before the canvas is looked up. Only the
  // right and bottom edges change; the top left corner stays.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const auto &line : lines)
      widest = std::max(widest, text_width(*font, line.data(), static_cast<int>(line.size())));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  Canvas canvas;
  if (!canvas_locked(handle, canvas))
    return 0;
  int y = rect->top;
  // Vertical placement applies to single lines only. A 13-pixel line centred in a height of 20
  // starts 3 pixels down.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      y = rect->bottom - lineHeight;
  }
  // DT_NOCLIP lifts the limit of RECT, but the context's own clip still holds.
  const QRect clip = (format & DT_NOCLIP) ? canvas.clip : qrect(*rect).intersected(canvas.clip);
  for (const auto &line : lines) {
    const int width = text_width(*font, line.data(), static_cast<int>(line.size()));
    int x = rect->left;
    if (format & DT_CENTER)
      x = rect->left + (rect->right - rect->left - width) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - width;
    text_locked(canvas, *font, x, y, line, clip);
    y += lineHeight;
  }
  return height;
}

namespace win32::gdi {

// Without DT_NOPREFIX, "&x" shows x and "&&" shows "&"; MNEMONIC (when
// given) is set to the index of the first x, or npos.
std::string shown_text(const char *text, int length, UINT format, size_t *mnemonic) {
  std::string out;
  if (mnemonic)
    *mnemonic = std::string::npos;
  for (int i = 0; i < length; ++i) {
    if (!(format & DT_NOPREFIX) && text[i] == '&') {
      if (i + 1 < length && text[i + 1] == '&')
        out += '&';
      // Steps onto the character after the ampersand. If that is the second of a pair, the test
      // below skips it, since one "&" has already been added.
      ++i;
      if (i < length && text[i] != '&') {
        if (mnemonic && *mnemonic == std::string::npos)
          *mnemonic = out.size();
        out += text[i];
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

} // namespace win32::gdi

// Copies at most SIZE - 1 characters and ends them with a null. The result is the mnemonic's index
// in the whole stripped text, even if PLAIN was cut short, or -1 without one. Null TEXT counts as
// empty.
extern "C" int WINAPI OrxStripMnemonic(LPCSTR text, LPSTR plain, int size) {
  size_t mnemonic = std::string::npos;
  const std::string shown =
      shown_text(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0, 0, &mnemonic);
  if (plain && size > 0) {
    const size_t n = std::min(shown.size(), static_cast<size_t>(size - 1));
    std::memcpy(plain, shown.data(), n);
    plain[n] = '\0';
  }
  return mnemonic == std::string::npos ? -1 : static_cast<int>(mnemonic);
}

extern "C" void WINAPI OrxDrawMnemonicTextEx(HDC dc, const RECT *r, LPCSTR text, COLORREF colour,
                                             UINT format) {
  if (!r || !text)
    return;
  size_t mnemonic = std::string::npos;
  const std::string plain = shown_text(text, static_cast<int>(std::strlen(text)), 0, &mnemonic);
  const COLORREF oldColour = SetTextColor(dc, colour);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT area = *r;
  // Only placement flags pass through. DT_SINGLELINE is added because DrawTextA needs it for
  // vertical placement, and DT_NOPREFIX because the prefixes are already gone and a remaining "&"
  // is meant to show.
  const UINT place = format & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM);
  DrawTextA(dc, plain.c_str(), static_cast<int>(plain.size()), &area,
            place | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  if (mnemonic == std::string::npos)
    return;
  // The underline: the mnemonic's width, on the text's last pixel row.
  const auto width = [dc](const std::string &part) {
    SIZE size{};
    GetTextExtentPoint32A(dc, part.c_str(), static_cast<int>(part.size()), &size);
    return static_cast<int>(size.cx);
  };
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  const int height = metrics.tmHeight;
  // Repeats DrawTextA's placement arithmetic for a single line; the two must stay in step or the
  // underline drifts away from its letter.
  int x = r->left;
  if (format & DT_CENTER)
    x += (r->right - r->left - width(plain)) / 2;
  else if (format & DT_RIGHT)
    x = r->right - width(plain);
  // With the text at 10, "Save " 27 wide and "A" 7 wide, the underline runs from 37 up to 44.
  x += width(plain.substr(0, mnemonic));
  int top = r->top;
  if (format & DT_VCENTER)
    top += (r->bottom - r->top - height) / 2;
  else if (format & DT_BOTTOM)
    top = r->bottom - height;
  // One pixel high: a 13-pixel text whose top is at 3 gets its line on row 15.
  const RECT line{x, top + height - 1, x + width(plain.substr(mnemonic, 1)), top + height};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &line, brush);
  DeleteObject(brush);
}
