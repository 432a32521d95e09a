// The reply processing's restore of the current program's profile.
#include "window_services.hpp"

#include "application.hpp"
#include "debuggee_process.hpp"
#include "session_services.hpp"

void restoreProfile(SessionServices &services) {
  Application *application = services.application();
  if (application == nullptr || !application->hasProcess(0))
    return;
  if (DebuggeeProcess *process =
          application->process(static_cast<int32_t>(services.engineProcessId())))
    process->restoreRecords(*process);
}
