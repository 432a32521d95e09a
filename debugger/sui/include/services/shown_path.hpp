// The name of a file as a person sees it.
#pragma once

#include <string>

// NAME as the file system has it (the engine's canonical form is upper case,
// with '\' between the parts): the existing file's own name, or NAME itself
// when there is none.
std::string shownPath(const std::string &name);
