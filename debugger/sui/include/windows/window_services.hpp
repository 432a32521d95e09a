// What the control object's events ask of the breakpoint, storage and
// command-log windows of the current process, the process of SERVICES's
// application.
#pragma once

#include <cstdint>

class SessionServices;

// Enables every breakpoint when PARAMETER is 0, else disables them.
void setAllBreakpointsEnabled(SessionServices &services, unsigned long parameter);
void destroyBreakpointsWindow(SessionServices &services);
void closeStorageWindow(SessionServices &services, unsigned long parameter);
void closeCommandLog(SessionServices &services);

// Every registered window that has a tool bar disables it.
void disableAllToolBars(SessionServices &services);

// What a reply asks of the current process and its parts.
enum class StopMark { exception, reason15, reason16 };
void createDebuggeeProcess(SessionServices &services, unsigned long processId);
void updateCommandLog(SessionServices &services);
void takeChangedBreakpoints(SessionServices &services, uint16_t rc);
void updateMonitors(SessionServices &services);
void rebuildThreadList(SessionServices &services);
// The current process's windows and breakpoints hand in their records.
void handInProfileRecords();
// The profile of the records handed in is written.
void saveAndWriteProfile();
void restoreProfile(SessionServices &services);
void markStoppingThread(SessionServices &services, unsigned long threadId, StopMark mark);
// At the close: the current process takes its window-set settings, every
// window and the breakpoint list hand in their profile records with the
// session window's, and the profile is written.
void saveProfileAtClose();
// Whether the engine still debugs a process after one ended.
bool engineHasProcesses(SessionServices &services);
