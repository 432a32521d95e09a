// The program view's dialogs, opened through the dialog manager (alone in
// this file: the program view's tests answer them in its place).
#include "program_view_dialogs.hpp"

#include "control_object.hpp"
#include "dialog_manager.hpp"
#include "source_file_dialogs.hpp"

void openGoToLineDialog(IWindow *view, const std::string &initial) {
  if (theControlObject != nullptr && theControlObject->dialogManager() != nullptr)
    theControlObject->dialogManager()->openProgramViewTextDialog(view, view, initial);
}

bool promptForSourceFileName(IWindow *view, std::string &name, bool &cancelled) {
  DialogManager *manager =
      theControlObject != nullptr ? theControlObject->dialogManager() : nullptr;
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

void openViewFileNameDialog(IWindow *view, SourceFileRenamer &renamer, const std::string &name) {
  if (theControlObject != nullptr && theControlObject->dialogManager() != nullptr)
    theControlObject->dialogManager()->openProgramViewDialog16360(view, view, renamer, name);
}

void openSourceInformation(IWindow *view, const std::array<std::string, 4> &texts) {
  if (theControlObject != nullptr && theControlObject->dialogManager() != nullptr)
    theControlObject->dialogManager()->openSourceInformationDialog(view, view, texts);
}
