// The script run under gdb, attached to the program under qemu-i386's stub.
#pragma once

#include "stop_script.hpp"
#include "stops.hpp"

#include <string>

namespace dbgdiff {

// PROGRAM runs in FOLDER (its files already there) with ENVIRONMENT (this
// program's when empty); HELPER is gdb_stops.py.
Session_Result<Gdb_Stop> run_under_gdb(const std::string &program, const Stop_Script &script,
                                       const std::string &folder,
                                       const std::vector<std::string> &environment,
                                       const std::string &helper);

} // namespace dbgdiff
