// Recording bodies of the dialogs other window kinds bring.
#include "neighbour_dialog_fakes.hpp"

#include "address_breakpoint_dialog.hpp"
#include "breakpoints_dialog16097.hpp"
#include "breakpoints_dialog16106.hpp"
#include "dialog_manager.hpp"
#include "entry_breakpoint_dialog.hpp"
#include "line_breakpoint_dialog.hpp"
#include "load_breakpoint_dialog.hpp"
#include "modules_dialog.hpp"
#include "process_attach_dialog.hpp"
#include "watch_breakpoint_dialog.hpp"

#include <icontrol.hpp>

std::vector<MadeDialog> madeDialogs;

namespace {

// Answers how the modal loop ended.
int made(DebuggerDialog &dialog, DialogManager &manager, std::vector<const void *> objects,
         std::vector<std::string> values) {
  manager.pushDialog(&dialog);
  madeDialogs.push_back({dialog.id(), std::move(objects), std::move(values), &manager});
  return dialog.showModally();
}

IWindow *desk() { return IWindow::desktopWindow(); }

} // namespace

LineBreakpointDialog::LineBreakpointDialog(LineBreakpointRecord &breakpoint, IWindow *owner,
                                           DebuggeeProcess *process, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {&breakpoint, owner, process}, {});
}

LineBreakpointDialog::LineBreakpointDialog(IWindow *owner, const LineBreakpointPreset &preset,
                                           SessionServices &, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {owner, preset.process},
       {std::to_string(preset.moduleId), std::to_string(preset.partId),
        std::to_string(preset.fileIndex), std::to_string(preset.viewNumber),
        std::to_string(preset.line)});
}

EntryBreakpointDialog::EntryBreakpointDialog(EntryBreakpointRecord &breakpoint, IWindow *owner,
                                             DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {&breakpoint, owner}, {});
}

EntryBreakpointDialog::EntryBreakpointDialog(IWindow *owner, const EntryBreakpointPreset &preset,
                                             SessionServices &, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {owner, preset.process},
       {std::to_string(preset.moduleId), std::to_string(preset.partId), preset.entryName,
        std::to_string(preset.fileIndex), std::to_string(preset.viewNumber)});
}

AddressBreakpointDialog::AddressBreakpointDialog(AddressBreakpointRecord &breakpoint,
                                                 IWindow *owner, SessionServices &,
                                                 DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {&breakpoint, owner}, {});
}

AddressBreakpointDialog::AddressBreakpointDialog(IWindow *owner, const std::string &address,
                                                 SessionServices &, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {owner}, {address});
}

WatchBreakpointDialog::WatchBreakpointDialog(WatchBreakpointRecord &breakpoint, IWindow *owner,
                                             DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {&breakpoint, owner}, {});
}

WatchBreakpointDialog::WatchBreakpointDialog(IWindow *owner, const std::string &expression,
                                             SessionServices &, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {owner}, {expression});
}

LoadBreakpointDialog::LoadBreakpointDialog(LoadBreakpointRecord &breakpoint, IWindow *owner,
                                           DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {&breakpoint, owner}, {});
}

LoadBreakpointDialog::LoadBreakpointDialog(IWindow *owner, uint8_t breakpointType,
                                           const std::string &name, SessionServices &,
                                           DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, desk(), owner, dialogId) {
  made(*this, manager, {owner}, {std::to_string(breakpointType), name});
}

BreakpointsDialog16106::BreakpointsDialog16106(IWindow *parent, BreakpointsWindow &window,
                                               DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, nullptr, dialogId) {
  made(*this, manager, {parent, &window}, {});
}

BreakpointsDialog16097::BreakpointsDialog16097(IWindow *parent, BreakpointsWindow &window,
                                               DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, nullptr, dialogId) {
  made(*this, manager, {parent, &window}, {});
}

ModulesDialog::ModulesDialog(IWindow *owner, DebuggeeThread *thread, DialogManager &manager)
    : ListChoiceDialog(manager.services(), dialogId, owner) {
  made(*this, manager, {owner, thread}, {});
}
