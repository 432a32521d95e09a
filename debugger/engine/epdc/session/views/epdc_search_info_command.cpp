/*
 * Tells the front end what to look for next: the source name last reported as not found or, when
 * there is none, the directories to search. The name is left in the shared OS services by the
 * set-path command and cleared by the front-end validity command, so the answer depends on
 * requests handled earlier. The constructor just checks the part.
 */
#include "epdc/views/epdc_search_info_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/views/source_request_support.hpp"
#include "host/cul_os_services.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/program/epdc_model.hpp"

#include <vector>

namespace {

constexpr uint32_t failure_message = 130;

} // namespace

EPDC_Search_Info_Command::EPDC_Search_Info_Command(EPDC_Stream &request, EPDC_Model *model)
    : Source_Request_Command(model, EPDC_FE_SEARCH_INFO) {
  request.seek_body();
  part_ = source_requests::find_part(model, uint16_t(request.get_u16()));
  if (part_ == nullptr)
    set_return_code(EPDC_RC_BAD_VIEW);
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Search_Info_Command::build_reply() {
  if (return_code() != 0)
    return message_reply(2, failure_message);
  set_reply_length(32);
  std::vector<IString> texts;
  if (CUL_OS_Services *os = session()->os_services()) {
    if (!os->last_name_not_found().isEmpty()) {
      // Sent once: the next request gets the directories again.
      texts.push_back(os->last_name_not_found());
      os->last_name_not_found() = IString();
    } else {
      IString directory;
      // The part's own directory goes ahead of the listed ones.
      os->directory_of(directory, part_->name());
      texts.push_back(directory);
      for (const IString &each : os->directory_list())
        texts.push_back(each);
    }
  }
  uint32_t count = 0;
  for (const IString &text : texts)
    if (text_wire_length(text) != 0) {
      ++count;
      add_reply_length(2 + text_wire_length(text));
    }
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(count);
  reply->put_u32(32);
  for (const IString &text : texts)
    if (text_wire_length(text) != 0)
      reply->put_string(text);
  return reply;
}

std::unique_ptr<EPDC_Command> make_search_info_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Search_Info_Command>(request, model);
}
