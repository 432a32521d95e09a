#include "epdc/registers/epdc_registers_setvalue_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "eval/evaluated_expression.hpp"
#include "host/cul_os_services.hpp"
#include "model/locations/epdc_location.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/registers/epdc_registers.hpp"
#include "model/registers/register_item.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"

namespace {

constexpr uint32_t no_thread_message = 135;
constexpr uint32_t not_evaluated_message = 162;

} // namespace

EPDC_Registers_Setvalue_Command::EPDC_Registers_Setvalue_Command(EPDC_Stream &request,
                                                                 EPDC_Model *model)
    : EPDC_Command(model, EPDC_REGISTERS_SETVALUE) {
  set_return_code(EPDC_RC_REFUSED);
  request.seek_body();
  const uint32_t thread_id = request.get_u32();
  request.get_u32();
  const uint32_t row_id = request.get_u32();
  const uint32_t text_offset = request.get_u32();
  IString value;
  if (text_offset != 0 && request.seek(text_offset))
    request.get_text(value);

  CUL_OS_Services *os = session()->os_services();
  EPDC_Monitor_Table *monitors = model->monitor_table();
  EPDC_Program *program = model->program();
  EPDC_Thread *thread = program->find_thread(thread_id);
  if (thread == nullptr) {
    // As the other register requests answer an unknown thread.
    set_return_code(EPDC_RC_NO_THREAD);
    if (os != nullptr)
      os->message_text(message_, no_thread_message);
    finish();
    return;
  }
  EPDC_Registers *registers = thread->registers();
  Register_Item *row = registers == nullptr ? nullptr : registers->find_row(row_id);
  if (row != nullptr) {
    program->set_thread_views_refresh(0);
    if (row->takes_value_text()) {
      set_return_code(registers->set_row_value(row, value, 0, message_));
    } else {
      IString address;
      IString error;
      EPDC_Location where;
      std::unique_ptr<Evaluated_Expression> context;
      if (monitors != nullptr &&
          monitors->evaluate_address(address, value, where, context, thread, error, nullptr) == 0) {
        message_ = IString();
        set_return_code(registers->set_row_value(row, address, 0, message_));
      } else {
        if (os != nullptr)
          os->message_text(message_, not_evaluated_message);
        set_return_code(EPDC_RC_FAILED);
      }
    }
    program->set_thread_views_refresh(1);
  }
  if (message_.isEmpty()) {
    if (EPDC_Stack *stack = thread->stack()) {
      stack->take_message(message_);
      if (!message_.isEmpty())
        set_return_code(stack->take_return_code());
    }
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Registers_Setvalue_Command::build_reply() {
  if (!message_.isEmpty()) {
    set_message_offset(24);
    set_reply_length(26 + text_wire_length(message_));
  }
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  if (!message_.isEmpty())
    reply->put_string(message_);
  return reply;
}

std::unique_ptr<EPDC_Command> make_registers_setvalue_command(EPDC_Stream &request,
                                                              EPDC_Model *model) {
  return std::make_unique<EPDC_Registers_Setvalue_Command>(request, model);
}
