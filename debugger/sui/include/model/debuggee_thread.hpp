// DebuggeeThread: one thread of a debuggee process: where it stopped, its
// state, the marks a stop leaves, and the requests it makes.
#pragma once

#include "bindings/module_part_tks.hpp"
#include "bindings/thread_tk.hpp"
#include "bindings/view_locations.hpp"
#include "model/thread_reg_hook.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class DebuggeeProcess;
class DebuggeePart;
class DebuggeeThread;
class DebuggerFrameWindow;
class IFont;
class PartViewSet;
class ProfileRecord;
class ProgramView;
class ProgramViewRecord;
class RegistersWindowSettings;

// The stack manager of a thread (built with the stack window); it registers
// itself with its thread.
class StackProfileRecord;

class ThreadStackManager {
public:
  virtual ~ThreadStackManager() = default;
  virtual void takeStackChange(uint32_t entryCount, uint32_t firstEntry, uint32_t flags) = 0;
  // Opens the stack window, or brings it forward.
  virtual void openStackWindow() = 0;
  // Opens the stack window with a saved window's settings and frame state,
  // unless the thread has one.
  virtual void openStackWindowFromRecord(const StackProfileRecord &) {}

  // ---- Notifications of the thread ----
  virtual void setWindowFont(const IFont &font) = 0;
  virtual void saveWindowPlacement() = 0;
  virtual void executionStarting(int hide, int flag) = 0;
  virtual void executionEnded(int show, int value) = 0;
  virtual void saveToProfile() = 0;
};

// Makes THREAD's stack manager; the stack window's own code registers it
// (none: the threads have no stack window).
using ThreadStackManagerFactory =
    std::function<std::unique_ptr<ThreadStackManager>(DebuggeeThread &thread)>;
void setThreadStackManagerFactory(ThreadStackManagerFactory factory);

// Makes THREAD's registers hook; the registers window's own code registers it
// (none: the threads have no registers).
using ThreadRegHookFactory = std::function<std::unique_ptr<ThreadRegHook>(DebuggeeThread &thread)>;
void setThreadRegHookFactory(ThreadRegHookFactory factory);

class DebuggeeThread {
public:
  // Adds itself to PROCESS, learns where it stopped (without asking the
  // engine) and reads its state.
  DebuggeeThread(DebuggeeProcess &process, uint32_t threadId);
  ~DebuggeeThread();
  DebuggeeThread(const DebuggeeThread &) = delete;
  DebuggeeThread &operator=(const DebuggeeThread &) = delete;

  DebuggeeProcess &process() const { return process_; }
  uint32_t threadId() const { return threadId_; }
  uint16_t stopPart() const { return stopPart_; }
  uint16_t previousStopPart() const { return previousStopPart_; }
  const std::map<uint16_t, ThreadViewLocation> &locationCache() const { return locationCache_; }
  // Frozen: enabled state not 0, or execution state 2.
  bool isFrozen() const { return state1 != 0 || state2 == 2; }

  // After the thread change list reported the thread changed.
  void update();
  // The thread's part of the reaction to a stop.
  void showStopLocation();
  // Asks the engine for the stop part when it is not known yet, then shows
  // that part.
  void showCurrentLocation();
  // Where the thread stopped, as a person reads it: the line and file of
  // the first view kind that knows a line there ("line 7 of second.c"), the
  // part's name when none does; empty without a stop part.
  std::string stopPlace();
  // The source line the thread stopped at (of the first view kind); 0 when
  // it knows none there.
  uint32_t stopLine();
  // Opens (or reuses) a view of PARTID and positions it from CACHE.
  void showPartInView(uint16_t partId, const std::map<uint16_t, ThreadViewLocation> *cache);
  // A view of PARTID's ENTRYID in VIEWNUMBER (-1: the set chooses).
  void showEntry(uint16_t partId, uint32_t entryId, int viewNumber);
  // A view of VIEWNUMBER of PARTID at FILEINDEX and LINE.
  void showLocation(uint16_t partId, uint32_t fileIndex, uint32_t line, uint16_t viewNumber);
  // A view of PARTID, of the kind its set chooses.
  void showPart(uint16_t partId);
  // The view a saved record names, opened again (none when its part or
  // kind is not known now).
  ProgramView *openViewFromRecord(const ProgramViewRecord &record);

  // ---- Requests ----
  void requestStep(uint16_t viewNumber, int kind);
  void stepKind2(uint16_t viewNumber) { requestStep(viewNumber, 2); }
  void stepKind3(uint16_t viewNumber) { requestStep(viewNumber, 3); }
  void stepKind1(uint16_t viewNumber) { requestStep(viewNumber, 1); }
  void stepKind4(uint16_t viewNumber) { requestStep(viewNumber, 4); }
  // Posts the run to the location that VIEW gives.
  void runToLocation(const RunToLocationSource &view);
  void jumpToLocation(uint16_t partId, uint32_t fileIndex, uint16_t viewNumber, uint32_t line);
  void setThawed(bool thawed);
  void runOn(unsigned long kind);
  void continueAfterException(unsigned eventNumber);

  // ---- Windows of the thread ----
  // The set that shows PART, made when there is none.
  PartViewSet &viewSetFor(DebuggeePart &part);
  PartViewSet *viewSet(uint16_t partId) const;
  void dropViewSet(uint16_t partId);
  const std::map<uint16_t, std::unique_ptr<PartViewSet>> &viewSets() const { return viewSets_; }
  void setStackManager(ThreadStackManager *manager);
  void clearStackManager() { stackManager_ = nullptr; }
  ThreadStackManager *stackManager() const { return stackManager_; }
  // The stack manager, made by the registered factory when there is none.
  ThreadStackManager *madeStackManager();
  void updateStack(uint32_t entryCount, uint32_t firstEntry, uint32_t flags);
  // The thread's registers hook, made by the registered factory on first
  // use (none without one).
  ThreadRegHook *registerHook();
  // When there is no registers window, opens the registers (RECORD's groups,
  // or the session's); a failed open discards a window built meanwhile.
  ThreadRegistersWindow *openRegistersWindow(RegistersWindowSettings *record);
  // Opens the registers window when needed and brings it forward.
  void showRegistersWindow();
  // A second window is the fatal "THREAD 1.1".
  void setRegistersWindow(ThreadRegistersWindow *window);
  void clearRegistersWindow() { registersWindow_ = nullptr; }
  ThreadRegistersWindow *registersWindow() const { return registersWindow_; }
  // The stack window, through the stack manager (made on first use).
  void showStack();
  // The local-variables monitor, opened when new and brought forward.
  void showLocalsMonitor();

  // ---- Notifications of the process ----
  void setWindowFont(const IFont &font);
  void saveWindowPlacements();
  // The stack and registers windows and every program view hand in their
  // profile records.
  void saveWindowsToProfile();
  void executionStarting(int hide, int flag);
  void executionEnded(int show, int value);

  uint8_t state1 = 0, state2 = 0;
  uint32_t infoWord1 = 0, infoWord2 = 0;
  uint32_t exceptionPending = 0;
  uint32_t stopReason15Mark = 0, stopReason16Mark = 0;

private:
  // The stop location of the first view kind that knows a line there, and
  // that kind's place in the view order; none without one.
  const ThreadViewLocation *stopLocation(size_t &kindIndex);
  void readInfo();

  PartTK partTK_;
  ThreadTK threadTK_;
  DebuggeeProcess &process_;
  const uint32_t threadId_;
  uint16_t stopPart_ = 0;
  uint16_t previousStopPart_ = 0;
  std::map<uint16_t, ThreadViewLocation> locationCache_;
  ThreadStackManager *stackManager_ = nullptr;
  std::unique_ptr<ThreadStackManager> ownedStackManager_;
  std::unique_ptr<ThreadRegHook> regHook_;
  ThreadRegistersWindow *registersWindow_ = nullptr;
  std::map<uint16_t, std::unique_ptr<PartViewSet>> viewSets_;
};
