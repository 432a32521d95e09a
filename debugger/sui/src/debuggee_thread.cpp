// A thread of a debuggee process: made, updated and destroyed from the
// toolkit's thread change list through its process.
#include "debuggee_thread.hpp"

#include "debuggee_part.hpp"
#include "debuggee_process.hpp"
#include "error_reporting.hpp"
#include "part_view_set.hpp"

DebuggeeThread::DebuggeeThread(DebuggeeProcess &process, uint32_t threadId)
    : process_(process), threadId_(threadId) {
  stopPart_ = threadTK_.wherePart(process_, threadId_, locationCache_, false);
  readInfo();
}

DebuggeeThread::~DebuggeeThread() = default;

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
  previousStopPart_ = stopPart_;
  stopPart_ = threadTK_.wherePart(process_, threadId_, locationCache_, false);
}

void DebuggeeThread::showStopLocation() {
  if (stopPart_ == 0 && previousStopPart_ != 0)
    stopPart_ = threadTK_.wherePart(process_, threadId_, locationCache_, true);
}

void DebuggeeThread::showCurrentLocation() {
  if (stopPart_ == 0)
    stopPart_ = threadTK_.wherePart(process_, threadId_, locationCache_, true);
}

void DebuggeeThread::setStackManager(ThreadStackManager *manager) {
  if (stackManager_ != nullptr) {
    reportFatalError("THREAD 1.2", 0);
    return;
  }
  stackManager_ = manager;
}

void DebuggeeThread::updateStack(uint32_t entryCount, uint32_t firstEntry, uint32_t flags) {
  if (stackManager_ != nullptr)
    stackManager_->takeStackChange(entryCount, firstEntry, flags);
}

// The thread's windows come with the view sets, the stack window and the
// data windows; until one exists there is nothing to tell.
void DebuggeeThread::setWindowFont(const IFont &) {}
void DebuggeeThread::saveWindowPlacements() {}
void DebuggeeThread::executionStarting(int, int) {}
void DebuggeeThread::executionEnded(int, int) {}
