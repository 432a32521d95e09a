/*
 * Takes over the source file details the front end supplies for one file of a part. The
 * constructor stores the path's directory in the OS services' search list, passes the details to
 * the file and then rebuilds the mixed view of the same number. The reply is a bare header, so the
 * return code is its whole answer, and a missing part is the one failure set here.
 */
#include "epdc/views/epdc_validity_fe_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/views/source_request_support.hpp"
#include "host/cul_os_services.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/views/epdc_file.hpp"
#include "model/views/mixed_view.hpp"

#include <algorithm>

namespace {


} // namespace

EPDC_Validity_FE_Command::EPDC_Validity_FE_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_VALIDITY_FE) {
  request.seek_body();
  const uint32_t part_id = uint16_t(request.get_u16());
  const uint32_t kind = uint16_t(request.get_u16());
  const uint32_t number = request.get_u32();
  EPDC_Part *part = source_requests::find_part(model, part_id);
  if (part == nullptr) {
    set_return_code(EPDC_RC_BAD_VIEW);
    finish();
    return;
  }
  // Other kinds are accepted without reading the remaining fields or changing the part.
  if (kind != 1) {
    finish();
    return;
  }
  const uint32_t width = request.get_u32();
  const uint32_t first_line = request.get_u32();
  const uint32_t count = request.get_u32();
  const uint32_t path_offset = request.get_u32();
  const uint32_t name_offset = request.get_u32();
  const uint8_t flags = request.get_u8();
  const IString path = source_requests::text_at(request, path_offset);
  const IString name = source_requests::text_at(request, name_offset);
  if (CUL_OS_Services *os = session()->os_services()) {
    // Clearing the name makes the next search-info request answer with directories.
    os->last_name_not_found() = IString();
    IString directory;
    if (path_offset != 0)
      os->directory_of(directory, path);
    const std::vector<IString> &known = os->directory_list();
    // A directory already listed is not added twice, and a request without a path adds nothing.
    if (!directory.isEmpty() && std::find(known.begin(), known.end(), directory) == known.end())
      os->append_directory(directory);
  }
  auto *unit = dynamic_cast<Unit_Part *>(part);
  EPDC_File *file = unit != nullptr ? unit->file(number) : nullptr;
  // A number that names no file is ignored and still answered with success; the directory has been
  // added by then.
  if (file != nullptr) {
    file->set_from_front_end(width, first_line, count, path, name, flags);
    if (Mixed_View *view = unit->view(number)) {
      // Reset and prepared after the file has the new details, so the view is built from those.
      view->reset();
      view->prepare();
    }
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Validity_FE_Command::build_reply() {
  set_reply_length(24);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  return reply;
}

std::unique_ptr<EPDC_Command> make_validity_fe_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Validity_FE_Command>(request, model);
}
