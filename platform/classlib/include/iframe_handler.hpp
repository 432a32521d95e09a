// IFrameHandler: the frame window's events; its close hook answering true
// keeps the frame open.
#pragma once

#include "ihandler.hpp"

class IFrameEvent : public IEvent {
public:
  explicit IFrameEvent(const IEvent &event) : IEvent(event) {}
};

class IFrameHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  // The frame is asked to close; true keeps it open.
  virtual bool closed(IFrameEvent &event);
};
