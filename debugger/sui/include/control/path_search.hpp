// Finding a file along the folders of a path-list environment variable.
#pragma once

#include <string>

// Whether NAME is a file in one of the folders VARIABLE lists (separated by
// ':' or ';'); false when the variable is not set.
bool foundOnPath(const char *variable, const std::string &name);
