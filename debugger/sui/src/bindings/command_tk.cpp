// The command log's pass-through requests.
#include "command_tk.hpp"

#include "binding_support.hpp"

#include <orxdftk1.h>

void CommandTK::close() {
  if (refusedWhilePending(services_))
    return;
  if (dba_passthru_close(services_.toolkitHandle(), closeToken) != 0) {
    services_.reportToolkitFailure("CMDTK1.3");
    return;
  }
  if (services_.waitForEngineReply(closeToken, nullptr) != 0)
    services_.reportToolkitFailure("CMDTK1.4");
}
