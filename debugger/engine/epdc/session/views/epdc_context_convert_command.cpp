#include "epdc/views/epdc_context_convert_command.hpp"

#include "codec/epdc_constants.hpp"
#include "epdc/views/source_request_support.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"

namespace {

bool is_view(uint32_t view) { return view >= 1 && view <= 3; }

} // namespace

EPDC_Context_Convert_Command::EPDC_Context_Convert_Command(EPDC_Stream &request, EPDC_Model *model)
    : Source_Request_Command(model, EPDC_CONTEXT_CONVERT) {
  request.seek_body();
  EPDC_View_Location from;
  request.get_view_location(from);
  const uint32_t target = uint16_t(request.get_u16());
  set_return_code(convert(from, target));
  if (return_code() != 0)
    result_ = EPDC_View_Location();
  finish();
}

uint32_t EPDC_Context_Convert_Command::convert(const EPDC_View_Location &from, uint32_t target) {
  if (!is_view(from.view) || !is_view(target))
    return EPDC_RC_BAD_VIEW;
  EPDC_Part *part = source_requests::find_part(model(), from.part_id);
  if (part == nullptr)
    return EPDC_RC_NO_PART;
  auto *unit = dynamic_cast<Unit_Part *>(part);
  const bool known = unit != nullptr && ((from.view == 1 && unit->file(from.file_index)) ||
                                         (from.view == 3 && unit->view(from.file_index)) ||
                                         (from.view == 2 && from.file_index == 1));
  if (!known)
    return EPDC_RC_NO_FILE;
  if (target == from.view) {
    result_ = from;
    return 0;
  }
  Location_Record record = unit->location_record(from.view, from.file_index, from.line);
  if (record.disassembly_line == 0 && from.view != 2) {
    // A line without code stands for the nearest line that has some.
    const uint32_t line = source_requests::nearest_code_line(
        source_requests::code_lines(*unit, from.view, from.file_index), from.line);
    if (line != 0)
      record = unit->location_record(from.view, from.file_index, line);
  }
  result_.part_id = record.part;
  result_.view = target;
  if (target == 2) {
    result_.file_index = 1;
    result_.line = record.disassembly_line;
    return 0;
  }
  result_.file_index = from.view == 2 ? record.file : from.file_index;
  result_.line = target == 1 ? record.source_line : record.mixed_line;
  return 0;
}

std::unique_ptr<EPDC_Stream> EPDC_Context_Convert_Command::build_reply() {
  if (return_code() != 0)
    return message_reply(3, return_code() == EPDC_RC_BAD_VIEW  ? 130
                            : return_code() == EPDC_RC_NO_PART ? 131
                                                               : 174);
  set_reply_length(36);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_view_location(result_);
  return reply;
}

std::unique_ptr<EPDC_Command> make_context_convert_command(EPDC_Stream &request,
                                                           EPDC_Model *model) {
  return std::make_unique<EPDC_Context_Convert_Command>(request, model);
}
