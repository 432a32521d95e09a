// The windows a restored profile opens again, each from its record. Every
// one belongs to its window's own code; the records ask the session's
// profile windows (profile_windows.hpp), whose program's ones call these.
#pragma once

class BreakpointsWindowProfileRecord;
class CommandLogProfileRecord;
class DebuggeeProcess;
class DebuggeeThread;
class MonitorProfileRecord;
class RegistersProfileRecord;
class StackProfileRecord;
class StatusInfoProfileRecord;
class StorageProfileRecord;

// The thread's stack window with the record's settings and window state.
void openStackWindowFromProfile(DebuggeeThread &thread, const StackProfileRecord &record);
// The thread's registers window, unless it has one.
void openRegistersWindowFromProfile(DebuggeeThread &thread, const RegistersProfileRecord &record);
// The thread's local-variables monitor, unless it has one.
void openLocalsMonitorFromProfile(DebuggeeThread &thread, const MonitorProfileRecord &record);
// A storage window of the process: settings, window state, expression and,
// for storage kind 0, its program location.
void openStorageWindowFromProfile(DebuggeeProcess &process, const StorageProfileRecord &record);
// The process's program monitor, its expressions monitored again.
void restoreProgramMonitorFromProfile(DebuggeeProcess &process, const MonitorProfileRecord &record);
void openBreakpointsWindowFromProfile(DebuggeeProcess &process,
                                      const BreakpointsWindowProfileRecord &record);
void openCommandLogFromProfile(DebuggeeProcess &process, const CommandLogProfileRecord &record);
// Made from the record when the process has none, then shown.
void openStatusInfoFromProfile(DebuggeeProcess &process, const StatusInfoProfileRecord &record);
