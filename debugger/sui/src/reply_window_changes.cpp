// The reply's breakpoint and command log changes go to the current process
// (alone in their file: the control object's tests record the calls in
// their place).
#include "application.hpp"
#include "breakpoint_list.hpp"
#include "control_object.hpp"
#include "debuggee_process.hpp"
#include "monitor_model.hpp"
#include "window_services.hpp"

namespace {

DebuggeeProcess *currentProcess() {
  if (theControlObject == nullptr || theControlObject->application() == nullptr)
    return nullptr;
  Application &application = *theControlObject->application();
  return application.hasProcess(0) ? application.process(0) : nullptr;
}

} // namespace

void takeChangedBreakpoints(uint16_t rc) {
  if (DebuggeeProcess *process = currentProcess())
    process->breakpointList().takeChangedBreakpoints(rc);
}

void updateCommandLog() {
  if (DebuggeeProcess *process = currentProcess())
    process->updateCommandLog();
}

void updateMonitors() {
  if (DebuggeeProcess *process = currentProcess())
    if (MonitorModel *model = monitorModelOf(*process))
      model->applyChanges();
}
