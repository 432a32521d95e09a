#include "epdc/registers/epdc_registers_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/registers/epdc_registers.hpp"
#include "model/threads/epdc_thread.hpp"

namespace {

constexpr uint32_t no_thread_message = 135;

} // namespace

EPDC_Registers_Command::EPDC_Registers_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, request.peek_code()) {
  request.seek_body();
  EPDC_Thread *thread = model->program()->find_thread(request.get_u32());
  if (thread == nullptr) {
    set_return_code(EPDC_RC_NO_THREAD);
    finish();
    return;
  }
  EPDC_Registers *registers = thread->registers();
  // Fields past a short request read 0: every group, no view.
  switch (request_code()) {
  case EPDC_REGISTERS_OPEN:
  case EPDC_REGISTERS_OPEN2: {
    const uint32_t selector = request.get_u32();
    const uint32_t view = request.get_u32();
    if (registers != nullptr)
      registers->open_groups(selector, view);
    break;
  }
  case EPDC_REGISTERS_CLOSE:
  case EPDC_REGISTERS_CLOSE2:
    if (registers != nullptr)
      registers->close_groups(request.get_u32());
    break;
  case EPDC_REGISTERS_SETENABLEMENT:
    if (request.get_u32() != 0)
      thread->add_view();
    else
      thread->release_view();
    break;
  default:
    break;
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Registers_Command::build_reply() {
  IString message;
  if (return_code() != 0) {
    if (CUL_OS_Services *os = session()->os_services())
      os->message_text(message, no_thread_message);
    set_message_offset(24);
    set_reply_length(26 + text_wire_length(message));
  }
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  if (return_code() != 0)
    reply->put_string(message);
  return reply;
}

std::unique_ptr<EPDC_Command> make_registers_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Registers_Command>(request, model);
}
