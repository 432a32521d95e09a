// A breakpoint list's window: made through the factory the breakpoints
// window's code registers, shown, and told what the process hears.
#include "model/breakpoint_list.hpp"
#include "model/breakpoints_window.hpp"

namespace {

BreakpointsWindowFactory &factory() {
  static BreakpointsWindowFactory made;
  return made;
}

} // namespace

void setBreakpointsWindowFactory(BreakpointsWindowFactory made) { factory() = std::move(made); }

BreakpointList::~BreakpointList() = default;

BreakpointsWindow *BreakpointList::openWindow(const ProfileRecord *record) {
  if (!window_ && factory())
    window_ = factory()(*this, record);
  return window_.get();
}

void BreakpointList::showWindow() {
  if (BreakpointsWindow *window = openWindow(nullptr))
    window->showWindow();
}

void BreakpointList::destroyWindow() { window_.reset(); }

void BreakpointList::setWindowFont(const IFont &font) {
  if (window_)
    window_->setWindowFont(font);
}

void BreakpointList::saveWindowPlacement() {
  if (window_)
    window_->saveWindowPlacement();
}

void BreakpointList::executionStarting(int hide, int flag) {
  if (window_)
    window_->executionStarting(hide, flag);
}

void BreakpointList::executionEnded(int show, int value) {
  if (window_)
    window_->executionEnded(show, value);
}

void BreakpointList::saveWindowToProfile() {
  if (window_)
    window_->saveToProfile();
}
