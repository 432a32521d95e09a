// The session start's call that makes and shows the session control window.
#include "control_object.hpp"
#include "session_control_frame.hpp"

void createSessionControlWindow() {
  SessionControlFrame &frame = SessionControlFrame::create(
      theControlObject != nullptr ? theControlObject->application() : nullptr);
  frame.IWindow::show(true);
}
