// The reply processing's restore of the current program's profile.
#include "window_services.hpp"

#include "application.hpp"
#include "control_object.hpp"
#include "debuggee_process.hpp"
#include "engine_tk.hpp"

void restoreProfile() {
  Application *application = theControlObject->application();
  if (application == nullptr || !application->hasProcess(0))
    return;
  if (DebuggeeProcess *process = application->process(
          static_cast<int32_t>(theControlObject->engineBinding()->processId())))
    process->restoreRecords(*process);
}
