// RecordingSessionWindows: session windows for the window program's unit
// tests. What the control object has the session's windows, model and
// profile do is written to a list of calls; its questions get what the test
// set.
#pragma once

#include "session_windows.hpp"

#include <cstdint>
#include <string>
#include <vector>

class RecordingSessionWindows : public SessionWindows {
public:
  // The calls go to CALLS, in order, as "name(arguments)": "closeCommandLog()",
  // "closeStorageWindow(5)", "destroyBreakpointsWindow()",
  // "setAllBreakpointsEnabled(1)", "disableAllToolBars()", "updateCommandLog()",
  // "takeChangedBreakpoints(0)", "updateMonitors()", "createDebuggeeProcess(3)",
  // "rebuildThreadList()", "markStoppingThread(7,1)", "restoreProfile()",
  // "handInProfileRecords()", "saveAndWriteProfile()", "saveProfileAtClose()".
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

private:
  void record(const std::string &call) { calls_->push_back(call); }

  std::vector<std::string> *calls_;
};
