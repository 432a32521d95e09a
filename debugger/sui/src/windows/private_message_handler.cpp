// The handler base that hands the program's private window messages to handleUserMessage.
#include "windows/private_message_handler.hpp"

#include "services/ui_events.hpp"

bool PrivateMessageHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() < UIEV_FIRST)
    return false;
  UserMessageEvent copy(event);
  const bool handled = handleUserMessage(copy);
  event.setResult(copy.result());
  return handled;
}

bool PrivateMessageHandler::handleUserMessage(UserMessageEvent &) { return false; }
