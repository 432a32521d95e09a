// What the last build of a project made from one of its files.
#pragma once

#include <istring.hpp>

#include <string>
#include <vector>

// Removes what the last build of the project PROJECTFILE made from SOURCE alone (a source's
// object and its list of headers), as SOURCE is deleted: no later build links it. The files
// removed, in full, with "/".
std::vector<std::string> IphRemoveMadeFrom(const IString &projectFile, const IString &source);
