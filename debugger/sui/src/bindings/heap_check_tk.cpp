// The heap check's toolkit calls.
#include "bindings/heap_check_tk.hpp"

#include "binding_support.hpp"
#include "bindings/engine_tk.hpp"
#include "services/ui_events.hpp"

#include <orxdftk1.h>

// Reads and switches the engine's heap check. The default is the top bit of the session's default
// settings, while the current state has its own query and request, whose flag is inverted: 0 means
// on.
bool HeapCheckTK::defaultHeapCheck() {
  EngineTK binding(services_);
  return (binding.defaultSettings() & 0x80000000u) != 0;
}

bool HeapCheckTK::isHeapCheckOn() {
  // Starts as off.
  uint8_t offFlag = 1;
  if (dbs_storage_query_usage_check(services_.toolkitHandle(), &offFlag) != 0) {
    services_.reportToolkitFailure("HPCKTK.3");
    return false;
  }
  return offFlag == 0;
}

void HeapCheckTK::setHeapCheck(bool on) {
  if (refusedWhilePending(services_))
    return;
  // The flag is turned round here: on is sent as 0, off as 1.
  if (dbd_storage_set_usage_check(services_.toolkitHandle(), REQ_HEAP_CHECK, on ? 0 : 1) != 0) {
    services_.reportToolkitFailure("HPCKTK.1");
    return;
  }
  if (services_.waitForEngineReply(REQ_HEAP_CHECK, nullptr, {.applyChanges = false}) != 0)
    services_.reportToolkitFailure("HPCKTK.2");
}
