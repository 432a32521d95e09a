// The handler base of the data windows' private events (numbers 1024 and
// above); every other event goes on to the next handler.
#pragma once

#include <ihandler.hpp>

class DataWindowEventHandler : public IHandler {
public:
  DataWindowEventHandler() = default;
  ~DataWindowEventHandler() override = default;

  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  // Receives events numbered 1024 and above; true when handled. The base
  // handles none.
  virtual bool handlePrivateEvent(IEvent &event);
};
