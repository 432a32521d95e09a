// The command log's pass-through requests.
#include "command_tk.hpp"

#include "session_services.hpp"

#include <orxdftk1.h>

void CommandTK::close() {
  if (services_.isRequestPending()) {
    services_.beep();
    return;
  }
  if (dba_passthru_close(services_.toolkitHandle(), closeToken) != 0) {
    services_.reportToolkitFailure("CMDTK1.3");
    return;
  }
  if (services_.waitForEngineReply(closeToken, nullptr) != 0)
    services_.reportToolkitFailure("CMDTK1.4");
}
