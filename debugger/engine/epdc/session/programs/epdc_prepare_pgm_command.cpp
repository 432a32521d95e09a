/*
 * Starts a program by name with its parameters and reports what was loaded. The constructor
 * decodes the request, sets the heap check setting aside, asks the loader to start the program and
 * registers the directories of extra programs. It calls finish() only if the start is refused at
 * once. build_reply then judges the outcome from the return code, the capabilities' text, the
 * loader's stop text and the current process record. Whichever reply it builds, it puts the heap
 * check setting back.
 */
#include "epdc/programs/epdc_prepare_pgm_command.hpp"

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

#include <string>
#include <vector>

namespace {

constexpr unsigned heap_check_setting = 3;
constexpr uint32_t not_loaded_message = 141;
// Where the texts of the reply start.
constexpr uint32_t text_offset = 52;

// An offset of 0 or one outside the packet gives an empty text, so an absent text and a misplaced
// one look the same to the caller.
IString text_at(EPDC_Stream &request, uint32_t offset) {
  IString text;
  if (offset != 0 && request.seek(offset))
    request.get_text(text);
  return text;
}

// Only blanks at the ends go. In "  a b " the first kept character is at 2 and the last at 4, so
// three characters, "a b", remain. A text of blanks alone becomes empty.
IString trimmed(const IString &text) {
  const std::string &all = text.str();
  const size_t first = all.find_first_not_of(' ');
  if (first == std::string::npos)
    return IString();
  return IString(all.substr(first, all.find_last_not_of(' ') - first + 1));
}

// Leading blanks and a sign, then digits up to the first other character.
uint32_t decimal_value(const std::string &text) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos)
    return 0;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-')
    negative = text[at++] == '-';
  uint32_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = value * 10 + uint32_t(text[at] - '0');
  return negative ? 0u - value : value;
}

} // namespace

EPDC_Prepare_Pgm_Command::EPDC_Prepare_Pgm_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_PREPARE_PGM), loader_(session()->program_loader()) {
  model->program()->clear_stop_info();
  Engine_Capabilities *capabilities = session()->capabilities();
  // The setting is 0 while the program starts, and the old value is held for restore_heap_check. A
  // setting that is already 0 is not held, which is why 0 can mean that nothing is to be restored.
  if (capabilities != nullptr && capabilities->setting_word(heap_check_setting) != 0) {
    held_heap_check_ = capabilities->setting_word(heap_check_setting);
    capabilities->set_setting_word(heap_check_setting, 0);
  }

  request.seek_body();
  // The eight offsets are read in one go, because following one of them moves the read position.
  uint32_t offsets[8];
  for (uint32_t &offset : offsets)
    offset = request.get_u32();
  program_name_ = trimmed(text_at(request, offsets[0]));
  const IString parameters = text_at(request, offsets[1]);
  const IString program_list = text_at(request, offsets[4]);
  uint32_t start_words[3] = {0, 0, 0};
  if (offsets[7] != 0 && request.seek(offsets[7]))
    for (uint32_t &word : start_words)
      word = request.get_u32();

  std::vector<IString> programs;
  if (loader_ != nullptr)
    loader_->split_path_list(programs, program_list);
  // The loader gets the list's offset only if the list really yields names; otherwise it gets 0,
  // as if no list had been sent.
  const uint32_t list_offset = programs.empty() ? 0 : offsets[4];
  // Without a loader the start counts as refused, and the failure path below finishes the command.
  const uint16_t started = loader_ == nullptr
                               ? 1
                               : loader_->start_program(loader_->keep_session_word(), program_name_,
                                                        parameters, list_offset, start_words[0]);
  // A list with names implies a loader, since only the loader fills it.
  if (!programs.empty()) {
    loader_->take_program_names(programs);
    if (CUL_OS_Services *os = session()->os_services())
      for (const IString &path : programs) {
        IString directory;
        os->directory_of(directory, path);
        if (!directory.isEmpty())
          os->add_search_directory(directory);
      }
  }
  if (started != 0) {
    set_return_code(EPDC_RC_PROCESS_FAILED);
    finish();
  }
}

std::unique_ptr<EPDC_Stream> EPDC_Prepare_Pgm_Command::failure_reply(const IString &message) {
  set_reply_length(text_offset + 2 + text_wire_length(message));
  set_message_offset(text_offset);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  for (int i = 0; i < 6; ++i)
    reply->put_u16(0);
  for (int i = 0; i < 4; ++i)
    reply->put_u32(0);
  reply->put_string(message);
  return reply;
}

std::unique_ptr<EPDC_Stream> EPDC_Prepare_Pgm_Command::build_reply() {
  CUL_OS_Services *os = session()->os_services();
  Engine_Capabilities *capabilities = session()->capabilities();
  IString message;
  Loader_Process_Record *record = loader_ == nullptr ? nullptr : loader_->current_record();
  // A failed start is reported ahead of a stop, and both ahead of the general message with the
  // program name. The last branch also covers an error set in the constructor and a start that
  // left no process.
  if (return_code() == 0 && capabilities != nullptr && !capabilities->text().isEmpty()) {
    set_return_code(EPDC_RC_PROCESS_FAILED);
    message = capabilities->text();
  } else if (return_code() == 0 && loader_ != nullptr && !loader_->stop_text().isEmpty()) {
    set_return_code(EPDC_RC_STOPPED);
    message = loader_->stop_text();
  } else if (return_code() != 0 || record == nullptr || record->process() == nullptr) {
    set_return_code(EPDC_RC_PROCESS_FAILED);
    if (os != nullptr)
      os->message_text_with_inserts(message, not_loaded_message, {program_name_});
  }
  // Past this point the record and its process are not null, because the branch above turns either
  // case into an error.
  if (return_code() != 0) {
    restore_heap_check();
    return failure_reply(message);
  }

  const Process_Description &identity = record->process()->description();
  IString program_text = identity.text(2);
  if (program_text.isEmpty())
    program_text = session()->program_name();
  IString module_text;
  if (os != nullptr)
    os->stem_of(module_text, program_text);
  const uint32_t program_length = text_wire_length(program_text);
  // The 4 stands for the two count bytes of each of the two texts.
  set_reply_length(text_offset + 4 + program_length + text_wire_length(module_text));

  auto reply = make_reply_stream();
  write_reply_header(*reply);
  const Time_Stamp *stamp = model()->part_table()->newest_time_stamp();
  const uint32_t fields[6] = {stamp ? stamp->second() : 0, stamp ? stamp->minute() : 0,
                              stamp ? stamp->hour() : 0,   stamp ? stamp->day() : 0,
                              stamp ? stamp->month() : 0,  stamp ? stamp->year() : 0};
  for (uint32_t field : fields)
    reply->put_u16(uint16_t(field));
  reply->put_u32(0);
  reply->put_u32(text_offset);
  reply->put_u32(decimal_value(identity.text(0).str()));
  // The module text follows the program text and its count: a program text of 8 bytes puts it at
  // 62.
  reply->put_u32(text_offset + 2 + program_length);
  reply->put_string(program_text);
  reply->put_string(module_text);

  // Done on this path as well as on the failure path, so the setting does not stay at 0 after the
  // reply.
  restore_heap_check();
  return reply;
}

// Storage watching starts only if there is a debuggee, but the setting is put back either way.
// Clearing the held value makes a second call do nothing.
void EPDC_Prepare_Pgm_Command::restore_heap_check() {
  Engine_Capabilities *capabilities = session()->capabilities();
  if (held_heap_check_ == 0 || capabilities == nullptr)
    return;
  if (model()->debuggee() != nullptr)
    model()->program()->watch_storage_usage();
  capabilities->set_setting_word(heap_check_setting, held_heap_check_);
  held_heap_check_ = 0;
}

std::unique_ptr<EPDC_Command> make_prepare_pgm_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Prepare_Pgm_Command>(request, model);
}
