/*
 * Routes a container control's notifications to the handler's methods as typed events.
 * dispatchHandlerEvent picks an event class and a method by the event id and hands both to offer.
 * The events decode on request: accessors read the window and the parameters when called, and
 * container() gives null when the window is not a container control.
 */
#include "icnrhdr.hpp"

#include "icnrctl.hpp"
#include "imouse.hpp"

#include <windows.h>

IContainerControl *ICnrEvent::container() const {
  return dynamic_cast<IContainerControl *>(window());
}

IContainerObject *ICnrEvent::object() const {
  // Parameter 1 carries the object's address as a number. It is returned only if the container
  // reports holding it, so callers must expect null.
  auto *candidate = reinterpret_cast<IContainerObject *>(static_cast<uintptr_t>(parameter1()));
  IContainerControl *owner = container();
  return owner && owner->containsObject(candidate) ? candidate : nullptr;
}

unsigned long ICnrEvent::controlId() const { return window() ? window()->id() : 0; }

IContainerColumn *ICnrEndEditEvent::column() const {
  return reinterpret_cast<IContainerColumn *>(static_cast<uintptr_t>(parameter2()));
}

// The text is copied from the control, not carried by the event, so it is whatever editText_ holds
// at the time of the call.
std::string ICnrEndEditEvent::newText() const {
  IContainerControl *owner = container();
  return owner ? owner->editText_ : std::string();
}

IPoint ICnrMenuEvent::mousePosition() const {
  const long height = window() ? window()->size().height() : 0;
  // The macros take the signed 16-bit halves, so negative coordinates survive. The window's height
  // is needed to flip y.
  return IPoint(GET_X_LPARAM(parameter2()), IMouseEvent::flipY(GET_Y_LPARAM(parameter2()), height));
}

bool ICnrHandler::dispatchHandlerEvent(IEvent &event) {
  switch (event.eventId()) {
  case IContainerControl::enterEvent:
    return offer<ICnrEvent>(event, [this](ICnrEvent &e) { return enter(e); });
  case IContainerControl::clickEvent:
    return offer<ICnrEvent>(event, [this](ICnrEvent &e) { return clicked(e); });
  case IContainerControl::emphasisEvent:
    return offer<ICnrEmphasisEvent>(event,
                                    [this](ICnrEmphasisEvent &e) { return emphasisChanged(e); });
  case IContainerControl::endEditEvent:
    return offer<ICnrEndEditEvent>(event, [this](ICnrEndEditEvent &e) { return endEdit(e); });
  case IContainerControl::helpEvent:
    return offer<ICnrEvent>(event, [this](ICnrEvent &e) { return help(e); });
  case IContainerControl::popUpEvent:
    return offer<ICnrMenuEvent>(event, [this](ICnrMenuEvent &e) { return popupMenuRequest(e); });
  case IContainerControl::deltaEvent:
    return offer<ICnrDeltaEvent>(event, [this](ICnrDeltaEvent &e) { return deltaReached(e); });
  case IContainerControl::treeExpandedEvent:
    // The tree methods take the object and the container apart; either can be null.
    return offer<ICnrEvent>(
        event, [this](ICnrEvent &e) { return treeExpanded(e.object(), e.container()); });
  case IContainerControl::treeCollapsedEvent:
    return offer<ICnrEvent>(
        event, [this](ICnrEvent &e) { return treeCollapsed(e.object(), e.container()); });
  default:
    return false;
  }
}

// The defaults answer false, as dispatchHandlerEvent does for an id it does not know.
bool ICnrHandler::enter(ICnrEvent &) { return false; }
bool ICnrHandler::treeExpanded(IContainerObject *, IContainerControl *) { return false; }
bool ICnrHandler::treeCollapsed(IContainerObject *, IContainerControl *) { return false; }
bool ICnrHandler::clicked(ICnrEvent &) { return false; }
bool ICnrHandler::emphasisChanged(ICnrEmphasisEvent &) { return false; }
bool ICnrHandler::endEdit(ICnrEndEditEvent &) { return false; }
bool ICnrHandler::help(ICnrEvent &) { return false; }
bool ICnrHandler::popupMenuRequest(ICnrMenuEvent &) { return false; }
bool ICnrHandler::deltaReached(ICnrDeltaEvent &) { return false; }
