/*
 * Adds a monitor for what a node of an existing monitor points at. The constructor finds the
 * monitor and node and asks the node for the pointee expression. From there a monitor that is not
 * of the local kind goes through the table's usual expression path, while a local one is built
 * here and appended to its thread. The reply stays a refusal unless one of the two paths
 * completes.
 */
#include "epdc/monitors/epdc_monderef_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "eval/evaluated_expression.hpp"
#include "eval/value_tree.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/program_thread.hpp"

namespace {

constexpr uint16_t local_kind = 3;
// New, enabled, with changes.
constexpr uint16_t added_state = 0x5880;
// The new monitor is enabled.
constexpr uint8_t enabled_request = 0x80;

} // namespace

EPDC_Monderef_Command::EPDC_Monderef_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Message_Command(model, EPDC_MONDEREF) {
  set_return_code(EPDC_RC_REFUSED);
  request.seek_body();
  const auto monitor_id = uint16_t(request.get_u16());
  const uint32_t node_id = request.get_u32();
  EPDC_Monitor_Table *table = model != nullptr ? model->monitor_table() : nullptr;
  EPDC_Monitor *monitor = table == nullptr ? nullptr : table->find_monitor(monitor_id);
  Value_Tree_Node *node = monitor == nullptr ? nullptr : monitor->find_node(node_id);
  if (node == nullptr) {
    finish();
    return;
  }
  IString pointee;
  node->pointee_expression(pointee);
  EPDC_Thread *thread = monitor->thread();
  // An empty expression means there is nothing to follow. A local monitor also needs its thread,
  // because the new monitor is stored in that thread.
  if (pointee.isEmpty() || (monitor->type() == local_kind && thread == nullptr)) {
    finish();
    return;
  }
  if (monitor->type() != local_kind) {
    // The table makes the monitor at the first one's place and numbers it.
    Monitor_Request asked;
    asked.flags = enabled_request;
    asked.kind = monitor->type();
    asked.location = monitor->location();
    // A monitor without a thread passes 0 as the thread identifier.
    asked.thread = thread != nullptr ? thread->identifier() : 0;
    asked.expression = pointee;
    asked.entry = monitor->entry_word();
    // On failure the table's message stays in message_ and the return code remains the refusal set
    // at the start.
    if (table->add_expression_monitor(asked, message_) == 0) {
      set_return_code(0);
      message_ = IString();
    }
    finish();
    return;
  }
  EPDC_Location place = monitor->location();
  uint32_t entry = monitor->entry_word();
  uint32_t code = EPDC_RC_REFUSED;
  std::unique_ptr<Evaluated_Expression> tree =
      table->resolve_location(code, place, thread->identifier(), pointee, entry, message_, nullptr);
  if (tree == nullptr) {
    finish();
    return;
  }
  Program_Thread *controller = thread->controller();
  // The tree is evaluated before the monitor takes it over; without a controller it is evaluated
  // with a null thread.
  tree->evaluate(controller != nullptr ? controller->thread() : nullptr);
  auto made = std::make_unique<EPDC_Monitor>(
      std::move(tree), monitor->symbol(), thread, monitor->module(), monitor->location(),
      table->next_monitor_identifier(), monitor->context_word());
  made->set_entry_word(entry);
  // The monitor above was built with the next free identifier, so the table must step past that
  // number or the next monitor would get it too.
  table->skip_identifiers(1);
  made->set_state(added_state);
  // The plain pointer is taken before the move, which leaves made empty; note_change still needs
  // the monitor once the thread owns it.
  EPDC_Monitor *added = made.get();
  thread->append_local_monitor(std::move(made));
  table->note_change(added);
  message_ = IString();
  set_return_code(0);
  finish();
}

std::unique_ptr<EPDC_Command> make_monderef_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Monderef_Command>(request, model);
}
