/*
 * Lists the system's processes as rows of text cells, one cell for each column the session
 * defines. The constructor stores the cells row after row in one flat vector and adds up their
 * size, and build_reply reads them back by process and column. Its two number conversions also
 * serve the active list command, and the decimal one the attach command.
 */
#include "epdc/programs/epdc_process_list_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/process_description.hpp"
#include "model/program/program_loader.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t no_process_message = 199;

} // namespace

// Parsing stops at the first character that is not a digit, and text without a leading number
// gives 0, the same as a real identifier 0.
uint32_t decimal_text_value(const IString &text) {
  return uint32_t(std::strtoul(text.str().c_str(), nullptr, 10));
}

IString hexadecimal_text(uint32_t value) {
  // A 32-bit value needs at most eight digits and the terminator. The result is upper case without
  // a prefix, so 255 gives FF.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%X", value);
  return IString(digits);
}

// Turns one process entry into the text of one cell. Kinds 1, 4 and 6 convert decimal text to
// hexadecimal, so an identifier text of 4660 becomes 1234. An unknown kind gives an empty cell,
// which keeps the row at its full width.
IString EPDC_Process_List_Command::column_text(uint32_t kind, const Process_Description &entry,
                                               Program_Loader *loader) {
  switch (kind) {
  case 0:
  case 5:
    return entry.text(0);
  case 1:
  case 6:
    return hexadecimal_text(decimal_text_value(entry.text(0)));
  case 2:
    return entry.text(2);
  case 3:
    return entry.text(1);
  case 4:
    return hexadecimal_text(decimal_text_value(entry.text(1)));
  case 7:
    return entry.text(3);
  case 8:
    // Marks a process for which the loader holds a record.
    return IString(
        loader != nullptr && loader->record_by_identifier(entry.text(0)) != nullptr ? ">" : " ");
  default:
    return IString();
  }
}

EPDC_Process_List_Command::EPDC_Process_List_Command(EPDC_Stream &, EPDC_Model *model)
    : EPDC_Command(model, EPDC_PROCESS_LIST_GET) {
  const Engine_Session::Process_Column *columns = session()->process_columns();
  column_count_ = columns == nullptr ? 0 : session()->process_column_count();
  Program_Loader *loader = session()->program_loader();
  set_reply_length(32);
  if (loader != nullptr) {
    CUL_Pointer_List<Process_Description> &list = loader->system_processes(false);
    for (uint32_t i = 0; i < list.count(); ++i) {
      const Process_Description *entry = list.at(i);
      if (entry == nullptr)
        continue;
      // Only entries that exist are counted, so this number matches the rows in texts_ and can be
      // lower than the list's own count.
      ++process_count_;
      for (uint32_t c = 0; c < column_count_; ++c) {
        texts_.push_back(column_text(columns[c][1], *entry, loader));
        add_reply_length(text_wire_length(texts_.back()) + 2);
      }
    }
  }
  if (process_count_ > 1)
    add_reply_length(4 * process_count_);
  // The failure code only tells build_reply that the list is empty; the reply itself goes out as
  // EPDC_RC_OK with a message.
  if (process_count_ == 0)
    set_return_code(EPDC_RC_PROCESS_FAILED);
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Process_List_Command::build_reply() {
  IString message;
  if (return_code() != 0) {
    set_return_code(EPDC_RC_OK);
    if (CUL_OS_Services *os = session()->os_services())
      os->message_text(message, no_process_message);
    // With no rows the length is still 32, so the message directly follows the fixed part.
    set_message_offset(reply_length());
    add_reply_length(2 + text_wire_length(message));
  }
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(process_count_);
  reply->put_u32(column_count_);
  uint32_t table_at = 32;
  // Row offsets are sent only for two or more processes. With 3 of them the table fills bytes 32
  // to 43 and the first row starts at 44; a single row starts at 32.
  uint32_t text_at = process_count_ > 1 ? 32 + 4 * process_count_ : 32;
  for (uint32_t p = 0; p < process_count_; ++p) {
    if (process_count_ > 1) {
      reply->seek(table_at);
      reply->put_u32(text_at);
      table_at += 4;
    }
    reply->seek(text_at);
    // With 4 columns, column 2 of process 1 is element 1 * 4 + 2 = 6.
    for (uint32_t c = 0; c < column_count_; ++c)
      reply->put_string(texts_[p * column_count_ + c]);
    text_at = reply->position();
  }
  if (message_offset() != 0) {
    reply->seek(message_offset());
    reply->put_string(message);
  }
  return reply;
}
