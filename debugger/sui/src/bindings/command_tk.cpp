// The command log's pass-through requests.
#include "bindings/command_tk.hpp"

#include "binding_support.hpp"

#include <orxdftk1.h>

// Closes the command log's pass-through and waits for the reply, unless another request is
// outstanding.
void CommandTK::close() {
  if (refusedWhilePending(services_))
    return;
  sendAndWait(services_, closeToken, dba_passthru_close, "CMDTK1.3", "CMDTK1.4");
}
