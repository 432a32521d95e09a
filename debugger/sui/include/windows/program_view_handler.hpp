// ProgramViewHandler: a window's focus messages as two operations, got and
// lost; the program views attach a subclass.
#pragma once

#include <ihandler.hpp>

// A copy of a focus message: window, number and both parameters.
class FocusEvent : public IEvent {
public:
  explicit FocusEvent(const IEvent &event) : IEvent(event) {}
};

class ProgramViewHandler : public IHandler {
public:
  ~ProgramViewHandler() override = default;
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  // True when handled; the defaults pass every event on.
  virtual bool gotFocus(FocusEvent &event);
  virtual bool lostFocus(FocusEvent &event);
};
