/*
 * Ends the debugging work and answers with a bare 24-byte reply. The constructor notifies the
 * loader when there is a process to end and finishes directly otherwise. build_reply drops the
 * dispatcher's collected changes and flushes the request queue if there is one.
 */
#include "epdc/programs/epdc_terminate_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/program_loader.hpp"
#include "transport/request_queue.hpp"

EPDC_Terminate_Command::EPDC_Terminate_Command(EPDC_Model *model)
    : EPDC_Command(model, EPDC_TERMINATE) {
  // With a debuggee the reply follows the end of its processes.
  if (model->process() != nullptr && session()->program_loader() != nullptr)
    session()->notify_loader();
  else
    finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Terminate_Command::build_reply() {
  set_reply_length(24);
  auto reply = make_reply_stream();
  session()->dispatcher()->clear_changes();
  // Return code, changes, message and program status are all 0.
  reply->seek(0);
  // Six 4-byte words fill the reply: the request code, four zeros and a closing 24.
  reply->put_u32(EPDC_TERMINATE);
  for (int i = 0; i < 4; ++i)
    reply->put_u32(0);
  reply->put_u32(24);
  if (Request_Queue *queue = session()->request_queue())
    queue->flush();
  return reply;
}

std::unique_ptr<EPDC_Command> make_terminate_command(EPDC_Stream &, EPDC_Model *model) {
  return std::make_unique<EPDC_Terminate_Command>(model);
}
