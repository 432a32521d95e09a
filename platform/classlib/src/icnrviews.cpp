// The container's views: switching between them, and the icon views'
// cells (placed by index, never stored).
#include "icnrctl.hpp"

#include "control_paint.hpp"

#include <windows.h>

#include <algorithm>

namespace {

constexpr long cellPad = 2;
// A text wider than this is cut at the cell's edge.
constexpr long widestText = 200;

} // namespace

void IContainerControl::setView(View view) {
  // Another view starts at its top; the same one keeps its place.
  if (view != view_)
    scrollTop_ = scrollLeft_ = 0;
  // view_ and details_ must agree, so both are set here, before changed() is told.
  view_ = view;
  details_ = view == detailsView;
  changed(true);
}

IContainerControl &IContainerControl::showTreeIconView() {
  setView(treeIconView);
  return *this;
}

IContainerControl &IContainerControl::showIconView() {
  setView(iconView);
  return *this;
}

IContainerControl &IContainerControl::showNameView() {
  setView(nameView);
  return *this;
}

IContainerControl &IContainerControl::showTextView() {
  setView(textView);
  return *this;
}

IContainerControl &IContainerControl::setFlowed(bool flowed) {
  flowed_ = flowed;
  changed(true);
  return *this;
}

IContainerControl &IContainerControl::showMiniIcons(bool mini) {
  miniIcons_ = mini;
  changed(true);
  return *this;
}

// Zero means the view draws no icon; the size formulas and paintCell rely on that only for views
// without one.
long IContainerControl::iconSize() const {
  if (view_ != treeIconView && view_ != iconView && view_ != nameView)
    return 0;
  return miniIcons_ ? 16 : 32;
}

// Only the icon view that is not flowed fills row by row. The others fill downwards: flowed ones
// start a new column at the viewport's height, the rest keep one column.
bool IContainerControl::fillsColumns() const { return flowed_ || view_ != iconView; }

// One size serves all cells, taken from the widest text, so a cell's place follows from its index
// alone. The cache notices a new font by itself; a change of rows, texts, view or icon size must
// clear cellSizeValid_, or the old size stays in use.
ISize IContainerControl::cellSize() const {
  if (cellSizeValid_ && cellFont_ == font())
    return cellSize_;
  cellFont_ = font();
  long text = 0;
  for (const IContainerObject *object : rows())
    text = std::max(text, classlib::paint::text_width(font(), object->iconText()));
  // Padding is added after the cut: a text 300 wide counts as 200 + 4 = 204. paintCell uses the
  // same sum, so its labels fit the cells.
  text = std::min(text, widestText) + 2 * cellPad;
  const long icon = iconSize(), line = rowHeight();
  switch (view_) {
  case iconView:
    cellSize_ = ISize(std::max(icon + 8, text) + 2 * cellPad, cellPad + icon + cellPad + line);
    break;
  case nameView:
    cellSize_ = ISize(cellPad + icon + cellPad + text + cellPad, std::max(icon + 2, line));
    break;
  default:
    cellSize_ = ISize(text + cellPad, line);
    break;
  }
  cellSizeValid_ = true;
  return cellSize_;
}

namespace {

// Cells along the direction the view fills first (at least one).
long cellsPerLine(long room, long cell) { return std::max(1L, cell > 0 ? room / cell : 1L); }

} // namespace

// The width left for cells once a vertical scroll bar is allowed for. It works from the full width
// and must not call cellsPerRow() or layoutHeight(), which call back here.
long IContainerControl::cellsWidth() const {
  const long full = size_.width();
  if (fillsColumns())
    return full;
  // The cells' lines at the full width; taller than the view, the bar
  // takes its strip from them.
  const ISize cell = cellSize();
  const long perRow = cellsPerLine(full, cell.width());
  const long count = static_cast<long>(rows().size());
  // Rounds up to whole rows. At width 400 with cells 100 wide, 10 objects need (10 + 3) / 4 = 3
  // rows; if those are too tall and the bar takes 17, 383 / 100 leaves 3 per row and so 4 rows.
  const long height = (count + perRow - 1) / perRow * cell.height();
  const long bar = std::max(8, GetSystemMetrics(SM_CXVSCROLL));
  return height > viewportHeight() ? std::max(1L, full - bar) : full;
}

long IContainerControl::cellsPerRow() const {
  return fillsColumns() ? 1 : cellsPerLine(cellsWidth(), cellSize().width());
}

// Gives the cell in workspace coordinates, before scrolling. With 5 cells per column, index 7 lies
// in column 1, row 2. cellIndexAt reverses this, so the two must split the index alike.
IRectangle IContainerControl::cellAt(long index) const {
  const ISize cell = cellSize();
  long column = 0, row = 0;
  if (fillsColumns()) {
    // Without flow the one column holds every row; the minimum of 1 avoids dividing by zero when
    // there are none.
    const long perColumn = flowed_ ? cellsPerLine(viewportHeight(), cell.height())
                                   : std::max(1L, static_cast<long>(rows().size()));
    column = index / perColumn;
    row = index % perColumn;
  } else {
    const long perRow = cellsPerLine(cellsWidth(), cell.width());
    column = index % perRow;
    row = index / perRow;
  }
  const IPoint at(column * cell.width(), row * cell.height());
  return IRectangle(at, IPoint(at.x() + cell.width(), at.y() + cell.height()));
}

long IContainerControl::cellIndexAt(const IPoint &workspace) const {
  const ISize cell = cellSize();
  // Negative points are refused first, since division rounds towards zero and would put -5 in cell
  // 0.
  if (workspace.x() < 0 || workspace.y() < 0 || cell.width() <= 0 || cell.height() <= 0)
    return -1;
  const long column = workspace.x() / cell.width(), row = workspace.y() / cell.height();
  const long count = static_cast<long>(rows().size());
  long index = -1;
  if (fillsColumns()) {
    const long perColumn =
        flowed_ ? cellsPerLine(viewportHeight(), cell.height()) : std::max(1L, count);
    // A point below the last full row belongs to no cell. Without the test, row 6 of column 0 with
    // 5 per column would give index 6, a cell of the next column.
    if (row < perColumn)
      index = column * perColumn + row;
  } else {
    const long perRow = cellsPerLine(cellsWidth(), cell.width());
    // The strip right of the last whole cell is empty too; its column number would otherwise name
    // a cell of the next row.
    if (column < perRow)
      index = row * perRow + column;
  }
  // The last row or column may be partly filled, so an index past the end also means no cell.
  return index < count ? index : -1;
}

long IContainerControl::layoutHeight() const {
  const long count = static_cast<long>(rows().size());
  if (count == 0)
    return 0;
  const ISize cell = cellSize();
  if (fillsColumns()) {
    const long perColumn =
        flowed_ ? cellsPerLine(viewportHeight(), cell.height()) : std::max(1L, count);
    // The first column is the tallest. With 6 cells per column, 20 objects are 6 cells high and 4
    // objects are 4.
    return std::min(count, perColumn) * cell.height();
  }
  const long perRow = cellsPerLine(cellsWidth(), cell.width());
  return (count + perRow - 1) / perRow * cell.height();
}

void IContainerControl::paintCells(HDC dc, const IRectangle &area) {
  const auto &list = rows();
  rowsPainted_ = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const IRectangle cell = cellAt(static_cast<long>(i));
    // Cells are laid out from the workspace's top, so the scroll offset comes off before the
    // comparison with the area.
    const IRectangle shown(IPoint(cell.minPoint().x(), cell.minPoint().y() - scrollTop_),
                           IPoint(cell.maxPoint().x(), cell.maxPoint().y() - scrollTop_));
    // Edges that only touch do not count as overlap, so a cell ending where the area begins is
    // skipped and not counted in rowsPainted_.
    if (shown.maxPoint().y() <= area.minPoint().y() ||
        shown.minPoint().y() >= area.maxPoint().y() ||
        shown.maxPoint().x() <= area.minPoint().x() || shown.minPoint().x() >= area.maxPoint().x())
      continue;
    paintCell(dc, list[i], shown);
    ++rowsPainted_;
  }
}

void IContainerControl::paintCell(HDC dc, IContainerObject *object, const IRectangle &cell) {
  using namespace classlib::paint;
  // at() throws for an object the node table does not know, so only objects held by the container
  // may be painted.
  const bool selected = nodes_.at(object).selected;
  const unsigned flags = part_flags(*this);
  // Selection wins over grey: a selected object keeps the highlight's text colour even if it shows
  // no value or the control is disabled.
  const uint32_t ink = selected                                 ? system_colour(COLOR_HIGHLIGHTTEXT)
                       : object->showsNoValue() || !isEnabled() ? system_colour(COLOR_GRAYTEXT)
                                                                : foregroundColor().asRGBLong();
  const long icon = iconSize(), line = rowHeight();
  const long x = cell.minPoint().x(), y = cell.minPoint().y();
  const long text = std::min(text_width(font(), object->iconText()), widestText) + 2 * cellPad;
  IRectangle label;
  unsigned format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  if (view_ == iconView) {
    draw_icon(dc, x + (cell.size().width() - icon) / 2, y + cellPad, object->icon(), icon);
    // The label hugs its own text and is centred under the icon, so the selection and focus marks
    // cover the text rather than the whole cell.
    const long width = std::min(text, cell.size().width());
    const long left = x + (cell.size().width() - width) / 2;
    const long top = y + cellPad + icon + cellPad;
    label = IRectangle(IPoint(left, top), IPoint(left + width, top + line));
    format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  } else {
    long left = x;
    if (view_ == nameView) {
      draw_icon(dc, x + cellPad, y + (cell.size().height() - icon) / 2, object->icon(), icon);
      left += cellPad + icon + cellPad;
    }
    const long top = y + (cell.size().height() - line) / 2;
    label = IRectangle(IPoint(left, top), IPoint(left + text, top + line));
  }
  // The selection goes under the text and the focus mark over it, so this order matters.
  if (selected)
    part(dc, label, ORX_PART_ITEM, flags | ORX_PART_CHECKED);
  draw_text(dc,
            IRectangle(IPoint(label.minPoint().x() + cellPad, label.minPoint().y()),
                       IPoint(label.maxPoint().x() - cellPad, label.maxPoint().y())),
            object->iconText(), font(), ink, format);
  if (object == cursor_ && (flags & ORX_PART_FOCUSED))
    part(dc, label, ORX_PART_FOCUS, flags);
}
