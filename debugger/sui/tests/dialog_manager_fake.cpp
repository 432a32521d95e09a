// The control object's tests put this recording dialog manager in place of
// the real one: the calls are recorded and an open dialog is a setting.
#include "control_object.hpp"
#include "data_representations.hpp"
#include "debugger_dialog.hpp"
#include "entry_breakpoint_dialog.hpp"
#include "line_breakpoint_dialog.hpp"
#include "neighbour_fakes.hpp"
#include "number_entry_dialog.hpp"
#include "session_parts.hpp"

using fakes::record;

// Puts each opener call into the fakes' record as one line of text, name and arguments, and makes
// no dialog. The openers answer 1, while the two questions about an open dialog are answered from
// fakes::settings(), which a test fills in before it drives the control object. Window arguments
// stay out of the text. These are definitions of DialogManager's own members, so a program can
// link these or the real ones, not both.
DialogManager::DialogManager(SessionServices &services) : services_(services) {}
// Counted instead of recorded, so a test can check the release without the destructor adding a
// line to the list of calls.
DialogManager::~DialogManager() { ++fakes::releases().dialogManager; }
bool DialogManager::isModalDialogOpen() const { return fakes::settings().modalDialogOpen; }
int DialogManager::openStartupDialog(ControlObjectWindow &) {
  record("openStartupDialog()");
  return 1;
}
// The raise is recorded just when the setting says a dialog is open, so a recorded
// "raiseModalDialog()" also proves that the caller was told to give up.
bool DialogManager::isModalDialogBusy() {
  if (!fakes::settings().modalDialogOpen)
    return false;
  record("raiseModalDialog()");
  return true;
}
void DialogManager::postCommandToTop(unsigned long command) {
  record("postCommandToTop(" + std::to_string(command) + ")");
}
void DialogManager::popDialog() { record("popDialog()"); }
// No dialog is made here: nothing is on top to read.
DebuggerDialog *DialogManager::topDialog() const { return nullptr; }
void DialogManager::activateTopDialog() { record("activateTopDialog()"); }
void DialogManager::pushDialog(DebuggerDialog *) { record("pushDialog()"); }
// Nothing was stacked: a dialog an opener made goes at once, as the real
// manager lets one go that never registered.
bool DialogManager::adopt(std::unique_ptr<DebuggerDialog>) { return false; }
void DialogManager::dismissTop(unsigned long result) {
  record("dismissTop(" + std::to_string(result) + ")");
}
// The entry comes by a changeable reference but is only read: its index goes into the text and the
// representation stays as it was.
int DialogManager::openDataRepresentationDialog(IWindow *, LanguageEntry &language, int pop) {
  record("openDataRepresentationDialog(" + std::to_string(language.index) + "," +
         std::to_string(pop) + ")");
  return 1;
}
int DialogManager::openNumberEntryDialog(IWindow *, NumberEntryValue &value,
                                         const NumberRange &range, int pop) {
  // The text is made before any answer is written. A current value of 5 in the range 1 to 9 with
  // pop 0 gives "openNumberEntryDialog(5,1,9,0)".
  record("openNumberEntryDialog(" + std::to_string(value.current) + "," +
         std::to_string(range.minimum) + "," + std::to_string(range.maximum) + "," +
         std::to_string(pop) + ")");
  // Zero means that no answer was set: accepted then keeps what the caller put there, so an
  // accepted zero cannot be played through this setting.
  if (fakes::settings().numberEntryAnswer != 0)
    value.accepted = fakes::settings().numberEntryAnswer;
  return 1;
}
int DialogManager::openProductInformation(IWindow *, int pop) {
  record("openProductInformation(" + std::to_string(pop) + ")");
  return 1;
}
int DialogManager::openProgramViewDialog16420(IWindow *, IWindow *owner, const std::string &text,
                                              int pop) {
  record("openProgramViewDialog16420(" + text + "," + std::to_string(pop) + ")");
  // The hook runs before the opener returns, as a user's actions in a modal loop would. It gets
  // this manager, so calls it makes on it are recorded after the opener's own line.
  if (fakes::settings().findDialog)
    fakes::settings().findDialog(*this, owner);
  return 1;
}
int DialogManager::openModulesDialog(IWindow *, DebuggeeThread *thread, int pop) {
  // A pointer's value differs from run to run, so the text says just whether a thread was given.
  record("openModulesDialog(" + std::string(thread != nullptr ? "thread" : "none") + "," +
         std::to_string(pop) + ")");
  return 1;
}
int DialogManager::openLocateEntryDialog(IWindow *, DebuggeeThread *thread, const std::string &name,
                                         int pop) {
  record("openLocateEntryDialog(" + std::string(thread != nullptr ? "thread" : "none") + "," +
         name + "," + std::to_string(pop) + ")");
  return 1;
}
int DialogManager::openLineBreakpointDialog(IWindow *, const LineBreakpointPreset &preset,
                                            int pop) {
  record("openLineBreakpointDialog(" + std::string(preset.process != nullptr ? "process" : "none") +
         "," + std::to_string(preset.moduleId) + "," + std::to_string(preset.partId) + "," +
         std::to_string(preset.fileIndex) + "," + std::to_string(preset.viewNumber) + "," +
         std::to_string(preset.line) + "," + std::to_string(pop) + ")");
  return 1;
}
int DialogManager::openEntryBreakpointDialog(IWindow *, const EntryBreakpointPreset &preset,
                                             int pop) {
  // The name stands between the part and the file:
  // "openEntryBreakpointDialog(process,7,3,main,2,1,0)".
  record("openEntryBreakpointDialog(" +
         std::string(preset.process != nullptr ? "process" : "none") + "," +
         std::to_string(preset.moduleId) + "," + std::to_string(preset.partId) + "," +
         preset.entryName + "," + std::to_string(preset.fileIndex) + "," +
         std::to_string(preset.viewNumber) + "," + std::to_string(pop) + ")");
  return 1;
}
int DialogManager::openAddressBreakpointDialog(IWindow *, const std::string &address, int pop) {
  record("openAddressBreakpointDialog(" + address + "," + std::to_string(pop) + ")");
  return 1;
}
int DialogManager::openWatchBreakpointDialog(IWindow *, const std::string &expression, int pop) {
  record("openWatchBreakpointDialog(" + expression + "," + std::to_string(pop) + ")");
  return 1;
}
int DialogManager::openLoadBreakpointDialog(IWindow *, uint8_t breakpointType,
                                            const std::string &name, int pop) {
  // to_string takes the uint8_t as an int, so type 5 is written as the digit 5 and not as a
  // character: "openLoadBreakpointDialog(5,LIB1,0)".
  record("openLoadBreakpointDialog(" + std::to_string(breakpointType) + "," + name + "," +
         std::to_string(pop) + ")");
  return 1;
}
