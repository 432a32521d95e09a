/*
 * Turns raw mouse messages into typed events and hands them to two overridable hooks. The event
 * constructor decodes action, button and both forms of the position once, and the handler then
 * picks the hook by message id.
 */
#include "imouse.hpp"

#include <windows.h>

IMouseEvent::IMouseEvent(const IEvent &event) : IEvent(event) {
  switch (event.eventId()) {
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
    action_ = down;
    break;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
    action_ = up;
    break;
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDBLCLK:
    action_ = doubleClick;
    break;
  default:
    action_ = move;
  }
  // The test relies on each button's down, up and double-click ids being consecutive; a plain move
  // matches neither range.
  if (event.eventId() >= WM_LBUTTONDOWN && event.eventId() <= WM_LBUTTONDBLCLK)
    button_ = button1;
  else if (event.eventId() >= WM_RBUTTONDOWN && event.eventId() <= WM_RBUTTONDBLCLK)
    button_ = button2;
  const long x = GET_X_LPARAM(event.parameter2());
  const long y = GET_Y_LPARAM(event.parameter2());
  // Without a window handle the rectangle stays zero, so the flip is done against a height of 0.
  RECT client{};
  if (event.handle())
    GetClientRect(event.handle(), &client);
  fromTop_ = IPoint(x, y);
  position_ = IPoint(x, flipY(y, client.bottom));
}

bool IMouseHandler::dispatchHandlerEvent(IEvent &event) {
  const unsigned long id = event.eventId();
  if (id < WM_MOUSEFIRST || id > WM_RBUTTONDBLCLK)
    return false;
  return offer<IMouseEvent>(event, [this, id](IMouseEvent &e) {
    return id == WM_MOUSEMOVE ? mouseMoved(e) : mouseClicked(e);
  });
}

bool IMouseHandler::mouseClicked(IMouseEvent &) { return false; }

bool IMouseHandler::mouseMoved(IMouseEvent &) { return false; }
