// The builders of the program's windows.
#include "session/window_builders.hpp"

#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "model/part_view_set.hpp"
#include "model/storage_window_manager.hpp"
#include "monitors/monitor_model.hpp"
#include "registers/registers_window.hpp"
#include "stack/stack_manager.hpp"
#include "storage/storage_window.hpp"
#include "views/program_view_window.hpp"

void installWindowBuilders(SessionServices &services) {
  // A view set that needs a program view builds a window.
  PartViewSet::setViewBuilder(
      [](PartViewSet &set, uint16_t viewNumber, const std::map<uint16_t, ThreadViewLocation> *cache,
         const IRectangle *rect) { ProgramViewWindow::build(set, viewNumber, cache, rect); });
  PartViewSet::setRecordViewBuilder(
      [](PartViewSet &set, uint16_t viewNumber, const ProgramViewRecord &record) {
        ProgramViewWindow::buildFromRecord(set, viewNumber, record);
      });
  // Every process keeps its monitors in a monitor model.
  installMonitorModels();
  // Every process's storage manager makes storage windows.
  StorageWindow::install();
  // Every thread's stack window comes through its stack manager.
  installStackManagers(services);
  // Every thread's registers come through its registers hook.
  installRegisterHooks(services);
  // Every process's breakpoints are kept in a breakpoint list.
  installBreakpointLists(services);
}

void removeWindowBuilders() {
  PartViewSet::setViewBuilder({});
  PartViewSet::setRecordViewBuilder({});
  setStorageWindowManagerFactory({});
  setThreadStackManagerFactory({});
  setThreadRegHookFactory({});
  setBreakpointListFactory({});
}
