// What a process's breakpoint list asks of its breakpoints window. The
// breakpoints window's own code builds the window and registers the factory
// the list makes it with.
#pragma once

#include <functional>
#include <memory>

class BreakpointList;
class IFont;
class ProfileRecord;

class BreakpointsWindow {
public:
  virtual ~BreakpointsWindow() = default;
  // Restored when minimised, shown and brought forward.
  virtual void showWindow() = 0;

  // ---- Notifications of the process ----
  virtual void setWindowFont(const IFont &font) = 0;
  virtual void saveWindowPlacement() = 0;
  virtual void executionStarting(int hide, int flag) = 0;
  virtual void executionEnded(int show, int value) = 0;
  virtual void saveToProfile() = 0;
};

// Makes LIST's window, from RECORD when one is given.
using BreakpointsWindowFactory = std::function<std::unique_ptr<BreakpointsWindow>(
    BreakpointList &list, const ProfileRecord *record)>;
// The factory of every breakpoint list's window (none: no breakpoints window).
void setBreakpointsWindowFactory(BreakpointsWindowFactory factory);
