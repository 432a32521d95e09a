// SessionWindows: what the control object's events, replies, closing and
// session start have the session's windows, its debuggee model and its
// profile do. The control object makes its own over itself; a test hands in
// one that records the calls.
#pragma once

#include <cstdint>

class ProfileWindows;
enum class StopMark;
struct ProgramViewBreakpointOptions;

class SessionWindows {
public:
  virtual ~SessionWindows() = default;

  // ---- The events' windows of the current process ----
  // Enables every breakpoint when PARAMETER is 0, else disables them.
  virtual void setAllBreakpointsEnabled(unsigned long parameter) = 0;
  virtual void destroyBreakpointsWindow() = 0;
  virtual void closeStorageWindow(unsigned long parameter) = 0;
  virtual void closeCommandLog() = 0;
  // Every registered window that has a tool bar disables it.
  virtual void disableAllToolBars() = 0;

  // ---- What a reply asks of the current process and its parts ----
  virtual void createDebuggeeProcess(unsigned long processId) = 0;
  virtual void updateCommandLog() = 0;
  virtual void takeChangedBreakpoints(uint16_t rc) = 0;
  virtual void updateMonitors() = 0;
  virtual void rebuildThreadList() = 0;
  virtual void markStoppingThread(unsigned long threadId, StopMark mark) = 0;

  // ---- The profile ----
  // The current program's profile is restored.
  virtual void restoreProfile() = 0;
  // The current process's windows and breakpoints hand in their records.
  virtual void handInProfileRecords() = 0;
  // The profile of the records handed in is written.
  virtual void saveAndWriteProfile() = 0;
  // At the close: the current process takes its window-set settings, every
  // window and the breakpoint list hand in their profile records with the
  // session window's, and the profile is written.
  virtual void saveProfileAtClose() = 0;
  // The record kinds the session's profiles are read as and the windows
  // their records open.
  virtual ProfileWindows &profileWindows() = 0;

  // ---- Questions ----
  // Whether the engine still debugs a process after one ended.
  virtual bool engineHasProcesses() = 0;
  // The engine's two breakpoint options as the program-view settings keep them.
  virtual ProgramViewBreakpointOptions programViewBreakpointOptions() = 0;
};
