#include "epdc/views/source_request_support.hpp"

#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/views/epdc_file.hpp"
#include "model/views/mixed_view.hpp"

#include <algorithm>
#include <limits>

std::unique_ptr<EPDC_Stream>
Source_Request_Command::message_reply(uint32_t zero_words, uint32_t number,
                                      const std::vector<IString> &inserts) {
  const IString text = source_requests::message(session(), number, inserts);
  const uint32_t at = 24 + 4 * zero_words;
  set_reply_length(at + 2 + text_wire_length(text));
  set_message_offset(at);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  for (uint32_t k = 0; k < zero_words; ++k)
    reply->put_u32(0);
  reply->put_string(text);
  return reply;
}

namespace source_requests {

EPDC_Part *find_part(EPDC_Model *model, uint32_t identifier) {
  if (identifier == 0)
    return nullptr;
  return model->part_table()->find_part_by_id(identifier);
}

Unit_Part *find_unit_part(EPDC_Model *model, uint32_t identifier) {
  return dynamic_cast<Unit_Part *>(find_part(model, identifier));
}

IString message(Engine_Session *session, uint32_t number, const std::vector<IString> &inserts) {
  IString text;
  CUL_OS_Services *os = session != nullptr ? session->os_services() : nullptr;
  if (os == nullptr)
    return text;
  if (inserts.empty())
    return os->message_text(text, number);
  return os->message_text_with_inserts(text, number, inserts);
}

IString text_at(EPDC_Stream &request, uint32_t offset) {
  IString text;
  if (offset == 0 || offset >= request.length() || !request.seek(offset))
    return text;
  request.get_text(text);
  return text;
}

std::vector<uint32_t> code_lines(Unit_Part &part, uint32_t view, uint32_t index) {
  std::vector<uint32_t> out;
  if (view == 1) {
    if (EPDC_File *file = part.file(index))
      file->code_lines_in(out, 1, std::numeric_limits<uint32_t>::max());
  } else if (view == 3) {
    if (Mixed_View *mixed = part.view(index))
      mixed->listing_lines_in(out, 1, mixed->line_count(), true);
  }
  std::sort(out.begin(), out.end());
  return out;
}

uint32_t nearest_code_line(const std::vector<uint32_t> &lines, uint32_t line) {
  auto after = std::upper_bound(lines.begin(), lines.end(), line);
  if (after != lines.end())
    return *after;
  return lines.empty() ? 0 : lines.back();
}

} // namespace source_requests
