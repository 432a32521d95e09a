// The dialog manager's openers of the dialogs the breakpoint, monitor and
// module windows bring. They live apart from the other openers: the program
// takes this file only once something calls one.
#include "dialogs/dialog_manager.hpp"

#include "breakpoints/address_breakpoint_dialog.hpp"
#include "breakpoints/breakpoints_dialog16097.hpp"
#include "breakpoints/breakpoints_dialog16106.hpp"
#include "breakpoints/entry_breakpoint_dialog.hpp"
#include "breakpoints/line_breakpoint_dialog.hpp"
#include "breakpoints/load_breakpoint_dialog.hpp"
#include "breakpoints/watch_breakpoint_dialog.hpp"
#include "monitors/monitor_expression_dialog.hpp"

// The record as the first dialog argument selects the constructor for an existing breakpoint; the
// opener for a new one passes the owner first, then a preset. This one also takes the process and
// hands over no services_.
int DialogManager::openChangeLineBreakpointDialog(LineBreakpointRecord &breakpoint, IWindow *owner,
                                                  DebuggeeProcess *process, int pop) {
  return open<LineBreakpointDialog>(pop, breakpoint, owner, process);
}

int DialogManager::openChangeEntryBreakpointDialog(EntryBreakpointRecord &breakpoint,
                                                   IWindow *owner, int pop) {
  return open<EntryBreakpointDialog>(pop, breakpoint, owner);
}

// Of the five openers that change a breakpoint, this is the one that passes services_ along; keep
// the argument when making them alike.
int DialogManager::openChangeAddressBreakpointDialog(AddressBreakpointRecord &breakpoint,
                                                     IWindow *owner, int pop) {
  return open<AddressBreakpointDialog>(pop, breakpoint, owner, services_);
}

int DialogManager::openChangeWatchBreakpointDialog(WatchBreakpointRecord &breakpoint,
                                                   IWindow *owner, int pop) {
  return open<WatchBreakpointDialog>(pop, breakpoint, owner);
}

// The type and name that the opener for a new load breakpoint takes separately are not asked for
// here: the record is the only source of the breakpoint's data.
int DialogManager::openChangeLoadBreakpointDialog(LoadBreakpointRecord &breakpoint, IWindow *owner,
                                                  int pop) {
  return open<LoadBreakpointDialog>(pop, breakpoint, owner);
}

int DialogManager::openBreakpointsDialog16106(IWindow *parent, BreakpointsWindow &window, int pop) {
  return open<BreakpointsDialog16106>(pop, parent, window);
}

int DialogManager::openBreakpointsDialog16097(IWindow *parent, BreakpointsWindow &window, int pop) {
  return open<BreakpointsDialog16097>(pop, parent, window);
}

// The expression's context travels as separate values: part name, line, view text and thread
// number. The two numbers are both int32_t, so the compiler would not notice if they were swapped.
int DialogManager::openMonitorDialog16200(ProgramView &view, const std::string &expression,
                                          const std::string &partName, int32_t line,
                                          const std::string &viewText, int32_t threadNumber,
                                          int pop) {
  return open<MonitorExpressionDialog>(pop, view, expression, partName, line, viewText,
                                       threadNumber, services_);
}
