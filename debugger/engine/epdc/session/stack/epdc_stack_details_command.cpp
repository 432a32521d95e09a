#include "epdc/stack/epdc_stack_details_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"

EPDC_Stack_Details_Command::EPDC_Stack_Details_Command(EPDC_Stream &, EPDC_Model *model)
    : EPDC_Command(model, EPDC_STACK_DETAILS_GET) {
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Stack_Details_Command::build_reply() {
  const Engine_Session::Stack_Column *columns = session()->stack_columns();
  const uint32_t count = columns == nullptr ? 0 : session()->stack_column_count();
  CUL_OS_Services *os = session()->os_services();
  std::vector<uint32_t> shown;
  std::vector<IString> titles;
  uint32_t length = 36 + 16 * count;
  for (uint32_t c = 0; c < count; ++c) {
    if (columns[c][4] == 1)
      shown.push_back(c + 1);
    IString title;
    if (os != nullptr)
      os->message_text(title, columns[c][0]);
    titles.push_back(title);
    length += 2 + text_wire_length(title);
  }
  const auto k = uint32_t(shown.size());
  length += 4 * k;
  set_reply_length(length);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  const uint32_t records_at = 36 + 4 * k;
  reply->put_u32(count);
  reply->put_u32(records_at);
  reply->put_u32(k);
  for (uint32_t number : shown)
    reply->put_u32(number);
  uint32_t title_at = records_at + 16 * count;
  for (uint32_t c = 0; c < count; ++c) {
    reply->put_u32(c + 1);
    reply->put_u32(title_at);
    reply->put_u32(columns[c][2]);
    reply->put_u32(columns[c][3]);
    title_at += 2 + text_wire_length(titles[c]);
  }
  for (const IString &title : titles)
    reply->put_string(title);
  return reply;
}

std::unique_ptr<EPDC_Command> make_stack_details_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Stack_Details_Command>(request, model);
}
