// Queued start-up commands and the readers of the engine description.
#include "tk_private.hpp"

#include <cstdlib>
#include <cstring>

namespace {

uint16_t queue(int16_t handle, uint16_t token, uint32_t command, void *block) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data)) {
    std::free(block);
    return rc;
  }
  SendCommand(tk_debug_msgnum(), command, token, context, block);
  return 0;
}

} // namespace

extern "C" {

uint16_t dba_determine_EPDC_level(int16_t handle, uint16_t token) {
  return queue(handle, token, TKC_VERSION, nullptr);
}

uint16_t dba_initialize_debug_engine(int16_t handle, uint16_t token, const char *first_text,
                                     const char *second_text, uint32_t word) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const char *first = first_text != nullptr ? first_text : "";
  const char *second = second_text != nullptr ? second_text : "";
  const size_t first_size = std::strlen(first) + 1;
  const size_t second_size = std::strlen(second) + 1;
  // One allocation: the command thread frees the block with its texts.
  auto *block = static_cast<tk_initialize_block *>(
      std::malloc(sizeof(tk_initialize_block) + first_size + second_size));
  if (block == nullptr)
    return tk_trace(context, 1, "dba_initialize_debug_engine 1");
  char *texts = reinterpret_cast<char *>(block + 1);
  block->word = word;
  block->first_text = texts;
  block->second_text = texts + first_size;
  std::memcpy(block->first_text, first, first_size);
  std::memcpy(block->second_text, second, second_size);
  SendCommand(tk_debug_msgnum(), TKC_INITIALIZE, token, context, block);
  return 0;
}

uint16_t dbd_change_exception_status(int16_t handle, uint16_t token, uint32_t count,
                                     const uint32_t *actions) {
  auto *block = static_cast<tk_exception_block *>(std::malloc(sizeof(tk_exception_block)));
  if (block == nullptr)
    return tk_trace(nullptr, 1, "dbd_change_exception_status 1");
  block->count = actions != nullptr ? count : 0;
  block->actions = actions;
  return queue(handle, token, TKC_EXCEPTION_STATUS, block);
}

uint16_t dbd_jobs_list_get(int16_t handle, uint16_t token, const char *filter) {
  const char *text = filter != nullptr ? filter : "";
  char *block = strdup(text);
  if (block == nullptr)
    return tk_trace(nullptr, 1, "dbd_jobs_list_get 1");
  return queue(handle, token, TKC_JOBS_LIST_GET, block);
}

uint16_t dbs_get_debug_engine_version(int16_t handle, uint32_t *level) {
  return read_dbp(handle, level, [](const dbp &d) { return d.engine_level; });
}
uint16_t dbs_get_debug_engine_id(int16_t handle, uint16_t *id) {
  return read_dbp(handle, id, [](const dbp &d) { return d.engine_id; });
}
uint16_t dbs_get_debug_engine_platform(int16_t handle, uint16_t *platform) {
  return read_dbp(handle, platform, [](const dbp &d) { return d.engine_platform; });
}
uint16_t dbs_get_default_settings(int16_t handle, uint32_t *settings) {
  return read_dbp(handle, settings, [](const dbp &d) { return d.default_settings; });
}
uint16_t dbs_get_debuggerbusybox_status(int16_t handle, uint8_t *busy_box) {
  return read_dbp(handle, busy_box, [](const dbp &d) { return d.busy_box; });
}
uint16_t dbs_get_runminimized_status(int16_t handle, uint8_t *run_minimized) {
  return read_dbp(handle, run_minimized, [](const dbp &d) { return d.run_minimized; });
}
uint16_t dbs_get_help_filename(int16_t handle, const char **name) {
  return read_dbp(handle, name,
                  [](const dbp &d) { return static_cast<const char *>(d.help_file); });
}
uint16_t dbs_get_tutorial_filename(int16_t handle, const char **name) {
  return read_dbp(handle, name,
                  [](const dbp &d) { return static_cast<const char *>(d.tutorial_file); });
}
uint16_t dbs_get_exceptions(int16_t handle, uint32_t *count, tk_exception_record **records) {
  if (const uint16_t rc = read_dbp(handle, records, [](const dbp &d) { return d.exceptions; }))
    return rc;
  return read_dbp(handle, count, [](const dbp &d) { return d.exception_count; });
}
uint16_t dbs_exception_query_defaults(int16_t handle, uint32_t *count, uint32_t **actions) {
  if (const uint16_t rc =
          read_dbp(handle, actions, [](const dbp &d) { return d.exception_defaults; }))
    return rc;
  return read_dbp(handle, count, [](const dbp &d) { return d.exception_count; });
}
uint16_t dbs_filepath_get_defaults(int16_t handle, uint32_t *count, char ***entries) {
  if (const uint16_t rc = read_dbp(handle, entries, [](const dbp &d) { return d.path_defaults; }))
    return rc;
  return read_dbp(handle, count, [](const dbp &d) { return d.path_count; });
}
uint16_t dbs_filepath_get_current(int16_t handle, uint32_t *count, char ***entries) {
  if (const uint16_t rc = read_dbp(handle, entries, [](const dbp &d) { return d.path_currents; }))
    return rc;
  return read_dbp(handle, count, [](const dbp &d) { return d.path_current_count; });
}
uint16_t dbs_filepath_set_error(int16_t handle, uint32_t *error) {
  return read_dbp(handle, error, [](const dbp &d) { return d.path_set_error; });
}
}
