// The command log and status-information windows of a restored profile,
// opened by their own code with the record's settings.
#include "model/debuggee_process.hpp"
#include "profile/profile_window_openers.hpp"
#include "profile/window_profile_records.hpp"
#include "windows/command_log_manager.hpp"

void openCommandLogFromProfile(DebuggeeProcess &process, const CommandLogProfileRecord &record) {
  if (CommandLogManager *log = process.commandLog())
    log->openWindowFromProfile(record.windowSettings);
}

void openStatusInfoFromProfile(DebuggeeProcess &process, const StatusInfoProfileRecord &record) {
  process.restoreStatusInformation(record.windowSettings);
}
