// A thread of a debuggee process: made, updated and destroyed from the
// toolkit's thread change list through its process.
#include "model/debuggee_thread.hpp"

#include "bindings/view_kind.hpp"
#include "bindings/view_tk.hpp"
#include "iframe.hpp"
#include "model/debuggee_part.hpp"
#include "model/debuggee_process.hpp"
#include "model/monitor_tree.hpp"
#include "model/part_view_set.hpp"
#include "model/thread_reg_hook.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "services/shown_path.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"
#include "windows/debugger_frame_window.hpp"

// Tracks where one thread stands and owns the windows that show it. The constructor and update()
// ask ThreadTK for the thread's part and have locationCache_ filled, keyed by view number.
// update() also keeps the part before, and showStopLocation() compares the two, so it belongs
// after update(). View sets are made per part on first need, while the registers window and the
// stack manager are plain pointers that refuse a second setting while one is held.
DebuggeeThread::DebuggeeThread(DebuggeeProcess &process, uint32_t threadId)
    : partTK_(process.services()), threadTK_(process.services()), process_(process),
      threadId_(threadId) {
  stopPart_ = threadTK_.wherePart(process_.viewKindsInOrder(), threadId_, locationCache_, false);
  readInfo();
}

DebuggeeThread::~DebuggeeThread() {
  // Its local-variables window goes with it; the members then take the
  // program views, the hook and the stack manager.
  if (process_.hasMonitorTree())
    process_.monitorTree()->threadEnded(*this);
  // A registers window still held goes with its thread.
  if (ThreadRegistersWindow *window = registersWindow_) {
    // The pointer is cleared before discard(), so code that runs during the discard and asks the
    // thread for its window finds none.
    registersWindow_ = nullptr;
    window->discard();
  }
}

// The map slot is created empty and filled on the first request. The set sits behind a unique_ptr,
// so the reference stays good while other parts are added, until dropViewSet() or the thread's
// end.
PartViewSet &DebuggeeThread::viewSetFor(DebuggeePart &part) {
  std::unique_ptr<PartViewSet> &set = viewSets_[part.partId()];
  if (set == nullptr)
    set = std::make_unique<PartViewSet>(*this, part);
  return *set;
}

PartViewSet *DebuggeeThread::viewSet(uint16_t partId) const {
  const auto found = viewSets_.find(partId);
  return found == viewSets_.end() ? nullptr : found->second.get();
}

void DebuggeeThread::dropViewSet(uint16_t partId) {
  // Out of the map first, so a view that asks for the thread's sets while
  // it closes no longer finds this one.
  const auto found = viewSets_.find(partId);
  if (found == viewSets_.end())
    return;
  // The local owner keeps the set alive past the erase. On return its destructor destroys the
  // views and takes the set off its part.
  std::unique_ptr<PartViewSet> set = std::move(found->second);
  viewSets_.erase(found);
}

void DebuggeeThread::readInfo() {
  const ThreadTK::Info info = threadTK_.threadInfo(threadId_);
  state1 = info.state1;
  state2 = info.state2;
  infoWord2 = info.word2;
  infoWord1 = info.word1;
}

void DebuggeeThread::update() {
  readInfo();
  // Saved before wherePart() overwrites stopPart_; both showStopLocation() and the comparison
  // below rely on it.
  previousStopPart_ = stopPart_;
  std::map<uint16_t, ThreadViewLocation> oldLocations;
  PartViewSet *oldSet = nullptr;
  if (previousStopPart_ != 0) {
    // A copy, because the cache is handed to wherePart() to be filled again, and clearing the old
    // marks needs the lines where they were drawn.
    oldLocations = locationCache_;
    oldSet = viewSet(previousStopPart_);
  }
  stopPart_ = threadTK_.wherePart(process_.viewKindsInOrder(), threadId_, locationCache_, false);
  // Only leaving a known part closes the popups: a move from part 5 to 7 or from 5 to 0 does, a
  // move from 0 to 5 does not.
  if (previousStopPart_ != 0 && stopPart_ != previousStopPart_ && process_.hasMonitorTree())
    process_.monitorTree()->schedulePartPopupsClose();
  if (oldSet == nullptr)
    return;
  // With the thread change bit the old execution lines are drawn plain;
  // otherwise the views show where the thread stands now.
  constexpr uint32_t threadChanges = 1u << 29;
  if ((process_.services().currentRequestStatus() & threadChanges) != 0)
    oldSet->clearExecutionMarks(oldLocations);
  else
    oldSet->refreshViews();
}

void DebuggeeThread::showStopLocation() {
  // The part is asked for again only if the thread had one before the last update; with both at 0
  // there is nothing to show and the method returns below.
  if (stopPart_ == 0 && previousStopPart_ != 0)
    stopPart_ = threadTK_.wherePart(process_.viewKindsInOrder(), threadId_, locationCache_, true);
  IRectangle oldRect;
  if (previousStopPart_ != 0) {
    if (PartViewSet *old = viewSet(previousStopPart_); old != nullptr) {
      // Read before showAfterStop(), which may close the very view the rectangle comes from.
      oldRect = old->representativeRect();
      old->showAfterStop(nullptr, stopPart_ == previousStopPart_);
    }
  }
  // If the part is unchanged, the old set has already dealt with the new position above.
  if (stopPart_ == 0 || stopPart_ == previousStopPart_)
    return;
  PartViewSet &current = viewSetFor(process_.partFor(stopPart_));
  // A new part's view takes the place of the closed one.
  SettingsManager *manager = process_.services().settingsManager();
  // Without a settings manager the old view counts as closed, the same default
  // PartViewSet::showAfterStop() takes.
  const bool closesOld =
      manager == nullptr || manager->programViewSettings(true).previousViewAction == 1;
  const bool placed = closesOld && oldRect.size().width() > 0 && oldRect.size().height() > 0;
  current.showAfterStop(placed ? &oldRect : nullptr, true);
}

void DebuggeeThread::showCurrentLocation() {
  if (stopPart_ == 0)
    stopPart_ = threadTK_.wherePart(process_.viewKindsInOrder(), threadId_, locationCache_, true);
  if (stopPart_ != 0)
    showPartInView(stopPart_, &locationCache_);
}

const ThreadViewLocation *DebuggeeThread::stopLocation(size_t &kindIndex) {
  if (stopPart_ == 0)
    stopPart_ = threadTK_.wherePart(process_.viewKindsInOrder(), threadId_, locationCache_, false);
  if (stopPart_ == 0)
    return nullptr;
  const std::vector<ViewKind *> kinds = process_.viewKindsInOrder();
  for (kindIndex = 0; kindIndex < kinds.size(); ++kindIndex) {
    const auto found = locationCache_.find(kinds[kindIndex]->viewNumber);
    if (found != locationCache_.end() && found->second.line != 0 &&
        ViewTK(process_.services()).isViewValid(stopPart_, kinds[kindIndex]->viewNumber))
      return &found->second;
  }
  return nullptr;
}

uint32_t DebuggeeThread::stopLine() {
  size_t kind = 0;
  const ThreadViewLocation *where = stopLocation(kind);
  // A line of another kind (an instruction of a disassembly) is no line of
  // the program.
  return where != nullptr && kind == 0 ? where->line : 0;
}

std::string DebuggeeThread::stopPlace() {
  constexpr int kLineOfFile = 17176, kLineOfFileInView = 17177, kInPart = 17178;
  size_t kind = 0;
  const ThreadViewLocation *where = stopLocation(kind);
  // Tested after stopLocation(), since that call may itself find the part.
  if (stopPart_ == 0)
    return std::string();
  if (where == nullptr)
    return withInserts(resourceText(kInPart), {process_.partFor(stopPart_).name()});
  // The file's own name, as the file system has it.
  std::string file = shownPath(ViewTK(process_.services())
                                   .fileName({stopPart_, where->fileIndex, where->viewNumber})
                                   .fileName);
  if (file.empty())
    file = process_.partFor(stopPart_).name();
  // Only the last path element is kept: in "C:\src\a.cpp" the last separator is at 6, so seven
  // characters go and "a.cpp" stays.
  if (const size_t slash = file.find_last_of("/\\"); slash != std::string::npos)
    file.erase(0, slash + 1);
  if (kind == 0)
    return withInserts(resourceText(kLineOfFile), {std::to_string(where->line), file});
  return withInserts(resourceText(kLineOfFileInView),
                     {std::to_string(where->line), file, process_.viewKindsInOrder()[kind]->name});
}

void DebuggeeThread::showPartInView(uint16_t partId,
                                    const std::map<uint16_t, ThreadViewLocation> *cache) {
  if (partId == 0)
    return;
  DebuggeePart &part = process_.partFor(partId);
  ProgramView *shown = nullptr;
  // A set already held opens its view without the cache and is then moved to the location for the
  // kind that opened, or to null if the cache has none. A new set gets the cache at once, so its
  // view is built with it.
  if (PartViewSet *held = viewSet(partId); held != nullptr) {
    shown = held->openView(-1, nullptr, -1, nullptr);
    if (shown != nullptr) {
      const ThreadViewLocation *where = nullptr;
      if (cache != nullptr) {
        const auto found = cache->find(shown->viewNumber());
        where = found == cache->end() ? nullptr : &found->second;
      }
      if (!shown->showLocation(where))
        showWarningMessage(17601, nullptr, false);
    }
  } else {
    shown = viewSetFor(part).openView(-1, cache, -1, nullptr);
  }
  if (shown != nullptr)
    shown->bringToFront();
}

void DebuggeeThread::setStackManager(ThreadStackManager *manager) {
  // A second manager is reported and ignored; the first stays in use.
  if (stackManager_ != nullptr) {
    reportFatalError("THREAD 1.2", 0);
    return;
  }
  stackManager_ = manager;
}

void DebuggeeThread::updateStack(uint32_t entryCount, uint32_t firstEntry, uint32_t flags) {
  // A stack the engine reports first makes the manager that shows it.
  if (ThreadStackManager *manager = madeStackManager())
    manager->takeStackChange(entryCount, firstEntry, flags);
}

ThreadRegistersWindow *DebuggeeThread::openRegistersWindow(RegistersWindowSettings *record) {
  if (registersWindow_ != nullptr)
    return registersWindow_;
  ThreadRegHook *hook = registerHook();
  if (hook == nullptr)
    return nullptr;
  // A request can fail after an earlier reply has already made the window. That half-filled window
  // is detached first and then discarded, so the caller gets null.
  if (hook->requestRegOpen(*this, record) == 0 && registersWindow_ != nullptr) {
    ThreadRegistersWindow *half = registersWindow_;
    registersWindow_ = nullptr;
    half->discard();
  }
  return registersWindow_;
}

void DebuggeeThread::showRegistersWindow() {
  // The null record makes the hook take the register groups from the session's settings.
  ThreadRegistersWindow *window = openRegistersWindow(nullptr);
  if (window == nullptr)
    return;
  IFrameWindow &frame = window->frame();
  if (frame.isMinimized())
    frame.restore();
  frame.setFocus();
  frame.show();
}

void DebuggeeThread::setRegistersWindow(ThreadRegistersWindow *window) {
  if (registersWindow_ != nullptr) {
    reportFatalError("THREAD 1.1", 0);
    return;
  }
  registersWindow_ = window;
}
