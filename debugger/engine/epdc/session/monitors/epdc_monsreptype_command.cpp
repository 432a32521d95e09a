/*
 * Switches one node of a monitor to another of the representations its type offers, then marks the
 * monitor as changed and notes it with the table. The reply holds only a header, so its return
 * code is the direct result.
 */
#include "epdc/monitors/epdc_monsreptype_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "eval/value_tree.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/program/epdc_model.hpp"

namespace {


} // namespace

EPDC_Monsreptype_Command::EPDC_Monsreptype_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_MONSREPTYPE) {
  set_return_code(EPDC_RC_REFUSED);
  request.seek_body();
  const auto monitor_id = uint16_t(request.get_u16());
  const uint32_t node_id = request.get_u32();
  const auto number = uint16_t(request.get_u16());
  EPDC_Monitor_Table *table = model->monitor_table();
  EPDC_Monitor *monitor = table == nullptr ? nullptr : table->find_monitor(monitor_id);
  Value_Tree_Node *node = monitor == nullptr ? nullptr : monitor->find_node(node_id);
  // An unknown monitor keeps the general refusal; a known monitor without that node gets its own
  // code.
  if (monitor != nullptr && node == nullptr)
    set_return_code(EPDC_RC_NO_NODE);
  if (node != nullptr) {
    const std::vector<uint8_t> &codes = node->type().representations;
    // The number counts from 1: with three codes, 1 to 3 pick codes[0] to codes[2], while 0 and 4
    // leave the refusal in place.
    if (number >= 1 && number <= codes.size()) {
      uint32_t changed = 0;
      set_return_code(node->change_representation(codes[number - 1], changed));
      if (return_code() == 0) {
        // The flags are added to the state the monitor already has, so changes noted earlier are
        // kept. The third flag is added only when the node reports through changed that something
        // more was altered.
        uint16_t state = monitor->state() | EPDC_Monitor::first_changed;
        if (changed != 0)
          state |= EPDC_Monitor::third_changed;
        monitor->set_state(state);
        table->note_change(monitor);
      }
    }
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Monsreptype_Command::build_reply() {
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  return reply;
}

std::unique_ptr<EPDC_Command> make_monsreptype_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Monsreptype_Command>(request, model);
}
