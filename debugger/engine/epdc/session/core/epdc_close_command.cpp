#include "epdc_close_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/program_loader.hpp"
#include "transport/request_queue.hpp"

EPDC_Close_Command::EPDC_Close_Command(EPDC_Model *model) : EPDC_Command(model, EPDC_CLOSE) {
  // Ending the processes posts the reply once the last one has gone, or at
  // once when there are none. A program the session started ends too: let
  // go, it would run on after the debugger, and the reply wait for its end.
  if (Program_Loader *loader = session()->program_loader())
    loader->end_all(true);
  else
    finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Close_Command::build_reply() {
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  if (Request_Queue *queue = session()->request_queue())
    queue->flush();
  return reply;
}

std::unique_ptr<EPDC_Command> make_close_command(EPDC_Stream &, EPDC_Model *model) {
  return std::make_unique<EPDC_Close_Command>(model);
}
