// Path rules of the front end's include search (Windows form: `\` and drive letters).
#pragma once

#include <string>

// Removes `.\` and `dir\..\` steps in place, after an optional drive.
void feNormalizePath(std::string &path);
// Directory of a source path: the text before its last separator (kept when it is the first
// character or follows ':'), "X:" for a drive without a separator, ".\" otherwise.
std::string feSourceDirectory(const std::string &source);
// Gives a path starting with `\` or `/` the current drive DRIVE ("x") in front.
std::string feWithDrive(const std::string &path, char drive);
// The precompiled-header file name for DIR.
std::string fePrecompiledName(const std::string &dir);
