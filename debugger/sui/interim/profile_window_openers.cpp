// Least bodies until the command
// log and status-information windows can be made from a profile record:
// those windows are not opened again.
#include "profile_window_openers.hpp"

void openCommandLogFromProfile(DebuggeeProcess &, const CommandLogProfileRecord &) {}
void openStatusInfoFromProfile(DebuggeeProcess &, const StatusInfoProfileRecord &) {}
