#include "epdc/session/request_work_item.hpp"

#include "codec/epdc_stream.hpp"
#include "cul/cul_exception.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "model/program/epdc_model.hpp"
#include "transport/engine_packets.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

void Request_Work_Item::execute() {
  try {
    read_request(copy_, length_);
  } catch (const std::bad_alloc &) {
    std::exit(2);
  }
  std::unique_ptr<EPDC_Stream> request =
      session_->make_stream(0, length_, copy_.get());
  EPDC_Model *model = session_->model();
  // The state byte only; the command's change to 1 posts the reply.
  model->clear_execution_state();
  try {
    session_->dispatcher()->dispatch(*request);
  } catch (const CUL_Exception &e) {
    std::fprintf(stderr, "engine: request %u failed: code %u\n",
                 request->peek_code(), e.code());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "engine: request %u failed: %s\n",
                 request->peek_code(), e.what());
  } catch (...) {
    std::fprintf(stderr, "engine: request %u failed\n", request->peek_code());
  }
  if (session_->dispatcher()->current_command() == nullptr) {
    session_->dispatcher()->set_current_command(
        std::make_unique<EPDC_Failed_Command>(model, request->peek_code()));
    model->set_execution_state(1);
  }
}
