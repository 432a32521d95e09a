/*
 * Returns the debuggee's status text together with its number of lines. The constructor reads only
 * the kind, and build_reply asks the debuggee for the text when the reply is made.
 */
#include "epdc/programs/epdc_status_info_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "model/program/epdc_model.hpp"
#include "program/program_process.hpp"

#include <algorithm>

EPDC_Status_Info_Command::EPDC_Status_Info_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_GET_STATUS_INFO) {
  request.seek_body();
  // A request without its kind is refused rather than read as kind 0.
  if (request.length() < request.position() + 2)
    set_return_code(EPDC_RC_FAILED);
  else
    kind_ = request.get_u16();
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Status_Info_Command::build_reply() {
  IString text;
  uint32_t count = 0;
  uint32_t offset = 0;
  // Header, kind, line count and text offset make 24 + 2 + 4 + 4 = 34.
  set_reply_length(34);
  Program_Process *debuggee = model()->debuggee();
  // The text is asked for only when the request was read whole, has kind 1 and there is a
  // debuggee. In other cases count and offset stay 0.
  if (return_code() == 0 && kind_ == 1 && debuggee != nullptr && debuggee->status_text(text) != 0) {
    const std::string &characters = text.str();
    // Newlines are counted, so a last line without one does not add to the number.
    count = uint32_t(std::count(characters.begin(), characters.end(), '\n'));
    offset = 34;
    add_reply_length(text_wire_length(text) + 2);
  }
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u16(uint16_t(kind_));
  reply->put_u32(count);
  reply->put_u32(offset);
  if (offset != 0)
    reply->put_string(text);
  return reply;
}

std::unique_ptr<EPDC_Command> make_status_info_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Status_Info_Command>(request, model);
}
