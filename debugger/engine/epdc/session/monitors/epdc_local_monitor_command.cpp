/*
 * Opens or releases the local variable monitors of one thread and answers with a bare header. The
 * request code, peeked before the body is read, picks the action: EPDC_MONOPENLV opens, any other
 * code that reaches this class releases.
 */
#include "epdc/monitors/epdc_local_monitor_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"

EPDC_Local_Monitor_Command::EPDC_Local_Monitor_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, request.peek_code()) {
  request.seek_body();
  uint32_t identifier = request.get_u32();
  // Without a model no thread is looked up, and the reply is the same as for an unknown
  // identifier.
  EPDC_Thread *thread = model != nullptr ? model->program()->find_thread(identifier) : nullptr;
  if (thread == nullptr)
    set_return_code(EPDC_RC_NO_THREAD);
  else if (request_code() == EPDC_MONOPENLV)
    thread->open_locals();
  else
    thread->release_locals();
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Local_Monitor_Command::build_reply() {
  set_reply_length(24);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  return reply;
}

std::unique_ptr<EPDC_Command> make_local_monitor_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Local_Monitor_Command>(request, model);
}
