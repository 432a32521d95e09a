#include "epdc/core/epdc_message_command.hpp"

#include "codec/epdc_stream.hpp"

std::unique_ptr<EPDC_Stream> EPDC_Message_Command::build_reply() {
  set_reply_length(message_.isEmpty() ? 24 : 24 + 2 + text_wire_length(message_));
  set_message_offset(message_.isEmpty() ? 0 : 24);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  if (!message_.isEmpty())
    reply->put_string(message_);
  return reply;
}
