// IFrameHandler: the frame window's events; its close hook answering true
// keeps the frame open. Its second command hook sees the frame's commands
// before the command handlers attached ahead of it.
#pragma once

#include "ihandler.hpp"
#include "imenu_handler.hpp"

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
  // A command of the frame; true when handled. Answers false.
  virtual bool frameCommand(ICommandEvent &event);
};
