// The program view's dialogs, opened through the dialog manager (alone in
// this file: the program view's tests answer them in its place).
#include "program_view_dialogs.hpp"

#include "dialog_manager.hpp"
#include "monitor_expression_dialog.hpp"
#include "part_view_set.hpp"
#include "session_services.hpp"
#include "source_file_dialogs.hpp"

void openGoToLineDialog(SessionServices &services, IWindow *view, const std::string &initial) {
  if (services.dialogManager() != nullptr)
    services.dialogManager()->openProgramViewTextDialog(view, view, initial);
}

bool promptForSourceFileName(SessionServices &services, IWindow *view, std::string &name,
                             bool &cancelled) {
  DialogManager *manager = services.dialogManager();
  if (manager == nullptr)
    return false;
  // The prompt stays on the stack until its answer is read.
  std::string entered = name;
  manager->openProgramViewEntryDialog(view, view, entered, 0);
  auto *prompt = dynamic_cast<SourceFilePromptDialog *>(manager->topDialog());
  if (prompt == nullptr)
    return false;
  cancelled = prompt->cancelled();
  if (!cancelled)
    name = entered;
  manager->popDialog();
  return true;
}

void openViewFileNameDialog(SessionServices &services, IWindow *view, SourceFileRenamer &renamer,
                            const std::string &name) {
  if (services.dialogManager() != nullptr)
    services.dialogManager()->openProgramViewDialog16360(view, view, renamer, name);
}

void openViewColours(
    SessionServices &services, IWindow *owner, ProgramView &view,
    const std::array<ProgramViewSettings::ColorPair, ProgramViewSettings::pairCount> &pairs) {
  if (services.dialogManager() != nullptr)
    services.dialogManager()->openProgramViewDialog16370(owner, owner, view, pairs);
}

void openSourceInformation(SessionServices &services, IWindow *view,
                           const std::array<std::string, 4> &texts) {
  if (services.dialogManager() != nullptr)
    services.dialogManager()->openSourceInformationDialog(view, view, texts);
}

bool openViewCommandDialog(SessionServices &services, IWindow *view, unsigned long command,
                           const std::string &text) {
  DialogManager *manager = services.dialogManager();
  if (manager == nullptr)
    return false;
  switch (command) {
  case 2204:
    manager->openProgramViewDialog16430(view, view, text);
    return true;
  case 2621:
    manager->openProgramViewSettingsDialog(view, view, dynamic_cast<ProgramView *>(view));
    return true;
  case 2622:
    manager->openMonitorDialog(view, view);
    return true;
  case 2623:
    manager->openVJDebuggingDialog(view, view);
    return true;
  case 2625:
    manager->openExceptionDialog(view, view);
    return true;
  case 2631:
    manager->openProfileDialog(view);
    return true;
  case 2632:
    manager->openProfileDirectoryDialog(view, view);
    return true;
  case 2633:
    manager->openProfileFilesDialog(view, view);
    return true;
  case 2634:
    manager->openEnvironmentDialog(view, view);
    return true;
  case 2635:
    manager->openSourceFilePathDialog(view, view);
    return true;
  default:
    return false;
  }
}

void openMonitorExpressionDialog(SessionServices &services, ProgramView &view,
                                 const std::string &expression, const std::string &partName,
                                 int32_t line, const std::string &viewText, int32_t threadNumber) {
  if (services.dialogManager() == nullptr)
    return;
  // The opener itself, not the openers' file: that one brings the other
  // subsystems' dialogs along.
  services.dialogManager()->open<MonitorExpressionDialog>(1, view, expression, partName, line,
                                                          viewText, threadNumber, services);
}
