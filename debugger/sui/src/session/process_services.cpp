// What a reply asks of the debuggee model: a new process, the threads that
// stopped, and the marks a stop reason leaves on its thread.
#include "windows/window_services.hpp"

#include "model/application.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "services/session_services.hpp"

#include <memory>

void createDebuggeeProcess(SessionServices &services, unsigned long processId) {
  Application *application = services.application();
  const auto id = static_cast<int32_t>(processId);
  if (application == nullptr || application->processes().count(id) != 0)
    return;
  // The Application holds it from here: it registered itself.
  std::make_unique<DebuggeeProcess>(*application, id).release();
}

void rebuildThreadList(SessionServices &services) {
  Application *application = services.application();
  if (application == nullptr)
    return;
  for (const auto &[id, process] : application->processes())
    process->showStoppedThreads();
}

void markStoppingThread(SessionServices &services, unsigned long threadId, StopMark mark) {
  Application *application = services.application();
  if (application == nullptr)
    return;
  for (const auto &[id, process] : application->processes()) {
    DebuggeeThread *thread = process->findThread(static_cast<uint32_t>(threadId));
    if (thread == nullptr)
      continue;
    switch (mark) {
    case StopMark::exception:
      thread->exceptionPending = 1;
      break;
    case StopMark::reason15:
      thread->stopReason15Mark = 1;
      break;
    case StopMark::reason16:
      thread->stopReason16Mark = 1;
      break;
    }
    return;
  }
}
