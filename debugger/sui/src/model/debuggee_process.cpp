// A process under debug: its threads, modules and parts, and the change
// lists a reply hands it.
#include "model/debuggee_process.hpp"

#include "bindings/view_kind.hpp"
#include "model/application.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_module.hpp"
#include "model/debuggee_part.hpp"
#include "model/debuggee_thread.hpp"
#include "model/monitor_tree.hpp"
#include "model/part_view_set.hpp"
#include "model/storage_window_manager.hpp"
#include "model/thread_reg_hook.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/settings_manager.hpp"
#include "settings/startup_settings.hpp"
#include "windows/command_log_manager.hpp"
#include "windows/debugger_frame_window.hpp"
#include "windows/status_info_window.hpp"

#include <orxdftk1.h>

#include <algorithm>
#include <utility>
#include <vector>

// Keeps the state of one process under debug, its threads, modules and parts, and passes changes
// and notices on to their windows. Changed threads are read from the toolkit by a walk that starts
// at 0, hands each id back to get the next, and ends at 0. New threads must be taken in before
// stack changes, since a stack change for an unknown thread is a fatal error. Modules and parts
// are made on demand and enter themselves in their owner's map while being constructed. Notices
// about fonts, positions and execution reach only the helper objects that already exist.
DebuggeeProcess::DebuggeeProcess(Application &application, int32_t processId)
    : ProfileManager(application.services()), partTK_(application.services()),
      moduleTK_(application.services()), threadTK_(application.services()),
      processTK_(application.services()), application_(&application),
      services_(&application.services()), processId_(processId) {
  const char *name = nullptr;
  // Neither a failed call nor a null name stops construction; programName_ is simply not set.
  if (dbs_get_program_name(services().toolkitHandle(), &name) != 0)
    reportToolkitFailure("T1.12");
  else if (name != nullptr)
    programName_ = name;
  refreshComponentSettings();
  application_->addProcess(this);
  loadViewKinds();
  SettingsManager *settings = services().settingsManager();
  // Without a settings manager nothing is restored.
  if (settings != nullptr && settings->startupSettings(true).restoreProfile != 0)
    readProfile();
}

// Sets neither an application nor services, so services() answers with the ended session's
// services.
DebuggeeProcess::DebuggeeProcess()
    : ProfileManager(endedSessionServices()), partTK_(endedSessionServices()),
      moduleTK_(endedSessionServices()), threadTK_(endedSessionServices()),
      processTK_(endedSessionServices()) {}

// Has services but no application: nothing is registered, no profile is read, and the destructor
// skips removeProcess.
DebuggeeProcess::DebuggeeProcess(SessionServices &services)
    : ProfileManager(services), partTK_(services), moduleTK_(services), threadTK_(services),
      processTK_(services), services_(&services) {}

SessionServices &DebuggeeProcess::services() const {
  return services_ != nullptr ? *services_ : endedSessionServices();
}

DebuggeeProcess::~DebuggeeProcess() {
  // The profile's last write, made when the manager part goes, keeps the
  // session window where the settings say so.
  refreshComponentSettings();
  if (savesSessionWindow())
    services().saveSessionWindowProfile(*this);
  SettingsManager *settings = services().settingsManager();
  // Must be decided here, while the settings can still be reached. A missing settings manager or
  // an empty content mask means no last write.
  setLastWriteWanted(settings != nullptr && settings->processSettings(true).contentMask != 0);
  // Threads go before modules, because a part that still lists view sets calls into their threads
  // while it is destroyed.
  threads_.clear();
  // Its destructor clears it from the process.
  statusInfoWindow_.reset();
  // A module takes itself out of the collection as it goes.
  while (!modules_.empty()) {
    DebuggeeModule *first = modules_.begin()->second;
    std::unique_ptr<DebuggeeModule> doomed(first);
    doomed.reset();
    // Only the address is compared, as the module is already gone. An entry still in front did not
    // take itself out; erasing it keeps the loop from deleting the same module twice.
    if (!modules_.empty() && modules_.begin()->second == first)
      modules_.erase(modules_.begin());
  }
  viewKinds_.clear();
  if (application_ != nullptr)
    application_->removeProcess(this);
}

// ---- Threads ----

DebuggeeThread *DebuggeeProcess::findThread(uint32_t threadId) {
  const auto found = threads_.find(threadId);
  return found != threads_.end() ? found->second.get() : nullptr;
}

void DebuggeeProcess::addThread(std::unique_ptr<DebuggeeThread> thread) {
  const uint32_t id = thread->threadId();
  // Zero means no thread has been added yet. The first id is kept even after that thread ends, so
  // the start and end messages can go on leaving it out. The id was read before the move, which
  // empties the pointer.
  if (firstThread_ == 0)
    firstThread_ = id;
  threads_.emplace(id, std::move(thread));
}

void DebuggeeProcess::removeThread(uint32_t threadId) { threads_.erase(threadId); }

// Keeps the last two stops: stops in threads 5 and then 8 leave 5 as previous and 8 as last. Two
// stops in the same thread make both equal.
void DebuggeeProcess::setCurrentThread(uint32_t threadId) {
  previousStopThread_ = lastStopThread_;
  lastStopThread_ = threadId;
}

void DebuggeeProcess::threadsChanged() {
  for (ThreadTK::Changed next = threadTK_.nextChangedThread(0); next.id != 0;
       next = threadTK_.nextChangedThread(next.id)) {
    // Ended is tested before new, so a thread that started and ended between two walks is neither
    // created nor told.
    if ((next.change & ThreadTK::endedBit) != 0) {
      // Only a thread that is known here and is not the first one is queued for a message. This
      // must come before removeThread, after which findThread would no longer know it.
      if (findThread(next.id) != nullptr && next.id != firstThread_)
        endedUntold_.push_back(next.id);
      removeThread(next.id);
    } else if ((next.change & ThreadTK::newBit) != 0) {
      if (findThread(next.id) == nullptr) {
        // Tested before addThread sets firstThread_, so the process's first thread raises no start
        // message. With thread 1 in place, a new thread 4 is queued and then added.
        if (firstThread_ != 0)
          startedUntold_.push_back(next.id);
        addThread(std::make_unique<DebuggeeThread>(*this, next.id));
      }
    } else if (DebuggeeThread *thread = findThread(next.id)) {
      thread->update();
    }
  }
}

// Hands out the queued thread events as one line and empties the queues, so each event is told
// once. Ends come before starts: with 4 ended and 6 started, the sentence for 4 comes first, then
// a space, then the one for 6. With nothing queued and the program still running, the result is
// empty.
std::string DebuggeeProcess::threadEventsText(bool programEnded) {
  constexpr int kThreadStarted = 17174, kThreadEnded = 17175;
  std::vector<uint32_t> ended = std::move(endedUntold_), started = std::move(startedUntold_);
  // A moved-from vector is valid but its content is unspecified, so both queues are cleared
  // explicitly.
  endedUntold_.clear();
  startedUntold_.clear();
  // The program's end ends every thread it still had, told or not.
  if (programEnded)
    for (const auto &[id, thread] : threads_)
      if (id != firstThread_ && std::find(ended.begin(), ended.end(), id) == ended.end())
        ended.push_back(id);
  std::string text;
  auto tell = [&](int form, uint32_t id) {
    text += (text.empty() ? "" : " ") +
            withInserts(services().resourceText(form), {std::to_string(id)});
  };
  for (const uint32_t id : ended)
    tell(kThreadEnded, id);
  for (const uint32_t id : started)
    tell(kThreadStarted, id);
  return text;
}

// False only for the first thread while it is the sole one. With threads 1 and 4 present both are
// named; once 4 is removed, thread 1 no longer is.
bool DebuggeeProcess::namesThreads(uint32_t threadId) const {
  return threadId != firstThread_ || threads_.size() > 1;
}

void DebuggeeProcess::showStoppedThreads() {
  // The thread that stopped has a view set for its part, so that a stop in
  // the part it already stood in (the first stop) still shows a view.
  if (DebuggeeThread *current = findThread(lastStopThread_);
      current != nullptr && current->stopPart() != 0)
    current->viewSetFor(partFor(current->stopPart()));
  // A thread that ended at this stop is in the walk too, with no thread left
  // of it: the walk goes past it, or a thread after it (one started since the
  // last stop) would never show where it stopped.
  std::vector<uint32_t> stopped;
  for (ThreadTK::Changed next = threadTK_.nextChangedThread(0); next.id != 0;
       next = threadTK_.nextChangedThread(next.id))
    if (findThread(next.id) != nullptr)
      stopped.push_back(next.id);
  // The ids were collected before anything is shown, and each is looked up again here, so a thread
  // removed while another shows its stop is skipped instead of being used after its destruction.
  for (const uint32_t id : stopped)
    if (DebuggeeThread *thread = findThread(id))
      thread->showStopLocation();
}

// The variable thread is both input and output: it starts at 0 and the toolkit replaces it with
// the next changed thread. It must therefore keep its value between rounds, while the other three
// are reset each time.
void DebuggeeProcess::stacksChanged() {
  const int16_t handle = services().toolkitHandle();
  uint32_t thread = 0;
  for (;;) {
    uint32_t count = 0, first = 0, flags = 0;
    if (dbs_stack_entry_change(handle, &thread, &count, &first, &flags) != 0 || thread == 0)
      return;
    DebuggeeThread *owner = findThread(thread);
    if (owner == nullptr) {
      // The report carries only the low 16 bits of the id, so thread 65541 appears as 5. The rest
      // of the walk is given up.
      reportFatalError("Process.3", static_cast<uint16_t>(thread));
      return;
    }
    owner->updateStack(count, first, flags);
  }
}

// ---- Notifications ----

namespace {

// The process's program monitor, when the monitor windows hold one.
DebuggerFrameWindow *programMonitorOf(DebuggeeProcess &process) {
  return process.hasMonitorTree() ? process.monitorTree()->existingProgramMonitor() : nullptr;
}

} // namespace

void DebuggeeProcess::setWindowFont(const IFont &font) {
  for (const auto &[id, thread] : threads_)
    thread->setWindowFont(font);
  if (storageManager_)
    storageManager_->setWindowFont(font);
  if (breakpointList_)
    breakpointList_->setWindowFont(font);
  if (DebuggerFrameWindow *monitor = programMonitorOf(*this))
    monitor->setWindowFont(font);
  if (statusInfoWindow_)
    statusInfoWindow_->setWindowFont(font);
}

void DebuggeeProcess::savePositions() {
  if (DebuggerFrameWindow *monitor = programMonitorOf(*this))
    monitor->saveWindowPlacement();
  if (breakpointList_)
    breakpointList_->saveWindowPlacement();
  if (storageManager_)
    storageManager_->saveWindowPlacements();
  if (commandLog_)
    commandLog_->saveWindowPlacements();
  if (statusInfoWindow_)
    statusInfoWindow_->saveWindowPlacement();
  for (const auto &[id, thread] : threads_)
    thread->saveWindowPlacements();
}

// Tells the windows that the process is about to run. The program monitor is hidden only for a
// nonzero windowOption; the others get the option and decide themselves. endExecution shows the
// monitor under the same test, so the two calls need matching options: begin with 1 and end with
// 0, and this pair leaves it hidden.
void DebuggeeProcess::beginExecution(int windowOption, int runFlag) {
  if (DebuggerFrameWindow *monitor = programMonitorOf(*this);
      monitor != nullptr && windowOption != 0)
    monitor->hide();
  if (breakpointList_)
    breakpointList_->executionStarting(windowOption, runFlag);
  if (storageManager_)
    storageManager_->executionStarting(windowOption, runFlag);
  if (commandLog_)
    commandLog_->executionStarting(windowOption, runFlag);
  for (const auto &[id, thread] : threads_)
    thread->executionStarting(windowOption, runFlag);
  if (monitorTree_)
    monitorTree_->closeRunPopups();
}

void DebuggeeProcess::endExecution(int windowOption, int runningFlag) {
  if (DebuggerFrameWindow *monitor = programMonitorOf(*this);
      monitor != nullptr && windowOption != 0)
    monitor->show();
  if (breakpointList_)
    breakpointList_->executionEnded(windowOption, runningFlag);
  if (storageManager_)
    storageManager_->executionEnded(windowOption, runningFlag);
  if (commandLog_)
    commandLog_->executionEnded(windowOption, runningFlag);
  for (const auto &[id, thread] : threads_)
    thread->executionEnded(windowOption, runningFlag);
}

// Reaches the threads only, with the run flag fixed at 1; the monitor, breakpoint, storage and
// command log windows are not told.
void DebuggeeProcess::showRunningDisplay(int windowOption) {
  for (const auto &[id, thread] : threads_)
    thread->executionStarting(windowOption, 1);
}

void DebuggeeProcess::runAllThreads(unsigned long value) {
  for (const auto &[id, thread] : threads_)
    thread->runOn(value);
}

void DebuggeeProcess::applyExceptionChoice(unsigned eventNumber) {
  for (const auto &[id, thread] : threads_)
    thread->continueAfterException(eventNumber);
}

// Goes through the view sets the threads already have and makes no new ones.
void DebuggeeProcess::breakpointsChanged() {
  for (const auto &[id, thread] : threads_)
    for (const auto &[part, set] : thread->viewSets())
      set->refreshBreakpointMarks();
}

namespace {

BreakpointListFactory &breakpointListFactory() {
  static BreakpointListFactory made;
  return made;
}

} // namespace

void setBreakpointListFactory(BreakpointListFactory factory) {
  breakpointListFactory() = std::move(factory);
}

// Makes the list on first use. It returns null while no factory is registered or when the factory
// yields nothing, and the three methods below then do nothing.
BreakpointList *DebuggeeProcess::breakpointList() {
  if (!breakpointList_ && breakpointListFactory())
    breakpointList_ = breakpointListFactory()(*this);
  return breakpointList_.get();
}

void DebuggeeProcess::deleteAllBreakpoints(IWindow *owner) {
  if (BreakpointList *list = breakpointList())
    list->deleteAll(owner);
}

void DebuggeeProcess::openBreakpointsWindow(const ProfileRecord *record) {
  if (BreakpointList *list = breakpointList())
    list->openWindow(record);
}

void DebuggeeProcess::showBreakpointsWindow(IWindow *owner) {
  if (BreakpointList *list = breakpointList())
    list->showWindow(owner);
}

// Every thread's register hook (made when missing) takes the reply.
void DebuggeeProcess::registersChanged() {
  for (const auto &[id, thread] : threads_)
    if (ThreadRegHook *hook = thread->registerHook())
      hook->updateRegister(*thread);
}

// ---- Modules and parts ----

void DebuggeeProcess::addModule(DebuggeeModule &module) { modules_[module.moduleId()] = &module; }

void DebuggeeProcess::removeModuleEntry(uint32_t moduleId) { modules_.erase(moduleId); }

// Looks up without creating, and gives null for an unknown id. Use moduleFor where a missing
// module should be made.
DebuggeeModule *DebuggeeProcess::findModule(uint32_t moduleId) const {
  const auto found = modules_.find(moduleId);
  return found != modules_.end() ? found->second : nullptr;
}

// The module's constructor enters it through addModule, so after release() the map's plain pointer
// is what keeps it reachable. The reference is good until removeModule or this process's
// destructor deletes the module.
DebuggeeModule &DebuggeeProcess::moduleFor(uint32_t moduleId) {
  if (DebuggeeModule *module = findModule(moduleId))
    return *module;
  // The process holds it from here: the module added itself.
  return *std::make_unique<DebuggeeModule>(*this, moduleId).release();
}

// Asks the toolkit which module the part belongs to, then finds or makes first the module and then
// the part.
DebuggeePart &DebuggeeProcess::partFor(uint16_t partId) {
  return moduleFor(moduleTK_.partModule(partId)).findOrAddPart(partId);
}

// Returns 0 and sets part on success; otherwise it passes on the toolkit's code and part stays
// null. No module or part is made until both names have been resolved, so a wrong name leaves no
// empty entry behind.
uint16_t DebuggeeProcess::findPartByNames(const std::string &moduleName,
                                          const std::string &partName, DebuggeePart *&part) {
  part = nullptr;
  uint32_t moduleId = 0;
  if (const uint16_t rc = moduleTK_.moduleFromDesignation(moduleName, moduleId); rc != 0)
    return rc;
  uint16_t partId = 0;
  if (const uint16_t rc = partTK_.partIdFromName(moduleId, partName, partId); rc != 0)
    return rc;
  part = &moduleFor(moduleId).findOrAddPart(partId);
  return 0;
}

void DebuggeeProcess::removeModule(uint32_t moduleId) {
  if (DebuggeeModule *module = findModule(moduleId)) {
    std::unique_ptr<DebuggeeModule> doomed(module);
    doomed.reset();
    // The module's destructor has already removed its entry through removeModuleEntry. Erasing by
    // id does nothing in that case, whereas an iterator kept from before would be invalid.
    modules_.erase(moduleId);
  }
}

void DebuggeeProcess::removePart(uint16_t partId) {
  // Uses findModule, so that removing a part of an unknown module does not first create that
  // module.
  if (DebuggeeModule *module = findModule(moduleTK_.partModule(partId)))
    module->removePart(partId);
}

// ---- Profile ----

void DebuggeeProcess::refreshComponentSettings() {
  // Cleared before the early returns, so that without a settings manager or component settings
  // saves() answers false for every bit.
  hasComponentSettings_ = false;
  componentMask_ = 0;
  SettingsManager *settings = services().settingsManager();
  if (settings == nullptr)
    return;
  const ProcessSettings &process = settings->processSettings(true);
  if (process.componentSettings() == 0)
    return;
  hasComponentSettings_ = true;
  componentMask_ = process.contentMask;
}

// With component settings and a mask of 5, saves(4) is true and saves(2) is false. Without
// component settings the mask does not count.
bool DebuggeeProcess::saves(uint32_t bit) const {
  return hasComponentSettings_ && (componentMask_ & bit) != 0;
}

void DebuggeeProcess::saveToProfile() {
  // Read again first, so that a choice changed since the last save applies to this one.
  refreshComponentSettings();
  savePositions();
  if (savesSessionWindow())
    services().saveSessionWindowProfile(*this);
  for (const auto &[id, thread] : threads_)
    thread->saveWindowsToProfile();
  if (storageManager_)
    storageManager_->saveToProfile();
  // The member is tested directly instead of calling breakpointList(), so saving does not create a
  // list. The breakpoints are written before their window.
  if (breakpointList_) {
    breakpointList_->saveBreakpoints();
    breakpointList_->saveWindowToProfile();
  }
  if (DebuggerFrameWindow *monitor = programMonitorOf(*this))
    monitor->saveToProfile();
  if (statusInfoWindow_)
    statusInfoWindow_->saveToProfile();
}
