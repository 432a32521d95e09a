// The source text control: its metrics, and every pixel of it drawn in the
// view's colour elements.
#include "views/source_text_control.hpp"

#include "views/listing_line_analyser.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

// Draws a range of source lines in two columns, the line prefix and the text, with the cursor line
// and visible range kept in layout_. Lines come from viewTK_ through holdLines and line; if they
// cannot be had during a paint, a timer runs until lines can be fetched and then refreshes the
// control. Drawing picks a colour element from the line's attribute, the stop location or the
// breakpoint state, sets the colours with applyColours, and only then fills and writes the row.
// Line numbers and selection columns count from 1, and selection columns include the prefix.
uint32_t rgb(const IColor &colour) { return colour.asRGBLong(); }

} // namespace

// Forwards timer events to the control. The control owns it through timer_, so the reference held
// here does not outlive its target.
class SourceTextControl::RetryTimer : public TimerHandler {
public:
  explicit RetryTimer(SourceTextControl &control) : control_(control) {}

protected:
  bool timerExpired(TimerEvent &) override {
    control_.retryTimer();
    return true;
  }

private:
  SourceTextControl &control_;
};

SourceTextControl::SourceTextControl(SourceTextOwner &owner, IWindow *page, uint32_t fileIndex)
    : IControl(windowId, page, page, IRectangle(), noStyle, doubleClickClass()), owner_(owner),
      fileIndex_(fileIndex), timer_(std::make_unique<RetryTimer>(*this)) {
  timer_->handleEventsFor(this);
  startMouseHandling();
  reloadMetrics();
  // These values are cleared after reloadMetrics, so a cursor line picked there is discarded and 0
  // means no line yet; showExecutionLine and moveCursorTo test for that 0 before they redraw the
  // old line.
  layout_.cursorLine = 0;
  layout_.firstLine = layout_.lastLine = 0;
  layout_.firstColumn = layout_.lastColumn = 0;
}

SourceTextControl::~SourceTextControl() {
  stopMouseHandling();
  // The timer is stopped before handling ends, so that no expiry reaches a control that is going
  // away.
  timer_->stop(this);
  timer_->stopHandlingEventsFor(this);
  if (brush_ != nullptr)
    DeleteObject(brush_);
  if (font_ != nullptr)
    DeleteObject(font_);
}

SourceTextMetrics SourceTextControl::metrics() const {
  const IFont font = owner_.sourceFont();
  SourceTextMetrics m;
  m.charHeight = font.charHeight();
  m.averageWidth = font.textWidth("0");
  // The font is captured by value because this function outlives the local it was made from.
  m.zerosWidth = [font](long count) { return font.textWidth(std::string(size_t(count), '0')); };
  return m;
}

void SourceTextControl::reloadMetrics() {
  const ViewKey view = key();
  layout_.setRanges(int32_t(viewTK_.lineCount(view)), int32_t(viewTK_.recordLength(view)),
                    int32_t(viewTK_.prefixLength(view)));
  // A cursor line still inside the new range is kept. Otherwise it goes to the stop line, if the
  // thread is stopped in this part and file, and failing that to the first line.
  if (layout_.cursorLine < layout_.minLine || layout_.cursorLine > layout_.maxLine) {
    ThreadViewLocation where;
    uint16_t part = 0;
    if (owner_.stopLocation(where, part) && part == owner_.partId() &&
        where.fileIndex == fileIndex_)
      layout_.cursorLine = int32_t(where.line);
    else
      layout_.cursorLine = layout_.minLine;
  }
  layout_.layout(layout_.width, layout_.height, metrics());
}

void SourceTextControl::resizeTo(const ISize &size) {
  const IPoint corner = rect().minPoint();
  moveSizeTo(IRectangle(corner, IPoint(corner.x() + size.width(), corner.y() + size.height())));
  layout_.layout(int32_t(size.width()), int32_t(size.height()), metrics());
}

bool SourceTextControl::hasHeldLines() {
  uint32_t first = 0, last = 0;
  viewTK_.heldRange(key(), first, last);
  return first != 0 || last != 0;
}

bool SourceTextControl::holdLines(int32_t first, int32_t last) {
  return viewTK_.ensureLinesHeld(key(), {uint32_t(layout_.minLine), uint32_t(layout_.maxLine)},
                                 uint32_t(std::max(first, 1)), uint32_t(std::max(last, 1)),
                                 owner_.readyFlag());
}

bool SourceTextControl::line(int32_t number, uint8_t &attribute, std::string &text) {
  attribute = 0;
  text.clear();
  // attribute and text are already cleared here, so a number out of range reads as a blank line
  // that is not executable, even if the caller ignores the result.
  if (number < layout_.minLine || number > layout_.maxLine)
    return false;
  return viewTK_.line(key(), {uint32_t(layout_.minLine), uint32_t(layout_.maxLine)},
                      uint32_t(number), attribute, text, owner_.readyFlag());
}

// Returns a reference to prefixText_, which the next successful call overwrites; copy the text if
// it has to last longer.
const std::string &SourceTextControl::linePrefix(int32_t number) {
  uint8_t attribute = 0;
  std::string text;
  if (number >= layout_.minLine && number <= layout_.maxLine && line(number, attribute, text)) {
    // A line shorter than the prefix reads as blanks.
    text.resize(size_t(std::max(layout_.prefixLength, 0)), ' ');
    prefixText_ = text;
  }
  return prefixText_;
}

std::string SourceTextControl::addressText(int32_t number) {
  uint8_t attribute = 0;
  std::string text;
  if (number < layout_.minLine || number > layout_.maxLine || !line(number, attribute, text) ||
      (attribute & 0x80) == 0)
    return std::string();
  // With a prefix length of 6, a line starting ":00120x" is cut to ":00120" and returned as
  // "00120".
  text.resize(size_t(std::max(layout_.prefixLength, 0)), ' ');
  if (!text.empty() && text.front() == ':')
    text.erase(0, 1);
  return text;
}

int SourceTextControl::textElement(uint8_t attribute, int32_t number) const {
  // Bit 0x80 of the attribute marks a line that can be executed; without it the stop location is
  // not looked at.
  if ((attribute & 0x80) == 0)
    return notExecutable;
  ThreadViewLocation where;
  uint16_t part = 0;
  if (owner_.stopLocation(where, part) && part == owner_.partId() &&
      where.fileIndex == fileIndex_ && int32_t(where.line) == number)
    return owner_.isThreadFrozen() ? frozenExecution : execution;
  return executable;
}

int SourceTextControl::prefixElement(int32_t number) const {
  switch (owner_.breakpointState(
      {owner_.partId(), fileIndex_, owner_.viewNumber(), uint32_t(number)})) {
  case 1:
    return disabledBreakpoint;
  case 2:
    return enabledBreakpoint;
  default:
    return noBreakpoint;
  }
}

std::vector<std::string> SourceTextControl::dumpItems() const {
  std::vector<std::string> items{"lines " + std::to_string(layout_.firstLine) + "-" +
                                 std::to_string(layout_.lastLine)};
  ThreadViewLocation where;
  uint16_t part = 0;
  if (owner_.stopLocation(where, part) && part == owner_.partId() && where.fileIndex == fileIndex_)
    items.push_back("execution line " + std::to_string(where.line));
  items.push_back("cursor line " + std::to_string(layout_.cursorLine));
  for (int32_t number = layout_.firstLine; number <= layout_.lastLine; ++number) {
    const int element = prefixElement(number);
    if (element == enabledBreakpoint || element == disabledBreakpoint)
      items.push_back(std::string(element == enabledBreakpoint ? "" : "disabled ") +
                      "breakpoint line " + std::to_string(number));
  }
  return items;
}

void SourceTextControl::applyColours(HDC dc, uint32_t foreground, uint32_t background) {
  // brush_ is kept as a member because fill uses it, so the colours must be applied before a fill.
  if (brush_ != nullptr)
    DeleteObject(brush_);
  brush_ = CreateSolidBrush(background);
  SetTextColor(dc, foreground);
  SetBkColor(dc, background);
  SelectObject(dc, brush_);
}

void SourceTextControl::fill(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // FillRect leaves out the right and bottom edges, which is why callers pass their right column
  // plus 1.
  const RECT area{left, top, right, bottom};
  FillRect(dc, &area, brush_);
}

void SourceTextControl::drawSeparator(HDC dc) {
  const int32_t x = layout_.textLeft - 1;
  MoveToEx(dc, x, layout_.height - 1, nullptr);
  LineTo(dc, x, 0);
}

template <typename Work> void SourceTextControl::withFont(HDC dc, Work work) {
  const IFont font = owner_.sourceFont();
  // The GDI font is made anew only when the owner's font differs from the one it was made from, so
  // repeated paints reuse it.
  if (font_ == nullptr || !(font == madeFont_)) {
    if (font_ != nullptr)
      DeleteObject(font_);
    LOGFONTA request{};
    request.lfHeight = static_cast<LONG>(font.pixelHeight());
    request.lfWeight = font.isBold() ? FW_BOLD : FW_NORMAL;
    std::strncpy(request.lfFaceName, font.name().c_str(), LF_FACESIZE - 1);
    font_ = CreateFontIndirectA(&request);
    madeFont_ = font;
  }
  HGDIOBJ old = SelectObject(dc, font_);
  // Opaque mode makes DrawTextA paint the background colour behind the characters, on which the
  // inverted prefix depends.
  SetBkMode(dc, OPAQUE);
  work();
  // A font should not be deleted while a device context has it selected, so the old one goes back
  // before font_ can be replaced.
  SelectObject(dc, old);
}

void SourceTextControl::paintWindow(HDC dc) {
  if (!canFetchLines()) {
    startRetry();
    return;
  }
  const int32_t last = std::min(layout_.lastLine + 1, layout_.maxLine);
  if (!holdLines(layout_.firstLine, last)) {
    startRetry();
    return;
  }
  const IRectangle area = paintRect();
  const int32_t a = std::min(layout_.firstLine + layout_.rowAt(int32_t(area.minPoint().y())) - 1,
                             layout_.maxLine);
  const int32_t b = std::min(
      layout_.firstLine + layout_.rowAt(int32_t(area.maxPoint().y()) - 1) - 1, layout_.maxLine);
  const bool fillBelow = b >= layout_.lastLine;
  paintText(dc, a, b, fillBelow);
  paintPrefixes(dc, a, b, fillBelow);
  if (selectionLine != -1)
    drawSelection();
}

void SourceTextControl::paintText(HDC dc, int32_t first, int32_t last, bool fillBelow) {
  withFont(dc, [&] {
    int previous = -1;
    for (int32_t i = first; i <= last; ++i) {
      uint8_t attribute = 0;
      std::string text;
      line(i, attribute, text);
      const int element = textElement(attribute, i);
      // Colours are changed only when the element differs from that of the row before; previous
      // starts at -1 so that the first row sets them.
      if (element != previous || element == execution) {
        const ProgramViewSettings::ColorPair pair = owner_.colourPair(element);
        applyColours(dc, rgb(pair.foreground), rgb(pair.background));
        previous = element;
      }
      const SourceTextLayout::Span row = layout_.rowOf(i);
      fill(dc, layout_.textLeft, row.top, layout_.textRight + 1, row.bottom);
      drawCell(dc, text, false, layout_.textLeft, layout_.textRight, row);
    }
    if (fillBelow)
      fillBelowLast(dc, last, notExecutable, layout_.textLeft, layout_.textRight);
  });
  drawSeparator(dc);
}

void SourceTextControl::paintPrefixes(HDC dc, int32_t first, int32_t last, bool fillBelow) {
  withFont(dc, [&] {
    for (int32_t i = first; i <= last; ++i) {
      uint8_t attribute = 0;
      std::string text;
      line(i, attribute, text);
      // The characters are drawn inverted on the cursor line.
      drawPrefixCell(dc, i, text, prefixElement(i), i == layout_.cursorLine, false);
    }
    if (fillBelow)
      fillBelowLast(dc, last, noBreakpoint, layout_.prefixLeft, layout_.prefixRight);
  });
  drawSeparator(dc);
}

// Fills the cell, then writes the digits. On the cursor line wholeInverted swaps the colours
// before the fill, so the whole cell is inverted; otherwise they are swapped after it, and only
// the area behind the characters is.
void SourceTextControl::drawPrefixCell(HDC dc, int32_t number, const std::string &text, int element,
                                       bool cursor, bool wholeInverted) {
  const ProgramViewSettings::ColorPair pair = owner_.colourPair(element);
  const SourceTextLayout::Span row = layout_.rowOf(number);
  const auto inverted = [&] { applyColours(dc, rgb(pair.background), rgb(pair.foreground)); };
  applyColours(dc, rgb(pair.foreground), rgb(pair.background));
  if (cursor && wholeInverted)
    inverted();
  fill(dc, layout_.prefixLeft, row.top, layout_.prefixRight + 1, row.bottom);
  if (cursor)
    inverted();
  drawCell(dc, text, true, layout_.prefixLeft, layout_.prefixRight, row);
  if (!cursor || element == noBreakpoint)
    return;
  // A breakpoint's colour stays beside, above and below the inverted digits,
  // so that a breakpoint on the cursor line shows as one; the right-aligned
  // digits keep every stroke.
  HBRUSH mark = CreateSolidBrush(rgb(pair.background));
  const int32_t left = layout_.prefixLeft, right = layout_.prefixRight;
  // These strips are painted after the digits, since the opaque text would cover them.
  for (const RECT &strip : {RECT{left, row.top, left + breakpointFrame, row.bottom},
                            RECT{left, row.top, right, row.top + breakpointFrame},
                            RECT{left, row.bottom - breakpointFrame, right, row.bottom}})
    FillRect(dc, &strip, mark);
  DeleteObject(mark);
}

void SourceTextControl::fillBelowLast(HDC dc, int32_t last, int element, int32_t left,
                                      int32_t right) {
  const int32_t below = layout_.rowOf(last + 1).top;
  if (below >= layout_.height)
    return;
  const ProgramViewSettings::ColorPair pair = owner_.colourPair(element);
  applyColours(dc, rgb(pair.foreground), rgb(pair.background));
  fill(dc, left, below, right + 1, layout_.height);
}

bool SourceTextControl::retryTimerRunning() const { return timer_->timerId() != 0; }

void SourceTextControl::startRetry() {
  // A running timer is left alone, so repeated failed paints do not restart its interval.
  if (timer_->timerId() == 0)
    timer_->start(this, retryTimerId, retryMilliseconds);
}

void SourceTextControl::retryTimer() {
  // The timer keeps ticking while lines cannot be fetched. Once they can, refresh asks for the
  // paint that was given up, and that paint may start the timer again.
  if (!canFetchLines())
    return;
  timer_->stop(this);
  refresh();
}

bool SourceTextControl::repaintAll(bool text) {
  const int32_t last = std::min(layout_.lastLine + 1, layout_.maxLine);
  if (!holdLines(layout_.firstLine, last)) {
    startRetry();
    return false;
  }
  HDC dc = GetDC(handle());
  if (text)
    paintText(dc, layout_.firstLine, last, true);
  else
    paintPrefixes(dc, layout_.firstLine, last, true);
  ReleaseDC(handle(), dc);
  return true;
}

void SourceTextControl::repaintText() {
  if (repaintAll(true) && selectionLine != -1)
    drawSelection();
}

void SourceTextControl::repaintPrefixes() { repaintAll(false); }

void SourceTextControl::drawRow(int32_t number, const std::string &text, int element, bool prefix,
                                bool inverted) {
  // Lines outside the painted rows are ignored, so callers need not test for visibility.
  if (number < layout_.firstLine || number > lastPaintable())
    return;
  HDC dc = GetDC(handle());
  const ProgramViewSettings::ColorPair pair = owner_.colourPair(element);
  if (inverted)
    applyColours(dc, rgb(pair.background), rgb(pair.foreground));
  else
    applyColours(dc, rgb(pair.foreground), rgb(pair.background));
  withFont(dc, [&] {
    const SourceTextLayout::Span row = layout_.rowOf(number);
    const int32_t left = prefix ? layout_.prefixLeft : layout_.textLeft;
    const int32_t right = prefix ? layout_.prefixRight : layout_.textRight;
    fill(dc, left, row.top, right + 1, row.bottom);
    drawCell(dc, text, prefix, left, right, row);
  });
  drawSeparator(dc);
  ReleaseDC(handle(), dc);
}

void SourceTextControl::drawCell(HDC dc, std::string text, bool prefix, int32_t left, int32_t right,
                                 const SourceTextLayout::Span &row) {
  // Padded with blanks, so the row's background is painted fully.
  size_t skip = 0, count = size_t(std::max(layout_.prefixLength, 0));
  if (!prefix) {
    skip = size_t(layout_.prefixLength + layout_.firstColumn);
    count = size_t(layout_.textRight / 5) + skip;
  }
  // DrawTextA reads count characters from skip on, so the text must be at least that long. With a
  // prefix of 6, firstColumn 10 and textRight 500, skip is 16, count is 116 and the text is padded
  // to 132.
  text.resize(std::max(text.size(), skip + count), ' ');
  RECT cell{left, row.top, right, row.bottom};
  DrawTextA(dc, text.c_str() + skip, int(count), &cell, DT_LEFT | DT_NOPREFIX);
}

void SourceTextControl::drawLineText(int32_t number, const std::string &text, int element) {
  drawRow(number, text, element, false, false);
}

void SourceTextControl::drawLinePrefix(int32_t number, const std::string &text, int element,
                                       bool cursorLine) {
  if (number < layout_.firstLine || number > lastPaintable())
    return;
  HDC dc = GetDC(handle());
  // The whole cursor cell is inverted.
  withFont(dc, [&] { drawPrefixCell(dc, number, text, element, cursorLine, true); });
  drawSeparator(dc);
  ReleaseDC(handle(), dc);
}

void SourceTextControl::clearTextRow(int32_t number) {
  if (number < layout_.firstLine || number > layout_.lastLine + 1)
    return;
  HDC dc = GetDC(handle());
  const ProgramViewSettings::ColorPair pair = owner_.colourPair(notExecutable);
  applyColours(dc, rgb(pair.foreground), rgb(pair.background));
  const SourceTextLayout::Span row = layout_.rowOf(number);
  fill(dc, layout_.textLeft, row.top, layout_.textRight + 1, row.bottom);
  drawSeparator(dc);
  ReleaseDC(handle(), dc);
}

void SourceTextControl::clearRow(int32_t number) {
  if (number < layout_.firstLine || number > layout_.lastLine + 1)
    return;
  clearTextRow(number);
  HDC dc = GetDC(handle());
  const ProgramViewSettings::ColorPair pair = owner_.colourPair(noBreakpoint);
  applyColours(dc, rgb(pair.foreground), rgb(pair.background));
  const SourceTextLayout::Span row = layout_.rowOf(number);
  fill(dc, layout_.prefixLeft, row.top, layout_.prefixRight + 1, row.bottom);
  drawSeparator(dc);
  ReleaseDC(handle(), dc);
}

bool SourceTextControl::drawSelection() {
  const int32_t s = selectionLine, p = selectionStart, e = selectionEnd;
  // k characters lie to the left of the shown text and v columns are visible. With a prefix of 6
  // and columns 10 to 89, k is 16 and v is 80, so positions 17 to 96 show; a selection from 12 up
  // to but not including 20 is cut to 17, 18 and 19.
  const int32_t k = layout_.prefixLength + layout_.firstColumn;
  const int32_t v = layout_.lastColumn - layout_.firstColumn + 1;
  if (s < 1 || s < layout_.firstLine || s > lastPaintable() || e <= k + 1 || p >= k + v + 1)
    return false;
  const int32_t from = std::max(p, k + 1);
  const Span span = characterSpan(from, e);
  int32_t x = std::max(span.x, layout_.textLeft), width = span.width;
  width = std::min(width, layout_.width - x - 1);
  uint8_t attribute = 0;
  std::string text;
  line(s, attribute, text);
  // selectionEnd may lie past the end of a short line, so blanks are added before its characters
  // are read.
  text.resize(std::max(text.size(), size_t(e)), ' ');
  HDC dc = GetDC(handle());
  const ProgramViewSettings::ColorPair pair = owner_.colourPair(selected);
  applyColours(dc, rgb(pair.foreground), rgb(pair.background));
  withFont(dc, [&] {
    const SourceTextLayout::Span row = layout_.rowOf(s);
    RECT cell{x, row.top, x + width, row.bottom};
    DrawTextA(dc, text.c_str() + (from - 1), e - from, &cell, DT_LEFT | DT_NOPREFIX);
  });
  ReleaseDC(handle(), dc);
  return true;
}

void SourceTextControl::redrawLine(int32_t number) {
  const bool visible = number >= layout_.firstLine && number <= lastPaintable();
  if (visible) {
    uint8_t attribute = 0;
    std::string text;
    line(number, attribute, text);
    // textElement is not used here: the line is drawn in its plain colour even if the thread is
    // stopped on it, which takes the execution colour off.
    drawLineText(number, text, (attribute & 0x80) != 0 ? executable : notExecutable);
  }
  if (selectionLine == number)
    drawSelection();
}

void SourceTextControl::showExecutionLine(int32_t number) {
  number = layout_.clampLine(number);
  if (layout_.lineVisible(number)) {
    const int32_t old = layout_.cursorLine;
    if (old != 0 && old != number && old >= layout_.firstLine && old <= lastPaintable())
      drawLinePrefix(old, linePrefix(old), prefixElement(old), false);
    layout_.cursorLine = number;
    drawLinePrefix(number, linePrefix(number), prefixElement(number), true);
    uint8_t attribute = 0;
    std::string text;
    line(number, attribute, text);
    drawLineText(number, text, owner_.isThreadFrozen() ? frozenExecution : execution);
    if (selectionLine == number)
      drawSelection();
    return;
  }
  // The new cursor line is set before scrolling because scrollToCursor works from it; a hidden
  // control keeps the position without painting.
  layout_.cursorLine = number;
  layout_.scrollToCursor(true);
  if (isVisible()) {
    repaintText();
    repaintPrefixes();
  }
}

void SourceTextControl::moveCursorTo(int32_t number, bool withContext, bool forceScroll) {
  const int32_t old = layout_.cursorLine;
  layout_.cursorLine = layout_.clampLine(number);
  if (!forceScroll && layout_.lineVisible(layout_.cursorLine)) {
    const bool oldShown =
        old != 0 && (layout_.lineVisible(old) || layout_.lineVisible(old - layout_.partialRow));
    if (oldShown && old != layout_.cursorLine)
      drawLinePrefix(old, linePrefix(old), prefixElement(old), false);
    drawLinePrefix(layout_.cursorLine, linePrefix(layout_.cursorLine),
                   prefixElement(layout_.cursorLine), true);
    return;
  }
  layout_.scrollToCursor(withContext);
  if (isVisible()) {
    repaintText();
    repaintPrefixes();
  }
}

void SourceTextControl::setCursorLine(int32_t number) {
  // The number is limited to the painted rows. The old cursor row is not redrawn here, so
  // unmarkCursorLine has to run first, while cursorLine still names that row.
  layout_.cursorLine =
      number < layout_.firstLine ? layout_.firstLine : std::min(number, lastPaintable());
  drawLinePrefix(layout_.cursorLine, linePrefix(layout_.cursorLine),
                 prefixElement(layout_.cursorLine), true);
}

void SourceTextControl::unmarkCursorLine() {
  const int32_t cursor = layout_.cursorLine;
  drawLinePrefix(cursor, linePrefix(cursor), prefixElement(cursor), false);
}

void SourceTextControl::drawLine(int32_t number) {
  uint8_t attribute = 0;
  std::string text;
  line(number, attribute, text);
  drawLineText(number, text, textElement(attribute, number));
  // The full text serves as the prefix, since drawCell writes only its first prefixLength
  // characters.
  drawLinePrefix(number, text, prefixElement(number), number == layout_.cursorLine);
}

int SourceTextControl::scrollUpOneLine() {
  // The lines are held before anything moves, so a return of 2 leaves the range and the screen as
  // they were.
  if (!holdLines(layout_.firstLine - 1, layout_.lastLine - 1))
    return 2;
  layout_.firstLine = std::max(layout_.minLine, layout_.firstLine - 1);
  layout_.lastLine = std::min(layout_.maxLine, layout_.lastLine - 1);
  const RECT area{0, 0, layout_.width, layout_.height - layout_.linePitch};
  ScrollWindow(handle(), 0, layout_.linePitch, &area, nullptr);
  drawLine(layout_.firstLine);
  if (selectionLine == layout_.firstLine)
    drawSelection();
  return 0;
}

int SourceTextControl::scrollDownOneLine() {
  // Noted before the range moves: a cursor on the partial row is on a full row after the scroll,
  // and the return of 1 reports that.
  const bool cursorWasPartial = layout_.cursorLine == layout_.lastLine + 1;
  if (!holdLines(layout_.firstLine + 2, std::min(layout_.lastLine + 2, layout_.maxLine)))
    return 2;
  layout_.firstLine = std::max(layout_.minLine, layout_.firstLine + 1);
  layout_.lastLine = std::min(layout_.maxLine, layout_.lastLine + 1);
  ScrollWindow(handle(), 0, -layout_.linePitch, nullptr, nullptr);
  drawLine(layout_.lastLine);
  // The partial row shows the next line, or is cleared past the end: with maxLine 100 and lastLine
  // now 100, the row for 101 is blanked.
  if (layout_.partialRow == 1) {
    if (layout_.lastLine + 1 <= layout_.maxLine)
      drawLine(layout_.lastLine + 1);
    else
      clearRow(layout_.lastLine + 1);
  }
  if (selectionLine == layout_.lastLine || selectionLine == lastPaintable())
    drawSelection();
  return cursorWasPartial ? 1 : 0;
}

bool SourceTextControl::pickWord(int32_t number, int32_t x) {
  if (number < 1 || number < layout_.firstLine || number > lastPaintable())
    return false;
  // p is the position in the whole line, counted from 1: screen column, columns scrolled off and
  // prefix together. A click beyond the line's end picks nothing and leaves the old selection.
  const int32_t p = columnAt(x) + layout_.firstColumn + layout_.prefixLength;
  uint8_t attribute = 0;
  std::string text;
  line(number, attribute, text);
  if (p < 1 || p > int32_t(text.size()))
    return false;
  const int language = int(owner_.language());
  const ListingLineAnalyser analyser(layout_.prefixLength);
  int32_t start = 0, end = 0;
  const char here = text[size_t(p - 1)];
  if (language == ListingLineAnalyser::rpgDefinitions ||
      language == ListingLineAnalyser::rpgExtensions) {
    if (!analyser.findRpgName(language, text, p, start, end))
      return false;
  } else if (language == ListingLineAnalyser::cobol || language == ListingLineAnalyser::pli) {
    if (ListingLineAnalyser::charClass(language, here) == 0)
      return false;
    analyser.findWord(language, text, p, start, end);
  } else {
    const std::string set = delimiters;
    const auto delimiter = [&](int32_t at) { return set.find(text[size_t(at - 1)]) != set.npos; };
    if (delimiter(p))
      return false;
    // The word grows both ways from the click and stops at the prefix on the left. With a prefix
    // of 6 and a word in columns 11 to 15, a click on 13 gives start 11 and end 16, one past the
    // last character.
    start = p;
    while (start - 1 >= layout_.prefixLength + 1 && !delimiter(start - 1))
      --start;
    end = p;
    while (end + 1 <= int32_t(text.size()) && !delimiter(end + 1))
      ++end;
    ++end;
  }
  selectionLine = number;
  selectionStart = start;
  selectionEnd = end;
  drawSelection();
  return true;
}

void SourceTextControl::makeSelectionText() {
  if (selectionLine <= 0)
    return;
  uint8_t attribute = 0;
  std::string text;
  line(selectionLine, attribute, text);
  // A line shorter than the selection reads as blanks.
  text.resize(std::max(text.size(), size_t(std::max(selectionEnd, 1))), ' ');
  selectionText = text.substr(size_t(selectionStart - 1), size_t(selectionEnd - selectionStart));
  const int language = int(owner_.language());
  if (language == ListingLineAnalyser::rpgDefinitions ||
      language == ListingLineAnalyser::rpgExtensions)
    ListingLineAnalyser(layout_.prefixLength)
        .makeRpgExpression(language, text, selectionStart, selectionText);
}
