// Program preparation and execution control: prepare, start, step, run to
// a location, terminate, interrupt, the window-message debugging mode and
// the expression-evaluation request that opens a monitor.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t notification_message = 1297;
constexpr uint32_t stop_reason_new_program = 16;

uint16_t read_modes(const uint8_t (&modes)[3], uint8_t *mode1, uint8_t *mode2, uint8_t *mode3) {
  *mode1 = modes[0];
  *mode2 = modes[1];
  *mode3 = modes[2];
  return 0;
}

} // namespace

void read_time_stamp(Wire_Reader &reply, uint32_t (&words)[3]) {
  uint16_t halves[6];
  for (int i = 0; i < 6; ++i)
    halves[i] = reply.u16(24 + 2 * i);
  for (int w = 0; w < 3; ++w)
    words[w] = uint32_t(halves[4 - 2 * w]) << 16 | halves[5 - 2 * w];
}

uint16_t replace_text(Wire_Reader &reply, uint32_t offset, char *&text) {
  char *copy = nullptr;
  if (!get_counted_text(reply, offset, &copy))
    return reply.ok() ? 1 : 21;
  std::free(text);
  text = copy;
  return 0;
}

uint16_t fetch_changes(tk_connection *context, dbp *data, const char *step) {
  if (data->changed_info != 0)
    if (const uint16_t rc = process_changed_info_bits(context))
      return tk_trace(context, rc, step);
  return 0;
}

void fill_notification(const tk_connection *context, uint32_t (&notify)[3]) {
  notify[0] = notification_message;
  if (context->notification_mode == 1) {
    notify[1] = uint32_t(reinterpret_cast<uintptr_t>(context->notification_window));
    notify[2] = 1;
  } else {
    notify[1] = uint32_t(reinterpret_cast<uintptr_t>(context->caller_value));
    notify[2] = 2;
  }
}

uint16_t do_prepare_pgm(tk_connection *context, const tk_prepare_block *block) {
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "do_prepare_pgm 1");
  std::string_view texts[7];
  const char *at = block->texts;
  for (std::string_view &text : texts) {
    text = at;
    at += text.size() + 1;
  }
  const bool platform4 = data->engine_platform == 4;
  const bool local = context->connection_type == 8;
  uint32_t total = platform4 ? 66 : 60;
  for (const std::string_view &text : texts)
    if (!text.empty())
      total += uint32_t(text.size()) + 2;
  Wire_Writer request(EPDC_PREPARE_PGM, total);
  uint32_t position = 48;
  for (int i = 0; i < 7; ++i)
    request.put_u32(8 + 4 * i, request.put_counted_text(position, texts[i]));
  const uint32_t notify_at = position;
  if (local)
    for (int i = 0; i < 3; ++i)
      request.put_u32(notify_at + 4 * i, block->notify[i]);
  request.put_u32(36, local ? notify_at : 0);
  request.put_u32(40, block->words[1]);
  if (platform4) {
    request.put_u32(44, notify_at + 12);
    request.put_u16(notify_at + 12, 4);
    request.put_u32(notify_at + 14, block->words[0]);
  }
  if (const uint16_t rc = exchange(context, request, "remote_prepare_pgm 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_prepare_pgm 2"))
    return rc;
  uint32_t stamp[3];
  read_time_stamp(reply, stamp);
  const uint32_t machine_at = reply.u32(36);
  const uint32_t program_at = reply.u32(40);
  const uint32_t process_id = reply.u32(44);
  const uint32_t profile_at = reply.u32(48);
  if (!reply.ok())
    return tk_trace(context, 21, "remote_prepare_pgm 3");
  std::memcpy(data->program_time, stamp, sizeof stamp);
  data->process_id = process_id;
  if (const uint16_t r = replace_text(reply, machine_at, data->machine_name))
    return tk_trace(context, r, "remote_prepare_pgm 4");
  if (const uint16_t r = replace_text(reply, program_at, data->program_name))
    return tk_trace(context, r, "remote_prepare_pgm 5");
  if (const uint16_t r = replace_text(reply, profile_at, data->profile_file_name))
    return tk_trace(context, r, "remote_prepare_pgm 6");
  if (const uint16_t r = fetch_changes(context, data, "remote_prepare_pgm 7"))
    return r;
  if ((data->changed_info & EPDC_CHANGED_CAPABILITIES) != 0)
    load_fct(context);
  return mapped;
}

uint16_t do_prepare_child(tk_connection *context, const char *name) {
  const std::string_view text = name != nullptr ? name : "";
  Wire_Writer request(EPDC_PREPARE_CHILD, text.empty() ? 12 : 14 + uint32_t(text.size()));
  uint32_t position = 12;
  request.put_u32(8, request.put_counted_text(position, text));
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_prepare_child 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_prepare_child 2"))
    return rc;
  if (mapped != 0)
    return tk_trace(context, mapped, "remote_prepare_child 3");
  uint32_t stamp[3];
  read_time_stamp(reply, stamp);
  const uint32_t program_at = reply.u32(36);
  const uint32_t process_id = reply.u32(40);
  const uint32_t profile_at = reply.u32(44);
  if (!reply.ok())
    return tk_trace(context, 21, "remote_prepare_child 4");
  std::memcpy(data->program_time, stamp, sizeof stamp);
  data->process_id = process_id;
  if (const uint16_t r = replace_text(reply, program_at, data->program_name))
    return tk_trace(context, r, "remote_prepare_child 5");
  if (const uint16_t r = replace_text(reply, profile_at, data->profile_file_name))
    return tk_trace(context, r, "remote_prepare_child 6");
  return fetch_changes(context, data, "remote_prepare_child 7");
}

uint16_t remote_startpgm(tk_connection *context) {
  Wire_Writer request(EPDC_STARTPGM, 8);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_startpgm 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_startpgm 2"))
    return rc;
  if (mapped != 0)
    return tk_trace(context, mapped, "remote_startpgm 3");
  const uint32_t why = reply.u32(24);
  const uint16_t reason = reply.u16(28);
  const uint32_t stop_at = reply.u32(30);
  if (!reply.ok())
    return tk_trace(context, 21, "remote_startpgm 4");
  data->why_reason = static_cast<uint8_t>(reason);
  data->why_value = why;
  if (const uint16_t r = replace_text(reply, stop_at, data->stop_text))
    return tk_trace(context, r, "remote_startpgm 5");
  return fetch_changes(context, data, "remote_startpgm 6");
}

uint16_t remote_step(tk_connection *context, const tk_step_block *block) {
  Wire_Writer request(EPDC_STEP, 30);
  request.put_u32(8, block->thread);
  request.put_u8(12, block->kind);
  request.put_u16(14, block->part);
  request.put_u16(16, block->view);
  request.put_u32(18, block->line);
  request.put_u32(22, block->word_a);
  request.put_u32(26, block->word_b);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_step 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_step 2"))
    return rc;
  const uint32_t why = reply.u32(24);
  const uint16_t reason = reply.u16(28);
  const uint32_t stop_at = reply.u32(30);
  const uint32_t count = reply.u32(34);
  if (!reply.ok() || !reply.fits(38, 8 * uint64_t(count)))
    return tk_trace(context, 21, "remote_step 3");
  data->why_value = why;
  data->why_reason = static_cast<uint8_t>(reason);
  if (const uint16_t r = replace_text(reply, stop_at, data->stop_text))
    return tk_trace(context, r, "remote_step 4");
  if (reason == stop_reason_new_program) {
    if (data->stop_text == nullptr)
      return tk_trace(context, 1, "remote_step 5");
    char *name = copy_text(data->stop_text);
    if (name == nullptr)
      return tk_trace(context, 1, "remote_step 5");
    std::free(data->program_name);
    data->program_name = name;
  }
  if (count > data->stopped_capacity) {
    auto *ids = static_cast<uint32_t *>(std::realloc(data->stopped_ids, count * sizeof(uint32_t)));
    if (ids == nullptr)
      return tk_trace(context, 1, "remote_step 6");
    data->stopped_ids = ids;
    data->stopped_capacity = count;
  }
  for (uint32_t i = 0; i < count; ++i)
    data->stopped_ids[i] = reply.u32(38 + 8 * i);
  data->stopped_count = count;
  if (const uint16_t r = fetch_changes(context, data, "remote_step 7"))
    return r;
  return mapped;
}

uint16_t remote_terminate(tk_connection *context) {
  Wire_Writer request(EPDC_TERMINATE, 8);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_terminate 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  const uint32_t changed = reply.u32(EPDC_REPLY_CHANGED_INFO_OFFSET);
  const uint32_t status = reply.u32(EPDC_REPLY_STATUS_OFFSET);
  const uint32_t code = reply.u32(EPDC_REPLY_RETURN_CODE_OFFSET);
  if (!reply.ok() || reply.length() < EPDC_REPLY_BODY)
    return tk_trace(context, 21, "remote_terminate 2");
  data->changed_info = data->changed_info_work = changed;
  data->status_byte = static_cast<uint8_t>(status);
  if (const uint16_t mapped = trans_execrc(static_cast<int32_t>(code)))
    return tk_trace(context, mapped, "remote_terminate 3");
  return 0;
}

uint16_t remote_vjdebugging_setmode(tk_connection *context, const uint8_t *modes) {
  Wire_Writer request(EPDC_VJDEBUGGING_SETMODE, 20);
  for (int i = 0; i < 3; ++i)
    request.put_u32(8 + 4 * i, modes[i]);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_vjdebugging_setmode 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, false, mapped, rc, "remote_vjdebugging_setmode 2"))
    return rc;
  if (mapped != 0)
    return tk_trace(context, mapped, "remote_vjdebugging_setmode 3");
  std::memcpy(data->mode_current, modes, 3);
  return 0;
}

uint16_t remote_evalexpr(tk_connection *context, const tk_evalexpr_block *block) {
  const std::string_view expression = block->expression != nullptr ? block->expression : "";
  std::string_view texts[3];
  uint32_t total = 56 + (expression.empty() ? 0 : uint32_t(expression.size()) + 2);
  for (int i = 0; i < 3; ++i) {
    texts[i] = block->texts[i] != nullptr ? block->texts[i] : "";
    if (!texts[i].empty())
      total += uint32_t(texts[i].size()) + 2;
  }
  Wire_Writer request(EPDC_EVALEXPR, total);
  request.put_u8(8, uint8_t((block->flag10 == 0 ? 0x80 : 0) | (block->flag11 == 1 ? 0x40 : 0)));
  request.put_u16(10, block->byte8);
  request.put_u32(12, 28);
  request.put_u32(28, 44);
  uint32_t position = 56;
  request.put_u32(32, request.put_counted_text(position, expression));
  for (int i = 0; i < 3; ++i)
    request.put_u32(16 + 4 * i, request.put_counted_text(position, texts[i]));
  request.put_u32(36, block->word4);
  request.put_u32(40, block->word9);
  request.put_u16(44, block->context.part);
  request.put_u16(46, block->context.view);
  request.put_u32(48, block->context.line); // stored plus 1 by the caller
  request.put_u32(52, block->word7);
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, "remote_evalexpr 1");
  return handle_standard_reply(context);
}

void execution_free(dbp *data) {
  std::free(data->profile_file_name);
  data->profile_file_name = nullptr;
}

extern "C" {

uint16_t dba_prepare_program(int16_t handle, uint16_t token, const char *text1, const char *text2,
                             const char *text3, const char *text4, const char *text5,
                             const char *text6, const char *text7, uint32_t word1, uint32_t word2) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const char *texts[7] = {text1, text2, text3, text4, text5, text6, text7};
  size_t size = 0;
  for (const char *&text : texts) {
    if (text == nullptr)
      text = "";
    size += std::strlen(text) + 1;
  }
  auto *block = static_cast<tk_prepare_block *>(std::malloc(sizeof(tk_prepare_block) + size));
  if (block == nullptr)
    return tk_trace(context, 1, "dba_prepare_program 1");
  fill_notification(context, block->notify);
  block->words[0] = word1;
  block->words[1] = word2;
  char *at = block->texts;
  for (const char *text : texts) {
    const size_t n = std::strlen(text) + 1;
    std::memcpy(at, text, n);
    at += n;
  }
  SendCommand(tk_debug_msgnum(), TKC_PREPARE_PGM, token, context, block);
  return 0;
}

uint16_t dba_prepare_child(int16_t handle, uint16_t token, const char *name) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  char *block = strdup(name != nullptr ? name : "");
  if (block == nullptr)
    return tk_trace(context, 1, "dba_prepare_child 1");
  SendCommand(tk_debug_msgnum(), TKC_PREPARE_CHILD, token, context, block);
  return 0;
}

uint16_t dba_start_program(int16_t handle, uint16_t token) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  SendCommand(tk_debug_msgnum(), TKC_STARTPGM, token, context, nullptr);
  return 0;
}

uint16_t dba_stop(int16_t handle, uint16_t token) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  SendCommand(tk_debug_msgnum(), TKC_TERMINATE, token, context, nullptr);
  return 0;
}

uint16_t dba_step(int16_t handle, uint16_t token, uint32_t thread, uint16_t view, uint8_t kind,
                  uint32_t value) {
  const tk_step_block block{thread, kind, 99, view, 0, 99, value};
  return queue_copy(handle, token, TKC_STEP, block, "dba_step 1");
}

uint16_t dba_run_to_loc(int16_t handle, uint16_t token, uint32_t thread, uint16_t part_id,
                        uint32_t line, uint16_t view, uint32_t value, uint8_t mode) {
  if (mode > 1)
    return tk_trace(nullptr, 238, "dba_run_to_loc 1");
  const tk_step_block block{
      thread, uint8_t(mode == 0 ? 8 : 7), part_id, view, tk_line_to_wire(line), value, 99};
  return queue_copy(handle, token, TKC_STEP, block, "dba_run_to_loc 2");
}

uint16_t dbd_vjdebugging_set_mode(int16_t handle, uint16_t token, uint8_t mode1, uint8_t mode2,
                                  uint8_t mode3) {
  struct Modes {
    uint8_t bytes[3];
  };
  return queue_copy(handle, token, TKC_VJDEBUGGING_SETMODE, Modes{{mode1, mode2, mode3}},
                    "dbd_vjdebugging_set_mode 1");
}

uint16_t dbx_interrupt_pgm(int16_t handle, uint32_t value) {
  tk_connection *context;
  if (const uint16_t rc = getvbep(handle, &context))
    return tk_trace(context, rc, "dbx_interrupt_pgm 1");
  if (context->remote != 0) {
    Wire_Writer request(EPDC_HALT, 8);
    if (const uint16_t rc = send_no_reply(request.data(), request.size(), context))
      return tk_trace(context, rc, "dbx_interrupt_pgm 2");
    return 0;
  }
  using halt_fn = int32_t (*)(uint32_t);
  const auto halt = reinterpret_cast<halt_fn>(reinterpret_cast<void (*)()>(
      GetProcAddress(static_cast<HMODULE>(context->library), "HaltProgram")));
  if (halt == nullptr)
    return tk_trace(context, static_cast<uint16_t>(GetLastError()), "dbx_interrupt_pgm 3");
  halt(value);
  return 0;
}

uint16_t dbs_why(int16_t handle, uint32_t *why_value, uint8_t *why_reason) {
  return with_dbp(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    *why_value = data->why_value;
    *why_reason = data->why_reason;
    return 0;
  });
}

uint16_t dbs_get_exception_msg(int16_t handle, const char **text) {
  return read_dbp(handle, text,
                  [](const dbp &d) { return static_cast<const char *>(d.stop_text); });
}

uint16_t dbs_get_program_name(int16_t handle, const char **name) {
  return read_dbp(handle, name,
                  [](const dbp &d) { return static_cast<const char *>(d.program_name); });
}

uint16_t dbs_get_machine_name(int16_t handle, const char **name) {
  return read_dbp(handle, name,
                  [](const dbp &d) { return static_cast<const char *>(d.machine_name); });
}

uint16_t dbs_get_process_id(int16_t handle, uint32_t *process_id) {
  return read_dbp(handle, process_id, [](const dbp &d) { return d.process_id; });
}

uint16_t dbs_get_program_timestamp(int16_t handle, uint32_t *words) {
  return with_dbp(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    std::memcpy(words, data->program_time, sizeof data->program_time);
    return 0;
  });
}

uint16_t dbs_get_profileFile_name(int16_t handle, const char **name) {
  return read_dbp(handle, name,
                  [](const dbp &d) { return static_cast<const char *>(d.profile_file_name); });
}

uint16_t dbs_vjdebugging_query_status(int16_t handle, uint8_t *status) {
  return read_dbp(handle, status, [](const dbp &d) { return d.status_byte; });
}

uint16_t dbs_vjdebugging_query_mode(int16_t handle, uint8_t *mode1, uint8_t *mode2,
                                    uint8_t *mode3) {
  return with_dbp(handle, [&](tk_connection *, dbp *data) {
    return read_modes(data->mode_current, mode1, mode2, mode3);
  });
}

uint16_t dbs_vjdebugging_query_defaults(int16_t handle, uint8_t *mode1, uint8_t *mode2,
                                        uint8_t *mode3) {
  return with_dbp(handle, [&](tk_connection *, dbp *data) {
    return read_modes(data->mode_default, mode1, mode2, mode3);
  });
}
}
