// The ranges and pixel layout of a source text control.
#include "views/source_text_layout.hpp"

#include <algorithm>

namespace {

// Fits COUNT visible units of [LOW, HIGH] starting from the old first unit,
// keeping KEEP (the cursor line, or the old first column) in view.
void fit(int32_t low, int32_t high, int32_t oldFirst, int32_t count, int32_t keep,
         int32_t &visibleFirst, int32_t &visibleLast) {
  // Example with LOW 1, HIGH 100 and COUNT 10: an old first of 95 gives 95 to 104, which slides
  // back by 4 to 91 to 100, so the view stays full at the end.
  int32_t first = std::max(low, oldFirst);
  int32_t last = oldFirst + count - 1;
  if (last > high) {
    first -= last - high;
    last = high;
    // With fewer units than COUNT the slide goes below LOW. Five lines in ten rows give 1 - 5 =
    // -4, and the range becomes 1 to 5.
    if (first < low || first > high)
      first = low;
  }
  // A cursor below the range pulls it down just far enough: 1 to 10 with KEEP 15 becomes 6 to 15.
  if (last < keep) {
    first += keep - last;
    last = keep;
  }
  // layout() passes the same member as OLDFIRST and as VISIBLEFIRST. OLDFIRST is taken by value,
  // so these writes cannot disturb the calculation.
  visibleFirst = std::max(low, first);
  visibleLast = std::min(high, last);
}

} // namespace

void SourceTextLayout::setRanges(int32_t lineCount, int32_t recordLength, int32_t prefix) {
  minLine = 1;
  maxLine = lineCount > 0 ? lineCount : 1;
  minColumn = 0;
  maxColumn = std::max(0, recordLength - prefix - 1);
  prefixLength = prefix;
}

int32_t SourceTextLayout::rowsThatFit(int32_t height, long charHeight) {
  return charHeight > 0 ? static_cast<int32_t>((height - 1) / charHeight) : 0;
}

int32_t SourceTextLayout::columnsThatFit(int32_t width, const SourceTextMetrics &metrics,
                                         bool proportional) {
  if (metrics.averageWidth <= 0)
    return 0;
  auto k = static_cast<int32_t>((width - 1) / metrics.averageWidth);
  // The average width gives only a first estimate for a proportional font. The loop can lower it
  // but not raise it.
  if (proportional)
    while (k > 0 && width < metrics.zerosWidth(k - 1))
      --k;
  return k;
}

void SourceTextLayout::layout(int32_t newWidth, int32_t newHeight,
                              const SourceTextMetrics &metrics) {
  width = newWidth;
  height = newHeight;
  const long h = metrics.charHeight;
  const long w = metrics.averageWidth;
  proportional = metrics.zerosWidth(20) != 20 * w;
  const int32_t rows = rowsThatFit(height, h);
  // Without room for a row, the visible range shrinks to the cursor line and the column and pixel
  // fields keep their earlier values.
  if (rows <= 0) {
    firstLine = std::max(minLine, cursorLine);
    lastLine = std::min(maxLine, cursorLine);
    return;
  }
  partialRow = height == rows * (h + 1) ? 0 : 1;
  fit(minLine, maxLine, firstLine, rows, cursorLine, firstLine, lastLine);
  // The prefix uses up part of the columns that fit, so the text gets what is left.
  const int32_t cols = columnsThatFit(width, metrics, proportional) - prefixLength;
  if (cols <= 0) {
    lastColumn = firstColumn;
    return;
  }
  fit(minColumn, maxColumn, firstColumn, cols, firstColumn, firstColumn, lastColumn);
  prefixLeft = 0;
  // Fixed font, w 8, prefix 6, width 500: the prefix takes 48 pixels, the text starts at 50, is
  // 449 wide and ends at 499.
  long prefixPixels = proportional ? metrics.zerosWidth(prefixLength) + 1 : w * prefixLength;
  prefixPixels = std::min<long>(prefixPixels, width - 1);
  prefixWidth = static_cast<int32_t>(prefixPixels);
  prefixRight = prefixLeft + prefixWidth;
  textLeft = prefixRight + 2;
  textWidth = std::max(0, width - 1 - textLeft);
  textRight = textLeft + textWidth;
  linePitch = static_cast<int32_t>(h);
}

SourceTextLayout::Hit SourceTextLayout::hitTest(int32_t x, int32_t y) const {
  const int32_t line = lineAt(y);
  if (line < minLine || line > maxLine)
    return outside;
  // The gap of two pixels between prefix and text counts as prefix.
  return x <= textLeft ? prefixArea : textArea;
}

SourceTextLayout::Span SourceTextLayout::rowOf(int32_t line) const {
  const int32_t centre = linePitch * (line - firstLine) + linePitch / 2;
  return {std::max(0, centre - linePitch / 2), std::min(height, centre + linePitch / 2)};
}

int32_t SourceTextLayout::clampLine(int32_t line) const {
  return std::clamp(line, minLine, maxLine);
}

void SourceTextLayout::scrollToCursor(bool withContext) {
  const int32_t rows = lastLine - firstLine + 1;
  int32_t top = cursorLine;
  if (withContext && rows >= 3)
    top = std::max(minLine, cursorLine - 3);
  // Keeps the last page full: with 100 lines, 10 rows and the cursor on 95, the context gives top
  // 92, which becomes 91.
  if (top + rows > maxLine)
    top = maxLine - rows + 1;
  if (top + rows < minLine)
    top = minLine;
  firstLine = std::max(minLine, top);
  lastLine = std::min(maxLine, top + rows - 1);
}

// The new range is as wide as the present one unless the last column cuts it off. A caller that
// wants the full width passes at most maxColumn less the span.
void SourceTextLayout::setFirstColumn(int32_t column) {
  const int32_t span = lastColumn - firstColumn;
  firstColumn = std::clamp(column, minColumn, maxColumn);
  lastColumn = std::min(maxColumn, firstColumn + span);
}

// Returns true only when the range moved, which tells the caller to repaint. If A to B is wider
// than the view, B is cut so that A stays visible.
bool SourceTextLayout::showColumns(int32_t a, int32_t b) {
  const auto visible = [this](int32_t c) { return c >= firstColumn && c <= lastColumn; };
  const auto inRange = [this](int32_t c) { return c >= minColumn && c <= maxColumn; };
  if ((visible(a) && visible(b)) || !inRange(a) || !inRange(b))
    return false;
  const int32_t span = lastColumn - firstColumn;
  if (b - a > span)
    b = a + span;
  if (a < firstColumn) {
    firstColumn = a;
    lastColumn = a + span;
  } else {
    // With 0 to 39 visible, asking for 50 to 60 moves the range by 21, to 21 to 60.
    firstColumn += b - lastColumn;
    lastColumn = b;
  }
  return true;
}

int32_t SourceTextLayout::scrollScale(int32_t minimum, int32_t maximum) {
  return (maximum - minimum) / 32767 + 1;
}

SourceTextLayout::Bar SourceTextLayout::scrollBar(int32_t minimum, int32_t maximum, int32_t first,
                                                  int32_t last, int32_t scale) {
  if (scale < 2)
    return {minimum, maximum, last - first + 1, first};
  return {minimum, maximum / scale + 1, (last - first + 1) / scale,
          std::max(minimum, first / scale)};
}
