// The reply's breakpoint changes go to the current process's list (alone in
// its file: the control object's tests record the call in its place).
#include "application.hpp"
#include "breakpoint_list.hpp"
#include "control_object.hpp"
#include "debuggee_process.hpp"
#include "window_services.hpp"

void takeChangedBreakpoints(uint16_t rc) {
  if (theControlObject == nullptr || theControlObject->application() == nullptr)
    return;
  Application &application = *theControlObject->application();
  if (!application.hasProcess(0))
    return;
  if (DebuggeeProcess *process = application.process(0))
    process->breakpointList().takeChangedBreakpoints(rc);
}
