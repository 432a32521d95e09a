// The dialogs a program view opens through the dialog manager: the go-to-line
// entry and the source file name prompt.
#pragma once

#include <array>
#include <string>

class IWindow;
class SourceFileRenamer;

// The go-to-line dialog over VIEW, its field starting with INITIAL.
void openGoToLineDialog(IWindow *view, const std::string &initial);
// Asks for the name under which the source file NAME is to be read: false
// when no answer came back; otherwise CANCELLED, and on OK the entered name
// in NAME.
bool promptForSourceFileName(IWindow *view, std::string &name, bool &cancelled);
// The view file name dialog over VIEW, renaming through RENAMER.
void openViewFileNameDialog(IWindow *view, SourceFileRenamer &renamer, const std::string &name);
// The source information window with its four texts.
void openSourceInformation(IWindow *view, const std::array<std::string, 4> &texts);
