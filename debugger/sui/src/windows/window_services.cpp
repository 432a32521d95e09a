// What the control object's events and replies ask of the current process's
// breakpoints, monitors, storage and command log and of every window's tool
// bar (alone in their file: the control object's tests record the calls in
// their place).
#include "window_services.hpp"

#include "application.hpp"
#include "breakpoint_list.hpp"
#include "command_tk.hpp"
#include "control_object.hpp"
#include "debuggee_process.hpp"
#include "monitor_model.hpp"
#include "process_tk.hpp"
#include "storage_tk.hpp"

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
    if (BreakpointList *list = process->breakpointList())
      list->takeChangedBreakpoints(rc);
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

void setAllBreakpointsEnabled(unsigned long parameter) {
  if (DebuggeeProcess *process = currentProcess())
    if (BreakpointList *list = process->breakpointList())
      list->setAllEnabled(parameter);
}

void destroyBreakpointsWindow() {
  if (DebuggeeProcess *process = currentProcess())
    if (BreakpointList *list = process->breakpointList())
      list->destroyWindow();
}

// The reply's change list removes the window.
void closeStorageWindow(SessionServices &services, unsigned long parameter) {
  StorageTK(services).close(static_cast<uint16_t>(parameter));
}

void closeCommandLog(SessionServices &services) { CommandTK(services).close(); }

void disableAllToolBars() {
  if (theControlObject != nullptr)
    theControlObject->disableToolBarsInAllWindows();
}

bool engineHasProcesses(SessionServices &services) {
  uint32_t count = 0;
  uint32_t *ids = nullptr;
  ProcessTK(services).refreshActiveList(count, ids);
  return count != 0;
}
