// Least bodies of the session start, reply processing, run control and the
// parts the control object owns, until their own issues build them.
#include "control_object.hpp"
#include "engine_tk.hpp"
#include "neighbour_tks.hpp"
#include "session_control_window.hpp"
#include "session_parts.hpp"
#include "window_services.hpp"

void setAllBreakpointsEnabled(unsigned long) {}
void destroyBreakpointsWindow() {}
void closeStorageWindow(unsigned long) {}
void closeCommandLog() {}

ProgramViewBreakpointOptions programViewBreakpointOptions() { return {}; }

void disableAllToolBars() {}
bool engineHasProcesses() { return false; }
