#include "epdc/storage/epdc_storage_open_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "model/program/epdc_model.hpp"
#include "model/storage/epdc_storage.hpp"
#include "storage_request_messages.hpp"

namespace {

uint32_t open_failure_message(uint32_t code) {
  switch (code) {
  case EPDC_RC_NOT_ACCEPTED:
    return 146;
  case EPDC_RC_BAD_DISPLAY_STYLE:
    return 151;
  case EPDC_RC_NOT_READABLE:
    return 180;
  default:
    return 162;
  }
}

} // namespace

EPDC_Storage_Open_Command::EPDC_Storage_Open_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_STORAGE_OPEN2) {
  request.seek_body();
  // Lines, styles, units, enablement and the record offset: a request cut
  // short opens nothing.
  if (request.length() < request.position() + 24) {
    set_return_code(EPDC_RC_FAILED);
    finish();
    return;
  }
  // So does an expression record that does not lie wholly in the request:
  // its four words would read as zeros and open a monitor at address 0.
  const uint32_t body = request.position();
  request.seek(body + 20);
  const uint32_t record = request.get_u32();
  request.seek(body);
  if (record != 0 && uint64_t(record) + 16 > request.length()) {
    set_return_code(EPDC_RC_FAILED);
    finish();
    return;
  }
  EPDC_Storage *storage = model->open_storage();
  if (storage == nullptr) {
    set_return_code(EPDC_RC_FAILED);
  } else {
    opened_ = true;
    identifier_ = storage->identifier();
    set_return_code(storage->open(request, error_text_));
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Storage_Open_Command::build_reply() {
  IString message;
  if (return_code() != 0) {
    message = error_text_.length() != 0
                  ? error_text_
                  : storage_message_text(model(), open_failure_message(return_code()));
    set_message_offset(24);
    add_reply_length(text_wire_length(message) + 2);
    if (opened_)
      dispose_closed_storage(model()->close_storage(identifier_));
    opened_ = false;
  }
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  if (message_offset() != 0)
    reply->put_string(message);
  return reply;
}

std::unique_ptr<EPDC_Command> make_storage_open_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Storage_Open_Command>(request, model);
}
