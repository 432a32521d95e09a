// A program view's lines, the breakpoint list of its process and the
// requests its source text control makes of it.
#include "bindings/view_kind.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "program_view_dialogs.hpp"
#include "settings/settings_manager.hpp"
#include "views/program_view_window.hpp"

// Links a program view to the breakpoint list of its thread's process, and passes stepping and
// go-to-line requests on. breakpointState() reports 0 for a process without a list, and
// toggleBreakpoint() does nothing then. Whether a toggle works by line or by address follows from
// isLineBased().
int ProgramViewWindow::breakpointState(const ViewLineLocation &line) const {
  DebuggeeProcess &process = thread().process();
  if (!process.hasBreakpointList())
    return 0;
  return process.breakpointList()->breakpointStateAt(line, thread().threadId());
}

// A view without a kind counts as not line based, so toggleBreakpoint() takes the address branch
// for it.
bool ProgramViewWindow::isLineBased() const { return kind_ != nullptr && kind_->attrFlag80; }

void ProgramViewWindow::toggleBreakpoint(const ViewLineLocation &line, int everyThread,
                                         const std::string &address) {
  BreakpointList *list = thread().process().breakpointList();
  if (list == nullptr)
    return;
  // Only the address branch uses the address argument; the line branch hands over this view
  // instead.
  if (isLineBased())
    list->setLineBreakpointAt(line, thread().threadId(), everyThread, this);
  else
    list->setAddressBreakpointAt(line, thread().threadId(), everyThread, address);
}

void ProgramViewWindow::stepInView() { thread().stepKind2(viewNumber()); }

int ProgramViewWindow::mouseButton2Action() const {
  SettingsManager *manager = services().settingsManager();
  return manager != nullptr ? manager->programViewSettings(true).mouseButton2Action : 0;
}

void ProgramViewWindow::openGoToLine(const std::string &initial) {
  openGoToLineDialog(services(), this, initial);
}
