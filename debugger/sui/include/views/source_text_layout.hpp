// SourceTextLayout: the line and column ranges of a source text control,
// what of them is visible, and the pixel layout of its rows (prefix area,
// separator, text area), with the arithmetic the page's scroll bars use.
#pragma once

#include <cstdint>
#include <functional>

// What the layout needs of the control's font.
struct SourceTextMetrics {
  long charHeight = 0;   // H
  long averageWidth = 0; // W: the advance of "0"
  // The pixel width of N zero characters.
  std::function<long(long)> zerosWidth;
};

class SourceTextLayout {
public:
  // The ranges of a view of LINECOUNT lines of RECORDLENGTH characters, PREFIX
  // of them the prefix.
  void setRanges(int32_t lineCount, int32_t recordLength, int32_t prefix);
  // Fits the visible lines and columns and the pixel areas to WIDTH by
  // HEIGHT pixels.
  void layout(int32_t width, int32_t height, const SourceTextMetrics &metrics);

  static int32_t rowsThatFit(int32_t height, long charHeight);
  static int32_t columnsThatFit(int32_t width, const SourceTextMetrics &metrics, bool proportional);

  // Row 1 is the top row; Y from the top edge.
  int32_t rowAt(int32_t y) const { return linePitch > 0 ? y / linePitch + 1 : 1; }
  int32_t lineAt(int32_t y) const { return firstLine + rowAt(y) - 1; }
  enum Hit { textArea = 0, prefixArea = 1, outside = 2 };
  Hit hitTest(int32_t x, int32_t y) const;
  // The pixel rows LINE covers, TOP inclusive, BOTTOM exclusive.
  struct Span {
    int32_t top = 0, bottom = 0;
  };
  Span rowOf(int32_t line) const;

  bool lineVisible(int32_t line) const { return line >= firstLine && line <= lastLine; }
  int32_t clampLine(int32_t line) const;
  // Brings the cursor line into view (three lines above it with CONTEXT),
  // keeping the number of rows.
  void scrollToCursor(bool withContext);
  void setFirstColumn(int32_t column);
  // Makes columns A to B visible; false when nothing moved.
  bool showColumns(int32_t a, int32_t b);

  // The page's scroll bars: the scale that keeps each value at or below
  // 32767, and the bar's range, visible amount and thumb.
  static int32_t scrollScale(int32_t minimum, int32_t maximum);
  struct Bar {
    int32_t low = 0, high = 0, visible = 0, thumb = 0;
  };
  static Bar scrollBar(int32_t minimum, int32_t maximum, int32_t first, int32_t last,
                       int32_t scale);

  int32_t minLine = 1, maxLine = 1, minColumn = 0, maxColumn = 0;
  int32_t firstLine = 0, lastLine = 0, firstColumn = 0, lastColumn = 0;
  int32_t partialRow = 0;
  int32_t prefixLength = 0;
  int32_t cursorLine = 0;
  int32_t width = 0, height = 0;
  int32_t linePitch = 0;
  int32_t prefixLeft = 0, prefixRight = 0, prefixWidth = 0;
  int32_t textLeft = 0, textRight = 0, textWidth = 0;
  bool proportional = false;
};
