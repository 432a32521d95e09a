#include "epdc/storage/epdc_storage_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "model/program/epdc_model.hpp"
#include "model/storage/epdc_storage.hpp"
#include "storage_request_messages.hpp"

namespace {

uint32_t failure_message(uint32_t code) {
  switch (code) {
  case EPDC_RC_NOT_CHANGED:
    return 137;
  case EPDC_RC_NOT_EVALUATED:
    return 136;
  case EPDC_RC_REFUSED:
    return 162;
  case EPDC_RC_NOT_READABLE:
    return 180;
  default:
    return 140;
  }
}

} // namespace

EPDC_Storage_Command::EPDC_Storage_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, request.peek_code()) {
  request.seek_body();
  const uint32_t identifier = static_cast<uint16_t>(request.get_u16());
  EPDC_Storage *storage = model->find_storage(identifier);
  if (storage == nullptr) {
    set_return_code(EPDC_RC_FAILED);
    finish();
    return;
  }
  switch (request_code()) {
  case EPDC_STORAGE_SETENABLEMENT:
    storage->set_enablement(request);
    break;
  case EPDC_STORAGE_CLOSE:
    storage->mark_closed();
    dispose_closed_storage(model->close_storage(identifier));
    break;
  case EPDC_STORAGE_SETRANGE:
    set_return_code(storage->set_range(request, error_text_));
    break;
  case EPDC_STORAGE_SETSTYLE2:
    set_return_code(storage->change_style(request));
    break;
  case EPDC_STORAGE_UPDATE:
    set_return_code(storage->update(request));
    break;
  default:
    set_return_code(EPDC_RC_FAILED);
    break;
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Storage_Command::build_reply() {
  IString message;
  if (return_code() != 0) {
    message = error_text_.length() != 0
                  ? error_text_
                  : storage_message_text(model(), failure_message(return_code()));
    set_message_offset(24);
    add_reply_length(text_wire_length(message) + 2);
  }
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  if (message_offset() != 0)
    reply->put_string(message);
  return reply;
}

std::unique_ptr<EPDC_Command> make_storage_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Storage_Command>(request, model);
}
