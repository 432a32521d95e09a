#include "epdc/stack/epdc_stack_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"

EPDC_Stack_Command::EPDC_Stack_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, request.peek_code()) {
  request.seek_body();
  const uint32_t identifier = request.get_u32();
  thread_ = model->program()->find_thread(identifier);
  if (thread_ == nullptr)
    set_return_code(EPDC_RC_NO_THREAD);
  else if (request_code() == EPDC_STACK_OPEN)
    thread_->open_stack();
  else
    thread_->close_stack();
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Stack_Command::build_reply() {
  if (return_code() == 0 && thread_ != nullptr) {
    if (EPDC_Stack *stack = thread_->stack()) {
      set_return_code(stack->take_return_code());
      if (return_code() != 0) {
        stack->take_message(message_);
        set_message_offset(24);
        add_reply_length(text_wire_length(message_) + 2);
      }
    }
  }
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  if (message_offset() != 0)
    reply->put_string(message_);
  return reply;
}

std::unique_ptr<EPDC_Command> make_stack_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Stack_Command>(request, model);
}
