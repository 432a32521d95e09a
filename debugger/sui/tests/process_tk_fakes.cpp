// The recording process binding of the control object's tests: an attach
// still goes through the toolkit and the wait, so that a good reply makes the
// Application.
#include "neighbour_fakes.hpp"
#include "neighbour_tks.hpp"
#include "ui_events.hpp"

#include <orxdftk1.h>

#include <string>

using fakes::record;

uint16_t ProcessTK::attach(uint32_t processId, uint32_t value, const char *program) {
  record("ProcessTK::attach(" + std::to_string(processId) + "," + std::to_string(value) + "," +
         (program != nullptr ? program : "none") + ")");
  // Through the toolkit and the wait as the binding does, so that a good
  // reply makes the Application.
  ControlObjectWindow &control = *theControlObject;
  dba_process_attach(control.toolkitHandle(), REQ_ATTACH, processId, value, program);
  return control.waitForEngineReply(REQ_ATTACH, nullptr, 1, 1, 1);
}
uint16_t ProcessTK::attachByName(uint32_t processId, const char *program) {
  record("ProcessTK::attachByName(" + std::to_string(processId) + "," + program + ")");
  ControlObjectWindow &control = *theControlObject;
  dba_process_attach2(control.toolkitHandle(), REQ_ATTACH, processId, program);
  return control.waitForEngineReply(REQ_ATTACH, nullptr, 1, 1, 1);
}
uint16_t ProcessTK::detach(uint32_t processId, uint8_t action) {
  record("ProcessTK::detach(" + std::to_string(processId) + "," + std::to_string(action) + ")");
  return fakes::settings().detachCode;
}
uint8_t ProcessTK::detachDefaults() { return 0; }
