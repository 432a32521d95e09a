// What a process asks of its monitor expression model: the monitors of its
// program views and its program monitor. The monitor windows' own code
// builds the model and registers the factory the process makes it with on
// first use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class DebuggeeProcess;
class DebuggeeThread;
class DebuggerFrameWindow;
class IWindow;
class PopupMonitorRegistry;
class ProfileRecord;
class ProgramViewRecord;
class ProgramViewWindow;

// Where in a program view an expression is evaluated.
struct MonitorContext {
  uint32_t threadId = 0;
  uint16_t viewNumber = 0;
  uint16_t partId = 0;
  uint32_t fileIndex = 0;
  int32_t line = 0;
};

class MonitorTree {
public:
  virtual ~MonitorTree() = default;
  // Each opens a monitor of EXPRESSION and answers non-zero when it did; all
  // refuse (0) while a toolkit request is outstanding.
  virtual int openPopupMonitor(const std::string &expression, const MonitorContext &context,
                               IWindow *owner, PopupMonitorRegistry &registry) = 0;
  // Into VIEW's own monitor window, made when it has none.
  virtual int openViewMonitor(const std::string &expression, const MonitorContext &context,
                              IWindow *owner, ProgramViewWindow &view) = 0;
  virtual int openProgramMonitor(const std::string &expression, const MonitorContext &context,
                                 IWindow *owner) = 0;
  // VIEW (and its pop-up registry) is going: nothing may be placed there.
  virtual void forgetView(ProgramViewWindow &) {}
  // VIEW was built from RECORD: its own monitor, then its pop-ups, come
  // back in record order.
  virtual void restoreViewMonitors(ProgramViewWindow &, const ProgramViewRecord &) {}
  // The program monitor made from RECORD, its saved monitors opened again
  // into it.
  virtual void restoreProgramMonitor(const ProfileRecord &) {}
  // Execution resumes: the pop-ups that close on a run close their monitors.
  virtual void closeRunPopups() {}
  // A thread stopped in another part than before: the pop-ups that close
  // then do so once no request is outstanding.
  virtual void schedulePartPopupsClose() {}

  // ---- The monitor windows the process and its threads reach ----
  // The process's program monitor and THREAD's local-variables monitor, when
  // they exist (none is made).
  virtual DebuggerFrameWindow *existingProgramMonitor() { return nullptr; }
  virtual DebuggerFrameWindow *existingLocalsMonitor(DebuggeeThread &) { return nullptr; }
  // The user's local-variables command: THREAD's window, opened in the
  // engine when new, brought forward.
  virtual void showLocalsMonitor(DebuggeeThread &) {}
  // THREAD goes: its windows go with it.
  virtual void threadEnded(DebuggeeThread &) {}
};

using MonitorTreeFactory = std::function<std::unique_ptr<MonitorTree>(DebuggeeProcess &process)>;
// The factory of every process's monitor expression model (none: no
// monitors).
void setMonitorTreeFactory(MonitorTreeFactory factory);
