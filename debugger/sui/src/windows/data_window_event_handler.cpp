// The data windows' private events.
#include "windows/data_window_event_handler.hpp"

#include "services/ui_events.hpp"

#include <cstdint>

// Passes events from UIEV_FIRST upwards to handlePrivateEvent(), which handles nothing unless
// overridden; lower ids stay unhandled.
bool DataWindowEventHandler::dispatchHandlerEvent(IEvent &event) {
  if (static_cast<uint32_t>(event.eventId()) < UIEV_FIRST)
    return false;
  return handlePrivateEvent(event);
}

bool DataWindowEventHandler::handlePrivateEvent(IEvent &) { return false; }
