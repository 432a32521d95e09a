/*
 * Fetches a range of lines from a part's source file, its listing or its mixed view, and replies
 * with each line's attribute byte and text. The constructor runs read_lines(), which fills texts_
 * and attributes_ and remembers the file's name for messages. build_reply() turns a failure code
 * into a message, or lays out a table of 5-byte records followed by the texts. A changed line
 * count is not a failure: the lines go out with a warning at the end.
 */
#include "epdc/views/epdc_pfget_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/views/source_request_support.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/views/epdc_file.hpp"
#include "model/views/mixed_view.hpp"
#include "model/views/part_listing.hpp"

namespace {


} // namespace

EPDC_Pfget_Command::EPDC_Pfget_Command(EPDC_Stream &request, EPDC_Model *model)
    : Source_Request_Command(model, EPDC_PFGET) {
  attributes_.reserve(64);
  uint32_t result = read_lines(request);
  // The lines read so far stay in texts_, so the code becomes 0 and just the flag tells
  // build_reply() to add the warning.
  if (result == EPDC_File::count_changed) {
    warning_ = true;
    result = 0;
  }
  set_return_code(result);
  finish();
}

uint32_t EPDC_Pfget_Command::read_lines(EPDC_Stream &request) {
  request.seek_body();
  const uint32_t part_id = uint16_t(request.get_u16());
  const uint32_t view = uint16_t(request.get_u16());
  const uint32_t index = request.get_u32();
  const uint32_t first = request.get_u32();
  const uint32_t count = request.get_u32();
  EPDC_Part *part = source_requests::find_part(model(), part_id);
  if (part == nullptr)
    return EPDC_RC_NO_PART;
  auto *unit = dynamic_cast<Unit_Part *>(part);
  // Views 1 and 3 need debug information, while view 2 works from the loaded contents without it.
  const bool with_lines = (part->flags() & EPDC_Part::has_debug_info) != 0;
  if (unit == nullptr || ((view == 1 || view == 3) && !with_lines))
    return EPDC_RC_BAD_VIEW;
  if (view == 1) {
    EPDC_File *file = unit->file(index);
    if (file == nullptr)
      return EPDC_RC_NO_FILE;
    model()->note_loaded_part(part);
    // The name is set before reading, so that both the not-found message and the changed-count
    // warning can show it.
    name_ = file->recorded_name();
    const uint32_t result = file->lines_with_flags(texts_, attributes_, first, count);
    if (result != 0)
      return result;
    return texts_.empty() ? EPDC_RC_NOT_FOUND : 0;
  }
  if (view == 2) {
    model()->note_loaded_part(part);
    unit->loaded_contents()->lines(texts_, attributes_, first, count);
    return texts_.empty() ? EPDC_RC_BAD_VIEW : 0;
  }
  if (view == 3) {
    // A missing mixed view is answered as success with no lines, unlike a missing file in view 1.
    Mixed_View *mixed = unit->view(index);
    if (mixed == nullptr)
      return 0;
    model()->note_loaded_part(part);
    name_ = mixed->file().recorded_name();
    const uint32_t result = mixed->lines(texts_, attributes_, first, count);
    if (result != 0)
      return result;
    return texts_.empty() ? EPDC_RC_NOT_FOUND : 0;
  }
  return EPDC_RC_BAD_VIEW;
}

std::unique_ptr<EPDC_Stream> EPDC_Pfget_Command::build_reply() {
  switch (return_code()) {
  case 0:
    break;
  case EPDC_RC_NOT_FOUND:
    return message_reply(0, 147, {name_});
  // This code is returned before name_ is set, so the message gets no insert.
  case EPDC_RC_NO_FILE:
    return message_reply(0, 147);
  case EPDC_RC_BAD_VIEW:
    return message_reply(0, 130);
  default:
    return message_reply(0, 131);
  }
  const uint32_t n = uint32_t(texts_.size());
  std::vector<uint32_t> text_lengths;
  uint32_t texts_length = 0;
  for (const IString &text : texts_) {
    text_lengths.push_back(2 + text_wire_length(text));
    texts_length += text_lengths.back();
  }
  const uint32_t table = n > 1 ? 4 * n : 0;
  const uint32_t records = 28 + table;
  // A record is an attribute byte and a 4-byte text offset. Two lines of wire length 3 and 4 put
  // the records at 36 and the texts at 46 and 51, and the reply ends at 57, which is where a
  // warning would start.
  uint32_t length = records + 5 * n + texts_length;
  IString warning;
  if (warning_) {
    warning = source_requests::message(session(), 147, {name_});
    set_message_offset(length);
    length += 2 + text_wire_length(warning);
  }
  set_reply_length(length);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(n);
  if (n > 1)
    for (uint32_t k = 0; k < n; ++k)
      reply->put_u32(records + 5 * k);
  uint32_t text_offset = records + 5 * n;
  for (uint32_t k = 0; k < n; ++k) {
    // A line without an attribute of its own is sent with 0.
    reply->put_u8(k < attributes_.size() ? attributes_[k] : 0);
    reply->put_u32(text_offset);
    text_offset += text_lengths[k];
  }
  for (const IString &text : texts_)
    reply->put_string(text);
  if (warning_)
    reply->put_string(warning);
  return reply;
}

std::unique_ptr<EPDC_Command> make_pfget_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Pfget_Command>(request, model);
}
