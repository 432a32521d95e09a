// IResizeHandler: a window's size changes, each with the size the window had
// before and the size it has now (the window's own size: a frame's outer
// size). A handler that takes the event may have sized the window back.
#pragma once

#include "ihandler.hpp"

#include <map>

class IResizeEvent : public IEvent {
public:
  IResizeEvent(const IEvent &event, const ISize &oldSize, const ISize &newSize)
      : IEvent(event), oldSize_(oldSize), newSize_(newSize) {}
  const ISize &oldSize() const { return oldSize_; }
  const ISize &newSize() const { return newSize_; }

private:
  ISize oldSize_, newSize_;
};

class IResizeHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;
  // The size WINDOW has now is the one its next change starts from; a
  // window not noted starts from the size of its first change.
  IResizeHandler &noteSize(IWindow *window);
  IResizeHandler &forget(IWindow *window);

protected:
  // True when the handler took the change.
  virtual bool windowResize(IResizeEvent &event) = 0;

private:
  // The size each window had at its last change (its size when first seen).
  std::map<IWindow *, ISize> sizes_;
};
