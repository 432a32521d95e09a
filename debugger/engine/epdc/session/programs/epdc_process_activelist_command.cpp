/*
 * Answers a request for the loader's active processes with one row per record, holding two
 * numbers, a current flag and a text with file name and PID. The constructor gathers the rows and
 * adds up the reply length, and build_reply writes from those rows alone. The byte counts added in
 * the first must match the layout written by the second.
 */
#include "epdc/programs/epdc_process_activelist_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/programs/epdc_process_list_command.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/loader_process_record.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/process.hpp"
#include "idsl/process_description.hpp"
#include "model/program/program_loader.hpp"

namespace {

// Whether the session's process columns show identifiers in hexadecimal.
bool hexadecimal_identifiers(Engine_Session *session) {
  const Engine_Session::Process_Column *columns = session->process_columns();
  if (columns == nullptr)
    return false;
  // Kind 1 in a column's second word is the one that column_text of the process list command shows
  // as the identifier in hexadecimal.
  for (uint32_t c = 0; c < session->process_column_count(); ++c)
    if (columns[c][1] == 1)
      return true;
  return false;
}

} // namespace

EPDC_Process_Activelist_Command::EPDC_Process_Activelist_Command(EPDC_Stream &, EPDC_Model *model)
    : EPDC_Command(model, EPDC_PROCESS_ACTIVELIST_GET) {
  Program_Loader *loader = session()->program_loader();
  CUL_OS_Services *os = session()->os_services();
  const bool hexadecimal = hexadecimal_identifiers(session());
  // 28 is the 24-byte header plus the row count.
  set_reply_length(28);
  if (loader != nullptr) {
    for (Loader_Process_Record *record : loader->active_records()) {
      Process *process = record->process();
      if (process == nullptr)
        continue;
      const Process_Description &info = process->description();
      Row row{decimal_text_value(info.text(0)), decimal_text_value(info.text(1)),
              record == loader->current_record(), IString()};
      IString name;
      if (os != nullptr)
        os->file_name(name, info.text(2));
      const IString identifier = hexadecimal ? hexadecimal_text(row.identifier) : info.text(0);
      row.text = IString(name.str() + " PID: " + identifier.str());
      // A row takes four 4-byte fields, then its string with the 2 extra bytes counted for each
      // string.
      add_reply_length(16 + 2 + text_wire_length(row.text));
      rows_.push_back(std::move(row));
    }
  }
  if (rows_.size() > 1)
    add_reply_length(4 * uint32_t(rows_.size()));
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Process_Activelist_Command::build_reply() {
  const auto count = uint32_t(rows_.size());
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(count);
  // The offset table exists only for two or more rows. With 3 rows it fills bytes 28 to 39, the
  // records start at 40, 56 and 72, and the texts at 88.
  const uint32_t records_at = count > 1 ? 28 + 4 * count : 28;
  uint32_t text_at = records_at + 16 * count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record_at = records_at + 16 * i;
    if (count > 1) {
      reply->seek(28 + 4 * i);
      reply->put_u32(record_at);
    }
    reply->seek(record_at);
    reply->put_u32(rows_[i].identifier);
    reply->put_u32(rows_[i].second);
    reply->put_u32(text_at);
    // The flag is inverted on the wire: 0 marks the current process, 1 the others.
    reply->put_u32(rows_[i].current ? 0 : 1);
    reply->seek(text_at);
    reply->put_string(rows_[i].text);
    text_at = reply->position();
  }
  return reply;
}
