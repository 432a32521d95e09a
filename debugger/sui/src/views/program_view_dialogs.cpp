// The program view's dialogs, opened through the session's dialog manager.
#include "program_view_dialogs.hpp"

#include "dialogs/dialog_manager.hpp"
#include "dialogs/source_file_dialogs.hpp"
#include "model/part_view_set.hpp"
#include "monitors/monitor_expression_dialog.hpp"
#include "services/session_services.hpp"

// Opens the dialogs of a program view in two layers. The DialogManager members pass the windows
// and starting values to the opener of the dialog wanted, and the free functions below let a view
// reach them with nothing but the session services. Each free function asks the services for the
// manager first; without one, the void functions do nothing and the bool ones answer false.
void DialogManager::openGoToLineDialog(IWindow *view, const std::string &initial) {
  openProgramViewTextDialog(view, view, initial);
}

// True means that a prompt was found and its answer read, even if the user cancelled. The name is
// overwritten only on OK; after a cancel it still holds what the caller passed in.
bool DialogManager::promptForSourceFileName(IWindow *view, std::string &name, bool &cancelled) {
  // The prompt stays on the stack until its answer is read.
  std::string entered = name;
  // The opener works on the local copy, so a cancelled entry cannot leak into the caller's name.
  openProgramViewEntryDialog(view, view, entered, 0);
  // The answer is taken from whatever dialog is on top after the opener returns; another type, or
  // none at all, gives null and counts as no answer.
  auto *prompt = dynamic_cast<SourceFilePromptDialog *>(topDialog());
  if (prompt == nullptr)
    return false;
  cancelled = prompt->cancelled();
  if (!cancelled)
    name = entered;
  // The pop comes last because the prompt pointer belongs to the dialog being taken off and must
  // not be used afterwards.
  popDialog();
  return true;
}

void DialogManager::openViewFileNameDialog(IWindow *view, SourceFileRenamer &renamer,
                                           const std::string &name) {
  openProgramViewDialog16360(view, view, renamer, name);
}

// The owner fills both window arguments while the view travels separately, so the dialog can stand
// over a window other than the view whose colours it edits.
void DialogManager::openViewColours(
    IWindow *owner, ProgramView &view,
    const std::array<ProgramViewColourPair, ProgramViewSettings::pairCount> &pairs) {
  openProgramViewDialog16370(owner, owner, view, pairs);
}

void DialogManager::openSourceInformation(IWindow *view, const std::array<std::string, 4> &texts) {
  openSourceInformationDialog(view, view, texts);
}

// True says only that the command has a dialog here, not that the user confirmed anything in it.
// The text is used by command 2204 alone.
bool DialogManager::openViewCommandDialog(IWindow *view, unsigned long command,
                                          const std::string &text) {
  switch (command) {
  case 2204:
    openProgramViewDialog16430(view, view, text);
    return true;
  case 2621:
    // The cast gives null when the window is not a program view, so the settings dialog is handed
    // a null view in that case.
    openProgramViewSettingsDialog(view, view, dynamic_cast<ProgramView *>(view));
    return true;
  case 2622:
    openMonitorDialog(view, view);
    return true;
  case 2623:
    openVJDebuggingDialog(view, view);
    return true;
  case 2625:
    openExceptionDialog(view, view);
    return true;
  case 2631:
    openProfileDialog(view);
    return true;
  case 2632:
    openProfileDirectoryDialog(view, view);
    return true;
  case 2633:
    openProfileFilesDialog(view, view);
    return true;
  case 2634:
    openEnvironmentDialog(view, view);
    return true;
  case 2635:
    openSourceFilePathDialog(view, view);
    return true;
  // An unknown command opens nothing, and the false lets the caller treat it in another way.
  default:
    return false;
  }
}

void DialogManager::openMonitorExpressionDialog(ProgramView &view, const std::string &expression,
                                                const std::string &partName, int32_t line,
                                                const std::string &viewText, int32_t threadNumber) {
  // The opener itself, not the openers' file: that one brings the other
  // subsystems' dialogs along.
  open<MonitorExpressionDialog>(1, view, expression, partName, line, viewText, threadNumber,
                                services_);
}

void openGoToLineDialog(SessionServices &services, IWindow *view, const std::string &initial) {
  if (DialogManager *manager = services.dialogManager())
    manager->openGoToLineDialog(view, initial);
}

// False covers both a session without a dialog manager and a prompt without an answer. The
// cancelled flag is not written in the first case, so it may be read only after true.
bool promptForSourceFileName(SessionServices &services, IWindow *view, std::string &name,
                             bool &cancelled) {
  DialogManager *manager = services.dialogManager();
  return manager != nullptr && manager->promptForSourceFileName(view, name, cancelled);
}

void openViewFileNameDialog(SessionServices &services, IWindow *view, SourceFileRenamer &renamer,
                            const std::string &name) {
  if (DialogManager *manager = services.dialogManager())
    manager->openViewFileNameDialog(view, renamer, name);
}

void openViewColours(
    SessionServices &services, IWindow *owner, ProgramView &view,
    const std::array<ProgramViewSettings::ColorPair, ProgramViewSettings::pairCount> &pairs) {
  // The member spells the pair type differently; the call compiles only as long as both names mean
  // the same type.
  if (DialogManager *manager = services.dialogManager())
    manager->openViewColours(owner, view, pairs);
}

void openSourceInformation(SessionServices &services, IWindow *view,
                           const std::array<std::string, 4> &texts) {
  if (DialogManager *manager = services.dialogManager())
    manager->openSourceInformation(view, texts);
}

// The null test comes first and short-circuits, so a session without a manager looks to the caller
// like a command without a dialog.
bool openViewCommandDialog(SessionServices &services, IWindow *view, unsigned long command,
                           const std::string &text) {
  DialogManager *manager = services.dialogManager();
  return manager != nullptr && manager->openViewCommandDialog(view, command, text);
}

void openMonitorExpressionDialog(SessionServices &services, ProgramView &view,
                                 const std::string &expression, const std::string &partName,
                                 int32_t line, const std::string &viewText, int32_t threadNumber) {
  if (DialogManager *manager = services.dialogManager())
    manager->openMonitorExpressionDialog(view, expression, partName, line, viewText, threadNumber);
}
