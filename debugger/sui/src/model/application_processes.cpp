// The Application's processes: look-up by id, the current process, and the
// broadcasts and change walks that pass a reply's changes to every process.
#include "model/application.hpp"

#include "bindings/module_part_tks.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "services/error_reporting.hpp"

// Holds the debugged processes in a collection keyed by process id and owns them: destroying the
// application deletes them. Look-ups fall back to the first process when an id is 0 or unknown,
// and that first process serves as the current one. The broadcasts hand one call on to each
// process in turn, while the change walks ask the toolkit for changed modules or parts and pass
// removals to the current process alone.
Application::~Application() { destroyProcesses(); }

// The loop takes the first entry afresh each time instead of iterating, because deleting a process
// may erase its entry and invalidate an iterator. The check afterwards compares addresses only;
// without it, an entry that stayed behind would be deleted a second time.
void Application::destroyProcesses() {
  // A process takes itself out of the collection as it goes.
  while (!processes_.empty()) {
    DebuggeeProcess *first = processes_.begin()->second;
    std::unique_ptr<DebuggeeProcess> doomed(first); // made on the heap for us
    doomed.reset();
    if (!processes_.empty() && processes_.begin()->second == first)
      processes_.erase(processes_.begin()); // one that did not remove itself
  }
}

// With processes 10 and 20 held, 20 gives the second, while 0 and 99 both give process 10. Null
// comes back only when there are no processes, and that is reported as a fatal error.
DebuggeeProcess *Application::process(int32_t processId) const {
  if (processId != 0) {
    const auto found = processes_.find(processId);
    if (found != processes_.end())
      return found->second;
  }
  if (processes_.empty()) {
    reportFatalError("Application 1.0 ", static_cast<uint16_t>(processId));
    return nullptr;
  }
  return processes_.begin()->second;
}

// Matches the fallback in process(): the answer is true whenever process() would find something to
// return, even for an unknown id.
bool Application::hasProcess(int32_t processId) const {
  if (processId != 0 && processes_.count(processId) != 0)
    return true;
  return !processes_.empty();
}

// The search runs through the processes in order and stops at the first that knows the thread. A
// miss is reported as a fatal error, so this is not suited to merely asking whether a thread
// exists.
DebuggeeThread *Application::findThread(uint32_t threadId) const {
  for (const auto &[id, each] : processes_)
    if (DebuggeeThread *thread = each->findThread(threadId))
      return thread;
  reportFatalError("Application 1.1 ", static_cast<uint16_t>(threadId));
  return nullptr;
}

// The collection takes over ownership, so the process must have been made with new.
void Application::addProcess(DebuggeeProcess *process) {
  processes_[process->processId()] = process;
}

// Takes out the entry without deleting the process; its id must still be readable at this point.
void Application::removeProcess(DebuggeeProcess *process) {
  processes_.erase(process->processId());
}

void DebuggeeApplication::setFontForAllWindows(const IFont &font) {
  for (const auto &[id, each] : processes())
    each->setWindowFont(font);
}
void DebuggeeApplication::saveAllPositions() {
  for (const auto &[id, each] : processes())
    each->savePositions();
}
void DebuggeeApplication::beginExecution(int windowOption, int runFlag) {
  for (const auto &[id, each] : processes())
    each->beginExecution(windowOption, runFlag);
}
void DebuggeeApplication::endExecution(int windowOption, int runningFlag) {
  for (const auto &[id, each] : processes())
    each->endExecution(windowOption, runningFlag);
}
void DebuggeeApplication::applyExceptionChoice(unsigned eventNumber) {
  for (const auto &[id, each] : processes())
    each->applyExceptionChoice(eventNumber);
}
void DebuggeeApplication::runAllThreads(unsigned long value) {
  for (const auto &[id, each] : processes())
    each->runAllThreads(value);
}
void DebuggeeApplication::showRunningDisplay(int windowOption) {
  for (const auto &[id, each] : processes())
    each->showRunningDisplay(windowOption);
}
// The thread id goes to each process, not just to the one that has the thread.
void DebuggeeApplication::setCurrentThread(unsigned long threadId) {
  for (const auto &[id, each] : processes())
    each->setCurrentThread(static_cast<uint32_t>(threadId));
}
void DebuggeeApplication::threadsChanged() {
  for (const auto &[id, each] : processes())
    each->threadsChanged();
}
void DebuggeeApplication::stacksChanged() {
  for (const auto &[id, each] : processes())
    each->stacksChanged();
}
void DebuggeeApplication::storageChanged() {
  for (const auto &[id, each] : processes())
    each->storageChanged();
}
void DebuggeeApplication::breakpointsChanged() {
  for (const auto &[id, each] : processes())
    each->breakpointsChanged();
}
void DebuggeeApplication::registersChanged() {
  for (const auto &[id, each] : processes())
    each->registersChanged();
}

// Id 0 starts the walk and also marks its end; each answer's id is the starting point for the next
// question. Changes without the removed flag are passed over.
void DebuggeeApplication::walkChangedModules() {
  ModuleTK modules(services());
  for (ModuleTK::Changed next = modules.nextChangedModule(0); next.id != 0;
       next = modules.nextChangedModule(next.id))
    if ((next.flags & ModuleTK::removedFlag) != 0)
      if (DebuggeeProcess *current = process(0))
        current->removeModule(next.id);
}

void DebuggeeApplication::walkChangedParts() {
  PartTK parts(services());
  for (PartTK::Changed next = parts.nextChangedPart(0); next.id != 0;
       next = parts.nextChangedPart(next.id))
    if ((next.flags & PartTK::removedFlag) != 0)
      if (DebuggeeProcess *current = process(0))
        current->removePart(next.id);
}

bool DebuggeeApplication::showCurrentLocation() {
  // Tested first because process(0) reports a fatal error on an empty collection, whereas having
  // nothing to show is a normal answer here.
  if (processes().empty())
    return false;
  DebuggeeProcess *current = process(0);
  DebuggeeThread *thread = current->findThread(current->currentThreadId());
  if (thread == nullptr)
    return false;
  thread->showCurrentLocation();
  return true;
}
