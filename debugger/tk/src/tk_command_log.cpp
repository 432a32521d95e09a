// The command log and the pass-through channel: their requests, held
// replies, change packets and readers.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_return_codes.hpp"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t code_log_open = 205;
constexpr uint32_t code_log_close = 206;
constexpr uint32_t code_log_gettext = 207;
constexpr uint32_t code_log_search = 208;
constexpr uint32_t list_log = 13;
constexpr uint32_t list_passthru = 15;
constexpr uint32_t changed_log = 0x00080000;
constexpr uint32_t changed_passthru = 0x00020000;

void log_line_free(void *record, void *) {
  auto *line = static_cast<tk_log_line *>(record);
  std::free(line->text);
  std::free(line);
}

void cmdlog_create(tk_connection *context, dbp *data, const char *step) {
  cmdlog_free(data);
  data->log_table = create_trie();
  if (data->log_table == nullptr)
    tk_trace(context, 1, step);
}

// Files one line; 99 without a log, 237 for line 0; a held line stays.
uint16_t cmdlog_row_update(dbp *data, uint8_t kind, uint32_t number, char *text) {
  if (data->log_table == nullptr)
    return std::free(text), 99;
  if (number == 0)
    return std::free(text), 237;
  if (retrieve_trie(data->log_table, static_cast<int32_t>(number)) != nullptr)
    return std::free(text), 0;
  auto *line = static_cast<tk_log_line *>(std::malloc(sizeof(tk_log_line)));
  if (line == nullptr)
    return std::free(text), 1;
  *line = {number, kind, text};
  if (const uint16_t rc = add_trie(data->log_table, line, static_cast<int32_t>(number))) {
    log_line_free(line, nullptr);
    return rc;
  }
  ++data->log_count;
  if (number > data->log_highest)
    data->log_highest = number;
  return 0;
}

// A log line at AT; ONLY_NEXT files it only when it follows the highest line.
uint16_t take_log_line(dbp *data, Wire_Reader &packet, uint32_t at, bool only_next) {
  const uint8_t kind = packet.u8(at);
  const uint32_t number = packet.u32(at + 1);
  const uint32_t text_at = packet.u32(at + 5);
  if (!packet.ok())
    return 21;
  if (only_next && number != data->log_highest + 1)
    return 0;
  char *text = nullptr;
  if (!get_counted_text(packet, text_at, &text))
    return packet.ok() ? 1 : 21;
  return cmdlog_row_update(data, kind, number, text);
}

uint16_t remote_getloginfo(tk_connection *context, dbp *data) {
  for (const tk_change_node *node = context->change_head[list_log]; node != nullptr;
       node = node->next) {
    Wire_Reader packet(node->packet, node->length);
    data->log_size += packet.u32(EPDC_CHANGE_COUNT_OFFSET);
  }
  return take_change_items(
      context, list_log,
      [data](Wire_Reader &packet, uint32_t at) { return take_log_line(data, packet, at, true); },
      "remote_getloginfo 1");
}

void free_passthru_lines(dbp *data) {
  if (data->passthru_lines != nullptr)
    for (uint32_t i = 0; i < data->passthru_count; ++i) {
      std::free(data->passthru_lines[i]->text);
      std::free(data->passthru_lines[i]);
    }
  std::free(data->passthru_lines);
  data->passthru_lines = nullptr;
  data->passthru_count = 0;
}

uint16_t take_passthru_item(dbp *data, Wire_Reader &packet, uint32_t at) {
  const uint32_t state = packet.u32(at);
  const uint32_t count = packet.u32(at + 4);
  const uint32_t records = packet.u32(at + 8);
  if (!packet.ok() || (count != 0 && !packet.fits(records, 8 * uint64_t(count))))
    return 21;
  auto **lines = static_cast<tk_passthru_line **>(std::calloc(count + 1u, sizeof(void *)));
  uint16_t rc = lines == nullptr ? 1 : 0;
  for (uint32_t i = 0; rc == 0 && i < count; ++i) {
    lines[i] = static_cast<tk_passthru_line *>(std::calloc(1, sizeof(tk_passthru_line)));
    if (lines[i] == nullptr) {
      rc = 1;
      break;
    }
    lines[i]->id = packet.u32(records + 8 * i);
    if (!get_counted_text(packet, packet.u32(records + 8 * i + 4), &lines[i]->text))
      rc = packet.ok() ? 1 : 21;
  }
  if (rc != 0) {
    for (uint32_t i = 0; lines != nullptr && i < count && lines[i] != nullptr; ++i) {
      std::free(lines[i]->text);
      std::free(lines[i]);
    }
    std::free(lines);
    return rc;
  }
  free_passthru_lines(data);
  data->passthru_state = state;
  data->passthru_count = count;
  data->passthru_lines = lines;
  return 0;
}

// The held command-log reply of CODE, left in place; null when none or another's.
bool held_log_reply(tk_connection *context, dbp *data, uint32_t code, Wire_Reader &reply,
                    uint16_t &rc, const char *step) {
  bool found = false;
  rc = 0;
  if (held_reply_of(context, data, code, found, step) == nullptr) {
    rc = found ? 99 : 0;
    return false;
  }
  reply = Wire_Reader(data->held_reply, data->held_length);
  return true;
}

uint16_t queue_log(int16_t handle, uint16_t token, uint32_t command, tk_log_block value,
                   const char *text, const char *step) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const char *t = text != nullptr ? text : "";
  const size_t size = std::strlen(t);
  auto *block = static_cast<tk_log_block *>(std::malloc(sizeof(tk_log_block) + size));
  if (block == nullptr)
    return tk_trace(context, 1, step);
  *block = value;
  std::memcpy(block->text, t, size + 1);
  SendCommand(tk_debug_msgnum(), command, token, context, block);
  return 0;
}

uint16_t send_standard(tk_connection *context, const Wire_Writer &request, const char *step) {
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, step);
  return handle_standard_reply(context);
}

} // namespace

uint16_t remote_command_log_request(tk_connection *context, uint32_t command,
                                    const tk_log_block *block) {
  const std::string_view text = block != nullptr ? block->text : "";
  const uint32_t text_size = text.empty() ? 0 : 2 + uint32_t(text.size());
  const uint32_t enable = block != nullptr && block->flag == 0 ? 0x80000000u : 0;
  uint32_t position = 0;
  switch (command) {
  case TKC_COMMAND_EXECUTE: {
    Wire_Writer request(EPDC_COMMAND_EXECUTE, 28 + text_size);
    request.put_u32(8, block->words[0]);
    request.put_u16(12, block->location.part);
    request.put_u16(14, block->location.view);
    request.put_u32(16, tk_line_to_wire(block->location.line));
    request.put_u32(20, block->words[1]);
    position = 28;
    request.put_u32(24, request.put_counted_text(position, text));
    return send_standard(context, request, "remote_command_execute 1");
  }
  case TKC_PASSTHRU_OPEN: {
    Wire_Writer request(EPDC_PASSTHRU_OPEN, 12);
    request.put_u32(8, enable);
    return send_standard(context, request, "remote_passthru_open 1");
  }
  case TKC_PASSTHRU_SETENABLEMENT: {
    Wire_Writer request(EPDC_PASSTHRU_SETENABLEMENT, 16);
    request.put_u32(8, block->words[0]);
    request.put_u32(12, enable);
    return send_standard(context, request, "remote_passthru_setenablement 1");
  }
  case TKC_PASSTHRU_CLOSE:
    return send_standard(context, Wire_Writer(EPDC_PASSTHRU_CLOSE, 8), "remote_passthru_close 1");
  case TKC_PASSTHRU_SENDCOMMAND: {
    Wire_Writer request(EPDC_PASSTHRU_SENDCOMMAND, 12 + text_size);
    position = 12;
    request.put_u32(8, request.put_counted_text(position, text));
    return send_standard(context, request, "remote_passthru_sendcommand 1");
  }
  case TKC_PASSTHRU_DETAILS_GET:
    return remote_details_get(context, EPDC_PASSTHRU_DETAILS_GET, "remote_passthru_details_get 1");
  case TKC_COMMAND_LOG_OPEN:
    return remote_details_get(context, code_log_open, "remote_command_log_open 1");
  case TKC_COMMAND_LOG_GETTEXT: {
    Wire_Writer request(code_log_gettext, 16);
    request.put_u32(8, block->words[0]);
    request.put_u32(12, block->words[1]);
    return remote_details_get(context, request, "remote_command_log_gettext 1");
  }
  case TKC_COMMAND_LOG_SEARCH: {
    Wire_Writer request(code_log_search, 28 + text_size);
    request.put_u32(8, block->words[0]);
    position = 28;
    request.put_u32(12, request.put_counted_text(position, text));
    request.put_u32(16, block->words[2]);
    request.put_u32(20, block->words[1]);
    request.put_u32(24, block->words[3]);
    const uint16_t rc = remote_details_get(context, request, "remote_command_log_search 1");
    // "Not found" is no failure.
    Wire_Reader reply = last_reply();
    return rc != 0 && reply.u32(EPDC_REPLY_RETURN_CODE_OFFSET) == EPDC_RC_NOT_SEARCHED ? 0 : rc;
  }
  default: { // TKC_COMMAND_LOG_CLOSE
    dbp *data;
    if (const uint16_t rc =
            exchange(context, Wire_Writer(code_log_close, 8), "remote_command_log_close 1", data))
      return rc;
    Wire_Reader reply = last_reply();
    uint16_t mapped = 0;
    uint16_t rc = 0;
    if (!standard_reply(context, data, reply, false, mapped, rc, "remote_command_log_close 2"))
      return rc;
    return mapped;
  }
  }
}

void cmdlog_free(dbp *data) {
  for_each_trie_record(data->log_table, log_line_free, nullptr);
  free_trie(data->log_table);
  data->log_table = nullptr;
  data->log_count = data->log_highest = 0;
}

void passthru_free(dbp *data) { free_passthru_lines(data); }

void ptdetails_free(dbp *data) { details_free(data->passthru_details); }

extern "C" {

uint16_t dbd_command_log_open(int16_t handle, uint16_t token) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    cmdlog_create(context, data, "dbd_command_log_open 1");
    return queue_log(handle, token, TKC_COMMAND_LOG_OPEN, {}, nullptr, "dbd_command_log_open 2");
  });
}

uint16_t dbd_command_log_get_text(int16_t handle, uint16_t token, uint32_t word1, uint32_t word2) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    cmdlog_create(context, data, "dbd_command_log_get_text 1");
    tk_log_block block{};
    block.words[0] = word1;
    block.words[1] = word2;
    return queue_log(handle, token, TKC_COMMAND_LOG_GETTEXT, block, nullptr,
                     "dbd_command_log_get_text 2");
  });
}

uint16_t dbd_command_log_search(int16_t handle, uint16_t token, const char *text, uint32_t word1,
                                uint32_t word2, uint32_t word3, uint32_t word4) {
  tk_log_block block{};
  block.words[0] = word1;
  block.words[1] = word2;
  block.words[2] = word3;
  block.words[3] = word4;
  return queue_log(handle, token, TKC_COMMAND_LOG_SEARCH, block, text, "dbd_command_log_search 1");
}

uint16_t dbd_command_log_close(int16_t handle, uint16_t token) {
  return with_dbp(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    cmdlog_free(data);
    return queue_log(handle, token, TKC_COMMAND_LOG_CLOSE, {}, nullptr, "dbd_command_log_close 1");
  });
}

uint16_t dba_command_execute(int16_t handle, uint16_t token, uint32_t word1, tk_location location,
                             uint32_t word2, const char *command) {
  tk_connection *context;
  if (const uint16_t rc = getvbep(handle, &context))
    return tk_trace(context, rc, "dba_command_execute 1");
  tk_log_block block{};
  block.words[0] = word1;
  block.words[1] = word2;
  block.location = location;
  return queue_log(handle, token, TKC_COMMAND_EXECUTE, block, command, "dba_command_execute 2");
}

uint16_t dbs_command_log_open_info(int16_t handle, uint32_t, uint32_t *size, uint32_t *word2,
                                   uint32_t *word3) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    Wire_Reader reply(nullptr, 0);
    uint16_t rc = 0;
    if (held_log_reply(context, data, code_log_open, reply, rc, "remote_command_log_open_info 1")) {
      const uint32_t s = reply.u32(24), w2 = reply.u32(28), w3 = reply.u32(32);
      if (!reply.ok())
        return tk_trace(context, 21, "remote_command_log_open_info 2");
      data->log_size = s;
      data->log_words[0] = w2;
      data->log_words[1] = w3;
    }
    *size = data->log_size;
    *word2 = data->log_words[0];
    *word3 = data->log_words[1];
    return rc;
  });
}

uint16_t dbs_command_log_get_text_info(int16_t handle, uint32_t, uint32_t, uint32_t) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    Wire_Reader reply(nullptr, 0);
    uint16_t rc = 0;
    if (!held_log_reply(context, data, code_log_gettext, reply, rc,
                        "remote_command_log_gettext_info 1"))
      return rc;
    const uint32_t count = reply.u32(24);
    if (!reply.ok() || (count > 1 && !reply.fits(28, 4 * uint64_t(count))))
      return tk_trace(context, 21, "remote_command_log_gettext_info 2");
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t at = count > 1 ? reply.u32(28 + 4 * i) : 28;
      if (const uint16_t r = take_log_line(data, reply, at, false))
        return tk_trace(context, r, "remote_command_log_gettext_info 3");
    }
    return 0;
  });
}

uint16_t dbs_command_log_search_info(int16_t handle, uint32_t, uint32_t, uint32_t, uint32_t,
                                     uint32_t, uint32_t, uint32_t *word1, uint32_t *word2) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    Wire_Reader reply(nullptr, 0);
    uint16_t rc = 0;
    if (held_log_reply(context, data, code_log_search, reply, rc,
                       "remote_command_log_search_info 1")) {
      const uint32_t a = reply.u32(24), b = reply.u32(28);
      if (!reply.ok())
        return tk_trace(context, 21, "remote_command_log_search_info 2");
      data->search_words[0] = a;
      data->search_words[1] = b;
    }
    *word1 = data->search_words[0];
    *word2 = data->search_words[1];
    return rc;
  });
}

uint16_t dbs_command_log_update(int16_t handle) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    data->changed_info_work &= ~changed_log;
    return remote_getloginfo(context, data);
  });
}

uint16_t dbs_command_log_get_size(int16_t handle, uint32_t *size) {
  return read_dbp(handle, size, [](const dbp &d) { return d.log_size; });
}

uint16_t dbs_command_log_get_range(int16_t handle, uint32_t *first, uint32_t *last) {
  return with_dbp(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    *last = data->log_count == 0 ? 0 : data->log_highest;
    *first = data->log_count == 0 ? 0 : data->log_highest - data->log_count + 1;
    return 0;
  });
}

uint16_t dbs_command_log_get_line(int16_t handle, uint32_t line, uint8_t *kind, const char **text) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    if (data->log_table == nullptr)
      return tk_trace(context, 99, "dbs_command_log_get_line 1");
    const auto *held = line == 0 ? nullptr
                                 : static_cast<const tk_log_line *>(
                                       retrieve_trie(data->log_table, static_cast<int32_t>(line)));
    if (held == nullptr)
      return tk_trace(context, 237, "dbs_command_log_get_line 2");
    *kind = held->kind;
    *text = held->text;
    return 0;
  });
}

uint16_t dbs_command_log_trim(int16_t handle, uint32_t first, uint32_t last) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    if (data->log_table == nullptr)
      return tk_trace(context, 99, "dbs_command_log_trim 1");
    struct Outside {
      uint32_t first, last;
      std::vector<tk_log_line *> lines;
    } outside{first, last, {}};
    for_each_trie_record(
        data->log_table,
        [](void *record, void *c) {
          auto *o = static_cast<Outside *>(c);
          auto *line = static_cast<tk_log_line *>(record);
          if (line->line < o->first || line->line > o->last)
            o->lines.push_back(line);
        },
        &outside);
    for (tk_log_line *line : outside.lines) {
      delete_trie_entry(data->log_table, static_cast<int32_t>(line->line));
      log_line_free(line, nullptr);
    }
    data->log_highest = last;
    data->log_count = last >= first ? last - first + 1 : 0;
    return 0;
  });
}

uint16_t dba_passthru_open(int16_t handle, uint16_t token, uint8_t flag) {
  tk_log_block block{};
  block.flag = flag;
  return queue_log(handle, token, TKC_PASSTHRU_OPEN, block, nullptr, "dba_passthru_open 1");
}

uint16_t dba_passthru_close(int16_t handle, uint16_t token) {
  return with_dbp(handle, [&](tk_connection *context, dbp *) -> uint16_t {
    SendCommand(tk_debug_msgnum(), TKC_PASSTHRU_CLOSE, token, context, nullptr);
    return 0;
  });
}

uint16_t dba_passthru_set_enablement(int16_t handle, uint16_t token, uint32_t id, uint8_t flag) {
  tk_log_block block{};
  block.words[0] = id;
  block.flag = flag;
  return queue_log(handle, token, TKC_PASSTHRU_SETENABLEMENT, block, nullptr,
                   "dba_passthru_set_enablement 1");
}

uint16_t dba_passthru_send_command(int16_t handle, uint16_t token, const char *command) {
  return queue_log(handle, token, TKC_PASSTHRU_SENDCOMMAND, {}, command,
                   "dba_passthru_send_command 1");
}

uint16_t dbd_passthru_details_get(int16_t handle, uint16_t token) {
  return with_dbp(handle, [&](tk_connection *context, dbp *) -> uint16_t {
    SendCommand(tk_debug_msgnum(), TKC_PASSTHRU_DETAILS_GET, token, context, nullptr);
    return 0;
  });
}

uint16_t dbs_passthru_get_changed(int16_t handle, uint32_t *state, uint32_t *count,
                                  tk_passthru_line ***lines) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    uint16_t rc = 0;
    if ((data->changed_info_work & changed_passthru) != 0) {
      data->changed_info_work &= ~changed_passthru;
      free_passthru_lines(data);
      rc = take_change_items(
          context, list_passthru,
          [data](Wire_Reader &packet, uint32_t at) { return take_passthru_item(data, packet, at); },
          "remote_getpassthru 1");
    }
    *state = data->passthru_state;
    *count = data->passthru_count;
    *lines = data->passthru_lines;
    return rc;
  });
}

uint16_t dbs_passthru_details_sync(int16_t handle, uint32_t *first_word, uint32_t *count,
                                   tk_details_record ***records, uint32_t *word_count,
                                   uint32_t **words) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    if (data->passthru_details.held == 0 && data->held_reply != nullptr) {
      Wire_Reader reply(data->held_reply, data->held_length);
      if (reply.u32(0) == EPDC_PASSTHRU_DETAILS_GET && reply.fits(24, 4))
        data->passthru_first_word = reply.u32(24);
    }
    const uint16_t rc =
        details_sync(context, data, data->passthru_details, EPDC_PASSTHRU_DETAILS_GET, 16,
                     "remote_passthru_details_sync 1", 28);
    *first_word = data->passthru_first_word;
    *count = data->passthru_details.count;
    *records = data->passthru_details.records;
    *word_count = data->passthru_details.word_count;
    *words = data->passthru_details.words;
    return rc;
  });
}

uint16_t dbs_passthru_details_intk(int16_t handle, uint32_t *held) {
  *held = 0;
  return read_dbp(handle, held, [](const dbp &d) { return d.passthru_details.held; });
}
}
