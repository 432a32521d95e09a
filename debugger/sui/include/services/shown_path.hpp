// The name of a file as a person sees it.
#pragma once

#include <string>

// NAME as the file system has it (the engine's canonical form is upper case,
// with '\' between the parts): the existing file's own name, or NAME itself
// when there is none.
std::string shownPath(const std::string &name);

// A module's NAME as the file system has it: NAME's own file when it is a
// path; else, when NAME is the file name of the module's other name PATH
// (alone or before an extension, in the engine's upper case), as that file
// is named on disk; NAME itself otherwise.
std::string shownModuleName(const std::string &name, const std::string &path);
