// The control object's tests put this recording dialog manager in place of
// the real one: the calls are recorded and an open dialog is a setting.
#include "control_object.hpp"
#include "data_representations.hpp"
#include "debugger_dialog.hpp"
#include "neighbour_fakes.hpp"
#include "number_entry_dialog.hpp"
#include "session_parts.hpp"

using fakes::record;

DialogManager::DialogManager() = default;
DialogManager::~DialogManager() { ++fakes::releases().dialogManager; }
bool DialogManager::isModalDialogOpen() const { return fakes::settings().modalDialogOpen; }
int DialogManager::openStartupDialog() {
  record("openStartupDialog()");
  return 1;
}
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
void DialogManager::activateTopDialog() { record("activateTopDialog()"); }
void DialogManager::pushDialog(DebuggerDialog *) { record("pushDialog()"); }
void DialogManager::dismissTop(unsigned long result) {
  record("dismissTop(" + std::to_string(result) + ")");
}
int DialogManager::openDataRepresentationDialog(IWindow *, LanguageEntry &language, int pop) {
  record("openDataRepresentationDialog(" + std::to_string(language.index) + "," +
         std::to_string(pop) + ")");
  return 1;
}
int DialogManager::openNumberEntryDialog(IWindow *, NumberEntryValue &value,
                                         const NumberRange &range, int pop) {
  record("openNumberEntryDialog(" + std::to_string(value.current) + "," +
         std::to_string(range.minimum) + "," + std::to_string(range.maximum) + "," +
         std::to_string(pop) + ")");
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
  if (fakes::settings().findDialog)
    fakes::settings().findDialog(*this, owner);
  return 1;
}
