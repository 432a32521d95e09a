/*
 * Attaches to a running process, chosen by identifier or by place in the system's process list,
 * and answers with the state of the attached program or with a message. The constructor decodes
 * the request, picks the list entry, looks for its executable and asks the loader to attach. A
 * refusal finishes the command at once with a failure code, while an accepted attach leaves the
 * constructor without finishing. build_reply then chooses between message_reply and process_reply,
 * which share one fixed layout.
 */
#include "epdc/programs/epdc_process_attach_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/programs/epdc_process_list_command.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc/session/loader_process_record.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/process.hpp"
#include "idsl/process_description.hpp"
#include "images/time_stamp.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/program_loader.hpp"
#include "model/threads/epdc_thread.hpp"

#include <string>

namespace {

constexpr uint32_t not_attached_message = 187;
// The fixed part is the 24-byte header, six 2-byte time fields, three 4-byte words, a 2-byte stop
// reason and two 4-byte offsets: 24 + 12 + 12 + 2 + 8 = 58. Both reply writers must keep to it.
constexpr uint32_t texts_at = 58;

} // namespace

// One class serves both attach requests; a code other than EPDC_PROCESS_ATTACH is handled as
// EPDC_PROCESS_ATTACH2.
EPDC_Process_Attach_Command::EPDC_Process_Attach_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, request.peek_code() == EPDC_PROCESS_ATTACH ? EPDC_PROCESS_ATTACH
                                                                     : EPDC_PROCESS_ATTACH2) {
  request.seek_body();
  const uint32_t wanted = request.get_u32();
  const uint32_t path_offset = request.get_u32();
  const uint32_t block_offset = request.get_u32();
  const uint32_t notification = request.get_u32();
  model->program()->clear_stop_info();
  // build_reply takes a non-empty capabilities text as a failed attach, so text left from earlier
  // has to go before the attach begins.
  if (Engine_Capabilities *capabilities = session()->capabilities())
    capabilities->set_text(IString());
  if (block_offset != 0 && request.seek(block_offset))
    for (int i = 0; i < 3; ++i)
      request.get_u32();
  IString path_list;
  if (path_offset != 0 && request.seek(path_offset))
    request.get_text(path_list);

  Program_Loader *loader = session()->program_loader();
  if (loader == nullptr) {
    refuse();
    return;
  }
  CUL_Pointer_List<Process_Description> &list = loader->system_processes(true);
  const uint32_t count = list.count();
  uint32_t position = 0;
  IString notification_text;
  // The first word means different things in the two requests. For EPDC_PROCESS_ATTACH it is the
  // process identifier, and for the other a one-based place in the list, so 3 selects position 2.
  if (request_code() == EPDC_PROCESS_ATTACH) {
    if (notification != 0) {
      notification_text = IString(std::to_string(notification));
      session()->set_attach_notification(1);
    }
    // Null entries are passed over. When no identifier matches, position ends equal to count,
    // which the range check below refuses.
    while (position < count && (list.at(position) == nullptr ||
                                decimal_text_value(list.at(position)->text(0)) != wanted))
      ++position;
  } else {
    // Zero names no place, and subtracting 1 from it would wrap to the largest unsigned value.
    if (wanted == 0) {
      refuse();
      return;
    }
    position = wanted - 1;
  }
  if (position >= count || list.at(position) == nullptr) {
    refuse();
    return;
  }
  const Process_Description &entry = *list.at(position);

  CUL_OS_Services *os = session()->os_services();
  IString program;
  if (os != nullptr) {
    IString name;
    os->file_name(name, entry.text(2));
    // The caller's path list is searched first, with .EXE added to a name that has no extension,
    // so TOOL is looked up as TOOL.EXE. Only a file found this way is passed to set_program;
    // otherwise find_executable gets the bare name.
    if (!path_list.isEmpty() && !name.isEmpty()) {
      IString extension;
      os->extension_of(extension, name);
      os->search_file(program, extension.isEmpty() ? IString(name.str() + ".EXE") : name,
                      path_list);
      if (!program.isEmpty())
        os->set_program(program);
    }
    if (program.isEmpty() && !name.isEmpty())
      os->find_executable(program, name);
  }
  // A process whose file was not found can be attached only if the session allows it.
  if (program.isEmpty() && session()->allows_attach_without_file() == 0) {
    refuse();
    return;
  }
  // A zero result does not finish the command here, since the attach has only been accepted.
  if (loader->attach(entry, notification_text) != 0)
    refuse();
}

// Callers in the constructor return right after this, so the command is finished only once.
void EPDC_Process_Attach_Command::refuse() {
  set_return_code(EPDC_RC_PROCESS_FAILED);
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Process_Attach_Command::build_reply() {
  // The attach may have switched the session to another model.
  EPDC_Model *now = session()->model();
  const IString second = now->program()->second_stop_text();
  IString message;
  if (return_code() != 0) {
    if (CUL_OS_Services *os = session()->os_services())
      os->message_text(message, not_attached_message);
    return message_reply(message, second);
  }
  Engine_Capabilities *capabilities = session()->capabilities();
  // A text stored here during the attach overrides the zero return code: the reply becomes a
  // failure that carries this text.
  if (capabilities != nullptr && !capabilities->text().isEmpty()) {
    set_return_code(EPDC_RC_PROCESS_FAILED);
    return message_reply(capabilities->text(), second);
  }
  return process_reply(second);
}

// Sends zeros in place of the time stamp, process, thread and stop reason, so the offsets of the
// fixed part stay the same as in process_reply.
std::unique_ptr<EPDC_Stream> EPDC_Process_Attach_Command::message_reply(const IString &message,
                                                                        const IString &second) {
  set_message_offset(texts_at);
  set_reply_length(texts_at + 2 + text_wire_length(message));
  // The second text follows the message, and offset 0 means there is none. If the message has a
  // wire length of 20, the second text starts at 58 + 2 + 20 = 80.
  const uint32_t second_at = second.isEmpty() ? 0 : reply_length();
  if (second_at != 0)
    add_reply_length(2 + text_wire_length(second));
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  for (int i = 0; i < 6; ++i)
    reply->put_u16(0);
  for (int i = 0; i < 3; ++i)
    reply->put_u32(0);
  reply->put_u16(0);
  reply->put_u32(second_at);
  reply->put_u32(0);
  reply->put_string(message);
  if (second_at != 0)
    reply->put_string(second);
  return reply;
}

std::unique_ptr<EPDC_Stream> EPDC_Process_Attach_Command::process_reply(const IString &second) {
  EPDC_Model *now = session()->model();
  Program_Loader *loader = session()->program_loader();
  Loader_Process_Record *record = loader == nullptr ? nullptr : loader->current_record();
  Process *process = record == nullptr ? nullptr : record->process();
  IString path;
  if (process != nullptr)
    path = process->description().text(2);
  IString file;
  IString module;
  if (CUL_OS_Services *os = session()->os_services()) {
    os->file_name(file, path);
    os->stem_of(module, file);
  }
  // The module name follows the file name: a file name with a wire length of 8 puts it at 58 + 2 +
  // 8 = 68.
  const uint32_t module_at = texts_at + 2 + text_wire_length(file);
  set_reply_length(module_at + 2 + text_wire_length(module));
  const uint32_t second_at = second.isEmpty() ? 0 : reply_length();
  if (second_at != 0)
    add_reply_length(2 + text_wire_length(second));
  if (Engine_Capabilities *capabilities = session()->capabilities())
    session()->dispatcher()->add_capability_change(capabilities);

  auto reply = make_reply_stream();
  write_reply_header(*reply);
  // The stamp is sent from seconds up to the year. Without one, six zeros keep the later fields in
  // place.
  if (const Time_Stamp *stamp = now->part_table()->newest_time_stamp()) {
    for (uint32_t field : {stamp->second(), stamp->minute(), stamp->hour(), stamp->day(),
                           stamp->month(), stamp->year()})
      reply->put_u16(uint16_t(field));
  } else {
    for (int i = 0; i < 6; ++i)
      reply->put_u16(0);
  }
  reply->put_u32(texts_at);
  reply->put_u32(process == nullptr ? 0 : decimal_text_value(process->description().text(0)));
  EPDC_Thread *thread = now->program()->current_thread();
  // Thread 1 stands in when the program has no current thread, whereas a missing process is sent
  // as 0.
  reply->put_u32(thread == nullptr ? 1 : thread->identifier());
  reply->put_u16(now->program()->stop_reason());
  reply->put_u32(second_at);
  reply->put_u32(module_at);
  reply->put_string(file);
  reply->put_string(module);
  if (second_at != 0)
    reply->put_string(second);
  return reply;
}
