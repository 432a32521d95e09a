// The arithmetic of the image list: rows, scrolling, and where every image,
// frame, control and text goes. Pure: the window code applies the result.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct LayoutPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const LayoutPoint &) const = default;
};

struct LayoutRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const LayoutRect &) const = default;
};

struct ImageSize {
  int32_t width = 0;
  int32_t height = 0;
};

struct LayoutInput {
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  int32_t textHeight = 0;
  int32_t editHeight = 0;
  int32_t scrollPos = 0;
  bool group = false;    // groupLayout
  LayoutRect saveToRect; // its left and right edges are kept between layouts
  std::vector<ImageSize> images;
};

struct RowPlace {
  LayoutRect imageRect;
  LayoutPoint outerFrame[4]; // P1 .. P4
  LayoutPoint innerFrame[4];
  LayoutPoint control;     // the control's top left
  LayoutRect sizeTextRect; // Items layout only
};

struct LayoutResult {
  int32_t rowHeight = 0;
  int32_t visibleRows = 0;
  int32_t totalRows = 0;
  int32_t scrollPos = 0;
  bool scrollBarShown = false;
  int32_t scrollRangeMax = 0;
  LayoutPoint saveToEdit; // Group layout only
  LayoutRect saveToRect;
  LayoutRect imageHeadingRect; // Items layout only
  LayoutRect sizeHeadingRect;  // Items layout only
  std::vector<RowPlace> rows;
};

LayoutResult computeLayout(const LayoutInput &input);

// Scroll bar requests, with the codes of WM_VSCROLL.
// The position a request leads to, limited to the list; none when the
// request changes nothing (dragging, end of scrolling, already there).
std::optional<int32_t> scrollTarget(int request, int32_t thumbPosition, int32_t scrollPos,
                                    int32_t visibleRows, int32_t totalRows);
