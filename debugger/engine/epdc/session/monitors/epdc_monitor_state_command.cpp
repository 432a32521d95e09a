/*
 * Closes, disables or enables one monitor, chosen by the request code, and answers with a bare
 * header. The reply starts as a refusal, which stands when there is no model, no table or, for
 * enabling and disabling, no monitor with that identifier.
 */
#include "epdc/monitors/epdc_monitor_state_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/program/epdc_model.hpp"

EPDC_Monitor_State_Command::EPDC_Monitor_State_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, request.peek_code()) {
  request.seek_body();
  uint32_t identifier = static_cast<uint16_t>(request.get_u16());
  EPDC_Monitor_Table *monitors = model != nullptr ? model->monitor_table() : nullptr;
  set_return_code(EPDC_RC_REFUSED);
  if (monitors != nullptr && request_code() == EPDC_MONCLOSE) {
    // The table decides the result of a close, and its code goes straight into the reply.
    set_return_code(monitors->remove_monitor(identifier));
  } else if (monitors != nullptr) {
    if (EPDC_Monitor *monitor = monitors->find_monitor(identifier)) {
      // Any code other than EPDC_MONCLOSE and EPDC_MONDISABLE enables the monitor. The change is
      // noted with the table afterwards, as it is after other edits to a monitor.
      if (request_code() == EPDC_MONDISABLE)
        monitor->disable();
      else
        monitor->enable();
      monitors->note_change(monitor);
      set_return_code(0);
    }
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Monitor_State_Command::build_reply() {
  set_reply_length(24);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  return reply;
}

std::unique_ptr<EPDC_Command> make_monitor_state_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Monitor_State_Command>(request, model);
}
