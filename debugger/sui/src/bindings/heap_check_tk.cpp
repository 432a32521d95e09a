// The heap check's toolkit calls.
#include "heap_check_tk.hpp"

#include "control_object.hpp"
#include "engine_tk.hpp"
#include "error_reporting.hpp"
#include "settings/general_settings.hpp"
#include "ui_events.hpp"

#include <orxdftk1.h>

bool HeapCheckTK::defaultHeapCheck() {
  EngineTK binding;
  return (binding.defaultSettings() & 0x80000000u) != 0;
}

bool HeapCheckTK::isHeapCheckOn() {
  uint8_t offFlag = 1;
  if (dbs_storage_query_usage_check(theControlObject->toolkitHandle(), &offFlag) != 0) {
    reportToolkitFailure("HPCKTK.3");
    return false;
  }
  return offFlag == 0;
}

void HeapCheckTK::toggleHeapCheck(GeneralSettings &settings) {
  const bool on = settings.heapCheck() == 0;
  setHeapCheck(on);
  settings.setHeapCheck(on);
}

void HeapCheckTK::setHeapCheck(bool on) {
  ControlObjectWindow &control = *theControlObject;
  if (control.isRequestPending()) {
    beep();
    return;
  }
  if (dbd_storage_set_usage_check(control.toolkitHandle(), REQ_HEAP_CHECK, on ? 0 : 1) != 0) {
    reportToolkitFailure("HPCKTK.1");
    return;
  }
  if (control.waitForEngineReply(REQ_HEAP_CHECK, nullptr, 0, 1, 0) != 0)
    reportToolkitFailure("HPCKTK.2");
}
