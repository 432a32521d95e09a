#include "epdc/stack/epdc_stack_setenablement_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"

namespace {

constexpr uint32_t enable_bit = 0x80000000;

} // namespace

EPDC_Stack_Setenablement_Command::EPDC_Stack_Setenablement_Command(EPDC_Stream &request,
                                                                   EPDC_Model *model)
    : EPDC_Command(model, EPDC_STACK_SETENABLEMENT) {
  request.seek_body();
  EPDC_Thread *thread = model->program()->find_thread(request.get_u32());
  const uint32_t flags = request.get_u32();
  if (thread == nullptr)
    set_return_code(EPDC_RC_NO_THREAD);
  else if ((flags & enable_bit) != 0 && thread->stack() != nullptr)
    thread->stack()->refresh();
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Stack_Setenablement_Command::build_reply() {
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  return reply;
}

std::unique_ptr<EPDC_Command> make_stack_setenablement_command(EPDC_Stream &request,
                                                               EPDC_Model *model) {
  return std::make_unique<EPDC_Stack_Setenablement_Command>(request, model);
}
