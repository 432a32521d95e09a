// The monitor profile records a live monitor window hands in: its settings
// part and frame state, then each monitored expression with where the
// engine evaluates it.
#include "model/debuggee_thread.hpp"
#include "monitors/locals_monitor_window.hpp"
#include "monitors/monitor_container.hpp"
#include "monitors/popup_monitor_window.hpp"
#include "monitors/program_monitor_window.hpp"
#include "monitors/view_monitor_window.hpp"
#include "profile/monitor_profile_record.hpp"

namespace {

// The monitor's expression and its context: part, view, source file index
// and line as the engine holds them, named in the current session. The
// context word is the monitor's thread.
MonitorExpressionEntry entryOf(SessionServices &services, const MonitorContainerEntry &monitor) {
  const MonitorTK::Context &context = monitor.context();
  MonitorExpressionEntry entry;
  entry.expressionText = monitor.expression();
  const auto contextWord = static_cast<int32_t>(context.thread);
  // Such an entry is not kept: its place is not looked up.
  if (contextWord != 1) {
    entry.location.contextWord = contextWord;
    return entry;
  }
  entry.location = ProgramLocation(
      services, contextWord, context.location.partId, context.location.view,
      static_cast<int32_t>(context.location.line), static_cast<int32_t>(context.location.column),
      static_cast<int32_t>(context.contextEntry));
  return entry;
}

} // namespace

void MonitorProfileRecord::fillFrom(MonitorWindowBase &window, bool withEntries) {
  window.fillProfileRecord(windowSettings, maximized, minimized);
  if (!withEntries)
    return;
  MonitorContainer &container = window.container();
  for (const MonitorContainerEntry *monitor = container.firstMonitor(); monitor != nullptr;
       monitor = container.nextMonitor(monitor))
    addEntry(entryOf(container.services(), *monitor));
}

MonitorProfileRecord::MonitorProfileRecord(ProgramMonitorWindow &window)
    : MonitorProfileRecord(PROFREC_PROGRAM_MONITOR) {
  fillFrom(window, true);
}

MonitorProfileRecord::MonitorProfileRecord(ViewMonitorWindow &window)
    : MonitorProfileRecord(PROFREC_VIEW_MONITOR) {
  fillFrom(window, true);
}

MonitorProfileRecord::MonitorProfileRecord(PopupMonitorWindow &window)
    : MonitorProfileRecord(PROFREC_POPUP_MONITOR) {
  fillFrom(window, true);
  popupByte = window.closeMode();
}

MonitorProfileRecord::MonitorProfileRecord(LocalsMonitorWindow &window)
    : MonitorProfileRecord(PROFREC_LOCALS_MONITOR) {
  fillFrom(window, false);
  threadId = static_cast<int32_t>(window.thread().threadId());
}
