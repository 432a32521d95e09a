// The environment entries and the search path: the defaults of the engine
// description, the set requests that replace the current entries, and the
// environment details the engine describes on request.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Reads COUNT counted texts that follow each other from OFFSET into a new
// zeroed array; what was read stays in OUT when a text fails.
uint16_t read_texts(Wire_Reader &reply, uint32_t offset, uint32_t count, char **&out,
                    uint32_t &read) {
  out = nullptr;
  read = 0;
  // Every text takes at least its two length bytes.
  if (count != 0 && (offset == 0 || !reply.fits(offset, uint64_t(count) * 2)))
    return 21;
  out = static_cast<char **>(std::calloc(uint64_t(count) + 1, sizeof(char *)));
  if (out == nullptr)
    return 1;
  uint64_t at = offset;
  for (uint32_t i = 0; i < count; ++i) {
    if (at > 0xFFFFFFFFu || !get_counted_text(reply, uint32_t(at), &out[i]))
      return reply.ok() && at <= 0xFFFFFFFFu ? 1 : 21;
    read = i + 1;
    at += 2 + std::strlen(out[i]);
  }
  return 0;
}

// The set requests of the environment and the search path.
uint16_t remote_text_set(tk_connection *context, uint32_t code, const tk_text_list_block *block,
                         char **&currents, uint32_t &current_count, uint32_t &set_error,
                         const char *step) {
  uint32_t total = 16;
  const char *at = block->texts;
  for (uint32_t i = 0; i < block->count; ++i) {
    const size_t n = std::strlen(at);
    if (n != 0)
      total += uint32_t(n) + 2;
    at += n + 1;
  }
  Wire_Writer request(code, total);
  request.put_u32(8, block->count);
  request.put_u32(12, 16);
  uint32_t position = 16;
  at = block->texts;
  for (uint32_t i = 0; i < block->count; ++i) {
    const std::string_view text = at;
    request.put_counted_text(position, text);
    at += text.size() + 1;
  }
  dbp *data;
  if (const uint16_t rc = exchange(context, request, step, data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, false, mapped, rc, step))
    return rc;
  const uint32_t error = reply.u32(24);
  const uint32_t count = reply.u32(28);
  const uint32_t offset = reply.u32(32);
  if (!reply.ok())
    return tk_trace(context, 21, step);
  set_error = error;
  if (error != 0)
    return mapped;
  char **texts = nullptr;
  uint32_t read = 0;
  const uint16_t r = read_texts(reply, offset, count, texts, read);
  if (r != 0) {
    free_texts(texts, read);
    return tk_trace(context, r, step);
  }
  free_texts(currents, current_count);
  currents = texts;
  current_count = count;
  return mapped;
}

uint16_t remote_environment_details_sync(tk_connection *context, dbp *data) {
  if (data->held_reply == nullptr)
    return tk_trace(context, 99, "remote_environment_details_sync 1");
  Wire_Reader reply(data->held_reply, data->held_length);
  if (reply.u32(0) != EPDC_ENVIRONMENT_DETAILS_GET)
    return tk_trace(context, 99, "remote_environment_details_sync 2");
  const uint32_t count = reply.u32(24);
  const uint32_t offset = reply.u32(28);
  uint16_t rc = reply.ok() ? 0 : 21;
  char **texts = nullptr;
  uint32_t read = 0;
  if (rc == 0)
    rc = read_texts(reply, offset, count, texts, read);
  free_texts(data->env_details, data->env_detail_count);
  data->env_details = texts;
  data->env_detail_count = rc == 0 ? count : read;
  data->env_details_held = 1;
  std::free(data->held_reply);
  data->held_reply = nullptr;
  data->held_length = 0;
  return rc != 0 ? tk_trace(context, rc, "remote_environment_details_sync 3") : 0;
}

uint16_t queue_text_list(int16_t handle, uint16_t token, uint32_t command, uint32_t count,
                         const char *const *texts, const char *step) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  size_t size = sizeof(tk_text_list_block);
  for (uint32_t i = 0; i < count; ++i)
    size += std::strlen(texts[i] != nullptr ? texts[i] : "") + 1;
  auto *block = static_cast<tk_text_list_block *>(std::calloc(1, size));
  if (block == nullptr)
    return tk_trace(context, 1, step);
  block->count = count;
  char *at = block->texts;
  for (uint32_t i = 0; i < count; ++i) {
    const char *text = texts[i] != nullptr ? texts[i] : "";
    const size_t n = std::strlen(text) + 1;
    std::memcpy(at, text, n);
    at += n;
  }
  SendCommand(tk_debug_msgnum(), command, token, context, block);
  return 0;
}

} // namespace

uint16_t remote_environment_set(tk_connection *context, const tk_text_list_block *block) {
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "remote_environment_set 1");
  return remote_text_set(context, EPDC_ENVIRONMENT_SET, block, data->env_currents,
                         data->env_current_count, data->env_set_error, "remote_environment_set 2");
}

uint16_t remote_filepath_set(tk_connection *context, const tk_text_list_block *block) {
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "remote_filepath_set 1");
  return remote_text_set(context, EPDC_FILEPATH_SET, block, data->path_currents,
                         data->path_current_count, data->path_set_error, "remote_filepath_set 2");
}

uint16_t remote_environment_details_get(tk_connection *context) {
  Wire_Writer request(EPDC_ENVIRONMENT_DETAILS_GET, 8);
  return remote_details_get(context, request, "remote_environment_details_get 1");
}

void environment_current_free(dbp *data) {
  free_texts(data->env_currents, data->env_current_count);
  data->env_current_count = 0;
}

void environment_free(dbp *data) {
  free_texts(data->env_defaults, data->env_count);
  environment_current_free(data);
  free_texts(data->env_details, data->env_detail_count);
  data->env_count = data->env_detail_count = 0;
}

extern "C" {

uint16_t dbs_environment_get_defaults(int16_t handle, uint32_t *count, char ***entries) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *count = data->env_count;
  *entries = data->env_defaults;
  return 0;
}

uint16_t dbs_environment_get_currents(int16_t handle, uint32_t *count, char ***entries) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *count = data->env_current_count;
  *entries = data->env_currents;
  return 0;
}

uint16_t dbd_environment_set(int16_t handle, uint16_t token, uint32_t count,
                             const char *const *texts) {
  return queue_text_list(handle, token, TKC_ENVIRONMENT_SET, count, texts, "dbd_environment_set 1");
}

uint16_t dbd_filepath_set(int16_t handle, uint16_t token, uint32_t count,
                          const char *const *texts) {
  return queue_text_list(handle, token, TKC_FILEPATH_SET, count, texts, "dbd_filepath_set 1");
}

uint16_t dbd_environment_details_get(int16_t handle, uint16_t token) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  SendCommand(tk_debug_msgnum(), TKC_ENVIRONMENT_DETAILS_GET, token, context, nullptr);
  return 0;
}

uint16_t dbs_environment_set_error(int16_t handle, uint32_t *error) {
  return read_dbp(handle, error, [](const dbp &d) { return d.env_set_error; });
}

uint16_t dbs_environment_details_intk(int16_t handle, uint32_t *held) {
  return read_dbp(handle, held, [](const dbp &d) { return d.env_details_held; });
}

uint16_t dbs_environment_details_sync(int16_t handle, uint32_t *count, char ***entries) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (data->env_details_held == 0)
    if (const uint16_t rc = remote_environment_details_sync(context, data))
      return rc;
  *count = data->env_detail_count;
  *entries = data->env_details;
  return 0;
}
}
