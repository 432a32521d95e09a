/*
 * Decodes a request to monitor an expression at a source location and hands it to the monitor
 * table. The constructor does the whole job: it starts from a refusal, reads the fixed words,
 * follows their offsets to the location and the texts, and takes over the table's return code. An
 * incomplete request or a missing table gets a general message instead.
 */
#include "epdc/monitors/epdc_evalexpr_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/program/epdc_model.hpp"

namespace {

// The counted text at OFFSET (0: the packet start, an empty text); false
// past the packet's end.
bool text_at(EPDC_Stream &request, uint32_t offset, IString &text) {
  if (!request.seek(offset))
    return false;
  request.get_text(text);
  return true;
}

} // namespace

EPDC_Evalexpr_Command::EPDC_Evalexpr_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Message_Command(model, EPDC_EVALEXPR) {
  set_return_code(EPDC_RC_REFUSED);
  EPDC_Monitor_Table *monitors = model != nullptr ? model->monitor_table() : nullptr;
  Monitor_Request asked;
  request.seek_body();
  asked.flags = request.get_u8();
  request.get_u8();
  asked.kind = static_cast<uint16_t>(request.get_u16());
  // These offsets are read before the first seek, since a seek moves the read position away from
  // the fixed part.
  uint32_t block = request.get_u32();
  uint32_t module_offset = request.get_u32();
  uint32_t part_offset = request.get_u32();
  uint32_t file_offset = request.get_u32();
  bool complete = false;
  if (block != 0 && request.seek(block)) {
    uint32_t location_offset = request.get_u32();
    uint32_t expression_offset = request.get_u32();
    asked.thread = request.get_u32();
    asked.entry = request.get_u32();
    EPDC_View_Location location;
    // Location and expression are required, so a 0 offset for either one refuses the request.
    // Module, part and file offsets may be 0 and then give empty texts.
    if (location_offset != 0 && expression_offset != 0 && request.seek(location_offset)) {
      request.get_view_location(location);
      asked.location = {location.view, location.part_id, location.file_index, location.line};
      // The chain stops at the first offset that lies outside the packet, which leaves complete
      // false, so a half-filled request does not reach the table.
      complete = text_at(request, expression_offset, asked.expression) &&
                 text_at(request, module_offset, asked.module_name) &&
                 text_at(request, part_offset, asked.part_name) &&
                 text_at(request, file_offset, asked.file_name);
    }
  }
  if (!complete || monitors == nullptr) {
    if (CUL_OS_Services *os = session()->os_services())
      os->message_text(message_, 160);
  } else {
    set_return_code(monitors->add_expression_monitor(asked, message_));
  }
  // Only a refusal carries a message.
  if (return_code() == 0)
    message_ = IString();
  finish();
}

std::unique_ptr<EPDC_Command> make_evalexpr_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Evalexpr_Command>(request, model);
}
