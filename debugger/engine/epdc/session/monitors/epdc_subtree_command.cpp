/*
 * Expands or removes part of a monitor's value tree, starting from a node and limited by two
 * numbers taken from the request. EPDC_GETSUBTREE expands and any other code that arrives here
 * removes. The reply is a header only.
 */
#include "epdc/monitors/epdc_subtree_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/program/epdc_model.hpp"

namespace {


} // namespace

EPDC_Subtree_Command::EPDC_Subtree_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, request.peek_code()) {
  set_return_code(EPDC_RC_REFUSED);
  request.seek_body();
  const auto monitor_id = uint16_t(request.get_u16());
  const uint32_t node = request.get_u32();
  const uint32_t first = request.get_u32();
  const uint32_t second = request.get_u32();
  EPDC_Monitor_Table *table = model->monitor_table();
  // An unknown monitor, or no table, leaves the refusal set at the start.
  EPDC_Monitor *monitor = table == nullptr ? nullptr : table->find_monitor(monitor_id);
  if (monitor != nullptr) {
    if (request_code() == EPDC_GETSUBTREE)
      monitor->expand_subtree(node, first, second);
    else
      monitor->remove_subtree(node, first, second);
    // The flag is added to the existing state, so earlier flags remain. The state is set before
    // the table is told, so the monitor is already marked when the change is noted.
    monitor->set_state(monitor->state() | EPDC_Monitor::third_changed);
    table->note_change(monitor);
    set_return_code(0);
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Subtree_Command::build_reply() {
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  return reply;
}

std::unique_ptr<EPDC_Command> make_subtree_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Subtree_Command>(request, model);
}
