// RecordingSessionWindows: session windows for the window program's unit
// tests, and the profile windows they give. What the control object has the
// session's windows, model and profile do, and the windows restored records
// open, are written to a list of calls; the questions get what the test set.
#pragma once

#include "control/session_windows.hpp"
#include "profile/profile_windows.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordingSessionWindows : public SessionWindows, public ProfileWindows {
public:
  // The calls go to CALLS, in order, as "name(arguments)": "closeCommandLog()",
  // "closeStorageWindow(5)", "destroyBreakpointsWindow()",
  // "setAllBreakpointsEnabled(1)", "disableAllToolBars()", "updateCommandLog()",
  // "takeChangedBreakpoints(0)", "updateMonitors()", "createDebuggeeProcess(3)",
  // "rebuildThreadList()", "markStoppingThread(7,1)", "restoreProfile()",
  // "handInProfileRecords()", "saveAndWriteProfile()", "saveProfileAtClose()";
  // the windows of restored records: "openStackWindowFromProfile(1)" (the
  // thread), "openRegistersWindowFromProfile(1)", "openLocalsMonitorFromProfile(1)",
  // "openStorageWindowFromProfile(EXPRESSION)", "restoreProgramMonitorFromProfile(2)"
  // (the expressions), "openBreakpointsWindowFromProfile()",
  // "openCommandLogFromProfile()", "openStatusInfoFromProfile()".
  explicit RecordingSessionWindows(std::vector<std::string> &calls) : calls_(&calls) {}

  // ---- What they answer ----
  // Whether the engine still debugs a process after one ended.
  bool processesRemain = false;
  // The program views' breakpoint settings (1 on).
  int autoEntryBreakpoints = 0;
  int deferredBreakpoints = 0;
  // When set, the debuggee model's calls (a new process, the threads that
  // stopped, a stop's mark) are written down and then handed to these.
  SessionWindows *model = nullptr;
  // The record of each code a profile is read as (none: the program's kinds).
  std::function<std::unique_ptr<ProfileRecord>(uint16_t code)> recordKinds;
  // When set, the windows of restored records are opened by these instead of
  // written down.
  ProfileWindows *openers = nullptr;

  void setAllBreakpointsEnabled(unsigned long parameter) override;
  void destroyBreakpointsWindow() override;
  void closeStorageWindow(unsigned long parameter) override;
  void closeCommandLog() override;
  void disableAllToolBars() override;
  void createDebuggeeProcess(unsigned long processId) override;
  void updateCommandLog() override;
  void takeChangedBreakpoints(uint16_t rc) override;
  void updateMonitors() override;
  void rebuildThreadList() override;
  void markStoppingThread(unsigned long threadId, StopMark mark) override;
  void restoreProfile() override;
  void handInProfileRecords() override;
  void saveAndWriteProfile() override;
  void saveProfileAtClose() override;
  bool engineHasProcesses() override { return processesRemain; }
  ProgramViewBreakpointOptions programViewBreakpointOptions() override;
  ProfileWindows &profileWindows() override { return *this; }

  std::unique_ptr<ProfileRecord> makeProfileRecord(uint16_t code) override;
  void openStackWindowFromProfile(DebuggeeThread &thread,
                                  const StackProfileRecord &record) override;
  void openRegistersWindowFromProfile(DebuggeeThread &thread,
                                      const RegistersProfileRecord &record) override;
  void openLocalsMonitorFromProfile(DebuggeeThread &thread,
                                    const MonitorProfileRecord &record) override;
  void openStorageWindowFromProfile(DebuggeeProcess &process,
                                    const StorageProfileRecord &record) override;
  void restoreProgramMonitorFromProfile(DebuggeeProcess &process,
                                        const MonitorProfileRecord &record) override;
  void openBreakpointsWindowFromProfile(DebuggeeProcess &process,
                                        const BreakpointsWindowProfileRecord &record) override;
  void openCommandLogFromProfile(DebuggeeProcess &process,
                                 const CommandLogProfileRecord &record) override;
  void openStatusInfoFromProfile(DebuggeeProcess &process,
                                 const StatusInfoProfileRecord &record) override;

private:
  void record(const std::string &call) { calls_->push_back(call); }

  std::vector<std::string> *calls_;
};
