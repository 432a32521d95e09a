// The reply processing's restore of the current program's profile.
#include "windows/window_services.hpp"

#include "model/application.hpp"
#include "model/debuggee_process.hpp"
#include "services/session_services.hpp"

// Hands the process named by engineProcessId() its own profile records to restore; without an
// application, a process 0 or that process, nothing happens.
void restoreProfile(SessionServices &services) {
  Application *application = services.application();
  if (application == nullptr || !application->hasProcess(0))
    return;
  if (DebuggeeProcess *process =
          application->process(static_cast<int32_t>(services.engineProcessId())))
    process->restoreRecords(*process);
}
