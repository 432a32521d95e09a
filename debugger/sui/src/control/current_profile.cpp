// The writes of the current program's profile: when its process ended, and
// when the debugger closes.
#include "control/control_object.hpp"

#include "model/application.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "windows/debugger_frame_window.hpp"

namespace {

// Saves the current process's state to its profile, and on closing that of the windows,
// breakpoints and session window too. Both methods look the process up by the engine binding's
// process id and do nothing without one. They need a live binding, since the id is read before the
// application is tested.
DebuggeeProcess *currentProcess(Application *application, uint32_t processId) {
  if (application == nullptr || !application->hasProcess(0))
    return nullptr;
  return application->process(static_cast<int32_t>(processId));
}

} // namespace

void ControlObjectWindow::handInCurrentProfile() {
  if (DebuggeeProcess *process = currentProcess(application_, engineBinding()->processId()))
    process->saveToProfile();
}

// With closing set, handIn has no effect. The window and breakpoint data are saved before
// writeProfile, so that it comes after them.
void ControlObjectWindow::writeCurrentProfile(bool closing, bool handIn) {
  DebuggeeProcess *process = currentProcess(application_, engineBinding()->processId());
  if (process == nullptr)
    return;
  if (!closing) {
    if (handIn)
      process->saveToProfile();
  } else {
    for (DebuggerFrameWindow *window : windowList)
      window->saveToProfile();
    if (process->hasBreakpointList())
      process->breakpointList()->saveBreakpoints();
    saveSessionWindowProfile(*process);
  }
  process->writeProfile();
}
