// IHandler: handles the events of the windows it is attached to. A window
// offers each event to its handlers, the last attached first, until one
// answers true; an event no handler takes goes to the window's default.
#pragma once

#include "iwindow.hpp"

#include <vector>

class IHandler {
public:
  IHandler() = default;
  IHandler(const IHandler &) = delete;
  IHandler &operator=(const IHandler &) = delete;
  virtual ~IHandler();

  IHandler &handleEventsFor(IWindow *window);
  IHandler &stopHandlingEventsFor(IWindow *window);

  // True when the event was handled.
  virtual bool dispatchHandlerEvent(IEvent &event) = 0;

protected:
  // Hands EVENT to CALL as an EVENTCLASS and takes its result back.
  template <typename EventClass, typename Call> static bool offer(IEvent &event, Call call) {
    EventClass typed(event);
    const bool handled = call(typed);
    event.setResult(typed.result());
    return handled;
  }

private:
  friend class IWindow;
  std::vector<IWindow *> windows_;
};

// Handles the window timer's event (WM_TIMER, 275) with the timer's id.
class ITimerHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  virtual bool tick(IEvent &event, unsigned long timerId) = 0;
};
