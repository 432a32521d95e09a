// The dialog manager's openers of dialogs that other window kinds bring.
#include "dialogs/dialog_manager.hpp"

#include "dialogs/parent_owner_dialogs.hpp"
#include "dialogs/profile_dialog.hpp"
#include "dialogs/profile_directory_dialogs.hpp"
#include "dialogs/representation_dialog.hpp"
#include "dialogs/session_settings_dialog.hpp"
#include "dialogs/source_file_dialogs.hpp"
#include "dialogs/source_file_path_dialog.hpp"
#include "model/part_view_set.hpp"
#include "monitors/monitor_options_dialog.hpp"
#include "registers/register_style_dialog.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "views/find_text_dialog.hpp"
#include "views/go_to_line_dialog.hpp"
#include "views/program_view_settings_dialog.hpp"
#include "views/source_info_dialog.hpp"
#include "views/view_colours_dialog.hpp"
#include "views/view_file_list_dialog.hpp"

// The language entry is the caller's own object, passed on as a non-const reference, so it has to
// stay valid for the call.
int DialogManager::openDataRepresentationDialog(IWindow *owner, LanguageEntry &language, int pop) {
  return open<RepresentationDialog>(pop, owner, language);
}

int DialogManager::openSourceFilePathDialog(IWindow *parent, IWindow *owner, int pop) {
  // As for the environment: only an engine that takes a source path has one.
  if (EngineCapabilities().canSetSourcePath() == 0) {
    // A refusal is audible, and the caller gets 0 without a dialog having been made.
    beep();
    return 0;
  }
  return open<SourceFilePathDialog>(pop, parent, owner);
}

int DialogManager::openCommandLogDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<CommandLogDialog>(pop, parent, owner);
}

// The register window goes in where the neighbouring openers pass an owner, and only as a
// RegisterStyleSource, so that interface is what the dialog has to work with.
int DialogManager::openRegisterDisplayStyleDialog(IWindow *parent, RegisterStyleSource &window,
                                                  int pop) {
  return open<RegisterStyleDialog>(pop, parent, window);
}

int DialogManager::openAddModuleDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<AddModuleDialog>(pop, parent, owner);
}

// Unlike the other openers here, this one also hands over services_, the manager's own member, so
// callers do not supply it.
int DialogManager::openMonitorDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<MonitorOptionsDialog>(pop, parent, owner, services_);
}

int DialogManager::openProfileDirectoryDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<ProfileDirectoryDialog>(pop, parent, owner);
}

int DialogManager::openProfileFilesDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<ProfileFilesDialog>(pop, parent, owner);
}

// There is no separate parent here: the dialog gets the owner as its one window.
int DialogManager::openProfileDialog(IWindow *owner, int pop) {
  return open<ProfileDialog>(pop, owner);
}

int DialogManager::openSessionControlDialog(IWindow *owner, int pop) {
  return open<SessionSettingsDialog>(pop, owner);
}

// The four texts go on as one array, so their order is settled by the caller and must match what
// the dialog expects at each index.
int DialogManager::openSourceInformationDialog(IWindow *parent, IWindow *owner,
                                               const std::array<std::string, 4> &texts, int pop) {
  return open<SourceInfoDialog>(pop, parent, owner, texts);
}

// This goes through openEntry instead of open, and text is a non-const reference: the caller's
// string can carry the entry back, so it must be a variable that outlives the call.
int DialogManager::openProgramViewEntryDialog(IWindow *parent, IWindow *owner, std::string &text,
                                              int pop) {
  return openEntry<SourceFilePromptDialog>(pop, parent, owner, text);
}

// The text is const here, in contrast to the entry dialog above: it is input for the go-to-line
// dialog, and the caller's string is no way to get a result back.
int DialogManager::openProgramViewTextDialog(IWindow *parent, IWindow *owner,
                                             const std::string &text, int pop) {
  return open<GoToLineDialog>(pop, parent, owner, text);
}

int DialogManager::openProgramViewDialog16420(IWindow *parent, IWindow *owner,
                                              const std::string &text, int pop) {
  return open<FindTextDialog>(pop, parent, owner, text);
}

int DialogManager::openProgramViewDialog16430(IWindow *parent, IWindow *owner,
                                              const std::string &text, int pop) {
  return open<ViewFileListDialog>(pop, parent, owner, text);
}

// The view comes in as a SourceFileRenamer, not as a ProgramView, so this opener ties the dialog
// to that interface alone.
int DialogManager::openProgramViewDialog16360(IWindow *parent, IWindow *owner,
                                              SourceFileRenamer &view, const std::string &text,
                                              int pop) {
  return open<ViewFileNameDialog>(pop, parent, owner, view, text);
}

// The array type fixes the count at eight colour pairs; a change of that number has to be made in
// the dialog and the callers together.
int DialogManager::openProgramViewDialog16370(IWindow *parent, IWindow *owner, ProgramView &view,
                                              const std::array<ProgramViewColourPair, 8> &pairs,
                                              int pop) {
  return open<ViewColoursDialog>(pop, parent, owner, view, pairs);
}

// The view is a pointer, where the colours dialog takes a reference, and it is passed on untested:
// a null view reaches the dialog as it is.
int DialogManager::openProgramViewSettingsDialog(IWindow *parent, IWindow *owner, ProgramView *view,
                                                 int pop) {
  return open<ProgramViewSettingsDialog>(pop, parent, owner, view);
}
