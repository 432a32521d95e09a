// What the control object's own session windows (session_windows.hpp) ask
// of the breakpoint, storage and command-log windows of the current process,
// the process of SERVICES's application, and of its model.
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
void restoreProfile(SessionServices &services);
void markStoppingThread(SessionServices &services, unsigned long threadId, StopMark mark);
// Whether the engine still debugs a process after one ended.
bool engineHasProcesses(SessionServices &services);
