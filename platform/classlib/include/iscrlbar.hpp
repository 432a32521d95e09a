// Scroll bars: a range, a visible amount and a scroll box (thumb) position,
// each at most 32767. Clicks on the arrows and the track and drags of the
// box reach the owner's scroll handlers as scroll events with the bar and
// the position; the bar moves its box itself only for box events no handler
// took. Vertical bars have the line-up arrow at the top.
#pragma once

#include "icontrol.hpp"
#include "ihandler.hpp"

class IScrollBar;

class IScrollEvent : public IEvent {
public:
  enum Type { lineDecrement, lineIncrement, pageDecrement, pageIncrement, boxPosition, boxTrack };
  // The core's scroll messages, which carry the type in the low word of
  // parameter 1, the position in its high word and the bar in parameter 2.
  static constexpr unsigned long horizontalEvent = 0x0114;
  static constexpr unsigned long verticalEvent = 0x0115;

  explicit IScrollEvent(const IEvent &event) : IEvent(event) {}
  Type type() const { return static_cast<Type>(parameter1() & 0xFFFF); }
  IScrollBar *scrollBarWindow() const;
  unsigned long scrollBarId() const;
  // The box position the event reports.
  long newScrollBoxPosition() const { return static_cast<long>((parameter1() >> 16) & 0xFFFF); }
  bool isVertical() const { return eventId() == verticalEvent; }
};

class IRange {
public:
  IRange(long lower = 0, long upper = 0) : lower_(lower), upper_(upper) {}
  long lowerBound() const { return lower_; }
  long upperBound() const { return upper_; }
  friend bool operator==(const IRange &, const IRange &) = default;

private:
  long lower_, upper_;
};

class IScrollBar : public IControl {
public:
  static constexpr unsigned long vertical = 0x100;
  static constexpr unsigned long horizontal = 0x200;
  static constexpr long maximumValue = 32767;
  static constexpr long minimumBoxLength = 8;

  IScrollBar(unsigned long id, IWindow *parent, IWindow *owner,
             const IRectangle &rectangle = IRectangle(), unsigned long style = vertical);
  bool isVertical() const { return (style_ & horizontal) == 0; }

  // Bounds outside 0 to 32767 are brought inside; the box stays in range.
  IScrollBar &setScrollableRange(const IRange &range);
  IRange scrollableRange() const { return range_; }
  IScrollBar &setVisibleCount(long count);
  long visibleCount() const { return visible_; }
  IScrollBar &moveScrollBoxTo(long position);
  long scrollBoxPosition() const { return position_; }

  // In the bar's coordinates (y from the top): the two arrows, the track
  // between them and the box within the track.
  IRectangle decrementArrowRect() const;
  IRectangle incrementArrowRect() const;
  IRectangle scrollBoxRect() const;
  // The box position whose box starts OFFSET pixels into the track.
  long positionAt(long offset) const;

  bool handleDefault(IEvent &event) override;

private:
  long length() const;
  long thickness() const;
  long arrowLength() const;
  long boxLength() const;
  // The pixels the box moves in.
  long boxRoom() const;
  long boxOffset() const;
  // Sends scroll event CODE with POSITION to the owner; true when handled.
  bool notify(IScrollEvent::Type code, long position);
  IRectangle along(long from, long to) const;
  void paintWindow(HDC__ *dc) override;

  IWindow *owner_;
  IRange range_{0, 100};
  long visible_ = 0;
  long position_ = 0;
  long dragFrom_ = -1; // the pointer's offset into the box while dragging
};

class IScrollHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  virtual bool lineUp(IScrollEvent &event);
  virtual bool lineDown(IScrollEvent &event);
  virtual bool lineLeft(IScrollEvent &event);
  virtual bool lineRight(IScrollEvent &event);
  virtual bool pageUp(IScrollEvent &event);
  virtual bool pageDown(IScrollEvent &event);
  virtual bool pageLeft(IScrollEvent &event);
  virtual bool pageRight(IScrollEvent &event);
  // The box is being dragged; then released at its final position.
  virtual bool scrollBoxTrack(IScrollEvent &event);
  virtual bool scrollBoxPositionChange(IScrollEvent &event);
};
