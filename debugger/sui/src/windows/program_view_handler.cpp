// Focus messages to the two operations.
#include "windows/program_view_handler.hpp"

#include <windows.h>

// Turns WM_SETFOCUS and WM_KILLFOCUS into calls of two overridable methods and returns their
// answer. Other messages, like both default methods, report the event as not handled.
bool ProgramViewHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == WM_SETFOCUS) {
    FocusEvent focus(event);
    return gotFocus(focus);
  }
  if (event.eventId() == WM_KILLFOCUS) {
    FocusEvent focus(event);
    return lostFocus(focus);
  }
  return false;
}

bool ProgramViewHandler::gotFocus(FocusEvent &) { return false; }
bool ProgramViewHandler::lostFocus(FocusEvent &) { return false; }
