/*
 * Lets go of the process the loader currently holds and prepares to go on with a child, optionally
 * with a list of program names to take. The constructor checks the request, adds search
 * directories and calls the loader; build_reply reports a failure, a stop or the program found.
 * Results of the start arrive through shared state: the capabilities' text and the loader's stop
 * text. Refusals call finish() at once, while the normal path leaves the constructor without it.
 */
#include "epdc/programs/epdc_prepare_child_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/loader_process_record.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/process.hpp"
#include "idsl/process_description.hpp"
#include "images/time_stamp.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/program_loader.hpp"

#include <cstdlib>
#include <vector>

namespace {

// The identifier text read as a decimal number, as far as it goes.
uint32_t identifier_number(const IString &text) {
  return uint32_t(std::strtol(text.str().c_str(), nullptr, 10));
}

} // namespace

// The words are checked before release_current, so a request with a bad offset or a list without
// names is refused while the current process is still held.
EPDC_Prepare_Child_Command::EPDC_Prepare_Child_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_PREPARE_CHILD), loader_(session()->program_loader()) {
  model->program()->clear_stop_info();
  uint32_t offset = 0;
  IString text;
  // A request that does not hold what it points at releases nothing.
  if (!read_text(request, offset, text)) {
    set_return_code(EPDC_RC_PROCESS_FAILED);
    finish();
    return;
  }
  std::vector<IString> words;
  CUL_OS_Services *os = session()->os_services();
  if (offset != 0 && loader_ != nullptr) {
    loader_->split_path_list(words, text);
    if (words.empty()) {
      // Kept for the failure reply, which inserts it in its message.
      child_text_ = text;
      set_return_code(EPDC_RC_PROCESS_FAILED);
      finish();
      return;
    }
    for (const IString &word : words) {
      IString directory;
      if (os != nullptr && !os->directory_of(directory, word).isEmpty())
        os->add_search_directory(directory);
    }
  }
  if (loader_ == nullptr) {
    set_return_code(EPDC_RC_PROCESS_FAILED);
    finish();
    return;
  }
  loader_->release_current();
  // With no process left there is no child to wait for. The stop text is stored before finish(),
  // so that build_reply finds it and answers with the stopped code.
  if (loader_->records().empty()) {
    model->set_start_failed(true);
    IString ended;
    if (os != nullptr)
      os->message_text(ended, 128);
    loader_->set_stop_text(ended);
    finish();
  }
  // A nonzero offset means words holds at least one name here, as an empty list has already
  // returned.
  if (offset != 0)
    loader_->take_program_names(words);
}

// Returns true with an empty text when the offset is 0, and false when the packet is too short for
// what it claims to hold.
bool EPDC_Prepare_Child_Command::read_text(EPDC_Stream &request, uint32_t &offset, IString &text) {
  request.seek_body();
  if (request.length() < request.position() + 4)
    return false;
  offset = request.get_u32();
  if (offset == 0)
    return true;
  // The text may not start before the end of the offset word just read, and its two count bytes
  // must fit in the packet.
  if (offset < request.position() || !request.seek(offset) ||
      request.length() < request.position() + 2)
    return false;
  const uint32_t count = uint16_t(request.get_u16());
  // In a packet of 40 bytes with the text at 28, the count ends at 30 and 10 bytes remain, so a
  // count of 11 is refused. The subtraction cannot wrap, because the count was just read from
  // inside the packet.
  if (request.length() - request.position() < count)
    return false;
  // The position goes back to the count, since get_text reads it again itself.
  request.seek(offset);
  request.get_text(text);
  return true;
}

// The order sets which result wins: an error from the constructor, then a failed start, then a
// stop, and only then the program.
std::unique_ptr<EPDC_Stream> EPDC_Prepare_Child_Command::build_reply() {
  CUL_OS_Services *os = session()->os_services();
  IString message;
  if (return_code() != 0) {
    if (os != nullptr)
      os->message_text_with_inserts(message, 141, {child_text_});
    return message_reply(message);
  }
  Engine_Capabilities *capabilities = session()->capabilities();
  if (capabilities != nullptr && !capabilities->text().isEmpty()) {
    set_return_code(EPDC_RC_PROCESS_FAILED);
    return message_reply(capabilities->text());
  }
  if (loader_ != nullptr && !loader_->stop_text().isEmpty()) {
    set_return_code(EPDC_RC_STOPPED);
    message = loader_->stop_text();
    // The stop text is cleared once copied, so that it is reported a single time.
    loader_->set_stop_text(IString());
    return message_reply(message);
  }
  return program_reply();
}

std::unique_ptr<EPDC_Stream> EPDC_Prepare_Child_Command::message_reply(const IString &message) {
  // The text follows the 24-byte header and six zero words, 24 + 6 * 4 = 48. The length adds two
  // more bytes for the count that put_string writes.
  set_message_offset(48);
  set_reply_length(50 + text_wire_length(message));
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  for (int i = 0; i < 6; ++i)
    reply->put_u32(0);
  reply->put_string(message);
  return reply;
}

std::unique_ptr<EPDC_Stream> EPDC_Prepare_Child_Command::program_reply() {
  CUL_OS_Services *os = session()->os_services();
  Loader_Process_Record *record = loader_ == nullptr ? nullptr : loader_->current_record();
  Process *process = record == nullptr ? nullptr : record->process();
  IString program;
  if (process != nullptr)
    program = process->description().text(2);
  // The session's own program name stands in when there is no process or its description has no
  // name.
  if (program.isEmpty())
    program = session()->program_name();
  IString first;
  IString second;
  if (os != nullptr) {
    os->file_name(first, program);
    os->file_name(second, first);
  }
  const uint32_t first_length = text_wire_length(first);
  set_reply_length(48 + first_length + 2 + text_wire_length(second) + 2);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  // The six time fields are 16 bits wide and are written as zeros when no part has a stamp, so the
  // words after them keep their place.
  if (const Time_Stamp *stamp = model()->part_table()->newest_time_stamp()) {
    for (uint32_t field : {stamp->second(), stamp->minute(), stamp->hour(), stamp->day(),
                           stamp->month(), stamp->year()})
      reply->put_u16(uint16_t(field));
  } else {
    for (int i = 0; i < 6; ++i)
      reply->put_u16(0);
  }
  reply->put_u32(48);
  reply->put_u32(process == nullptr ? 0 : identifier_number(process->description().text(0)));
  // The second text follows the first and its two count bytes: if the first takes 7 bytes, the
  // second starts at 57.
  reply->put_u32(50 + first_length);
  reply->put_string(first);
  reply->put_string(second);
  return reply;
}

std::unique_ptr<EPDC_Command> make_prepare_child_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Prepare_Child_Command>(request, model);
}
