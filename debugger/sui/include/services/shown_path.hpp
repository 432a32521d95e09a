// The name of a file as a person sees it.
#pragma once

#include <functional>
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

// A part's NAME as the file system has it: a part without source, which the
// engine names after its module and number ("MODULE:N"), with the module
// shown as shownModuleName shows it (PATH gives the module's other name,
// asked for only then); any other part's name as the engine gives it (a
// source part is named by its file's path as the compiler had it).
std::string shownPartName(const std::string &name, const std::string &module,
                          const std::function<std::string()> &path);
