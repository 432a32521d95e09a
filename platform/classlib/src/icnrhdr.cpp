#include "icnrhdr.hpp"

#include "icnrctl.hpp"
#include "imouse.hpp"

#include <windows.h>

IContainerControl *ICnrEvent::container() const {
  return dynamic_cast<IContainerControl *>(window());
}

IContainerObject *ICnrEvent::object() const {
  auto *candidate = reinterpret_cast<IContainerObject *>(static_cast<uintptr_t>(parameter1()));
  IContainerControl *owner = container();
  return owner && owner->containsObject(candidate) ? candidate : nullptr;
}

unsigned long ICnrEvent::controlId() const { return window() ? window()->id() : 0; }

IContainerColumn *ICnrEndEditEvent::column() const {
  return reinterpret_cast<IContainerColumn *>(static_cast<uintptr_t>(parameter2()));
}

std::string ICnrEndEditEvent::newText() const {
  IContainerControl *owner = container();
  return owner ? owner->editText_ : std::string();
}

IPoint ICnrMenuEvent::mousePosition() const {
  const long height = window() ? window()->size().height() : 0;
  return IPoint(GET_X_LPARAM(parameter2()), IMouseEvent::flipY(GET_Y_LPARAM(parameter2()), height));
}

bool ICnrHandler::dispatchHandlerEvent(IEvent &event) {
  bool handled = false;
  switch (event.eventId()) {
  case IContainerControl::enterEvent: {
    ICnrEvent e(event);
    handled = enter(e);
    event.setResult(e.result());
    break;
  }
  case IContainerControl::clickEvent: {
    ICnrEvent e(event);
    handled = clicked(e);
    event.setResult(e.result());
    break;
  }
  case IContainerControl::emphasisEvent: {
    ICnrEmphasisEvent e(event);
    handled = emphasisChanged(e);
    event.setResult(e.result());
    break;
  }
  case IContainerControl::endEditEvent: {
    ICnrEndEditEvent e(event);
    handled = endEdit(e);
    event.setResult(e.result());
    break;
  }
  case IContainerControl::helpEvent: {
    ICnrEvent e(event);
    handled = help(e);
    event.setResult(e.result());
    break;
  }
  case IContainerControl::popUpEvent: {
    ICnrMenuEvent e(event);
    handled = popupMenuRequest(e);
    event.setResult(e.result());
    break;
  }
  case IContainerControl::deltaEvent: {
    ICnrDeltaEvent e(event);
    handled = deltaReached(e);
    event.setResult(e.result());
    break;
  }
  default:
    return false;
  }
  return handled;
}

bool ICnrHandler::enter(ICnrEvent &) { return false; }
bool ICnrHandler::clicked(ICnrEvent &) { return false; }
bool ICnrHandler::emphasisChanged(ICnrEmphasisEvent &) { return false; }
bool ICnrHandler::endEdit(ICnrEndEditEvent &) { return false; }
bool ICnrHandler::help(ICnrEvent &) { return false; }
bool ICnrHandler::popupMenuRequest(ICnrMenuEvent &) { return false; }
bool ICnrHandler::deltaReached(ICnrDeltaEvent &) { return false; }
