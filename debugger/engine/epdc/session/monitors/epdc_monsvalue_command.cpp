/*
 * Writes a new value, given as text, into a node of a monitor. The constructor reads the text,
 * finds the node and lets the monitor table do the write, which also supplies the return code and
 * message. build_reply may still turn the result into a failure, when the current thread's stack
 * holds a message.
 */
#include "epdc/monitors/epdc_monsvalue_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"

EPDC_Monsvalue_Command::EPDC_Monsvalue_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Message_Command(model, EPDC_MONSVALUE) {
  set_return_code(EPDC_RC_REFUSED);
  request.seek_body();
  uint32_t identifier = static_cast<uint16_t>(request.get_u16());
  uint32_t node_identifier = request.get_u32();
  uint32_t text_offset = request.get_u32();
  CUL_OS_Services *os = session()->os_services();
  IString value;
  // The value text is required, so an offset of 0 or one outside the packet ends the command
  // before a monitor is looked up.
  if (text_offset == 0 || !request.seek(text_offset)) {
    set_return_code(EPDC_RC_VALUE_REFUSED);
    if (os != nullptr)
      os->message_text(message_, 81);
    finish();
    return;
  }
  request.get_text(value);
  EPDC_Monitor_Table *monitors = model != nullptr ? model->monitor_table() : nullptr;
  EPDC_Monitor *monitor = monitors != nullptr ? monitors->find_monitor(identifier) : nullptr;
  if (monitor != nullptr) {
    if (Value_Tree_Node *node = monitor->find_node(node_identifier)) {
      EPDC_Program *program = model->program();
      // The refresh setting is 0 only while the value is written. It must be set back to 1
      // whatever set_value returns, so an early return must not be put between the two calls.
      program->set_thread_views_refresh(0);
      set_return_code(monitors->set_value(node, value, message_));
      program->set_thread_views_refresh(1);
    } else {
      set_return_code(EPDC_RC_NO_NODE);
      if (os != nullptr)
        os->message_text(message_, 78);
    }
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Monsvalue_Command::build_reply() {
  EPDC_Program *program = model() != nullptr ? model()->existing_program() : nullptr;
  EPDC_Thread *thread = program != nullptr ? program->current_thread() : nullptr;
  // A message from the write itself comes first; the stack is asked only when there is none. This
  // has to happen before the base class builds the reply from message_ and the return code.
  if (message_.isEmpty() && thread != nullptr && thread->stack() != nullptr) {
    // A failed stack walk during the refresh leaves its message there.
    thread->stack()->take_message(message_);
    if (!message_.isEmpty())
      set_return_code(thread->stack()->take_return_code());
  }
  return EPDC_Message_Command::build_reply();
}

std::unique_ptr<EPDC_Command> make_monsvalue_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Monsvalue_Command>(request, model);
}
