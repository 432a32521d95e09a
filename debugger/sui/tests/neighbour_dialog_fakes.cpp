// Stand-in constructors of the dialogs other window kinds bring that are
// not built yet (the breakpoint change dialogs but the address one, and the
// breakpoints window's two), so that their openers can be tested.
#include "neighbour_dialog_fakes.hpp"

#include "breakpoints/breakpoints_dialog16097.hpp"
#include "breakpoints/breakpoints_dialog16106.hpp"
#include "breakpoints/entry_breakpoint_dialog.hpp"
#include "breakpoints/line_breakpoint_dialog.hpp"
#include "breakpoints/load_breakpoint_dialog.hpp"
#include "breakpoints/watch_breakpoint_dialog.hpp"
#include "dialogs/dialog_manager.hpp"

#include <icontrol.hpp>

// Entries are only appended here, in the order the dialogs are constructed, and the openers' tests
// read them back.
std::vector<MadeDialog> madeDialogs;

namespace {

// Answers how the modal loop ended.
int made(DebuggerDialog &dialog, DialogManager &manager, std::vector<const void *> objects,
         std::vector<std::string> values) {
  // Registering and logging come before the modal loop, so the manager's stack and madeDialogs
  // already show the dialog while the modal script runs. The constructors drop the returned
  // answer.
  manager.pushDialog(&dialog);
  madeDialogs.push_back({dialog.id(), std::move(objects), std::move(values), &manager});
  return dialog.showModally();
}

IWindow *desk() { return IWindow::desktopWindow(); }

} // namespace

// The modal loop runs inside the constructor, so the dialog has already been answered when the
// opener gets the object back.
LineBreakpointDialog::LineBreakpointDialog(LineBreakpointRecord &breakpoint, IWindow *owner,
                                           DebuggeeProcess *process, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  // The order of the objects is what tests index by: breakpoint 0, owner 1, process 2. A null
  // owner or process still takes its place.
  made(*this, manager, {&breakpoint, owner, process}, {});
}

EntryBreakpointDialog::EntryBreakpointDialog(EntryBreakpointRecord &breakpoint, IWindow *owner,
                                             DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {&breakpoint, owner}, {});
}

WatchBreakpointDialog::WatchBreakpointDialog(WatchBreakpointRecord &breakpoint, IWindow *owner,
                                             DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {&breakpoint, owner}, {});
}

LoadBreakpointDialog::LoadBreakpointDialog(LoadBreakpointRecord &breakpoint, IWindow *owner,
                                           DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {&breakpoint, owner}, {});
}

// Unlike the breakpoint change dialogs, which sit on the desktop and get an owner, this one and
// the next are children of PARENT with a null owner.
BreakpointsDialog16106::BreakpointsDialog16106(IWindow *parent, BreakpointsWindow &window,
                                               DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, nullptr, dialogId) {
  made(*this, manager, {parent, &window}, {});
}

BreakpointsDialog16097::BreakpointsDialog16097(IWindow *parent, BreakpointsWindow &window,
                                               DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, nullptr, dialogId) {
  // The window is logged by address, so a test can compare it with the very object its opener
  // used.
  made(*this, manager, {parent, &window}, {});
}
