// What the control object's session windows ask of the current process's
// breakpoints, monitors, storage and command log and of every window's tool
// bar.
#include "windows/window_services.hpp"

#include "bindings/command_tk.hpp"
#include "bindings/process_tk.hpp"
#include "bindings/storage_tk.hpp"
#include "model/application.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "monitors/monitor_model.hpp"
#include "services/session_services.hpp"

namespace {

DebuggeeProcess *currentProcess(const SessionServices &services) {
  Application *application = services.application();
  return application != nullptr && application->hasProcess(0) ? application->process(0) : nullptr;
}

} // namespace

void takeChangedBreakpoints(SessionServices &services, uint16_t rc) {
  if (DebuggeeProcess *process = currentProcess(services))
    if (BreakpointList *list = process->breakpointList())
      list->takeChangedBreakpoints(rc);
}

void updateCommandLog(SessionServices &services) {
  if (DebuggeeProcess *process = currentProcess(services))
    process->updateCommandLog();
}

void updateMonitors(SessionServices &services) {
  if (DebuggeeProcess *process = currentProcess(services))
    if (MonitorModel *model = monitorModelOf(*process))
      model->applyChanges();
}

void setAllBreakpointsEnabled(SessionServices &services, unsigned long parameter) {
  if (DebuggeeProcess *process = currentProcess(services))
    if (BreakpointList *list = process->breakpointList())
      list->setAllEnabled(parameter);
}

void destroyBreakpointsWindow(SessionServices &services) {
  if (DebuggeeProcess *process = currentProcess(services))
    if (BreakpointList *list = process->breakpointList())
      list->destroyWindow();
}

// The reply's change list removes the window.
void closeStorageWindow(SessionServices &services, unsigned long parameter) {
  StorageTK(services).close(static_cast<uint16_t>(parameter));
}

void closeCommandLog(SessionServices &services) { CommandTK(services).close(); }

void disableAllToolBars(SessionServices &services) { services.disableToolBarsInAllWindows(); }

bool engineHasProcesses(SessionServices &services) {
  uint32_t count = 0;
  uint32_t *ids = nullptr;
  ProcessTK(services).refreshActiveList(count, ids);
  return count != 0;
}
