/*
 * Implements a scroll bar that draws itself, turns mouse input into scroll messages to its owner,
 * and decodes those messages again for handlers. Geometry is worked out along one axis, so both
 * directions share the same arithmetic, and along turns the results into rectangles. Painting and
 * hit testing use the same box offset and length. Arrow and track clicks only notify the owner,
 * while a drag moves the box itself unless the owner answers that it has dealt with the message.
 */
#include "iscrlbar.hpp"

#include "control_paint.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>

namespace {

long clamp_value(long value) { return std::clamp(value, 0L, IScrollBar::maximumValue); }

} // namespace

IScrollBar::IScrollBar(unsigned long id, IWindow *parent, IWindow *owner,
                       const IRectangle &rectangle, unsigned long style)
    : IControl(id, parent, owner, rectangle, style), owner_(owner ? owner : parent) {}

IScrollBar &IScrollBar::setScrollableRange(const IRange &range) {
  // Bounds may come in either order; both are limited to 0 through maximumValue.
  const long lower = clamp_value(std::min(range.lowerBound(), range.upperBound()));
  const long upper = clamp_value(std::max(range.lowerBound(), range.upperBound()));
  range_ = IRange(lower, upper);
  // The old position may lie outside the new range, so it is clamped again here.
  return moveScrollBoxTo(position_);
}

IScrollBar &IScrollBar::setVisibleCount(long count) {
  visible_ = clamp_value(count);
  refresh();
  return *this;
}

IScrollBar &IScrollBar::moveScrollBoxTo(long position) {
  position_ = std::clamp(position, range_.lowerBound(), range_.upperBound());
  refresh();
  return *this;
}

long IScrollBar::length() const { return isVertical() ? size_.height() : size_.width(); }

long IScrollBar::thickness() const { return isVertical() ? size_.width() : size_.height(); }

IRectangle IScrollBar::along(long from, long to) const {
  return isVertical() ? IRectangle(IPoint(0, from), IPoint(size_.width(), to))
                      : IRectangle(IPoint(from, 0), IPoint(to, size_.height()));
}

// On a short bar the arrows share the length and leave no track: 20 thick and 30 long gives two
// arrows of 15.
long IScrollBar::arrowLength() const { return std::min(thickness(), length() / 2); }

IRectangle IScrollBar::decrementArrowRect() const { return along(0, arrowLength()); }

IRectangle IScrollBar::incrementArrowRect() const {
  return along(length() - arrowLength(), length());
}

long IScrollBar::boxLength() const {
  const long track = std::max(0L, length() - 2 * arrowLength());
  const long span = range_.upperBound() - range_.lowerBound();
  // Without a visible count there is no proportion to show, so the box takes its minimum length.
  // Past this point the divisor below is positive.
  if (visible_ <= 0)
    return std::min(track, minimumBoxLength);
  // The box takes the visible share of the whole: a track of 160, a range of 0 to 90 and 30
  // visible give 160 * 30 / 120 = 40. The minimum is itself capped at the track, since std::clamp
  // needs its lower limit not to exceed the upper.
  return std::clamp(track * visible_ / (span + visible_), std::min(track, minimumBoxLength), track);
}

long IScrollBar::boxRoom() const {
  return std::max(0L, length() - 2 * arrowLength() - boxLength());
}

long IScrollBar::boxOffset() const {
  const long span = range_.upperBound() - range_.lowerBound();
  // With arrows of 20, room of 120 and a range of 0 to 90, position 45 puts the box at 20 + 120 *
  // 45 / 90 = 80. An empty range leaves the box against the first arrow.
  return arrowLength() + (span == 0 ? 0 : boxRoom() * (position_ - range_.lowerBound()) / span);
}

IRectangle IScrollBar::scrollBoxRect() const {
  return along(boxOffset(), boxOffset() + boxLength());
}

long IScrollBar::positionAt(long offset) const {
  const long room = boxRoom();
  const long span = range_.upperBound() - range_.lowerBound();
  // A box that fills the track cannot be dragged, and the division below would have a zero
  // divisor.
  if (room == 0)
    return range_.lowerBound();
  const long into = std::clamp(offset - arrowLength(), 0L, room);
  // Rounded to the nearest position.
  return range_.lowerBound() + (into * span + room / 2) / room;
}

// Answers whether the owner handled the message; with no owner window it is false, so a drag falls
// back to moving the box directly. The position travels in the upper 16 bits, and the bar's handle
// goes along for scrollBarWindow to look up.
bool IScrollBar::notify(IScrollEvent::Type code, long position) {
  if (!owner_ || !owner_->handle())
    return false;
  const UINT message = isVertical() ? IScrollEvent::verticalEvent : IScrollEvent::horizontalEvent;
  return SendMessageA(owner_->handle(), message,
                      MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)),
                      reinterpret_cast<LPARAM>(handle_)) != 0;
}

bool IScrollBar::handleDefault(IEvent &event) {
  const long x = GET_X_LPARAM(event.parameter2()), y = GET_Y_LPARAM(event.parameter2());
  const long at = isVertical() ? y : x;
  switch (event.eventId()) {
  case WM_LBUTTONDOWN: {
    const long boxFrom = boxOffset(), boxTo = boxFrom + boxLength();
    if (at < arrowLength())
      notify(IScrollEvent::lineDecrement, position_);
    else if (at >= length() - arrowLength())
      notify(IScrollEvent::lineIncrement, position_);
    else if (at < boxFrom)
      notify(IScrollEvent::pageDecrement, position_);
    else if (at >= boxTo)
      notify(IScrollEvent::pageIncrement, position_);
    else {
      // The grip point inside the box is kept so that the box does not jump to the pointer:
      // pressing at 95 on a box at 80 stores 15, and a move to 110 asks for offset 95. A value of
      // 0 or more also marks a drag in progress.
      dragFrom_ = at - boxFrom;
      // Capture keeps the moves and the release coming when the pointer leaves the bar.
      SetCapture(handle_);
    }
    return true;
  }
  case WM_MOUSEMOVE:
    if (dragFrom_ >= 0) {
      const long position = positionAt(at - dragFrom_);
      if (!notify(IScrollEvent::boxTrack, position))
        moveScrollBoxTo(position);
    }
    return true;
  case WM_LBUTTONUP:
    if (dragFrom_ >= 0) {
      const long position = positionAt(at - dragFrom_);
      // The drag is ended before the calls below, so a mouse move handled during them is not taken
      // as part of it.
      dragFrom_ = -1;
      ReleaseCapture();
      if (!notify(IScrollEvent::boxPosition, position))
        moveScrollBoxTo(position);
    }
    return true;
  default:
    return IControl::handleDefault(event);
  }
}

void IScrollBar::paintWindow(HDC dc) {
  using namespace classlib::paint;
  fill(dc, at_origin(size_), system_colour(COLOR_SCROLLBAR));
  const unsigned flags = part_flags(*this) & ~ORX_PART_FOCUSED;
  const bool upright = isVertical();
  part(dc, decrementArrowRect(), upright ? ORX_PART_ARROW_UP : ORX_PART_ARROW_LEFT, flags);
  part(dc, incrementArrowRect(), upright ? ORX_PART_ARROW_DOWN : ORX_PART_ARROW_RIGHT, flags);
  part(dc, scrollBoxRect(), ORX_PART_SCROLL_BOX, flags);
}

IScrollBar *IScrollEvent::scrollBarWindow() const {
  // The result is null when the handle belongs to no scroll bar object.
  return dynamic_cast<IScrollBar *>(
      IWindow::windowWithHandle(reinterpret_cast<HWND>(static_cast<uintptr_t>(parameter2()))));
}

unsigned long IScrollEvent::scrollBarId() const {
  IScrollBar *bar = scrollBarWindow();
  return bar ? bar->id() : 0;
}

bool IScrollHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() != IScrollEvent::verticalEvent &&
      event.eventId() != IScrollEvent::horizontalEvent)
    return false;
  IScrollEvent scroll(event);
  const bool vertical = scroll.isVertical();
  bool handled = false;
  switch (scroll.type()) {
  case IScrollEvent::lineDecrement:
    handled = vertical ? lineUp(scroll) : lineLeft(scroll);
    break;
  case IScrollEvent::lineIncrement:
    handled = vertical ? lineDown(scroll) : lineRight(scroll);
    break;
  case IScrollEvent::pageDecrement:
    handled = vertical ? pageUp(scroll) : pageLeft(scroll);
    break;
  case IScrollEvent::pageIncrement:
    handled = vertical ? pageDown(scroll) : pageRight(scroll);
    break;
  case IScrollEvent::boxTrack:
    handled = scrollBoxTrack(scroll);
    break;
  case IScrollEvent::boxPosition:
    handled = scrollBoxPositionChange(scroll);
    break;
  default:
    return false;
  }
  // This result is the reply notify tests for being nonzero, so a handled drag message stops the
  // bar from moving its own box.
  if (handled)
    event.setResult(1);
  return handled;
}

bool IScrollHandler::lineUp(IScrollEvent &) { return false; }
bool IScrollHandler::lineDown(IScrollEvent &) { return false; }
bool IScrollHandler::lineLeft(IScrollEvent &) { return false; }
bool IScrollHandler::lineRight(IScrollEvent &) { return false; }
bool IScrollHandler::pageUp(IScrollEvent &) { return false; }
bool IScrollHandler::pageDown(IScrollEvent &) { return false; }
bool IScrollHandler::pageLeft(IScrollEvent &) { return false; }
bool IScrollHandler::pageRight(IScrollEvent &) { return false; }
bool IScrollHandler::scrollBoxTrack(IScrollEvent &) { return false; }
bool IScrollHandler::scrollBoxPositionChange(IScrollEvent &) { return false; }
