/*
 * Starts the program and reports the stop that follows. The constructor resumes the model, first
 * running to the first stop unless the session needs no start, and finishes at once only on
 * failure. build_reply turns the program's stop state into the reply, settles the automatic
 * breakpoints and, when the program ended, may have the session create a new model.
 */
#include "epdc/programs/epdc_startpgm_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/program_loader.hpp"
#include "model/threads/epdc_thread.hpp"

namespace {

constexpr uint32_t not_started_message = 126;
constexpr uint32_t ended_before_stop_message = 239;
constexpr uint32_t ended_during_start_message = 198;
constexpr uint16_t ended_reason = 11;

} // namespace

EPDC_Startpgm_Command::EPDC_Startpgm_Command(EPDC_Stream &, EPDC_Model *model)
    : EPDC_Command(model, EPDC_STARTPGM) {
  if (model->process() == nullptr || model->debuggee() == nullptr) {
    set_return_code(EPDC_RC_FAILED);
  } else if (session()->no_start_needed()) {
    model->resume();
  } else {
    // Zero means that the start failed. The value is kept because build_reply treats 1 as the
    // initial run when it chooses the end message and removes breakpoints.
    start_word_ = session()->start_to_first_stop();
    if (start_word_ != 0)
      model->resume();
    else
      set_return_code(EPDC_RC_FAILED);
  }
  // The pending mark is cleared only after a successful start, so a failed one leaves it as it
  // was.
  if (return_code() != 0)
    finish();
  else
    model->set_start_pending(false);
}

std::unique_ptr<EPDC_Stream> EPDC_Startpgm_Command::build_reply() {
  CUL_OS_Services *os = session()->os_services();
  if (return_code() != 0) {
    IString message;
    if (os != nullptr)
      os->message_text(message, not_started_message);
    set_reply_length(24 + 2 + text_wire_length(message));
    set_message_offset(24);
    auto reply = make_reply_stream();
    write_reply_header(*reply);
    reply->put_string(message);
    return reply;
  }

  EPDC_Program *program = model()->program();
  IString text = program->stop_text();
  const IString second = program->second_stop_text();
  uint16_t reason = program->stop_reason();
  // Both end reasons are sent as ended_reason, and a message about the start replaces the stop
  // text.
  if (reason == 3 || reason == 13) {
    text = IString();
    if (os != nullptr)
      os->message_text(text,
                       start_word_ == 1 ? ended_before_stop_message : ended_during_start_message);
    reason = ended_reason;
  }
  // The hidden entry breakpoints of the initial run go, unless they are
  // wanted.
  if (!session()->no_start_needed() && start_word_ == 1) {
    EPDC_Breakpoint_Table *breakpoints = model()->breakpoint_table();
    breakpoints->set_mode(2);
    if (breakpoints->automatic_entries() == 0)
      breakpoints->remove_automatic();
    breakpoints->set_mode(0);
  }
  // Reset only after both uses above, the message choice and the breakpoint removal.
  start_word_ = 0;

  // The header, thread, stop reason and second offset take 24 + 4 + 2 + 4 = 34 bytes. A first text
  // with a wire length of 10 puts the second at 46.
  uint32_t length = 34;
  if (!text.isEmpty())
    length += 2 + text_wire_length(text);
  const uint32_t second_at = second.isEmpty() ? 0 : length;
  if (second_at != 0)
    length += 2 + text_wire_length(second);
  set_reply_length(length);
  set_message_offset(text.isEmpty() ? 0 : 34);

  auto reply = make_reply_stream();
  write_reply_header(*reply);
  EPDC_Thread *current = program->current_thread();
  uint32_t thread = current == nullptr ? 1 : current->identifier();
  // Without a debuggee the thread is sent as 0, even if the program still names a current one.
  if (model()->debuggee() == nullptr)
    thread = 0;
  reply->put_u32(thread);
  reply->put_u16(reason);
  reply->put_u32(second_at);
  if (!text.isEmpty())
    reply->put_string(text);
  if (second_at != 0)
    reply->put_string(second);

  Program_Loader *loader = session()->program_loader();
  // The model is replaced last, after the reply has taken all it needs from the old model's
  // program.
  if (reason == ended_reason && (loader == nullptr || loader->exit_seen() == 0))
    session()->create_model();
  return reply;
}

std::unique_ptr<EPDC_Command> make_startpgm_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Startpgm_Command>(request, model);
}
