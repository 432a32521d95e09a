/*
 * Reports where a function starts in three views. The constructor finds the entry by identifier
 * and fails unless it is a Function_Entry; build_reply() sends its source, disassembly and mixed
 * line numbers with the part and file they belong to.
 */
#include "epdc/views/epdc_getline_no_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/views/source_request_support.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/function_entry.hpp"
#include "model/program/epdc_model.hpp"

namespace {

constexpr uint32_t no_entry_message = 148;

} // namespace

EPDC_Getline_No_Command::EPDC_Getline_No_Command(EPDC_Stream &request, EPDC_Model *model)
    : Source_Request_Command(model, EPDC_GETLINE_NO) {
  request.seek_body();
  entry_id_ = request.get_u32();
  if (entry_id_ != 0)
    entry_ = model->part_table()->find_entry(entry_id_);
  // Casting a null pointer gives null, so an entry that was not found and one that is no function
  // end in the same return code.
  if (dynamic_cast<Function_Entry *>(entry_) == nullptr)
    set_return_code(EPDC_RC_NO_ENTRY);
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Getline_No_Command::build_reply() {
  if (return_code() != 0)
    return message_reply(0, no_entry_message);
  // The unchecked cast rests on the constructor's dynamic_cast, which has already turned other
  // entries into a failure.
  const Location_Record record = static_cast<Function_Entry *>(entry_)->location_record();
  EPDC_View_Lines lines;
  lines.part_id = entry_->part()->identifier();
  lines.file_index = record.file;
  lines.line[0] = record.source_line;
  lines.line[1] = record.disassembly_line;
  lines.line[2] = record.mixed_line;
  // 24 bytes of header, 4 for the count and three locations of 12 make 64.
  set_reply_length(64);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(3);
  reply->put_view_locations(3, lines);
  return reply;
}

std::unique_ptr<EPDC_Command> make_getline_no_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Getline_No_Command>(request, model);
}
