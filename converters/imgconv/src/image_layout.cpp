/*
 * Turns the window's measurements and the image sizes into pixel positions, and scroll requests
 * into row positions, without calling the window system. computeLayout gives all rows one height,
 * taken from the tallest image, and scrolls by whole rows. Its row counts are what scrollTarget
 * later needs to limit a request, so a layout has to come before scrolling. The new scroll
 * position goes back in through the next layout's input.
 */
#include "image_layout.h"

#include <algorithm>

namespace {

// WM_VSCROLL request codes.
constexpr int lineUp = 0, lineDown = 1, pageUp = 2, pageDown = 3, thumbPosition = 4, top = 6,
              bottom = 7;

// Corners run bottom left, bottom right, top right, top left, each D pixels outside the rectangle.
// An image at (5, 47) to (37, 79) with D = 1 gives (4, 80), (38, 80), (38, 46), (4, 46). The
// painting code relies on this order for its edge colours.
void frame(const LayoutRect &r, int32_t d, LayoutPoint (&p)[4]) {
  p[0] = {r.left - d, r.bottom + d};
  p[1] = {r.right + d, r.bottom + d};
  p[2] = {r.right + d, r.top - d};
  p[3] = {r.left - d, r.top - d};
}

} // namespace

LayoutResult computeLayout(const LayoutInput &in) {
  LayoutResult out;
  int32_t maxWidth = 0, maxHeight = 0;
  for (const ImageSize &image : in.images) {
    maxWidth = std::max(maxWidth, image.width);
    maxHeight = std::max(maxHeight, image.height);
  }
  // A row holds at least two lines of text, plus 10 pixels of spacing: text 16 high and images 20
  // high give rows of 42.
  maxHeight = std::max(maxHeight, 2 * in.textHeight);
  out.rowHeight = maxHeight + 10;
  out.visibleRows = in.clientHeight / out.rowHeight;
  const auto count = static_cast<int32_t>(in.images.size());
  // In the Group layout the "save to" line takes a row of its own above the images and scrolls
  // with them.
  out.totalRows = in.group ? count + 1 : count;
  const int32_t margin = in.group ? 5 : 120;
  out.scrollPos = in.scrollPos;
  if (out.totalRows > out.visibleRows) {
    out.scrollBarShown = true;
    out.scrollRangeMax = out.totalRows - out.visibleRows;
  } else {
    out.scrollPos = 0;
  }
  // At the last position the list is aligned to the bottom edge instead of the top. With a client
  // height of 200 and 10 rows of 42, 4 are visible; position 6 gives y0 = 200 - 420 - 10 = -230,
  // so the last row ends at 190.
  const int32_t y0 = out.scrollPos == out.totalRows - out.visibleRows
                         ? in.clientHeight - out.totalRows * out.rowHeight - 10
                         : -out.scrollPos * out.rowHeight;
  out.saveToRect = in.saveToRect;
  int32_t y;
  if (in.group) {
    out.saveToEdit = {in.saveToRect.right + 5, y0 + in.editHeight / 2};
    // The label is two text lines high around y0 + editHeight, the middle of the edit field, so
    // both line up. With an edit height of 24 the field covers y0 + 12 to y0 + 36.
    out.saveToRect.top = y0 + in.editHeight - in.textHeight;
    out.saveToRect.bottom = y0 + in.editHeight + in.textHeight;
    y = y0 + out.rowHeight;
  } else {
    const int32_t headingBottom = 2 * in.textHeight;
    out.saveToRect = {5, 0, 120, headingBottom};
    out.imageHeadingRect = {121, 0, 120 + maxWidth, headingBottom};
    out.sizeHeadingRect = {maxWidth + 130, 0, in.clientWidth, headingBottom};
    // At the top the rows begin below the headings; once scrolled, the headings are not painted
    // and the rows use that space.
    y = out.scrollPos == 0 ? 2 * in.textHeight : y0;
  }
  for (const ImageSize &image : in.images) {
    RowPlace row;
    row.imageRect.left = margin;
    row.imageRect.right = margin + image.width;
    row.imageRect.top = y + (maxHeight - image.height) / 2;
    row.imageRect.bottom = row.imageRect.top + image.height;
    frame(row.imageRect, 2, row.outerFrame);
    frame(row.imageRect, 1, row.innerFrame);
    const int32_t controlTop = y + (maxHeight - 20) / 2;
    row.control = {in.group ? maxWidth + 20 : 10, controlTop};
    if (!in.group)
      row.sizeTextRect = {maxWidth + 130, row.imageRect.top, in.clientWidth, row.imageRect.bottom};
    out.rows.push_back(row);
    y += out.rowHeight;
  }
  return out;
}

std::optional<int32_t> scrollTarget(int request, int32_t thumb, int32_t scrollPos,
                                    int32_t visibleRows, int32_t totalRows) {
  int32_t position;
  switch (request) {
  case lineUp:
    position = scrollPos - 1;
    break;
  case lineDown:
    position = scrollPos + 1;
    break;
  case pageUp:
    position = scrollPos - visibleRows;
    break;
  case pageDown:
    position = scrollPos + visibleRows;
    break;
  case thumbPosition:
    position = thumb;
    break;
  case top:
    position = 0;
    break;
  case bottom:
    position = totalRows - visibleRows;
    break;
  default:
    return std::nullopt;
  }
  // The inner max keeps the upper limit from falling below 0, which std::clamp requires. With 10
  // rows, 4 visible, a page down from 5 asks for 9 and gets 6.
  position = std::clamp(position, 0, std::max(0, totalRows - visibleRows));
  if (position == scrollPos)
    return std::nullopt;
  return position;
}
