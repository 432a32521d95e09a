// TimerHandler: repeats an action of a window at a fixed interval through
// the window's Win32 timer.
#pragma once

#include "ihandler.hpp"

#include <cstdint>

// A copy of the timer's window event.
class TimerEvent : public IEvent {
public:
  explicit TimerEvent(const IEvent &event) : IEvent(event) {}
};

class TimerHandler : public IHandler {
public:
  TimerHandler() = default;
  ~TimerHandler() override;

  // Sets timer TIMER_ID on WINDOW (no timer procedure); starting again while
  // it runs sets the new id without killing the old. Answers SetTimer's answer.
  uintptr_t start(IWindow *window, uint32_t timerId, uint32_t milliseconds);
  // Kills the running timer and forgets it; answers true.
  bool stop(IEvent &event);
  bool stop(IWindow *window);

  bool dispatchHandlerEvent(IEvent &event) override;

  uint32_t timerId() const { return timerId_; }

protected:
  // Each timer message of a handled window; its answer is the handler's.
  virtual bool timerExpired(TimerEvent &event) = 0;

private:
  uint32_t timerId_ = 0;
  HWND__ *window_ = nullptr;
};
