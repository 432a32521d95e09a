// The windows of a thread besides its program views: the stack window
// through the stack manager, the registers window through the register hook,
// and the local-variables monitor through the monitor windows; and what the
// process tells them.
#include "model/debuggee_thread.hpp"

#include "model/debuggee_process.hpp"
#include "model/monitor_tree.hpp"
#include "model/part_view_set.hpp"
#include "model/thread_reg_hook.hpp"
#include "services/error_reporting.hpp"
#include "windows/debugger_frame_window.hpp"

namespace {

ThreadStackManagerFactory &stackFactory() {
  static ThreadStackManagerFactory made;
  return made;
}

ThreadRegHookFactory &regHookFactory() {
  static ThreadRegHookFactory made;
  return made;
}

// The thread's local-variables monitor, when the monitor windows hold one.
DebuggerFrameWindow *localsWindowOf(DebuggeeThread &thread) {
  DebuggeeProcess &process = thread.process();
  return process.hasMonitorTree() ? process.monitorTree()->existingLocalsMonitor(thread) : nullptr;
}

} // namespace

void setThreadStackManagerFactory(ThreadStackManagerFactory factory) {
  stackFactory() = std::move(factory);
}

ThreadStackManager *DebuggeeThread::madeStackManager() {
  if (stackManager_ == nullptr && !ownedStackManager_ && stackFactory()) {
    ownedStackManager_ = stackFactory()(*this);
    // The manager may have registered itself already.
    if (stackManager_ == nullptr)
      stackManager_ = ownedStackManager_.get();
  }
  return stackManager_;
}

void setThreadRegHookFactory(ThreadRegHookFactory factory) {
  regHookFactory() = std::move(factory);
}

ThreadRegHook *DebuggeeThread::registerHook() {
  if (!regHook_ && regHookFactory())
    regHook_ = regHookFactory()(*this);
  return regHook_.get();
}

void DebuggeeThread::showStack() {
  if (ThreadStackManager *manager = madeStackManager())
    manager->openStackWindow();
}

void DebuggeeThread::showLocalsMonitor() {
  // The process's monitor model keeps the monitor windows.
  if (MonitorTree *tree = process_.monitorTree())
    tree->showLocalsMonitor(*this);
}

// ---- Notifications of the process ----

void DebuggeeThread::setWindowFont(const IFont &font) {
  if (stackManager_ != nullptr)
    stackManager_->setWindowFont(font);
  if (registersWindow_ != nullptr)
    registersWindow_->setWindowFont(font);
  if (DebuggerFrameWindow *locals = localsWindowOf(*this))
    locals->setWindowFont(font);
  for (const auto &[part, set] : viewSets_)
    set->setFont(font);
}

void DebuggeeThread::saveWindowPlacements() {
  if (stackManager_ != nullptr)
    stackManager_->saveWindowPlacement();
  if (registersWindow_ != nullptr)
    registersWindow_->saveWindowPlacement();
  if (DebuggerFrameWindow *locals = localsWindowOf(*this))
    locals->saveWindowPlacement();
  for (const auto &[part, set] : viewSets_)
    set->saveViewPlacement();
}

void DebuggeeThread::saveWindowsToProfile() {
  if (stackManager_ != nullptr)
    stackManager_->saveToProfile();
  if (registersWindow_ != nullptr)
    registersWindow_->saveToProfile();
  if (DebuggerFrameWindow *locals = localsWindowOf(*this))
    locals->saveToProfile();
  // Each view decides whether its record is kept.
  for (const auto &[part, set] : viewSets_)
    set->saveToProfile();
}

void DebuggeeThread::executionStarting(int hide, int flag) {
  if (stackManager_ != nullptr)
    stackManager_->executionStarting(hide, flag);
  if (hide != 0) {
    if (registersWindow_ != nullptr)
      registersWindow_->frame().hide();
    if (DebuggerFrameWindow *locals = localsWindowOf(*this))
      locals->hide();
  }
  for (const auto &[part, set] : viewSets_)
    set->executionStarting(hide != 0, flag);
}

void DebuggeeThread::executionEnded(int show, int value) {
  if (stackManager_ != nullptr)
    stackManager_->executionEnded(show, value);
  if (show != 0) {
    if (registersWindow_ != nullptr)
      registersWindow_->frame().show();
    if (DebuggerFrameWindow *locals = localsWindowOf(*this))
      locals->show();
  }
  for (const auto &[part, set] : viewSets_)
    set->executionEnded(show != 0, value);
}
