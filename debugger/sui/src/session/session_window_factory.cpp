// The session start's call that makes and shows the session control window.
#include "session_control_frame.hpp"

void createSessionControlWindow(SessionServices &services, Application *application) {
  SessionControlFrame &frame = SessionControlFrame::create(services, application);
  frame.IWindow::show(true);
}
