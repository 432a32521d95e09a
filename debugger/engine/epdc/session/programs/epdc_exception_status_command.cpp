/*
 * Takes a new state for each exception filter and stores the list in both the model and the
 * session's capabilities, so that the two hold the same states. The reply is a bare header.
 */
#include "epdc/programs/epdc_exception_status_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/engine_session.hpp"
#include "model/program/epdc_model.hpp"

#include <vector>

EPDC_Exception_Status_Command::EPDC_Exception_Status_Command(EPDC_Stream &request,
                                                             EPDC_Model *model)
    : EPDC_Command(model, EPDC_EXCEPTION_STATUS) {
  request.seek_body();
  const uint32_t count = request.get_u32();
  Engine_Capabilities *capabilities = session()->capabilities();
  const size_t filters = capabilities != nullptr ? capabilities->exception_actions().size() : 0;
  // The count must match the filters exactly: with three filters, a count of 2 or 4 fails before a
  // state is read or stored. The check also bounds the loop below. Without capabilities the
  // expected number is 0, so only an empty list is accepted.
  if (count != filters) {
    set_return_code(EPDC_RC_FAILED);
    finish();
    return;
  }
  std::vector<uint32_t> states;
  for (uint32_t k = 0; k < count; ++k)
    states.push_back(request.get_u32());
  model->set_exception_states(states);
  if (capabilities != nullptr)
    capabilities->exception_states() = states;
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Exception_Status_Command::build_reply() {
  set_reply_length(24);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  return reply;
}

std::unique_ptr<EPDC_Command> make_exception_status_command(EPDC_Stream &request,
                                                            EPDC_Model *model) {
  return std::make_unique<EPDC_Exception_Status_Command>(request, model);
}
