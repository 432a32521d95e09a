/*
 * Performs a step or run action on a thread and reports the stop that ends it. The constructor
 * decodes the request, has the program make the action and performs it, finishing at once only if
 * it failed or was done in place. Breakpoints hit in the meantime are collected through
 * note_hit_breakpoint. build_reply combines the action's result, the program's stop state and
 * those hits, and may have the session create a new model once the program has ended.
 */
#include "epdc/programs/epdc_step_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/epdc_run_action.hpp"
#include "model/program/program_loader.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"

namespace {

// Returned when the action type names no action.
constexpr uint32_t no_action_message = 130;
constexpr uint32_t thread_ended_message = 164;
// Thread, action type, a byte, the view location and the action word.
constexpr uint32_t request_body = 22;

bool program_ended(uint16_t reason) { return reason == 3 || reason == 13; }

} // namespace

EPDC_Step_Command::EPDC_Step_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_STEP) {
  request.seek_body();
  // A request cut short makes no action: nothing runs.
  if (request.length() < request.position() + request_body) {
    set_return_code(EPDC_RC_BAD_VIEW);
    finish();
    return;
  }
  const uint32_t thread = request.get_u32();
  const uint8_t type = request.get_u8();
  request.get_u8();
  EPDC_View_Location where;
  request.get_view_location(where);
  const uint32_t word = request.get_u32();
  location_.view_kind = where.view;
  location_.part = where.part_id;
  location_.file = where.file_index;
  location_.line = where.line;

  EPDC_Program *program = model->program();
  // Done before the action is made, so that the stop details read by build_reply do not come from
  // an earlier stop.
  program->clear_stop_info();
  action_ = program->make_step_action(type, thread, location_, word);
  if (action_ == nullptr) {
    // Nothing to run: answered at once.
    set_return_code(EPDC_RC_BAD_VIEW);
    finish();
    return;
  }
  action_->perform();
  set_return_code(action_->result());
  // An action still running is left unfinished here, because its stop has yet to be reported.
  if (return_code() != 0 || action_->done_in_place())
    finish();
}

// The action goes before the model it works on: a replaced model lives until
// the command has been answered.
EPDC_Step_Command::~EPDC_Step_Command() = default;

// Keeps the identifier and type by value, so the reply does not depend on the breakpoint still
// existing.
void EPDC_Step_Command::note_hit_breakpoint(EPDC_Breakpoint *breakpoint) {
  hits_.push_back({breakpoint->identifier(), uint8_t(breakpoint->type())});
}

// Reports no changes once build_reply has found the program ended, which it checks before it
// writes the header.
uint32_t EPDC_Step_Command::changed_info_bits() {
  return no_changes_ ? 0 : EPDC_Command::changed_info_bits();
}

std::unique_ptr<EPDC_Stream> EPDC_Step_Command::build_reply() {
  EPDC_Program *program = model()->program();
  CUL_OS_Services *os = session()->os_services();
  uint16_t reason = program->stop_reason();
  if (program_ended(reason))
    no_changes_ = true;

  IString text;
  IString second;
  // No action exists when the request was cut short or its type named none.
  const uint32_t message = action_ == nullptr ? no_action_message : action_->message_number();
  // A failure whose action gives message number 0 falls through to the stop texts.
  if (return_code() != 0 && message != 0) {
    if (os != nullptr)
      os->message_text(text, message);
  } else {
    text = program->stop_text();
    EPDC_Thread *current = program->current_thread();
    // The stack's message is taken only when the program has no stop text of its own.
    if (text.isEmpty() && current != nullptr && current->stack() != nullptr)
      current->stack()->take_message(text);
    second = program->second_stop_text();
  }
  // An override turns the stop into reason 3, which also counts as an end in the model check at
  // the bottom. Reason 10 gets its text here, before the number is lost.
  if (program->stop_override() != 0) {
    if (reason == 10 && os != nullptr)
      os->message_text(text, thread_ended_message);
    reason = 3;
  }

  const bool failed = return_code() != 0;
  // Clearing the reason also keeps a failed step from replacing the model below.
  if (failed)
    reason = 0;
  const uint32_t list_bytes = failed ? 0 : 8 * uint32_t(hits_.size());
  // The fixed part is 24 + 4 + 2 + 4 + 4 = 38 bytes and each hit adds 8, so two hits put the first
  // text at 54.
  const uint32_t text_at = 38 + list_bytes;
  uint32_t length = text_at;
  if (!text.isEmpty())
    length += 2 + text_wire_length(text);
  const uint32_t second_at = failed || second.isEmpty() ? 0 : length;
  if (second_at != 0)
    length += 2 + text_wire_length(second);
  set_reply_length(length);
  set_message_offset(text.isEmpty() ? 0 : text_at);

  auto reply = make_reply_stream();
  write_reply_header(*reply);
  EPDC_Thread *current = program->current_thread();
  reply->put_u32(current == nullptr ? 0 : current->identifier());
  reply->put_u16(reason);
  reply->put_u32(second_at);
  reply->put_u32(failed ? 0 : uint32_t(hits_.size()));
  if (!failed)
    for (const Hit &hit : hits_) {
      reply->put_u32(hit.identifier);
      // The type byte and three zero bytes bring a hit to 8 bytes, the size used in list_bytes.
      reply->put_u8(hit.type);
      reply->put_u8(0);
      reply->put_u16(0);
    }
  if (!text.isEmpty())
    reply->put_string(text);
  if (second_at != 0)
    reply->put_string(second);

  // A program that ended leaves a fresh model for the next request.
  Program_Loader *loader = session()->program_loader();
  if (program_ended(reason) && (loader == nullptr || loader->exit_seen() == 0))
    session()->create_model();
  return reply;
}

std::unique_ptr<EPDC_Command> make_step_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Step_Command>(request, model);
}
