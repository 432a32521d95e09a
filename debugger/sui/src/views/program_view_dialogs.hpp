// The dialogs a program view opens through the session's dialog manager:
// the go-to-line entry and the source file name prompt.
#pragma once

#include "settings/program_view_settings.hpp"

#include <array>
#include <string>

class IWindow;
class ProgramView;
class SessionServices;
class SourceFileRenamer;

// The go-to-line dialog over VIEW, its field starting with INITIAL.
void openGoToLineDialog(SessionServices &services, IWindow *view, const std::string &initial);
// Asks for the name under which the source file NAME is to be read: false
// when no answer came back; otherwise CANCELLED, and on OK the entered name
// in NAME.
bool promptForSourceFileName(SessionServices &services, IWindow *view, std::string &name,
                             bool &cancelled);
// The view file name dialog over VIEW, renaming through RENAMER.
void openViewFileNameDialog(SessionServices &services, IWindow *view, SourceFileRenamer &renamer,
                            const std::string &name);
// The colours dialog over VIEW, starting from its PAIRS.
void openViewColours(
    SessionServices &services, IWindow *owner, ProgramView &view,
    const std::array<ProgramViewSettings::ColorPair, ProgramViewSettings::pairCount> &pairs);
// The source information window with its four texts.
void openSourceInformation(SessionServices &services, IWindow *view,
                           const std::array<std::string, 4> &texts);
// The dialog of a program view's command COMMAND (the file list, the
// program views' settings, monitors,
// message queue, exceptions, the profile, its directory and files, the
// environment, the source file path); TEXT is the file list's current file.
// False for a command without a dialog of its own.
bool openViewCommandDialog(SessionServices &services, IWindow *view, unsigned long command,
                           const std::string &text);
