/*
 * Loads a part and prepares one of its files and the mixed view of the same number, so that later
 * requests can use them. The constructor does this and build_reply() sends two zero words, or a
 * message if the part is missing.
 */
#include "epdc/views/epdc_validity_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/views/source_request_support.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/views/epdc_file.hpp"
#include "model/views/mixed_view.hpp"

namespace {

constexpr uint32_t failure_message = 130;

} // namespace

EPDC_Validity_Command::EPDC_Validity_Command(EPDC_Stream &request, EPDC_Model *model)
    : Source_Request_Command(model, EPDC_VALIDITY) {
  request.seek_body();
  const uint32_t part_id = uint16_t(request.get_u16());
  const uint32_t number = request.get_u32();
  part_ = source_requests::find_part(model, part_id);
  auto *unit = dynamic_cast<Unit_Part *>(part_);
  if (part_ == nullptr) {
    set_return_code(EPDC_RC_BAD_VIEW);
  } else {
    // The flags are reset and the part loaded before the lookups below, and reported is set again
    // once the numbered file or view has been prepared. A part with neither still gets a
    // successful reply.
    part_->set_flags(0);
    part_->load();
    if (unit != nullptr) {
      if (EPDC_File *file = unit->file(number)) {
        file->prepare();
        part_->set_flags(EPDC_Part::reported);
      }
      if (Mixed_View *view = unit->view(number)) {
        view->prepare();
        part_->set_flags(EPDC_Part::reported);
      }
    }
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Validity_Command::build_reply() {
  if (return_code() != 0)
    return message_reply(2, failure_message);
  // The header's 24 bytes and the two words make 32.
  set_reply_length(32);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(0);
  reply->put_u32(0);
  return reply;
}

std::unique_ptr<EPDC_Command> make_validity_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Validity_Command>(request, model);
}
