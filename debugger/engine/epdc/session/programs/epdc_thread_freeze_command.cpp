/*
 * Freezes or thaws one thread of the debuggee and keeps the program's record of frozen threads in
 * step. The work is done in the constructor, and build_reply adds a message only when a freeze
 * failed.
 */
#include "epdc/programs/epdc_thread_freeze_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/thread.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/program_thread.hpp"

namespace {

constexpr uint32_t not_frozen_message = 188;

// Gives null for a thread without a controller, so callers must test the result.
Thread *debuggee_thread(EPDC_Thread *thread) {
  Program_Thread *controller = thread->controller();
  return controller == nullptr ? nullptr : controller->thread();
}

} // namespace

// The request code is kept as the command's own and picks the action: EPDC_THREAD_FREEZE freezes,
// another code thaws.
EPDC_Thread_Freeze_Command::EPDC_Thread_Freeze_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, request.peek_code()) {
  request.seek_body();
  // A request cut short before its word changes nothing.
  if (request.length() < request.position() + 4) {
    set_return_code(EPDC_RC_FAILED);
    finish();
    return;
  }
  const uint32_t identifier = request.get_u32();
  EPDC_Program *program = model->program();
  // An identifier that matches no thread changes nothing and sets no failure code.
  if (EPDC_Thread *thread = program->find_thread(identifier)) {
    Thread *system = debuggee_thread(thread);
    if (request_code() == EPDC_THREAD_FREEZE) {
      // A thread that could not be suspended is not counted as frozen.
      suspension_failed_ = system == nullptr || system->freeze() != 0;
      if (!suspension_failed_)
        program->note_frozen(thread);
    } else {
      // The thaw is noted even when there is no system thread to resume, so the program does not
      // go on counting it as frozen.
      if (system != nullptr)
        system->thaw();
      program->note_thawed(thread);
    }
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Thread_Freeze_Command::build_reply() {
  IString message;
  // A failed freeze is reported by this message alone; the return code is not changed for it.
  if (suspension_failed_)
    if (CUL_OS_Services *os = session()->os_services())
      os->message_text(message, not_frozen_message);
  // The message directly follows the 24-byte header, so a wire length of 30 makes a reply of 56
  // bytes.
  set_reply_length(message.isEmpty() ? 24 : 24 + 2 + text_wire_length(message));
  set_message_offset(message.isEmpty() ? 0 : 24);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  if (!message.isEmpty())
    reply->put_string(message);
  return reply;
}

std::unique_ptr<EPDC_Command> make_thread_freeze_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Thread_Freeze_Command>(request, model);
}
