// The script run under the engine library, loaded from beside this program
// and driven through its entry points as the window program drives it.
#pragma once

#include "stop_script.hpp"
#include "stops.hpp"

#include <string>

namespace dbgdiff {

// PROGRAM runs in FOLDER (its files already there); WITH_ENVIRONMENT: the
// result holds the emulator's environment, for gdb's side.
Session_Result<Engine_Stop> run_under_engine(const std::string &program, const Stop_Script &script,
                                             const std::string &folder,
                                             bool with_environment = true);

} // namespace dbgdiff
