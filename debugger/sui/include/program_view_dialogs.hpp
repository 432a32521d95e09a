// The dialogs a program view opens through the dialog manager: the go-to-line
// entry and the source file name prompt.
#pragma once

#include <string>

class IWindow;

// The go-to-line dialog over VIEW, its field starting with INITIAL.
void openGoToLineDialog(IWindow *view, const std::string &initial);
// Asks for the name under which the source file NAME is to be read: false
// when no answer came back; otherwise CANCELLED, and on OK the entered name
// in NAME.
bool promptForSourceFileName(IWindow *view, std::string &name, bool &cancelled);
