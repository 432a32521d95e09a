// ISpinHandler: a spin field of the windows it handles moved to another
// value, by the user or by call.
#pragma once

#include "ihandler.hpp"

class ISpinHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  // event.window() is the spin field; true when the handler took the event.
  virtual bool spinEnded(IEvent &event) = 0;
};
