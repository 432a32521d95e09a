// The windows a restored record opens, recorded with the record's thread or
// expression.
#include "debuggee_thread.hpp"
#include "neighbour_fakes.hpp"
#include "profile/monitor_profile_record.hpp"
#include "profile/profile_window_openers.hpp"
#include "profile/window_profile_records.hpp"

#include <string>

using fakes::record;

void openStackWindowFromProfile(DebuggeeThread &thread, const StackProfileRecord &) {
  record("openStackWindowFromProfile(" + std::to_string(thread.threadId()) + ")");
}
void openRegistersWindowFromProfile(DebuggeeThread &thread, const RegistersProfileRecord &) {
  record("openRegistersWindowFromProfile(" + std::to_string(thread.threadId()) + ")");
}
void openLocalsMonitorFromProfile(DebuggeeThread &thread, const MonitorProfileRecord &) {
  record("openLocalsMonitorFromProfile(" + std::to_string(thread.threadId()) + ")");
}
void openStorageWindowFromProfile(DebuggeeProcess &, const StorageProfileRecord &r) {
  record("openStorageWindowFromProfile(" + r.expressionText() + ")");
}
void restoreProgramMonitorFromProfile(DebuggeeProcess &, const MonitorProfileRecord &r) {
  record("restoreProgramMonitorFromProfile(" + std::to_string(r.entries().size()) + ")");
}
void openBreakpointsWindowFromProfile(DebuggeeProcess &, const BreakpointsWindowProfileRecord &) {
  record("openBreakpointsWindowFromProfile()");
}
void openCommandLogFromProfile(DebuggeeProcess &, const CommandLogProfileRecord &) {
  record("openCommandLogFromProfile()");
}
void openStatusInfoFromProfile(DebuggeeProcess &, const StatusInfoProfileRecord &) {
  record("openStatusInfoFromProfile()");
}
