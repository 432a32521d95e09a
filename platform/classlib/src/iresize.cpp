/*
 * Reports size changes with the size before and after, remembering the last size of each window by
 * its address.
 */
#include "iresize.hpp"

#include <windows.h>

bool IResizeHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() != WM_SIZE || event.window() == nullptr)
    return false;
  IWindow *window = event.window();
  const ISize now = window->size();
  const auto known = sizes_.find(window);
  // A window not seen before reports its present size as the old one; noteSize supplies a true
  // starting size.
  const ISize before = known == sizes_.end() ? now : known->second;
  IResizeEvent resize(event, before, now);
  const bool handled = windowResize(resize);
  // A handler that sized the window back leaves that size as the last one.
  sizes_[window] = window->size();
  event.setResult(resize.result());
  return handled;
}

IResizeHandler &IResizeHandler::noteSize(IWindow *window) {
  sizes_[window] = window->size();
  return *this;
}

IResizeHandler &IResizeHandler::forget(IWindow *window) {
  // Otherwise a later window at the same address would inherit this size.
  sizes_.erase(window);
  return *this;
}
