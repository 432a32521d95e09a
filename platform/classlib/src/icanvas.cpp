/*
 * Lays out child windows inside canvases that paint their own background. In the base class both
 * moveSizeTo and WM_SIZE end in layout, through which the derived canvases place their children:
 * by the cells of a grid, in a row at their minimum sizes, or as panes with split bars between
 * them. The setters for sizes, pads and shares store their numbers and call layout again. For the
 * grid and the row, minimum sizes travel upwards through calcMinimumSize, while the space a parent
 * gives travels down through moveSizeTo.
 */
#include "icanvas.hpp"

#include "control_paint.hpp"
#include "iwindow_procedure.hpp"

#include <windows.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

HWND make_canvas(unsigned long id, IWindow *parent, const IRectangle &r) {
  IASSERTPARM(parent != nullptr && parent->handle() != nullptr);
  return classlib::create_child(id, parent->handle(), r.minPoint().x(), r.minPoint().y(),
                                r.size().width(), r.size().height());
}

IRectangle at(long x, long y, long width, long height) {
  // Negative sizes count as zero, so the corners keep their order: a width of -5 at x 10 gives 10
  // to 10.
  return IRectangle(IPoint(x, y), IPoint(x + std::max(0L, width), y + std::max(0L, height)));
}

// Shares EXTRA among the expandable entries, the remainder to the last.
void share(std::vector<long> &sizes, const std::vector<bool> &expandable, long extra) {
  const auto count = std::count(expandable.begin(), expandable.end(), true);
  if (count == 0 || extra <= 0)
    return;
  // With EXTRA 10 and three expandable entries the parts are 3, 3 and 4: the last takes what the
  // division left over, so the parts add up to EXTRA.
  long given = 0, seen = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (!expandable[i])
      continue;
    const long part = ++seen == count ? extra - given : extra / count;
    sizes[i] += part;
    given += part;
  }
}

} // namespace

ICanvas::ICanvas(unsigned long id, IWindow *parent, IWindow *, const IRectangle &rectangle) {
  attach(make_canvas(id, parent, rectangle));
  origin_ = rectangle.minPoint();
  size_ = rectangle.size();
}

ICanvas::~ICanvas() {
  // Destroying a parent window takes its children with it, so the window may already be gone here.
  if (IsWindow(handle_))
    DestroyWindow(handle_);
}

ICanvas &ICanvas::setBackgroundColor(const IColor &color) {
  background_ = color;
  InvalidateRect(handle_, nullptr, TRUE);
  return *this;
}

IColor ICanvas::backgroundColor() const {
  if (background_)
    return *background_;
  // A canvas inside a canvas shows through to it until given its own colour.
  if (const auto *outer = dynamic_cast<const ICanvas *>(parent()))
    return outer->backgroundColor();
  return IColor::fromRGBLong(classlib::paint::system_colour(COLOR_WINDOW));
}

ISize ICanvas::extent() const {
  RECT r{};
  GetClientRect(handle_, &r);
  return ISize(r.right, r.bottom);
}

IWindow &ICanvas::moveSizeTo(const IRectangle &rectangle) {
  IWindow::moveSizeTo(rectangle);
  layout();
  return *this;
}

bool ICanvas::handleDefault(IEvent &event) {
  // Goes on to the false at the end, so the rest of the size handling still takes place.
  if (event.eventId() == WM_SIZE)
    layout();
  if (event.eventId() == WM_PAINT) {
    // The window's background, so that the canvas and its children appear
    // in the window image.
    PAINTSTRUCT paint{};
    if (BeginPaint(handle_, &paint)) {
      classlib::paint::fill(paint.hdc, classlib::paint::at_origin(extent()),
                            backgroundColor().asRGBLong());
      EndPaint(handle_, &paint);
    }
    return true;
  }
  return false;
}

IMultiCellCanvas::IMultiCellCanvas(unsigned long id, IWindow *parent, IWindow *owner,
                                   const IRectangle &rectangle)
    : ICanvas(id, parent, owner, rectangle) {}

IMultiCellCanvas &IMultiCellCanvas::addToCell(IWindow *window, unsigned long column,
                                              unsigned long row, unsigned long columnSpan,
                                              unsigned long rowSpan) {
  IASSERTPARM(window != nullptr && column >= 1 && row >= 1 && columnSpan >= 1 && rowSpan >= 1);
  // A window has one cell entry; adding it again moves it.
  cells_[window] = Cell{column, row, columnSpan, rowSpan};
  layout();
  return *this;
}

IMultiCellCanvas &IMultiCellCanvas::removeFromCell(IWindow *window) {
  cells_.erase(window);
  layout();
  return *this;
}

IMultiCellCanvas &IMultiCellCanvas::setColumnWidth(unsigned long column, long width,
                                                   bool expandable) {
  IASSERTPARM(column >= 1);
  columns_[column] = Line{std::max(0L, width), expandable};
  layout();
  return *this;
}

IMultiCellCanvas &IMultiCellCanvas::setRowHeight(unsigned long row, long height, bool expandable) {
  IASSERTPARM(row >= 1);
  rows_[row] = Line{std::max(0L, height), expandable};
  layout();
  return *this;
}

// The least sizes of columns (or rows) 1 to the last used, then with
// AVAILABLE beyond their sum shared among the expandable ones (no sharing
// for AVAILABLE < 0).
std::vector<long> IMultiCellCanvas::sizes(bool columns, long available) const {
  const auto &lines = columns ? columns_ : rows_;
  unsigned long count = lines.empty() ? 0 : lines.rbegin()->first;
  for (const auto &[window, cell] : cells_)
    count =
        std::max(count, (columns ? cell.column + cell.columnSpan : cell.row + cell.rowSpan) - 1);
  const long fallback = columns ? defaultCell().width() : defaultCell().height();
  std::vector<long> result(count, fallback);
  std::vector<bool> expandable(count, false);
  for (const auto &[index, line] : lines) {
    result[index - 1] = line.size < 0 ? fallback : line.size;
    expandable[index - 1] = line.expandable;
  }
  // A child's minimum size widens its cells: one-cell children first, then
  // spanning children, narrowest span first, add what they still lack to
  // their last line (a wide span then counts what narrower ones inside it
  // gave, instead of both widening the grid for the same child).
  struct Need {
    unsigned long first, span;
    long least;
  };
  std::vector<Need> needs;
  for (const auto &[window, cell] : cells_) {
    const ISize least = window->minimumSize();
    needs.push_back(columns ? Need{cell.column, cell.columnSpan, least.width()}
                            : Need{cell.row, cell.rowSpan, least.height()});
  }
  std::stable_sort(needs.begin(), needs.end(), [](const Need &a, const Need &b) {
    return a.span != b.span ? a.span < b.span : a.first < b.first;
  });
  for (const Need &need : needs) {
    long have = 0;
    for (unsigned long i = need.first; i < need.first + need.span; ++i)
      have += result[i - 1];
    if (need.least > have)
      result[need.first + need.span - 2] += need.least - have;
  }
  // Too little space gives a negative extra, which share ignores, so the lines never shrink below
  // their least sizes.
  if (available >= 0)
    share(result, expandable, available - std::accumulate(result.begin(), result.end(), 0L));
  return result;
}

std::vector<long> IMultiCellCanvas::columnWidths() const { return sizes(true, extent().width()); }

std::vector<long> IMultiCellCanvas::rowHeights() const { return sizes(false, extent().height()); }

ISize IMultiCellCanvas::calcMinimumSize() const {
  const std::vector<long> widths = sizes(true, -1), heights = sizes(false, -1);
  return ISize(std::accumulate(widths.begin(), widths.end(), 0L),
               std::accumulate(heights.begin(), heights.end(), 0L));
}

void IMultiCellCanvas::layout() {
  if (!handle_)
    return;
  const std::vector<long> widths = columnWidths(), heights = rowHeights();
  for (const auto &[window, cell] : cells_) {
    // Column 3 starts after the sum of the first two widths. The vectors reach to the last line of
    // each cell, because sizes counts the spans, so the iterators stay in range.
    const long x = std::accumulate(widths.begin(), widths.begin() + (cell.column - 1), 0L);
    const long y = std::accumulate(heights.begin(), heights.begin() + (cell.row - 1), 0L);
    const long w = std::accumulate(widths.begin() + (cell.column - 1),
                                   widths.begin() + (cell.column - 1 + cell.columnSpan), 0L);
    const long h = std::accumulate(heights.begin() + (cell.row - 1),
                                   heights.begin() + (cell.row - 1 + cell.rowSpan), 0L);
    window->moveSizeTo(at(x, y, w, h));
  }
}

ISetCanvas::ISetCanvas(unsigned long id, IWindow *parent, IWindow *owner,
                       const IRectangle &rectangle)
    : ICanvas(id, parent, owner, rectangle) {}

ISetCanvas &ISetCanvas::setMargin(const ISize &margin) {
  margin_ = margin;
  layout();
  return *this;
}

ISetCanvas &ISetCanvas::setPad(const ISize &pad) {
  pad_ = pad;
  layout();
  return *this;
}

ISetCanvas &ISetCanvas::setText(const char *text) {
  SetWindowTextA(handle_, text ? text : "");
  layout();
  InvalidateRect(handle_, nullptr, TRUE);
  return *this;
}

std::string ISetCanvas::text() const { return classlib::window_text(handle_); }

ISetCanvas &ISetCanvas::setFont(const IFont &font) {
  font_ = font;
  layout();
  InvalidateRect(handle_, nullptr, TRUE);
  return *this;
}

long ISetCanvas::titleHeight() const {
  return handle_ && GetWindowTextLengthA(handle_) > 0 ? classlib::paint::font_height(font_) : 0;
}

bool ISetCanvas::handleDefault(IEvent &event) {
  // The title is fetched for paint messages; other messages, and a canvas without a title, go to
  // the base class.
  const std::string title = event.eventId() == WM_PAINT ? text() : std::string();
  if (title.empty())
    return ICanvas::handleDefault(event);
  using namespace classlib::paint;
  PAINTSTRUCT paint{};
  if (BeginPaint(handle_, &paint)) {
    const ISize size = extent();
    const long height = font_height(font_);
    fill(paint.hdc, at_origin(size), backgroundColor().asRGBLong());
    // The frame starts half a line down, so its top edge runs through the middle of the title; the
    // background behind the label then covers that stretch of the line.
    outline(paint.hdc, IRectangle(IPoint(0, height / 2), IPoint(size.width(), size.height())),
            system_colour(COLOR_WINDOWFRAME));
    const IRectangle label(IPoint(8, 0), IPoint(8 + text_width(font_, title) + 4, height));
    fill(paint.hdc, label, backgroundColor().asRGBLong());
    draw_text(paint.hdc, IRectangle(IPoint(10, 0), label.maxPoint()), title, font_,
              system_colour(COLOR_WINDOWTEXT), DT_LEFT | DT_TOP);
    EndPaint(handle_, &paint);
  }
  return true;
}

ISize ISetCanvas::calcMinimumSize() const {
  long width = 0, height = 0;
  const std::vector<IWindow *> row = children();
  for (IWindow *child : row) {
    width += child->minimumSize().width();
    height = std::max(height, child->minimumSize().height());
  }
  // Pads lie between children: three children 20, 30 and 40 wide with a pad of 5 and a margin of
  // 10 need 90 + 10 + 20 = 120.
  if (!row.empty())
    width += pad_.width() * static_cast<long>(row.size() - 1);
  return ISize(width + 2 * margin_.width(), titleHeight() + height + 2 * margin_.height());
}

void ISetCanvas::layout() {
  if (!handle_)
    return;
  long x = margin_.width();
  const long y = margin_.height() + titleHeight();
  for (IWindow *child : children()) {
    const ISize least = child->minimumSize();
    // Must place the children as calcMinimumSize counts them, with the same margin, title height
    // and pads.
    child->moveSizeTo(at(x, y, least.width(), least.height()));
    x += least.width() + pad_.width();
  }
}

ISplitCanvas::ISplitCanvas(unsigned long id, IWindow *parent, IWindow *owner,
                           Orientation orientation, const IRectangle &rectangle)
    : ICanvas(id, parent, owner, rectangle), orientation_(orientation) {}

ISplitCanvas &ISplitCanvas::setOrientation(Orientation orientation) {
  orientation_ = orientation;
  layout();
  return *this;
}

std::vector<IWindow *> ISplitCanvas::panes() const {
  std::vector<IWindow *> list = children();
  if (list.size() > maximumPanes)
    list.resize(maximumPanes);
  return list;
}

ISplitCanvas &ISplitCanvas::setSplitWindowPercentage(IWindow *pane, unsigned long percentage) {
  // The handle is kept beside the percentage, so that a new window at the address of a deleted one
  // does not inherit its share.
  percentages_[pane] = {pane->handle(), percentage};
  layout();
  return *this;
}

unsigned long ISplitCanvas::splitWindowPercentage(IWindow *pane) const {
  auto it = percentages_.find(pane);
  return it == percentages_.end() || it->second.handle != pane->handle() ? 0
                                                                         : it->second.percentage;
}

// Runs at the start of layout. The list is searched before the entry's pointer is followed,
// because a pane that is no longer a child may have been deleted.
void ISplitCanvas::forgetGonePanes() {
  const std::vector<IWindow *> list = children();
  std::erase_if(percentages_, [&](const auto &entry) {
    return std::find(list.begin(), list.end(), entry.first) == list.end() ||
           entry.first->handle() != entry.second.handle;
  });
}

long ISplitCanvas::available(size_t count) const {
  const ISize size = extent();
  const long length = orientation_ == horizontalSplit ? size.width() : size.height();
  // With n panes there are n - 1 bars; a count of 0 has none instead of wrapping around.
  return std::max(0L, length - splitBarThickness * static_cast<long>(count ? count - 1 : 0));
}

std::vector<long> ISplitCanvas::paneSizes(const std::vector<IWindow *> &list) const {
  const long space = available(list.size());
  // The percentages are weights and need not add up to 100: 1 and 2 over a space of 300 give 100
  // and 200. With none set the panes share equally, and the last pane takes the rounding: 100
  // among three gives 33, 33 and 34.
  unsigned long total = 0;
  for (IWindow *pane : list)
    total += splitWindowPercentage(pane);
  std::vector<long> result;
  long given = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    long part;
    if (i + 1 == list.size())
      part = space - given;
    else if (total == 0)
      part = space / static_cast<long>(list.size());
    else
      part = static_cast<long>(static_cast<unsigned long long>(space) *
                               splitWindowPercentage(list[i]) / total);
    result.push_back(part);
    given += part;
  }
  return result;
}

void ISplitCanvas::layout() {
  if (!handle_)
    return;
  forgetGonePanes();
  const std::vector<IWindow *> list = panes();
  const std::vector<long> sizes = paneSizes(list);
  const ISize size = extent();
  long offset = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    list[i]->moveSizeTo(orientation_ == horizontalSplit ? at(offset, 0, sizes[i], size.height())
                                                        : at(0, offset, size.width(), sizes[i]));
    offset += sizes[i] + splitBarThickness;
  }
}

ISplitCanvas &ISplitCanvas::moveSplitBar(unsigned long index, long delta) {
  const std::vector<IWindow *> list = panes();
  if (index + 1 >= list.size())
    return *this;
  std::vector<long> sizes = paneSizes(list);
  const long pair = sizes[index] + sizes[index + 1];
  // The bar moves within the two panes it divides: one grows by what the other loses, and it stops
  // where either reaches 0.
  const long first = std::clamp(sizes[index] + delta, 0L, pair);
  const unsigned long together =
      splitWindowPercentage(list[index]) + splitWindowPercentage(list[index + 1]);
  // Rounded to the nearest whole number by adding half the divisor: of a pair 200 long with 100
  // together, 61 gives (61 * 100 * 2 + 200) / 400 = 31. The second pane gets the rest, so the
  // pair's total stays the same and the other panes keep their shares.
  const unsigned long share =
      pair == 0 ? together / 2
                : static_cast<unsigned long>((static_cast<long long>(first) * together * 2 + pair) /
                                             (2 * pair));
  percentages_[list[index]] = {list[index]->handle(), share};
  percentages_[list[index + 1]] = {list[index + 1]->handle(), together - share};
  layout();
  return *this;
}

bool ISplitCanvas::handleDefault(IEvent &event) {
  const long x = GET_X_LPARAM(event.parameter2());
  const long y = GET_Y_LPARAM(event.parameter2());
  const long along = orientation_ == horizontalSplit ? x : y;
  switch (event.eventId()) {
  case WM_LBUTTONDOWN: {
    // A press on a split bar starts a drag.
    const std::vector<long> sizes = paneSizes(panes());
    long offset = 0;
    for (size_t i = 0; i + 1 < sizes.size(); ++i) {
      offset += sizes[i];
      // The bar starts where its pane ends: with a first pane of 100 it covers 100 up to 100 +
      // splitBarThickness.
      if (along >= offset && along < offset + splitBarThickness) {
        dragBar_ = static_cast<long>(i);
        dragFrom_ = along;
        // Captured so that the drag goes on, and its button release arrives, when the mouse leaves
        // the canvas.
        SetCapture(handle_);
        return true;
      }
      offset += splitBarThickness;
    }
    return false;
  }
  case WM_MOUSEMOVE:
    if (dragBar_ < 0)
      return false;
    moveSplitBar(static_cast<unsigned long>(dragBar_), along - dragFrom_);
    // The next move counts from here, since moveSplitBar takes a change and not a position.
    dragFrom_ = along;
    return true;
  case WM_LBUTTONUP:
    if (dragBar_ < 0)
      return false;
    dragBar_ = -1;
    ReleaseCapture();
    return true;
  default:
    return ICanvas::handleDefault(event);
  }
}
