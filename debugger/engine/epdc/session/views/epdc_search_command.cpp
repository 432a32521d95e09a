#include "epdc/views/epdc_search_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/views/source_request_support.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/views/epdc_file.hpp"
#include "model/views/mixed_view.hpp"
#include "model/views/part_listing.hpp"

namespace {

constexpr uint32_t not_found_message = 127;

} // namespace

EPDC_Search_Command::EPDC_Search_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_SEARCH) {
  request.seek_body();
  const uint32_t part_id = uint16_t(request.get_u16());
  const uint32_t view = uint16_t(request.get_u16());
  const uint32_t index = request.get_u32();
  const uint32_t first = request.get_u32();
  const uint32_t text_offset = request.get_u32();
  const uint32_t count = request.get_u32();
  column_ = request.get_u32();
  const bool exact = request.get_u32() != 0;
  // The text is fetched by offset after the last sequential field, so no later read depends on
  // where that leaves the stream.
  const IString text = source_requests::text_at(request, text_offset);
  Unit_Part *part = source_requests::find_unit_part(model, part_id);
  if (part == nullptr) {
    set_return_code(EPDC_RC_NOT_SEARCHED);
    finish();
    return;
  }
  if (view == 1) {
    if (EPDC_File *file = part->file(index))
      line_ = file->search(text, column_, first, count, exact);
    else
      set_return_code(EPDC_RC_NOT_SEARCHED);
  } else if (view == 2) {
    line_ = part->loaded_contents()->search(text, column_, first, count, exact);
  } else if (view == 3) {
    if (Mixed_View *mixed = part->view(index))
      line_ = mixed->search(text, column_, first, count, exact);
    else
      set_return_code(EPDC_RC_NOT_SEARCHED);
  }
  // The requested column would otherwise still be in column_ and go out as if it were a match.
  if (line_ == 0)
    column_ = 0;
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Search_Command::build_reply() {
  IString text;
  if (return_code() != 0 || line_ == 0) {
    text = source_requests::message(session(), not_found_message);
    // The message follows the fixed fields: the header alone on failure, or the header with line
    // and column, 24 + 8 = 32. From here on a nonzero message offset also marks that there is a
    // message to write.
    set_message_offset(return_code() != 0 ? 24 : 32);
  }
  set_reply_length(return_code() != 0 ? 24 : 32);
  if (message_offset() != 0)
    add_reply_length(2 + text_wire_length(text));
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  if (return_code() == 0) {
    reply->put_u32(line_);
    reply->put_u32(column_);
  }
  if (message_offset() != 0)
    reply->put_string(text);
  return reply;
}

std::unique_ptr<EPDC_Command> make_search_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Search_Command>(request, model);
}
