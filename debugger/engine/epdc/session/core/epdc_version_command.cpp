#include "epdc_version_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"

EPDC_Version_Command::EPDC_Version_Command(EPDC_Stream &request,
                                           EPDC_Model *model)
    : EPDC_Command(model, EPDC_VERSION) {
  request.seek(0);
  if (request.get_u32() == EPDC_VERSION &&
      request.get_u32() == EPDC_VERSION_REQUEST_LENGTH)
    level_ = request.get_u32();
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Version_Command::build_reply() {
  set_reply_length(EPDC_VERSION_REPLY_LENGTH);
  auto reply = make_reply_stream();
  reply->seek(0);
  reply->put_u32(EPDC_VERSION);
  reply->put_u32(EPDC_VERSION_REPLY_LENGTH);
  reply->put_u32(level_ >= EPDC_LEVEL ? 0 : 1);
  reply->put_u32(EPDC_LEVEL);
  reply->put_u32(0);
  return reply;
}

std::unique_ptr<EPDC_Command> make_version_command(EPDC_Stream &request,
                                                   EPDC_Model *model) {
  return std::make_unique<EPDC_Version_Command>(request, model);
}
