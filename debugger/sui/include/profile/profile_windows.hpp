// ProfileWindows: the record kinds a profile file can hold and the windows a
// restored record opens. The program's are programProfileWindows(); the
// session services give the ones a session's records are read and restored
// with.
#pragma once

#include <cstdint>
#include <memory>

class BreakpointsWindowProfileRecord;
class CommandLogProfileRecord;
class DebuggeeProcess;
class DebuggeeThread;
class MonitorProfileRecord;
class ProfileRecord;
class RegistersProfileRecord;
class StackProfileRecord;
class StatusInfoProfileRecord;
class StorageProfileRecord;

class ProfileWindows {
public:
  virtual ~ProfileWindows() = default;

  // A record of CODE with its default contents, for the reader to fill; none
  // when no record kind of that code is known.
  virtual std::unique_ptr<ProfileRecord> makeProfileRecord(uint16_t code) = 0;

  // ---- The windows of a restored profile (profile_window_openers.hpp) ----
  virtual void openStackWindowFromProfile(DebuggeeThread &thread,
                                          const StackProfileRecord &record) = 0;
  virtual void openRegistersWindowFromProfile(DebuggeeThread &thread,
                                              const RegistersProfileRecord &record) = 0;
  virtual void openLocalsMonitorFromProfile(DebuggeeThread &thread,
                                            const MonitorProfileRecord &record) = 0;
  virtual void openStorageWindowFromProfile(DebuggeeProcess &process,
                                            const StorageProfileRecord &record) = 0;
  virtual void restoreProgramMonitorFromProfile(DebuggeeProcess &process,
                                                const MonitorProfileRecord &record) = 0;
  virtual void openBreakpointsWindowFromProfile(DebuggeeProcess &process,
                                                const BreakpointsWindowProfileRecord &record) = 0;
  virtual void openCommandLogFromProfile(DebuggeeProcess &process,
                                         const CommandLogProfileRecord &record) = 0;
  virtual void openStatusInfoFromProfile(DebuggeeProcess &process,
                                         const StatusInfoProfileRecord &record) = 0;
};

// The program's record kinds (makeProfileRecord) and the windows' own openers.
ProfileWindows &programProfileWindows();
