// The handler base through which the control object receives the program's
// private window messages (numbers 1024 and above).
#pragma once

#include <ihandler.hpp>

// A copy of a window event: number, both parameters and a result.
class UserMessageEvent : public IEvent {
public:
  explicit UserMessageEvent(const IEvent &event)
      : IEvent(event.window(), event.eventId(), event.parameter1(), event.parameter2()) {}
};

class PrivateMessageHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  // True when handled; the base handles nothing.
  virtual bool handleUserMessage(UserMessageEvent &event);
};
