// The reply's command log changes go to the current process (alone in its
// file: the control object's tests record the call in its place).
#include "application.hpp"
#include "control_object.hpp"
#include "debuggee_process.hpp"
#include "window_services.hpp"

void updateCommandLog() {
  if (theControlObject == nullptr || theControlObject->application() == nullptr)
    return;
  Application &application = *theControlObject->application();
  if (!application.hasProcess(0))
    return;
  if (DebuggeeProcess *process = application.process(0))
    process->updateCommandLog();
}
