#include "epdc/stack/epdc_stack_buildview_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"

EPDC_Stack_Buildview_Command::EPDC_Stack_Buildview_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_STACK_BUILDVIEW) {
  request.seek_body();
  EPDC_Thread *thread = model->program()->find_thread(request.get_u32());
  const uint32_t number = request.get_u32();
  EPDC_Stack *stack = thread == nullptr ? nullptr : thread->stack();
  if (thread == nullptr)
    set_return_code(EPDC_RC_NO_THREAD);
  // Entry 0 selects no entry, as numbers past the count do.
  else if (stack == nullptr || number == 0 || (kind_ = stack->entry_location(number, record_)) == 0)
    set_return_code(EPDC_RC_WALK_FAILED);
  else if (kind_ == EPDC_Stack::no_view)
    set_return_code(EPDC_RC_BAD_VIEW); // the row that ends a walk that failed: no frame's place
  if (return_code() != 0)
    record_ = Location_Record();
  else
    // The entry the front end goes to is the frame its evaluations and the
    // thread's locals take from now until the thread runs.
    thread->select_frame(stack->entry_count() - number);
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Stack_Buildview_Command::build_reply() {
  set_reply_length(36);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  if (return_code() != 0) {
    for (int i = 0; i < 3; ++i)
      reply->put_u32(0);
    return reply;
  }
  EPDC_View_Location place;
  place.part_id = record_.part;
  place.view = 2;
  place.file_index = 1;
  place.line = record_.disassembly_line;
  // An entry standing at an inlined call has no address of its own there: its source line.
  if (kind_ == 2) {
    place.view = 1;
    place.file_index = record_.file;
    place.line = record_.source_line;
  }
  reply->put_view_location(place);
  return reply;
}

std::unique_ptr<EPDC_Command> make_stack_buildview_command(EPDC_Stream &request,
                                                           EPDC_Model *model) {
  return std::make_unique<EPDC_Stack_Buildview_Command>(request, model);
}
