// DebuggeeProcess: the window program's model of one process under debug:
// its threads, modules and parts and view kinds. It is made on the heap for
// the Application, adds itself (Application::addProcess) when made and
// removes itself when destroyed; the Application destroys the processes it
// still holds.
#pragma once

#include "bindings/module_part_tks.hpp"
#include "bindings/neighbour_tks.hpp"
#include "bindings/thread_tk.hpp"
#include "profile/profile_manager.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Application;
class SessionServices;
class BreakpointList;
class CommandLogManager;
class MonitorTree;
class ProfileRecord;
class StatusInfoSettings;
class StatusInfoWindow;
class StorageWindowManager;
class DebuggeeModule;
class DebuggeePart;
class DebuggeeThread;
class IFont;
class IMenu;
class IWindow;
class ViewKind;

// Makes PROCESS's breakpoint list; the breakpoint list's own code registers
// it (none: the processes keep no breakpoints).
using BreakpointListFactory =
    std::function<std::unique_ptr<BreakpointList>(DebuggeeProcess &process)>;
void setBreakpointListFactory(BreakpointListFactory factory);

class DebuggeeProcess : public ProfileManager {
public:
  // Registers with APPLICATION, loads the view kinds and, when the start-up
  // settings ask for it, reads the program's profile.
  DebuggeeProcess(Application &application, int32_t processId);
  ~DebuggeeProcess() override;

  virtual int32_t processId() const { return processId_; }
  // The thread the latest stop named.
  virtual uint32_t currentThreadId() const { return lastStopThread_; }
  // The process's thread THREADID, or null.
  virtual DebuggeeThread *findThread(uint32_t threadId);
  const std::string &programName() const { return programName_; }
  // What the process, its threads and windows ask of the session: its
  // Application's, and for a process without one, a session that has ended.
  SessionServices &services() const;

  // ---- Passed on to the process's windows and threads ----
  virtual void setWindowFont(const IFont &font);
  // The stop thread of the latest reply.
  virtual void setCurrentThread(uint32_t threadId);
  virtual void runAllThreads(unsigned long value);
  virtual void applyExceptionChoice(unsigned eventNumber);
  // After the breakpoint list took a change: every view repaints its marks.
  virtual void breakpointsChanged();
  virtual void savePositions();
  virtual void showRunningDisplay(int windowOption);
  virtual void beginExecution(int windowOption, int runFlag);
  virtual void endExecution(int windowOption, int runningFlag);
  virtual void storageChanged();
  virtual void registersChanged();
  // The stack change list: each entry goes to its thread; an id without a
  // thread is fatal ("Process.3").
  virtual void stacksChanged();
  // The thread change list: threads ended, new and changed.
  virtual void threadsChanged();
  // After a stop: every thread the change list names shows where it is.
  void showStoppedThreads();
  // The starts and ends of threads the thread changes told since this was
  // last asked ("Thread 2 ended. Thread 3 started."), ended ones first; with
  // PROGRAMENDED every thread still held ends with the program. The first
  // thread's start and end are the program's own and are not told; empty
  // when nothing else changed.
  std::string threadEventsText(bool programEnded);
  // Whether a stop of THREADID is to name its thread: the program has more
  // than its first thread, or THREADID is another.
  bool namesThreads(uint32_t threadId) const;

  uint32_t lastStopThread() const { return lastStopThread_; }
  uint32_t previousStopThread() const { return previousStopThread_; }

  // ---- Threads ----
  // Adding an id that is held already changes nothing (THREAD goes).
  void addThread(std::unique_ptr<DebuggeeThread> thread);
  void removeThread(uint32_t threadId);
  const std::map<uint32_t, std::unique_ptr<DebuggeeThread>> &threads() const { return threads_; }

  // ---- Modules and parts ----
  void addModule(DebuggeeModule &module);
  void removeModuleEntry(uint32_t moduleId);
  DebuggeeModule *findModule(uint32_t moduleId) const;
  // The module of MODULEID, made when the process has none.
  DebuggeeModule &moduleFor(uint32_t moduleId);
  // The part of PARTID, made (with its module) when missing.
  DebuggeePart &partFor(uint16_t partId);
  // The part named so; the toolkit's code (and PART null) when either name
  // is unknown.
  uint16_t findPartByNames(const std::string &moduleName, const std::string &partName,
                           DebuggeePart *&part);
  // Removes and destroys the process's module MODULEID, if it has one.
  virtual void removeModule(uint32_t moduleId);
  // The part's module (found through ModuleTK::partModule) removes and
  // destroys part PARTID, if the process has that module.
  virtual void removePart(uint16_t partId);
  size_t moduleCount() const { return modules_.size(); }

  // ---- Entries ----
  enum EntryLookup : int {
    entryFound = 0,
    entryNotChosen = 1,
    entryNameMissing = 2,
    entryNotInPart = 3,
    entryNotFound = 4
  };
  // The entry called NAME (surrounding blanks removed), in PARTID or
  // anywhere for 0; several hits go to the chooser.
  int findEntry(const std::string &name, uint32_t &entryId, bool requireDebugInfo, int searchFlag,
                int chooserFlag, uint16_t partId);
  // The entry selection dialog over PARTID's entries or the search's hits:
  // 0 confirmed, 1 not.
  int chooseEntry(IWindow *owner, int flags, uint16_t partId, const std::string &name,
                  uint32_t search, uint32_t &entryId);

  // ---- View kinds ----
  void loadViewKinds();
  void addViewKind(std::unique_ptr<ViewKind> kind);
  // The kind of VIEWNUMBER; for -1 or an unknown number the lowest-ordered.
  ViewKind *findViewKind(int viewNumber) const;
  // The kind at ORDER; none is fatal ("B1.1").
  ViewKind *viewKindAt(int32_t order) const;
  // The kind after ORDER, round to the first.
  ViewKind *nextViewKind(int32_t order) const;
  // The view number of the first kind called NAME, -1 when none is.
  int viewNumberByName(const std::string &name) const;
  size_t viewKindCount() const { return viewKinds_.size(); }
  // One item a kind, in view number order: "&N. name", command 2905 + N,
  // into submenu PLACE.
  void addViewMenuItems(IMenu &menu, unsigned long place) const;
  // The kinds by their place in the view order (the count is shared by all
  // processes, so a second process's places do not start at 0).
  std::vector<ViewKind *> viewKindsInOrder() const;

  // ---- Breakpoints ----
  // The process's breakpoint list, made by the registered factory on first
  // use (none without one).
  BreakpointList *breakpointList();
  bool hasBreakpointList() const { return breakpointList_ != nullptr; }
  // Every breakpoint goes once the user confirms.
  void deleteAllBreakpoints(IWindow *owner);
  // The breakpoint list's window, opened (from RECORD) or shown.
  void openBreakpointsWindow(const ProfileRecord *record);
  void showBreakpointsWindow(IWindow *owner = nullptr);

  // ---- Status information ----
  // Made with ARGUMENT when the process has none, then shown.
  void showStatusInformation(int argument);
  // A restored profile's window: made with SETTINGS when the process has
  // none, then shown.
  void restoreStatusInformation(const StatusInfoSettings &settings);
  StatusInfoWindow *statusInfoWindow() const { return statusInfoWindow_.get(); }
  // The window is going by itself: forgotten, not destroyed.
  void clearStatusInfoWindow();

  // ---- Monitors ----
  // The monitor expression model, made on first use (null without a
  // factory).
  MonitorTree *monitorTree();
  bool hasMonitorTree() const { return monitorTree_ != nullptr; }

  // ---- Storage windows ----
  // The storage manager, made on first use (null without a factory).
  StorageWindowManager *storageManager();
  void openStorageWindow(const std::string &expression);

  // ---- Command log ----
  // The command log manager, made on first use (null without a factory).
  CommandLogManager *commandLog();
  void openCommandLog(int argument);
  // Reply bit 17: the command log window closes, opens or takes new lines.
  void updateCommandLog();

  // ---- Profile ----
  // Whether the process settings keep the records of one kind of window.
  bool savesStackWindow() const { return saves(0x001); }
  bool savesSessionWindow() const { return saves(0x002); }
  bool savesStorageWindows() const { return saves(0x004); }
  bool savesWindowRecords() const { return saves(0x008); }
  bool savesRegistersWindows() const { return saves(0x010); }
  bool savesProgramViews() const { return saves(0x020); }
  bool savesBreakpoints() const { return saves(0x040); }
  bool savesBreakpointsWindow() const { return saves(0x080); }
  bool savesCommandLog() const { return saves(0x100); }
  bool savesStatusInfoWindow() const { return saves(0x200); }
  void refreshComponentSettings();
  // The windows of the process hand in their profile records (the session
  // window's when the process settings keep it), ready for writeProfile.
  void saveToProfile();

protected:
  // A process of the Application's own tests: it holds nothing of the
  // engine's and registers nowhere; it asks SERVICES, or a session that has
  // ended.
  DebuggeeProcess();
  explicit DebuggeeProcess(SessionServices &services);

private:
  bool saves(uint32_t bit) const;

  PartTK partTK_;
  ModuleTK moduleTK_;
  ThreadTK threadTK_;
  ProcessTK processTK_;
  Application *application_ = nullptr;
  SessionServices *services_ = nullptr;
  int32_t processId_ = 0;
  std::string programName_;
  uint32_t lastStopThread_ = 0;
  uint32_t previousStopThread_ = 0;
  uint32_t firstThread_ = 0; // the first thread the process held: the program's own
  std::vector<uint32_t> startedUntold_, endedUntold_;
  std::map<uint32_t, DebuggeeModule *> modules_;
  std::map<uint32_t, std::unique_ptr<DebuggeeThread>> threads_;
  std::map<uint16_t, std::unique_ptr<ViewKind>> viewKinds_;
  // The process settings' components, or none.
  std::unique_ptr<BreakpointList> breakpointList_;
  std::unique_ptr<MonitorTree> monitorTree_;
  std::unique_ptr<StorageWindowManager> storageManager_;
  std::unique_ptr<CommandLogManager> commandLog_;
  std::unique_ptr<StatusInfoWindow> statusInfoWindow_;
  bool hasComponentSettings_ = false;
  uint32_t componentMask_ = 0;
};
