// What VYNAPREP shares with VYNAGAPI: the open database and the trace file.
#pragma once

#include <string>

struct sqlite3;

namespace vyn {

// The database the last connection call opened; null when none is open.
__attribute__((visibility("default"))) sqlite3 *database();
// One line to the file VYNTRACE names, when it is set.
__attribute__((visibility("default"))) void trace(const std::string &line);

} // namespace vyn
