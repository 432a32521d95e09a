/*
 * Ties a handler to the windows it serves: windows_ lists a window once however often it is added,
 * the destructor unregisters from those still listed, and ITimerHandler passes WM_TIMER on to tick
 * with the timer's id.
 */
#include "ihandler.hpp"

#include <windows.h>

#include <algorithm>

IHandler::~IHandler() {
  for (IWindow *window : windows_)
    window->removeHandler(this);
}

IHandler &IHandler::handleEventsFor(IWindow *window) {
  IASSERTPARM(window != nullptr);
  window->addHandler(this);
  if (std::find(windows_.begin(), windows_.end(), window) == windows_.end())
    windows_.push_back(window);
  return *this;
}

IHandler &IHandler::stopHandlingEventsFor(IWindow *window) {
  IASSERTPARM(window != nullptr);
  window->removeHandler(this);
  std::erase(windows_, window);
  return *this;
}

bool ITimerHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() != WM_TIMER)
    return false;
  return tick(event, event.parameter1());
}
