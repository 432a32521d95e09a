#include "epdc/session/epdc_command.hpp"

#include "codec/epdc_stream.hpp"

#include <string>

EPDC_Unsupported_Command::EPDC_Unsupported_Command(EPDC_Stream &request,
                                                   EPDC_Model *model)
    : EPDC_Command(model, request.peek_code()) {
  message_ =
      IString("Unsupported EPDC Command: " + std::to_string(request_code()));
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Unsupported_Command::build_reply() {
  set_reply_length(24 + 2 + text_wire_length(message_));
  set_message_offset(24);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_string(message_);
  return reply;
}
