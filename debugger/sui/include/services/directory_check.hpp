// Whether the debugger can keep its files in a directory.
#pragma once

#include <string>

class IWindow;

// Answers whether a file can be created in DIRECTORY. A text with two
// separators in a row, other than at its start (a network path), is refused
// without touching the disk. A missing trailing separator is appended to the
// caller's text, so what is handed on names the directory the same way.
// DIALOG is the window that asks.
bool checkDirectoryWritable(IWindow *dialog, std::string &directory);
