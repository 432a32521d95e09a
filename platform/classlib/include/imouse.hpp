// Mouse events and their handler. The class library gives points with y
// from the bottom edge of the window (y = height - 1 - y from the top); the
// core's messages count from the top, converted here and nowhere else.
#pragma once

#include "ihandler.hpp"

class IMouseEvent : public IEvent {
public:
  enum MouseButton { button1 = 1, button2 = 2, noButton = 0 };
  enum MouseAction { move, down, up, doubleClick };
  explicit IMouseEvent(const IEvent &event);

  MouseButton mouseButton() const { return button_; }
  MouseAction mouseAction() const { return action_; }
  // In the window, y from the bottom edge.
  IPoint mousePosition() const { return position_; }
  // The same point with y from the top, as the core counts.
  IPoint windowPosition() const { return fromTop_; }
  bool isShiftDown() const { return (parameter1() & 0x0004) != 0; }
  bool isCtrlDown() const { return (parameter1() & 0x0008) != 0; }

  // Y from the top to y from the bottom in a window HEIGHT high, and back.
  static long flipY(long y, long height) { return height - 1 - y; }

private:
  MouseButton button_ = noButton;
  MouseAction action_ = move;
  IPoint position_, fromTop_;
};

class IMouseHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  virtual bool mouseClicked(IMouseEvent &event);
  virtual bool mouseMoved(IMouseEvent &event);
};
