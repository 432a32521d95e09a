// The dialog manager's openers of dialogs that other window kinds bring.
#include "dialog_manager.hpp"

#include "find_text_dialog.hpp"
#include "go_to_line_dialog.hpp"
#include "interim_dialogs.hpp"

// Gives callers one opener per dialog, so that they need not know the dialog classes. Each opener
// names the class as a template argument and passes its arguments to the shared open() or
// openEntry(), whose int result it returns unchanged. The pop argument comes last in the openers
// but first in the shared call; what follows it must keep the order shown for each dialog. Some
// dialogs take a parent and an owner, others an owner alone.
int DialogManager::openDataRepresentationDialog(int languageIndex, IWindow *owner, int pop) {
  return open<DataRepresentationDialog>(pop, languageIndex, owner);
}

// Takes no parent, like the profile and session control openers: only the owner goes to the
// dialog.
int DialogManager::openProductInformation(IWindow *owner, int pop) {
  return open<ProductInformationDialog>(pop, owner);
}

int DialogManager::openSourceFilePathDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<SourceFilePathDialog>(pop, parent, owner);
}

int DialogManager::openCommandLogDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<CommandLogDialog>(pop, parent, owner);
}

int DialogManager::openRegisterDisplayStyleDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<RegisterDisplayStyleDialog>(pop, parent, owner);
}

int DialogManager::openAddModuleDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<AddModuleDialog>(pop, parent, owner);
}

int DialogManager::openMonitorDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<MonitorDialog>(pop, parent, owner);
}

int DialogManager::openProfileDirectoryDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<ProfileDirectoryDialog>(pop, parent, owner);
}

int DialogManager::openProfileFilesDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<ProfileFilesDialog>(pop, parent, owner);
}

int DialogManager::openProfileDialog(IWindow *owner, int pop) {
  return open<ProfileDialog>(pop, owner);
}

int DialogManager::openSessionControlDialog(IWindow *owner, int pop) {
  return open<SessionControlDialog>(pop, owner);
}

// The four texts are passed on as one array, after the two windows.
int DialogManager::openSourceInformationDialog(IWindow *parent, IWindow *owner,
                                               const std::array<std::string, 4> &texts, int pop) {
  return open<SourceInformationDialog>(pop, parent, owner, texts);
}

// The only opener here that goes through openEntry() instead of open(). Keep that difference when
// adding or copying an opener.
int DialogManager::openProgramViewEntryDialog(IWindow *parent, IWindow *owner,
                                              const std::string &text, int pop) {
  return openEntry<ProgramViewDialog16380>(pop, parent, owner, text);
}

// Despite the general name, this is the go-to-line dialog; the text goes to it as its last
// argument.
int DialogManager::openProgramViewTextDialog(IWindow *parent, IWindow *owner,
                                             const std::string &text, int pop) {
  return open<GoToLineDialog>(pop, parent, owner, text);
}

// This number stands for the find-text dialog, a class of its own like the go-to-line dialog.
int DialogManager::openProgramViewDialog16420(IWindow *parent, IWindow *owner,
                                              const std::string &text, int pop) {
  return open<FindTextDialog>(pop, parent, owner, text);
}

int DialogManager::openProgramViewDialog16430(IWindow *parent, IWindow *owner,
                                              const std::string &text, int pop) {
  return open<ProgramViewDialog16430>(pop, parent, owner, text);
}

int DialogManager::openProgramViewDialog16360(IWindow *parent, IWindow *owner,
                                              const std::string &text, int pop) {
  return open<ProgramViewDialog16360>(pop, parent, owner, text);
}
