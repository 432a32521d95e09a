// The writes of the current program's profile: when its process ended, and
// when the debugger closes.
#include "control_object.hpp"

#include "application.hpp"
#include "breakpoint_list.hpp"
#include "debuggee_process.hpp"
#include "debugger_frame_window.hpp"

void ControlObjectWindow::writeCurrentProfile(bool closing) {
  if (application_ == nullptr || !application_->hasProcess(0))
    return;
  DebuggeeProcess *process =
      application_->process(static_cast<int32_t>(engineBinding()->processId()));
  if (!closing) {
    process->saveToProfile();
  } else {
    for (DebuggerFrameWindow *window : windowList)
      window->saveToProfile();
    if (process->hasBreakpointList())
      process->breakpointList().saveBreakpoints();
    saveSessionWindowProfile(*process);
  }
  process->writeProfile();
}
