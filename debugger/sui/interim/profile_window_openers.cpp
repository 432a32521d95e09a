// Least bodies until the stack, storage, local-variables monitor, command
// log and status-information windows can be made from a profile record:
// those windows are not opened again.
#include "profile_window_openers.hpp"

void openStackWindowFromProfile(DebuggeeThread &, const StackProfileRecord &) {}
void openLocalsMonitorFromProfile(DebuggeeThread &, const MonitorProfileRecord &) {}
void openStorageWindowFromProfile(DebuggeeProcess &, const StorageProfileRecord &) {}
void openCommandLogFromProfile(DebuggeeProcess &, const CommandLogProfileRecord &) {}
void openStatusInfoFromProfile(DebuggeeProcess &, const StatusInfoProfileRecord &) {}
