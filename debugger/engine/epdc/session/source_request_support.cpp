#include "source_request_support.hpp"

#include "cul_os_services.hpp"
#include "engine_session.hpp"
#include "epdc_file.hpp"
#include "epdc_model.hpp"
#include "epdc_part_table.hpp"
#include "epdc_stream.hpp"
#include "mixed_view.hpp"
#include "unit_part.hpp"

#include <algorithm>
#include <limits>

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
