/*
 * Implements list boxes, combination boxes with a drop-down list, the scroll bar both use, and two
 * spin fields. IListScrollBar keeps its direction and drag state but not the position: its owner
 * passes count, rows and top with each call and stores the new top itself. IComboBox opens its
 * list as a separate window run by IComboBoxList, which finds the box through a window property
 * and reports back through highlight and closeList. The spin fields share spin_press for the mouse
 * and its repeat timer, and both change their value through step.
 */
#include "ilistctl.hpp"

#include "control_paint.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// The held spin button's timer: the first repeat after spinDelayMs, the
// next ones every spinRepeatMs.
constexpr UINT_PTR spinTimerId = 0x5350;
constexpr UINT spinDelayMs = 400, spinRepeatMs = 50;

// A press on a spin field's up or down button (hit by the rectangles the
// style draws them in) steps it through STEP and holds the button down,
// captured, until the mouse button is let go; while it is held the step
// repeats on the timer. PRESSED keeps the button's ORX_PART_ flag. False
// for other events.
template <typename Step>
bool spin_press(IControl &field, const IEvent &event, const ISize &size, unsigned &pressed,
                Step step) {
  using namespace classlib::paint;
  const auto release = [&] {
    pressed = 0;
    KillTimer(field.handle(), spinTimerId);
    InvalidateRect(field.handle(), nullptr, TRUE);
  };
  if (event.eventId() == WM_LBUTTONUP && pressed) {
    // This must come before ReleaseCapture, which sends WM_CAPTURECHANGED to the field: with
    // pressed already 0, the next branch ignores that message and the button is not released
    // twice.
    release();
    ReleaseCapture();
    return true;
  }
  if (event.eventId() == WM_CAPTURECHANGED && pressed) {
    release();
    return true;
  }
  if (event.eventId() == WM_TIMER && event.parameter1() == spinTimerId) {
    // A WM_TIMER that was queued before KillTimer still arrives afterwards. It is swallowed here,
    // so the field does not step once more after the button is let go.
    if (!pressed) {
      KillTimer(field.handle(), spinTimerId);
      return true;
    }
    // Setting a timer under the same id replaces the old one, so the first tick turns the 400 ms
    // delay into the 50 ms repeat. A button held for half a second steps at about 0, 400, 450 and
    // 500 ms.
    SetTimer(field.handle(), spinTimerId, spinRepeatMs, nullptr);
    step(pressed == ORX_PART_UP_PRESSED);
    return true;
  }
  if (event.eventId() != WM_LBUTTONDOWN && event.eventId() != WM_LBUTTONDBLCLK)
    return false;
  const long x = GET_X_LPARAM(event.parameter2()), y = GET_Y_LPARAM(event.parameter2());
  for (const bool up : {true, false}) {
    const auto button =
        part_area(at_origin(size), ORX_PART_SPIN_BOX, up ? ORX_AREA_UP : ORX_AREA_DOWN);
    if (!button || !contains(*button, x, y))
      continue;
    field.setFocus();
    SetCapture(field.handle());
    pressed = up ? ORX_PART_UP_PRESSED : ORX_PART_DOWN_PRESSED;
    SetTimer(field.handle(), spinTimerId, spinDelayMs, nullptr);
    InvalidateRect(field.handle(), nullptr, TRUE);
    step(up);
    return true;
  }
  return false;
}

} // namespace

IListBox::IListBox(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
                   unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {}

IListBox &IListBox::addAsLast(const char *text) {
  // items_, handles_ and selected_ are parallel: one index must mean the same item in all three,
  // so whatever adds or removes an item has to change them together.
  items_.emplace_back(text ? text : "");
  handles_.push_back(0);
  selected_.push_back(false);
  refresh();
  return *this;
}

// An index past the end appends. A selection at or behind the new item moves along with its own
// item: with selection_ 2, adding at 2 makes it 3. That is no change of selection, so no event is
// sent.
IListBox &IListBox::add(unsigned long index, const char *text) {
  const auto at = static_cast<long>(std::min<size_t>(index, items_.size()));
  items_.insert(items_.begin() + at, text ? text : "");
  handles_.insert(handles_.begin() + at, 0);
  selected_.insert(selected_.begin() + at, false);
  if (selection_ >= at)
    ++selection_;
  refresh();
  return *this;
}

// Keeps the selection on the item it was on: with selection_ 4, removing item 1 makes it 3, and
// removing item 4 leaves noSelection. An index past the end is ignored.
IListBox &IListBox::remove(unsigned long index) {
  if (index >= items_.size())
    return *this;
  // Copied before the erase, because the test at the end asks about the removed item by its old
  // index.
  const long before = selection_;
  const std::vector<bool> selectedBefore = selected_;
  items_.erase(items_.begin() + static_cast<long>(index));
  handles_.erase(handles_.begin() + static_cast<long>(index));
  selected_.erase(selected_.begin() + static_cast<long>(index));
  if (selection_ == static_cast<long>(index))
    selection_ = noSelection;
  else if (selection_ > static_cast<long>(index))
    --selection_;
  if (top_ >= items_.size())
    top_ = items_.empty() ? 0 : static_cast<unsigned long>(items_.size() - 1);
  refresh();
  // The selection changed when a selected item went.
  if (before == static_cast<long>(index) || selectedBefore[index])
    sendEvent(selectionChangedEvent, id());
  return *this;
}

// Sends no selectionChangedEvent, even if an item was selected; a caller that depends on the
// selection has to follow up itself.
IListBox &IListBox::removeAll() {
  items_.clear();
  handles_.clear();
  selected_.clear();
  selection_ = noSelection;
  top_ = 0;
  refresh();
  return *this;
}

IListBox &IListBox::setItemHandle(unsigned long index, unsigned long handle) {
  if (index < handles_.size())
    handles_[index] = handle;
  return *this;
}

unsigned long IListBox::itemHandle(unsigned long index) const {
  return index < handles_.size() ? handles_[index] : 0;
}

// Lets any item come to the top, even the last, where scrollTo stops at the last full page. With
// 10 items and 4 visible rows, setTop(9) gives 9 and scrollTo(9) gives 6.
IListBox &IListBox::setTop(unsigned long index) {
  top_ = items_.empty() ? 0 : std::min<unsigned long>(index, items_.size() - 1);
  refresh();
  return *this;
}

std::string IListBox::itemText(unsigned long index) const {
  return index < items_.size() ? items_[index] : std::string();
}

// Compares the state from before a change with the present one, so callers copy both selection_
// and selected_ first and call this after the change. Choosing what was already chosen sends
// nothing.
void IListBox::notifyChange(long selection, const std::vector<bool> &selected) {
  if (selection != selection_ || selected != selected_)
    sendEvent(selectionChangedEvent, id());
}

// An index outside the list means no selection. With multiple selection this marks the item
// besides those already marked, and an index outside the list leaves the marks alone.
IListBox &IListBox::select(long index) {
  const long before = selection_;
  const std::vector<bool> selectedBefore = selected_;
  selection_ = index >= 0 && static_cast<size_t>(index) < items_.size() ? index : noSelection;
  if (isMultipleSelect() && selection_ != noSelection)
    selected_[static_cast<size_t>(selection_)] = true;
  refresh();
  notifyChange(before, selectedBefore);
  return *this;
}

// Without multiple selection, deselecting has an effect only on the item that is selected now.
// With it, selection_ serves as the cursor and moves to the item even when its mark is taken away.
IListBox &IListBox::selectItem(unsigned long index, bool selected) {
  if (!isMultipleSelect())
    return selected ? select(static_cast<long>(index))
                    : (static_cast<long>(index) == selection_ ? select(noSelection) : *this);
  if (index < selected_.size()) {
    const long before = selection_;
    const std::vector<bool> selectedBefore = selected_;
    selected_[index] = selected;
    selection_ = static_cast<long>(index);
    refresh();
    notifyChange(before, selectedBefore);
  }
  return *this;
}

IListBox &IListBox::setExtendedSelection(bool extended) {
  extended_ = extended;
  return *this;
}

bool IListBox::isSelected(unsigned long index) const {
  // selection_ is the answer only for single selection. With multiple selection it is just the
  // cursor, and the marks in selected_ count.
  if (!isMultipleSelect())
    return static_cast<long>(index) == selection_;
  return index < selected_.size() && selected_[index];
}

unsigned long IListBox::numberOfSelections() const {
  if (!isMultipleSelect())
    return selection_ == noSelection ? 0 : 1;
  return static_cast<unsigned long>(std::count(selected_.begin(), selected_.end(), true));
}

void IListBox::paintWindow(HDC dc) {
  using namespace classlib::paint;
  const IFont shown = font();
  draw_list(dc, size_,
            ListRows{items_, top_, itemHeight,
                     [this](size_t i) { return isSelected(static_cast<unsigned long>(i)); },
                     selection_, part_flags(*this), shown, text_colour(*this),
                     backgroundColor().asRGBLong()});
  bar_.paint(dc, size_, static_cast<long>(count()), visibleRows(), static_cast<long>(top_),
             isEnabled());
}

// Two pixels are kept off the height, as openList adds two to its rows. With items 20 high, a box
// 102 high shows (102 - 2) / 20 = 5 rows. At least one row is reported, which keeps the paging and
// cursor sums valid in a tiny box.
long IListBox::visibleRows() const { return std::max<long>(1, (size_.height() - 2) / itemHeight); }

IListBox::ScrollAreas IListBox::scrollAreas() const {
  return IListScrollBar::areas(size_, static_cast<long>(count()), visibleRows(),
                               static_cast<long>(top_));
}

void IListBox::scrollTo(long top) {
  const long last = std::max(0L, static_cast<long>(count()) - visibleRows());
  const auto to = static_cast<unsigned long>(std::clamp(top, 0L, last));
  if (to != top_)
    setTop(to);
}

// Lays out the bar at the right of a window of the given size; with no more items than rows there
// is no bar and the areas are empty. The edge moves the upper end down and leaves the lower end in
// place. In a low window the arrows shrink to half the height each, so they do not overlap.
IListScrollBar::Areas IListScrollBar::areas(const ISize &size, long count, long rows, long top,
                                            long edge) {
  if (count <= rows || count <= 0)
    return {};
  const long w = std::max(8, GetSystemMetrics(SM_CXVSCROLL));
  const long right = size.width() - 1, left = std::max(1L, right - w);
  const long upper = edge + 1, bottom = size.height() - 1;
  const long arrow = std::min(w, (bottom - upper) / 2);
  Areas a;
  a.up = IRectangle(IPoint(left, upper), IPoint(right, upper + arrow));
  a.down = IRectangle(IPoint(left, bottom - arrow), IPoint(right, bottom));
  a.track = IRectangle(IPoint(left, upper + arrow), IPoint(right, bottom - arrow));
  // The box takes the visible share of the track, and its position the scrolled share of what is
  // left. With a track of 100, 50 items, 10 rows and top 20, the box is 100 * 10 / 50 = 20 long
  // and starts 80 * 20 / 40 = 40 down the track. It is at least 8 long to stay easy to grab, but
  // no longer than the track.
  const long length = a.track.size().height(), last = count - rows;
  const long box = std::min(length, std::max(8L, length * rows / count));
  const long at =
      a.track.minPoint().y() + (length - box) * std::min(top, last) / std::max(1L, last);
  a.box = IRectangle(IPoint(left, at), IPoint(right, at + box));
  return a;
}

namespace {

// Swaps x and y, which mirrors a rectangle about the diagonal; doing it twice gives the rectangle
// back.
IRectangle transposed(const IRectangle &r) {
  return IRectangle(IPoint(r.minPoint().y(), r.minPoint().x()),
                    IPoint(r.maxPoint().y(), r.maxPoint().x()));
}

} // namespace

// The vertical bar of the size turned over, turned back.
IListScrollBar::Areas IListScrollBar::horizontalAreas(const ISize &size, long count, long rows,
                                                      long top, long edge) {
  // Width and height go in swapped, so up comes back as the left arrow and down as the right one.
  const Areas a = areas(ISize(size.height(), size.width()), count, rows, top, edge);
  return Areas{transposed(a.up), transposed(a.track), transposed(a.down), transposed(a.box)};
}

// Looks only at the bar's left side; the other bounds are left to the caller. The count is tested
// first, because the empty areas of a missing bar would make any x from 0 on a hit. Top can be 0
// here, as it does not move the arrows.
bool IListScrollBar::isOnBar(const ISize &size, long count, long rows, long x) {
  return count > rows && x >= areas(size, count, rows, 0).up.minPoint().x();
}

void IListScrollBar::paint(HDC dc, const ISize &size, long count, long rows, long top, bool enabled,
                           long edge) const {
  using namespace classlib::paint;
  if (count <= rows || count <= 0)
    return;
  const Areas a = horizontal_ ? horizontalAreas(size, count, rows, top, edge)
                              : areas(size, count, rows, top, edge);
  const unsigned flags = enabled ? 0 : ORX_PART_DISABLED;
  fill(dc, a.track, system_colour(COLOR_SCROLLBAR));
  // An arrow is greyed when there is nothing further that way: with 20 items and 5 rows, the up
  // arrow at top 0 and the down arrow from top 15.
  part(dc, a.up, horizontal_ ? ORX_PART_ARROW_LEFT : ORX_PART_ARROW_UP,
       flags | (top == 0 ? ORX_PART_DISABLED : 0));
  part(dc, a.down, horizontal_ ? ORX_PART_ARROW_RIGHT : ORX_PART_ARROW_DOWN,
       flags | (top + rows >= count ? ORX_PART_DISABLED : 0));
  part(dc, a.box, ORX_PART_SCROLL_BOX, flags | (dragFrom_ >= 0 ? ORX_PART_PRESSED : 0));
}

// Tries a mouse message on the bar and writes the new first row to top, held between 0 and count -
// rows. True means that the message was the bar's, even where top stays the same; storing top and
// repainting for it are the caller's work.
bool IListScrollBar::handle(HWND window, unsigned message, unsigned long wparam, long lparam,
                            const ISize &given, long count, long rows, long &top, long edge,
                            long step) {
  using classlib::paint::contains;
  const long last = std::max(0L, count - rows);
  const auto scroll = [&](long to) { top = std::clamp(to, 0L, last); };
  // The horizontal bar works as the vertical one on the window turned over.
  const ISize size = horizontal_ ? ISize(given.height(), given.width()) : given;
  const long x = horizontal_ ? GET_Y_LPARAM(lparam) : GET_X_LPARAM(lparam);
  const long y = horizontal_ ? GET_X_LPARAM(lparam) : GET_Y_LPARAM(lparam);
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    if (!isOnBar(size, count, rows, x) || x >= size.width() || y < edge || y >= size.height())
      return false;
    const Areas a = areas(size, count, rows, top, edge);
    if (contains(a.up, x, y))
      scroll(top - step);
    else if (contains(a.down, x, y))
      scroll(top + step);
    else if (contains(a.box, x, y)) {
      // The distance from the box's start to the pointer, kept so that the box does not jump under
      // the pointer when the drag begins. A negative value means that no drag is on.
      dragFrom_ = y - a.box.minPoint().y();
      // The open list of a combination box already holds the capture and still needs it after a
      // drag, to notice presses outside. So the capture is given back at the end only if it was
      // taken here.
      tookCapture_ = GetCapture() != window;
      if (tookCapture_)
        SetCapture(window);
    } else if (y < a.box.minPoint().y())
      scroll(top - rows);
    else
      scroll(top + rows);
    return true;
  }
  case WM_MOUSEMOVE:
    if (dragFrom_ < 0)
      return false;
    {
      const Areas a = areas(size, count, rows, top, edge);
      const long room = a.track.size().height() - a.box.size().height();
      const long moved = y - dragFrom_ - a.track.minPoint().y();
      // Reverses the sum by which areas places the box, rounded to the nearest row. With room 80
      // and last 40, a box moved 21 down gives (21 * 40 + 40) / 80 = 11. A box that fills its
      // track leaves no room and nothing to divide by.
      if (room > 0)
        scroll((moved * last + room / 2) / room);
    }
    return true;
  case WM_LBUTTONUP:
    if (dragFrom_ >= 0) {
      dragFrom_ = -1;
      if (tookCapture_ && GetCapture() == window)
        ReleaseCapture();
      tookCapture_ = false;
      // The box is drawn pressed while dragFrom_ is set, so the end of the drag needs a repaint
      // even if top did not change.
      InvalidateRect(window, nullptr, TRUE);
      return true;
    }
    // The release that follows a press on an arrow or the track: it belongs to the bar as well, so
    // the owner does not take it for a click on an item.
    return isOnBar(size, count, rows, x) && x < size.width() && y >= edge && y < size.height();
  case WM_MOUSEWHEEL: {
    // The horizontal bar's only with Shift held (asked first where both
    // are); away from the user is up, or to the left.
    if (horizontal_ && !(wparam & MK_SHIFT))
      return false;
    const auto delta = static_cast<short>(HIWORD(wparam));
    // A full notch is WHEEL_DELTA and moves wheelRows * step. Multiplying before dividing lets a
    // finer wheel's part notches count: with wheelRows * step at 3, a delta of 40 still moves 3 *
    // 40 / 120 = 1 row.
    scroll(top - wheelRows * step * delta / WHEEL_DELTA);
    return true;
  }
  case WM_MOUSEHWHEEL: {
    if (!horizontal_)
      return false;
    const auto delta = static_cast<short>(HIWORD(wparam));
    // The sign is the reverse of the other wheel's, since a positive delta here means a tilt to
    // the right, towards higher positions.
    scroll(top + wheelRows * step * delta / WHEEL_DELTA);
    return true;
  }
  default:
    return false;
  }
}

bool IListBox::handleDefault(IEvent &event) {
  if (long top = static_cast<long>(top_);
      bar_.handle(handle_, static_cast<unsigned>(event.eventId()), event.parameter1(),
                  static_cast<long>(event.parameter2()), size_, static_cast<long>(count()),
                  visibleRows(), top)) {
    // An unchanged top still needs a repaint, as the press may have changed how the scroll box
    // looks.
    if (static_cast<unsigned long>(top) != top_)
      scrollTo(top);
    else
      refresh();
    return true;
  }
  if (event.eventId() == WM_LBUTTONDOWN) {
    const long y = GET_Y_LPARAM(event.parameter2());
    // With items 20 high and top_ 5, a click at y 47 is in the third visible row: 47 / 20 + 5 = 7.
    const long index = y / itemHeight + static_cast<long>(top_);
    const bool inList = index >= 0 && static_cast<size_t>(index) < items_.size();
    // A plain click in an extended list marks the item alone, while Ctrl, or a list that is not
    // extended, toggles it. Everything else goes to select, so a click below the last item clears
    // selection_.
    if (isMultipleSelect() && inList && extended_ && !(event.parameter1() & MK_CONTROL)) {
      const long before = selection_;
      const std::vector<bool> selectedBefore = selected_;
      selected_.assign(selected_.size(), false);
      selected_[static_cast<size_t>(index)] = true;
      selection_ = index;
      refresh();
      notifyChange(before, selectedBefore);
    } else if (isMultipleSelect() && inList)
      selectItem(static_cast<unsigned long>(index), !selected_[static_cast<size_t>(index)]);
    else
      select(index);
    return true;
  }
  const auto key = event.parameter1();
  if (event.eventId() == WM_KEYDOWN &&
      (key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END)) {
    if (items_.empty())
      return true;
    const long last = static_cast<long>(items_.size()) - 1;
    // With no selection yet, Up and Down both start at the first item; after that they stop at
    // either end and do not wrap.
    const long to = key == VK_HOME ? 0
                    : key == VK_END ? last
                    : selection_ == noSelection
                        ? 0
                        : std::clamp(selection_ + (key == VK_UP ? -1 : 1), 0L, last);
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (!isMultipleSelect()) {
      select(to);
    } else if (extended_ && !control) {
      // As a plain click: the item alone.
      const long before = selection_;
      const std::vector<bool> selectedBefore = selected_;
      selected_.assign(selected_.size(), false);
      selected_[static_cast<size_t>(to)] = true;
      selection_ = to;
      refresh();
      notifyChange(before, selectedBefore);
    } else {
      // The cursor moves; Space chooses.
      selection_ = to;
      refresh();
    }
    showCursor();
    return true;
  }
  if (event.eventId() == WM_KEYDOWN && key == VK_SPACE && isMultipleSelect()) {
    if (items_.empty())
      return true;
    // Without a cursor, Space toggles the first item, and selectItem then puts the cursor there.
    const auto at = static_cast<unsigned long>(selection_ == noSelection ? 0 : selection_);
    selectItem(at, !selected_[at]);
    showCursor();
    return true;
  }
  return IControl::handleDefault(event);
}

// Scrolls only as far as needed to bring the cursor into view. With 5 rows and top_ 0, a cursor on
// 7 becomes the lowest row with top 7 - 5 + 1 = 3.
void IListBox::showCursor() {
  if (selection_ == noSelection)
    return;
  const auto at = static_cast<unsigned long>(selection_);
  const auto rows = static_cast<unsigned long>(visibleRows());
  if (at < top_)
    setTop(at);
  else if (at >= top_ + rows)
    setTop(at - rows + 1);
}

// The open list of a combination box: drawn as a list box, chosen from by
// the mouse; it holds the mouse capture, so a press outside it closes it.
struct IComboBoxList {
  static constexpr const char *windowClass = "OrxComboList";
  static constexpr const char *ownerProperty = "OrxComboBox";

  static const char *registered() {
    // A static local is set up once, so the window class is registered on the first call only,
    // before the first window of that class is created.
    static const bool once = [] {
      WNDCLASSA c{};
      c.lpfnWndProc = procedure;
      c.lpszClassName = windowClass;
      return RegisterClassA(&c) != 0;
    }();
    (void)once;
    return windowClass;
  }

  static IComboBox *box(HWND window) {
    return static_cast<IComboBox *>(GetPropA(window, ownerProperty));
  }

  static ISize size_of(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return ISize(r.right, r.bottom);
  }

  // The item under WHERE in the list, or IListBox::noSelection (also on
  // its scroll bar).
  static long row_at(HWND window, const IComboBox &combo, LPARAM where) {
    const long y = GET_Y_LPARAM(where);
    const long index = y / IListBox::itemHeight + static_cast<long>(combo.listTop_);
    if (IListScrollBar::isOnBar(size_of(window), static_cast<long>(combo.items_.size()),
                                combo.listRowsShown(), GET_X_LPARAM(where)))
      return IListBox::noSelection;
    // The test of y is needed because division rounds towards zero: a y of -5 would otherwise fall
    // in the top row. Such values do come in, since the list holds the capture.
    return y >= 0 && index < static_cast<long>(combo.items_.size()) ? index : IListBox::noSelection;
  }

  // While the list holds the capture it also receives mouse messages from outside itself, so the
  // position has to be checked before it is used.
  static bool inside(HWND window, LPARAM where) {
    RECT r{};
    GetClientRect(window, &r);
    const long x = GET_X_LPARAM(where), y = GET_Y_LPARAM(where);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  }

  static void paint(HWND window, IComboBox &combo) {
    using namespace classlib::paint;
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    if (!dc)
      return;
    RECT r{};
    GetClientRect(window, &r);
    const IFont shown = combo.font();
    const long highlighted = combo.highlight_;
    draw_list(dc, ISize(r.right, r.bottom),
              ListRows{combo.items_, combo.listTop_, IListBox::itemHeight,
                       [highlighted](size_t i) { return static_cast<long>(i) == highlighted; },
                       highlighted, 0, shown, combo.foregroundColor().asRGBLong(),
                       system_colour(COLOR_WINDOW)});
    combo.listBar_.paint(dc, ISize(r.right, r.bottom), static_cast<long>(combo.items_.size()),
                         combo.listRowsShown(), static_cast<long>(combo.listTop_), true);
    EndPaint(window, &ps);
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    IComboBox *combo = box(window);
    // Messages sent during creation come before openList has set the property, and those sent
    // during destruction come after closeList has cleared list_. Both get the default treatment
    // and do not reach the box.
    if (!combo || combo->list_ != window)
      return DefWindowProcA(window, message, wparam, lparam);
    // The scroll bar's presses, drags and the wheel scroll the list and
    // leave it open.
    if (long top = static_cast<long>(combo->listTop_); combo->listBar_.handle(
            window, message, static_cast<unsigned long>(wparam), static_cast<long>(lparam),
            size_of(window), static_cast<long>(combo->items_.size()), combo->listRowsShown(),
            top)) {
      // Scrolling leaves highlight_ alone, so the highlighted item may move out of view.
      combo->listTop_ = static_cast<unsigned long>(top);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    switch (message) {
    case WM_PAINT:
      paint(window, *combo);
      return 0;
    case WM_MOUSEMOVE:
      if (inside(window, lparam))
        if (const long row = row_at(window, *combo, lparam); row != IListBox::noSelection)
          combo->highlight(row);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      // A press only highlights or, outside, closes the list without a choice. The choice falls on
      // release, so the user can press, slide to another item and let go there.
      if (!inside(window, lparam))
        combo->closeList(false);
      else if (const long row = row_at(window, *combo, lparam); row != IListBox::noSelection)
        combo->highlight(row);
      return 0;
    case WM_LBUTTONUP:
      // The release of the press that opened the list lands on the field.
      if (inside(window, lparam))
        if (const long row = row_at(window, *combo, lparam); row != IListBox::noSelection) {
          // The release sets the highlight itself, as closeList takes its choice from there.
          // closeList also destroys this window, so nothing after it may use the handle.
          combo->highlight(row);
          combo->closeList(true);
        }
      return 0;
    case WM_RBUTTONUP:
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
    }
  }
};

IComboBox::IComboBox(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
                     unsigned long style)
    : IEntryField(id, parent, owner, rectangle, style) {
  // The base class was given the whole rectangle; this divides it into the field and the drop-down
  // part. A height of zero is left as it is.
  if (rectangle.size().height() > 0)
    moveSizeTo(rectangle);
}

// Without this an open list would outlive the box, with a property still pointing to it. Nothing
// is chosen on the way.
IComboBox::~IComboBox() { closeList(false); }

long IComboBox::fieldHeight() const { return font().charHeight() + 2 * textIndent + 2; }

// The given height covers field and list together. With a field height of 24, a given 120 makes
// the field 24 high and dropHeight_ 96, while a given 20 is kept as the field's height and
// dropHeight_ is 0.
IWindow &IComboBox::moveSizeTo(const IRectangle &rectangle) {
  const long given = rectangle.size().height(), field = fieldHeight();
  dropHeight_ = given > field ? given - field : 0;
  const IPoint at = rectangle.minPoint();
  return IEntryField::moveSizeTo(
      IRectangle(at, IPoint(at.x() + rectangle.size().width(), at.y() + std::min(given, field))));
}

long IComboBox::listRowsShown() const {
  // A desktop's drop-down list shows a screenful of rows, not the two or
  // three a box's given height would hold: listRows, or fewer items.
  return std::clamp<long>(static_cast<long>(items_.size()), 1, static_cast<long>(listRows));
}

// Letters typed at most a second apart form one prefix, matched without regard to case. With Bear
// chosen from Apple, Bear and Berlin, "b" moves on to Berlin, and an "e" soon after makes "be",
// which Berlin still fits, so it stays.
void IComboBox::typeAhead(char character) {
  const unsigned long now = GetTickCount();
  if (typed_.empty() || now - typedAt_ > 1000)
    typed_.clear();
  typedAt_ = now;
  typed_ += static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
  const auto begins = [this](const std::string &item) {
    if (item.size() < typed_.size())
      return false;
    for (size_t i = 0; i < typed_.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(item[i])) != typed_[i])
        return false;
    return true;
  };
  const long count = static_cast<long>(items_.size());
  const long current = list_ ? highlight_ : selection_;
  // A first letter moves on past the current item; more letters may keep it.
  long start = current == IListBox::noSelection ? 0 : current + (typed_.size() == 1 ? 1 : 0);
  for (long n = 0; n < count; ++n) {
    // The search wraps round: with the last of 3 items current, a first letter starts at 3, which
    // the remainder turns into 0.
    const long index = (start + n) % count;
    if (!begins(items_[static_cast<size_t>(index)]))
      continue;
    // In an open list only the highlight moves, and the choice waits for closeList. A closed box
    // selects at once, with its event.
    if (list_)
      highlight(index);
    else
      select(static_cast<unsigned long>(index));
    return;
  }
}

IComboBox &IComboBox::addAsLast(const char *text) {
  items_.emplace_back(text ? text : "");
  // An open list is repainted but keeps the window height it was opened with.
  if (list_)
    InvalidateRect(list_, nullptr, TRUE);
  return *this;
}

IComboBox &IComboBox::removeAll() {
  items_.clear();
  // Only the selection is dropped. The field keeps its text, by which openList can find the item
  // again after a refill.
  selection_ = IListBox::noSelection;
  highlight_ = IListBox::noSelection;
  listTop_ = 0;
  if (list_)
    InvalidateRect(list_, nullptr, TRUE);
  return *this;
}

// The event goes out first, so that a handler can fill the items before openList takes the list's
// height from their number. It is sent even if the list is already open.
IComboBox &IComboBox::showList() {
  sendEvent(listShownEvent, id());
  if (!list_ && handle_ && IsWindow(handle_))
    openList();
  return *this;
}

IComboBox &IComboBox::hideList() {
  closeList(false);
  return *this;
}

void IComboBox::openList() {
  HWND top = handle_;
  // Climbs to the window that is not a child, because the list has to reach beyond the field's
  // parent: it becomes the popup's owner or, without a screen, the list's parent.
  while ((GetWindowLongA(top, GWL_STYLE) & WS_CHILD) && GetParent(top))
    top = GetParent(top);
  const long rows = listRowsShown();
  const int width = static_cast<int>(size_.width());
  const int height = static_cast<int>(rows * IListBox::itemHeight + 2);
  POINT below{0, static_cast<LONG>(size_.height())};
  ClientToScreen(handle_, &below);
  HWND window;
  // WS_EX_NOACTIVATE leaves the keyboard focus in the field. Its handleDefault works the open list
  // by key, and the loss of focus would close the list at once. The popup is placed in screen
  // coordinates, the child in those of its parent.
  if (OrxScreenPresent()) {
    window = CreateWindowExA(WS_EX_NOACTIVATE, IComboBoxList::registered(), "", WS_POPUP, below.x,
                             below.y, width, height, top, nullptr, nullptr, nullptr);
  } else {
    // Headless: over the other children of the top-level window, in its
    // image and its window tree.
    ScreenToClient(top, &below);
    window = CreateWindowExA(0, IComboBoxList::registered(), "", WS_CHILD, below.x, below.y, width,
                             height, top, nullptr, nullptr, nullptr);
  }
  if (!window)
    return;
  // The window procedure serves the list only when both this property and list_ are set, so both
  // come before the window is shown.
  SetPropA(window, IComboBoxList::ownerProperty, this);
  list_ = window;
  listTop_ = 0;
  highlight_ = IListBox::noSelection;
  // The selection, or else the item the field shows (a list refilled as it
  // opens has lost its selection).
  long shown = selection_;
  if (shown == IListBox::noSelection) {
    const auto found = std::find(items_.begin(), items_.end(), text());
    if (found != items_.end())
      shown = static_cast<long>(found - items_.begin());
  }
  highlight(shown);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  // With the capture, a press anywhere outside comes to the list, which then closes.
  SetCapture(window);
  refresh();
}

void IComboBox::closeList(bool choose) {
  HWND window = list_;
  if (!window)
    return;
  // Cleared before the capture and the window go, since both steps send messages to the list: its
  // procedure then no longer acts for the box, and a nested closeList returns at once.
  list_ = nullptr;
  if (GetCapture() == window)
    ReleaseCapture();
  DestroyWindow(window);
  if (handle_ && IsWindow(handle_))
    refresh();
  // The selection comes last, so a handler of its event finds the list already closed.
  if (choose && highlight_ != IListBox::noSelection)
    select(static_cast<unsigned long>(highlight_));
}

IListScrollBar::Areas IComboBox::listScrollAreas() const {
  if (!list_)
    return {};
  RECT r{};
  GetClientRect(list_, &r);
  return IListScrollBar::areas(ISize(r.right, r.bottom), static_cast<long>(items_.size()),
                               listRowsShown(), static_cast<long>(listTop_));
}

void IComboBox::highlight(long index) {
  if (index < 0 || index >= static_cast<long>(items_.size()))
    return;
  highlight_ = index;
  const auto at = static_cast<unsigned long>(index);
  // Scrolls the list just far enough to show the item, as showCursor does for a list box.
  if (at < listTop_)
    listTop_ = at;
  else if (at >= listTop_ + listRowsShown())
    listTop_ = at - listRowsShown() + 1;
  if (list_)
    InvalidateRect(list_, nullptr, TRUE);
}

// Handles a key while the list is open; true means it is used up. Up on the first row and Down on
// the last ask for an index outside the list, which highlight ignores. Tab closes the list but
// returns false, so that it still gets its usual treatment in the field.
bool IComboBox::listKey(unsigned long key) {
  switch (key) {
  case VK_UP:
    highlight(highlight_ == IListBox::noSelection ? 0 : highlight_ - 1);
    return true;
  case VK_DOWN:
    highlight(highlight_ == IListBox::noSelection ? 0 : highlight_ + 1);
    return true;
  case VK_RETURN:
  case VK_F4:
    closeList(true);
    return true;
  case VK_ESCAPE:
    closeList(false);
    return true;
  case VK_TAB:
    closeList(false);
    return false;
  default:
    return false;
  }
}

bool IComboBox::handleDefault(IEvent &event) {
  const unsigned long message = event.eventId();
  if (message == CB_SETCURSEL) {
    const unsigned long index = event.parameter1();
    select(index);
    // select ignores an index past the end without a word, so the range is tested again here to
    // answer CB_ERR.
    event.setResult(index < items_.size() ? static_cast<long>(index) : CB_ERR);
    return true;
  }
  // Keys pressed with Alt held arrive as WM_SYSKEYDOWN, so Alt+Down and Alt+Up would be missed
  // with WM_KEYDOWN alone.
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    const unsigned long key = event.parameter1();
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    // Tested before listKey, which would take the same arrows for moves of the highlight and not
    // for closing.
    if (list_ && alt && (key == VK_DOWN || key == VK_UP)) {
      closeList(true);
      return true;
    }
    if (list_ && listKey(key))
      return true;
    if (!list_ && (key == VK_F4 || (key == VK_DOWN && alt))) {
      showList();
      return true;
    }
    // A closed box that cannot be typed into steps through its items.
    if (!list_ && !alt && isReadOnly() && !items_.empty() &&
        (key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END)) {
      const long last = static_cast<long>(items_.size()) - 1;
      const long to = key == VK_HOME                        ? 0
                      : key == VK_END                       ? last
                      : selection_ == IListBox::noSelection ? 0
                                                            : std::clamp(selection_ + (key == VK_UP ? -1 : 1), 0L, last);
      select(static_cast<unsigned long>(to));
      return true;
    }
  }
  if (message == WM_CHAR && isReadOnly()) {
    const auto character = static_cast<unsigned char>(event.parameter1());
    // A space counts only when typed_ already holds something, so that "new y" can find "New
    // York". Control characters are swallowed without a search.
    if (character > 0x20 || (character == 0x20 && !typed_.empty()))
      typeAhead(static_cast<char>(character));
    return true;
  }
  // An open list must not stay behind, holding the capture, when the box loses the focus or is
  // disabled.
  if ((message == WM_KILLFOCUS || (message == WM_ENABLE && !event.parameter1())) && list_)
    closeList(false);
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    using namespace classlib::paint;
    const auto button = part_area(at_origin(size_), ORX_PART_COMBO_BOX, ORX_AREA_DROP_DOWN);
    const bool onButton = button && contains(*button, GET_X_LPARAM(event.parameter2()),
                                             GET_Y_LPARAM(event.parameter2()));
    // A box that cannot be typed into opens from anywhere on it.
    if (onButton || isReadOnly()) {
      setFocus();
      showList();
      return true;
    }
  }
  return IEntryField::handleDefault(event);
}

void IComboBox::paintWindow(HDC dc) {
  paintField(dc, ORX_PART_COMBO_BOX, list_ ? ORX_PART_PRESSED : 0);
}

// An index past the end changes nothing. Choosing the current item again sends no event but still
// writes its text back into the field.
IComboBox &IComboBox::select(unsigned long index) {
  if (index >= items_.size())
    return *this;
  const bool changed = selection_ != static_cast<long>(index);
  selection_ = static_cast<long>(index);
  if (changed)
    sendEvent(IListBox::selectionChangedEvent, id());
  setText(items_[index].c_str());
  return *this;
}

INumericSpinButton::INumericSpinButton(unsigned long id, IWindow *parent, IWindow *owner,
                                       const IRectangle &rectangle, unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {}

// Takes the limits in either order, so 10 and 1 give the range 1 to 10, and pulls the present
// value into the new range.
INumericSpinButton &INumericSpinButton::setRange(long lower, long upper) {
  lower_ = std::min(lower, upper);
  upper_ = std::max(lower, upper);
  return spinTo(value_);
}

// Holds the value within the range and shows it, but sends no event; changedEvent comes from step,
// for changes made by the user.
INumericSpinButton &INumericSpinButton::spinTo(long value) {
  value_ = std::clamp(value, lower_, upper_);
  setText(std::to_string(value_).c_str());
  return *this;
}

void INumericSpinButton::paintWindow(HDC dc) {
  using namespace classlib::paint;
  const IRectangle all = at_origin(size_);
  fill(dc, all, backgroundColor().asRGBLong());
  // The button that can go no further is marked at either limit. pressed_ already holds a drawing
  // flag and is added as it is.
  const unsigned flags = part_flags(*this) | (value_ >= upper_ ? ORX_PART_NO_UP : 0) |
                         (value_ <= lower_ ? ORX_PART_NO_DOWN : 0) | pressed_;
  part(dc, all, ORX_PART_SPIN_BOX, flags);
  const long right = part_content(all, ORX_PART_SPIN_BOX).maxPoint().x();
  draw_text(dc, IRectangle(IPoint(IEntryField::textIndent, 0), IPoint(right, all.maxPoint().y())),
            text(), font(), text_colour(*this), DT_LEFT | DT_VCENTER);
}

ISize INumericSpinButton::calcMinimumSize() const {
  using namespace classlib::paint;
  const IFont shown = font();
  const long widest =
      std::max(shown.textWidth(std::to_string(lower_)), shown.textWidth(std::to_string(upper_)));
  const long height = shown.charHeight() + 2 * IEntryField::textIndent;
  // What the box keeps beside its value: the buttons and the border.
  const IRectangle sample = at_origin(ISize(widest + 200, height));
  // The sample is made 200 wider than the text to leave room for the buttons, and its spare width
  // cancels out: if it is 260 wide and its content ends at 240, the buttons and border need 20.
  const long beside =
      sample.maxPoint().x() - part_content(sample, ORX_PART_SPIN_BOX).maxPoint().x();
  return ISize(IEntryField::textIndent + widest + beside, height);
}

// At a limit spinTo leaves the value as it was, so a button held there repeats without sending
// events.
void INumericSpinButton::step(bool up) {
  const long before = value_;
  spinTo(value_ + (up ? 1 : -1));
  if (value_ != before)
    sendEvent(changedEvent, id());
}

bool INumericSpinButton::handleDefault(IEvent &event) {
  if (spin_press(*this, event, size_, pressed_, [this](bool up) { step(up); }))
    return true;
  if (event.eventId() == WM_KEYDOWN &&
      (event.parameter1() == VK_UP || event.parameter1() == VK_DOWN)) {
    step(event.parameter1() == VK_UP);
    return true;
  }
  return IControl::handleDefault(event);
}

ITextSpinButton::ITextSpinButton(unsigned long id, IWindow *parent, IWindow *owner,
                                 const IRectangle &rectangle, unsigned long style)
    : IEntryField(id, parent, owner, rectangle, style) {}

// Starts again at the first item but leaves the field's text as it is until spinTo is called.
ITextSpinButton &ITextSpinButton::setItems(const std::vector<std::string> &items) {
  items_ = items;
  index_ = 0;
  return *this;
}

ITextSpinButton &ITextSpinButton::removeAll() {
  items_.clear();
  index_ = 0;
  return *this;
}

// An index past the end means the last item, so 9 among 3 items gives 2; an empty list is left
// alone. Unlike the numeric field's spinTo, this sends changedEvent on each call, even for the
// same item.
ITextSpinButton &ITextSpinButton::spinTo(unsigned long index) {
  if (items_.empty())
    return *this;
  index_ = std::min<unsigned long>(index, static_cast<unsigned long>(items_.size()) - 1);
  setText(items_[index_].c_str());
  sendEvent(changedEvent, id());
  return *this;
}

void ITextSpinButton::paintWindow(HDC dc) {
  // Up leads to higher indexes, so it ends at the last item. An empty list has index_ 0 and gets
  // both marks.
  paintField(dc, ORX_PART_SPIN_BOX,
             (index_ + 1 >= items_.size() ? ORX_PART_NO_UP : 0) |
                 (index_ == 0 ? ORX_PART_NO_DOWN : 0) | pressed_);
}

// Stops at both ends without wrapping, and there spinTo is not called, so no event is sent.
void ITextSpinButton::step(bool up) {
  if (up && index_ + 1 < items_.size())
    spinTo(index_ + 1);
  else if (!up && index_ > 0)
    spinTo(index_ - 1);
}

bool ITextSpinButton::handleDefault(IEvent &event) {
  if (spin_press(*this, event, size_, pressed_, [this](bool up) { step(up); }))
    return true;
  if (event.eventId() == WM_KEYDOWN &&
      (event.parameter1() == VK_UP || event.parameter1() == VK_DOWN)) {
    step(event.parameter1() == VK_UP);
    return true;
  }
  return IEntryField::handleDefault(event);
}
