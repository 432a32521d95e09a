// The command log's pass-through requests.
#include "command_tk.hpp"

#include "control_object.hpp"
#include "error_reporting.hpp"

#include <orxdftk1.h>

void CommandTK::close() {
  ControlObjectWindow &control = *theControlObject;
  if (control.isRequestPending()) {
    beep();
    return;
  }
  if (dba_passthru_close(control.toolkitHandle(), closeToken) != 0) {
    reportToolkitFailure("CMDTK1.3");
    return;
  }
  if (control.waitForEngineReply(closeToken, nullptr, 1, 1, 1) != 0)
    reportToolkitFailure("CMDTK1.4");
}
