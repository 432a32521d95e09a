// What the control object's events ask of the breakpoint, stack, storage
// and command-log windows of the current process.
#pragma once

// Enables every breakpoint when PARAMETER is 0, else disables them.
void setAllBreakpointsEnabled(unsigned long parameter);
void destroyBreakpointsWindow();
void closeStackWindow(unsigned long parameter);
void closeStorageWindow(unsigned long parameter);
void closeCommandLog();
