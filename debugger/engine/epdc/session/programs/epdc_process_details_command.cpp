/*
 * Describes the columns of the process list, giving each a one-based number, a title and two words
 * from the session's column table. The constructor fetches the titles and sizes the reply, and
 * build_reply writes the records with the titles behind them.
 */
#include "epdc/programs/epdc_process_details_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"

EPDC_Process_Details_Command::EPDC_Process_Details_Command(EPDC_Stream &, EPDC_Model *model)
    : EPDC_Command(model, EPDC_PROCESS_DETAILS_GET) {
  const Engine_Session::Process_Column *columns = session()->process_columns();
  const uint32_t count = columns == nullptr ? 0 : session()->process_column_count();
  CUL_OS_Services *os = session()->os_services();
  // The 24-byte header, the column count and the offset of the first record make 32.
  set_reply_length(32);
  for (uint32_t c = 0; c < count; ++c) {
    IString title;
    if (os != nullptr)
      os->message_text(title, columns[c][0]);
    titles_.push_back(title);
    add_reply_length(16 + 2 + text_wire_length(title));
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Process_Details_Command::build_reply() {
  const Engine_Session::Process_Column *columns = session()->process_columns();
  // The count comes from the stored titles, so columns is not read when the constructor found
  // none.
  const auto count = uint32_t(titles_.size());
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(count);
  reply->put_u32(32);
  // With 2 columns the records start at 32 and 48 and the first title at 64.
  uint32_t title_at = 32 + 16 * count;
  for (uint32_t c = 0; c < count; ++c) {
    reply->seek(32 + 16 * c);
    reply->put_u32(c + 1);
    reply->put_u32(title_at);
    reply->put_u32(columns[c][2]);
    reply->put_u32(columns[c][3]);
    reply->seek(title_at);
    reply->put_string(titles_[c]);
    title_at = reply->position();
  }
  return reply;
}
