// dbgui: the debugger's window program.
#include "control_object.hpp"
#include "error_reporting.hpp"
#include "monitor_model.hpp"
#include "part_view_set.hpp"
#include "program_view_window.hpp"
#include "stack_manager.hpp"
#include "storage_window.hpp"
#include "ui_events.hpp"

#include <iapp.hpp>

#include <clocale>
#include <memory>

int main(int argc, char **argv) {
  std::setlocale(LC_ALL, "");
  // The class library's own resource file ("ZEBRESFILE") and its start-up
  // option have no counterpart here.
  IApplication::current().setArgs(argc, argv);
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
  installStackManagers();
  auto control = std::make_unique<ControlObjectWindow>(argc, argv);
  // Usage and a refused option end the program before the session starts.
  if (!programEndRequested())
    control->sendEvent(UIEV_START_SESSION, 0, 0);
  IApplication::current().run();
  control.reset();
  PartViewSet::setViewBuilder({});
  PartViewSet::setRecordViewBuilder({});
  setStorageWindowManagerFactory({});
  return programEndRequested() ? programEndCode() : 0;
}
