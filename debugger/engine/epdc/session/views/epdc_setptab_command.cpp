/*
 * Points a part's source file at a new location given by the user. The constructor finds the file
 * by its number, has search() try the given name in several ways, then renames and prepares the
 * file and rebuilds its mixed view. A name that cannot be found is left in the OS services, where
 * the search-info command picks it up. build_reply() sends the header, with a message if something
 * failed.
 */
#include "epdc/views/epdc_setptab_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/views/epdc_file.hpp"
#include "model/views/mixed_view.hpp"

namespace {

constexpr uint32_t no_part_message = 131;
constexpr uint32_t file_message = 147;
// Of this file kind only the first file can be named.
constexpr uint16_t single_file_kind = 2;

// Numbers count from 1, so 0 and numbers past the end give null instead of reading outside the
// list.
template <class T> T *element(const std::vector<T *> &list, uint32_t number) {
  return number >= 1 && number <= list.size() ? list[number - 1] : nullptr;
}

} // namespace

EPDC_Setptab_Command::EPDC_Setptab_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_SETPTAB) {
  request.seek_body();
  const uint32_t name_offset = request.get_u32();
  const uint32_t part_id = uint16_t(request.get_u16());
  const uint16_t kind = uint16_t(request.get_u16());
  const uint32_t number = request.get_u32();
  IString name;
  // The name stays empty when there is no offset or the seek fails, and search() then reports
  // nothing found.
  if (name_offset != 0 && request.seek(name_offset))
    request.get_text(name);

  part_ = model->part_table()->find_part_by_id(part_id);
  auto *contents = dynamic_cast<EPDC_Part_Contents *>(part_);
  EPDC_File *file = contents == nullptr ? nullptr : element(contents->source_files(), number);
  if (part_ == nullptr)
    set_return_code(EPDC_RC_NO_PART);
  else if (file == nullptr || (kind == single_file_kind && number > 1))
    set_return_code(EPDC_RC_NO_FILE);
  if (return_code() != 0) {
    finish();
    return;
  }

  CUL_OS_Services *os = session()->os_services();
  const IString found = search(name, file->recorded_name());
  if (found.isEmpty()) {
    os->last_name_not_found() = name;
    set_return_code(EPDC_RC_NOT_FOUND);
    finish();
    return;
  }
  IString directory;
  os->set_user_path(os->directory_of(directory, found));
  IString base;
  file->set_names(found, os->file_name(base, found));
  file->prepare();
  // The mixed view is rebuilt after the file has its new names. A file with no view at its number
  // is skipped, as casting null gives null.
  if (auto *view = dynamic_cast<Mixed_View *>(element(contents->mixed_views(), number))) {
    view->reset();
    view->prepare();
  }
  finish();
}

IString EPDC_Setptab_Command::search(const IString &name, const IString &recorded_name) {
  CUL_OS_Services *os = session()->os_services();
  IString found;
  if (name.isEmpty())
    return found;
  if (!os->find_source_file(found, name, IString()).isEmpty())
    return found;
  IString extension;
  os->extension_of(extension, recorded_name);
  // The extension is appended exactly as extension_of gives it, with no dot added here, so a name
  // typed without one can still match.
  if (!extension.isEmpty() &&
      !os->find_source_file(found, IString(name.str() + extension.str()), IString()).isEmpty())
    return found;
  IString base;
  // As a last try the recorded file's own name is looked for, with the user's text as the search
  // argument.
  return os->search_file(found, os->file_name(base, recorded_name), name);
}

std::unique_ptr<EPDC_Stream> EPDC_Setptab_Command::build_reply() {
  IString message;
  if (CUL_OS_Services *os = session()->os_services()) {
    if (return_code() == EPDC_RC_NO_PART)
      os->message_text(message, no_part_message);
    else if (return_code() != 0)
      os->message_text_with_inserts(message, file_message, {part_->name()});
  }
  set_reply_length(message.isEmpty() ? 24 : 24 + 2 + text_wire_length(message));
  set_message_offset(message.isEmpty() ? 0 : 24);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  if (!message.isEmpty())
    reply->put_string(message);
  return reply;
}

std::unique_ptr<EPDC_Command> make_setptab_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Setptab_Command>(request, model);
}
