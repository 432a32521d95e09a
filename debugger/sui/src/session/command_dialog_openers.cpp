// The dialog manager's openers of the dialogs the session window's and the
// program views' commands open: the modules, locate-entry and new-breakpoint
// dialogs. They live apart from the other neighbours' openers, so the
// program takes only these dialogs along.
#include "dialogs/dialog_manager.hpp"

#include "breakpoints/address_breakpoint_dialog.hpp"
#include "breakpoints/entry_breakpoint_dialog.hpp"
#include "breakpoints/line_breakpoint_dialog.hpp"
#include "breakpoints/load_breakpoint_dialog.hpp"
#include "breakpoints/watch_breakpoint_dialog.hpp"
#include "dialogs/locate_entry_dialog.hpp"
#include "dialogs/modules_dialog.hpp"

int DialogManager::openLineBreakpointDialog(IWindow *owner, const LineBreakpointPreset &preset,
                                            int pop) {
  return open<LineBreakpointDialog>(pop, owner, preset, services_);
}

int DialogManager::openEntryBreakpointDialog(IWindow *owner, const EntryBreakpointPreset &preset,
                                             int pop) {
  return open<EntryBreakpointDialog>(pop, owner, preset, services_);
}

int DialogManager::openAddressBreakpointDialog(IWindow *owner, const std::string &address,
                                               int pop) {
  return open<AddressBreakpointDialog>(pop, owner, address, services_);
}

int DialogManager::openWatchBreakpointDialog(IWindow *owner, const std::string &expression,
                                             int pop) {
  return open<WatchBreakpointDialog>(pop, owner, expression, services_);
}

int DialogManager::openLoadBreakpointDialog(IWindow *owner, uint8_t breakpointType,
                                            const std::string &name, int pop) {
  return open<LoadBreakpointDialog>(pop, owner, breakpointType, name, services_);
}

int DialogManager::openModulesDialog(IWindow *owner, DebuggeeThread *thread, int pop) {
  return open<ModulesDialog>(pop, owner, thread);
}

int DialogManager::openLocateEntryDialog(IWindow *owner, DebuggeeThread *thread,
                                         const std::string &name, int pop) {
  return open<LocateEntryDialog>(pop, owner, thread, name);
}
