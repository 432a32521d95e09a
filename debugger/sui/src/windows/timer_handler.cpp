// A window's timer: started, stopped and its expiry handed to timerExpired.
#include "windows/timer_handler.hpp"

#include <windows.h>

// Keeps the window and id given to start so that a timer still running is killed on destruction. A
// timerId_ of 0 means there is nothing left to kill, which is why stop clears it.
TimerHandler::~TimerHandler() {
  if (timerId_ != 0)
    KillTimer(window_, timerId_);
}

uintptr_t TimerHandler::start(IWindow *window, uint32_t timerId, uint32_t milliseconds) {
  timerId_ = timerId;
  window_ = window->handle();
  return SetTimer(window_, timerId, milliseconds, nullptr);
}

bool TimerHandler::stop(IWindow *window) {
  KillTimer(window->handle(), timerId_);
  timerId_ = 0;
  return true;
}

bool TimerHandler::stop(IEvent &event) { return stop(event.window()); }

bool TimerHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() != WM_TIMER)
    return false;
  TimerEvent timer(event);
  bool handled = timerExpired(timer);
  // timerExpired sets its result on the copy, so it is carried back here.
  event.setResult(timer.result());
  return handled;
}
