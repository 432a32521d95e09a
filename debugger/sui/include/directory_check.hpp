// Whether the debugger can keep its files in a directory.
#pragma once

#include <string>

class IWindow;

// Answers whether files can be created in DIRECTORY (a trailing separator
// is optional); DIALOG is the window that asks.
bool checkDirectoryWritable(IWindow *dialog, const std::string &directory);
