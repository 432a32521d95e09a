// The fake toolkit's stack, register, storage, process, thread, command-log and
// pass-through functions.
#include "fake_replies.hpp"

using namespace tkfake::detail;

namespace {

// The N description records of ANSWER from item AT on: id, title and the
// two bytes of each.
tk_details_record **detailRecords(const Answer &answer, size_t at, uint32_t n) {
  tk_details_record *made = keepArray<tk_details_record>(n);
  tk_details_record **list = keepArray<tk_details_record *>(n);
  for (uint32_t i = 0; i < n; ++i) {
    const size_t item = at + 4 * size_t(i);
    made[i].id = static_cast<uint32_t>(numberAt(answer, item));
    made[i].title = const_cast<char *>(keepText(textAt(answer, item + 1)));
    made[i].byte1 = static_cast<uint8_t>(numberAt(answer, item + 2));
    made[i].byte2 = static_cast<uint8_t>(numberAt(answer, item + 3));
    list[i] = &made[i];
  }
  return list;
}

// Answered "count", then the descriptions, then "word count" and the words.
uint16_t details(const char *name, int16_t handle, uint32_t *count, tk_details_record ***records,
                 uint32_t *word_count, uint32_t **words) {
  *records = nullptr;
  *words = nullptr;
  Answer answer;
  if (const uint16_t rc = ask(name, args("handle", handle), answer))
    return rc;
  const auto n = answer.size() > 1 ? static_cast<uint32_t>(numberAt(answer, 1)) : 0;
  *count = n;
  *records = detailRecords(answer, 2, n);
  const size_t wordsAt = 2 + 4 * size_t(n);
  const auto m = answer.size() > wordsAt ? static_cast<uint32_t>(numberAt(answer, wordsAt)) : 0;
  *word_count = m;
  uint32_t *held = keepArray<uint32_t>(m);
  for (uint32_t i = 0; i < m; ++i)
    held[i] = static_cast<uint32_t>(numberAt(answer, wordsAt + 1 + i));
  *words = held;
  return 0;
}

// A line text of a storage view: from the view's scripted lines when it has
// that line, else as the query's answer says.
uint16_t storageLine(const char *name, int16_t handle, uint16_t id, uint32_t kind, int32_t line,
                     bool contents, const char **out) {
  const std::string arguments = args("handle", handle, "id", id, "column", kind, "line", line);
  std::string value;
  if (!storageLineText(id, line, contents, kind, value))
    return scalar(name, arguments, out);
  action(name, arguments);
  *out = keepText(value);
  return 0;
}

} // namespace

extern "C" {

uint16_t dba_stack_open(int16_t handle, uint16_t token, uint32_t thread) {
  return debugRequest("dba_stack_open", handle, token, "thread", thread);
}
uint16_t dba_stack_close(int16_t handle, uint16_t token, uint32_t thread) {
  return debugRequest("dba_stack_close", handle, token, "thread", thread);
}
uint16_t dba_stack_set_enablement(int16_t handle, uint16_t token, uint32_t thread, uint8_t flag) {
  return debugRequest("dba_stack_set_enablement", handle, token, "thread", thread, "flag", flag);
}
uint16_t dba_stack_build_view(int16_t handle, uint16_t token, uint32_t thread, uint32_t entry) {
  return debugRequest("dba_stack_build_view", handle, token, "thread", thread, "entry", entry);
}
uint16_t dba_stack_open_storage(int16_t handle, uint16_t token, uint32_t thread, uint32_t entry) {
  return debugRequest("dba_stack_open_storage", handle, token, "thread", thread, "entry", entry);
}
uint16_t dba_stack_set_breakpoint(int16_t handle, uint16_t token, uint32_t thread, uint32_t entry) {
  return debugRequest("dba_stack_set_breakpoint", handle, token, "thread", thread, "entry", entry);
}
uint16_t dbd_stack_details_get(int16_t handle, uint16_t token) {
  return debugRequest("dbd_stack_details_get", handle, token);
}
uint16_t dbs_stack_entry_change(int16_t handle, uint32_t *thread, uint32_t *entry_count,
                                uint32_t *first_changed, uint32_t *flags) {
  return scalar("dbs_stack_entry_change", args("handle", handle, "thread", *thread), thread,
                entry_count, first_changed, flags);
}
uint16_t dbs_stack_entry_get(int16_t handle, uint32_t thread, uint32_t entry, uint32_t *entry_id,
                             uint8_t *kind, char **texts, uint32_t *location_count,
                             tk_location **locations) {
  for (int i = 0; texts != nullptr && i < 10; ++i)
    texts[i] = nullptr;
  if (locations != nullptr)
    *locations = nullptr;
  return scalar("dbs_stack_entry_get", args("handle", handle, "thread", thread, "entry", entry),
                entry_id, kind, location_count);
}
uint16_t dbs_stack_details_sync(int16_t handle, uint32_t *count, tk_details_record ***records,
                                uint32_t *word_count, uint32_t **words) {
  return details("dbs_stack_details_sync", handle, count, records, word_count, words);
}
uint16_t dbs_stack_details_intk(int16_t handle, uint32_t *held) {
  return scalar("dbs_stack_details_intk", args("handle", handle), held);
}
uint16_t dbs_stack_query_view(int16_t handle, tk_location **location) {
  *location = keepArray<tk_location>(1);
  return scalar("dbs_stack_query_view", args("handle", handle), &(*location)->part,
                &(*location)->line, &(*location)->view);
}

uint16_t dba_registers_open(int16_t handle, uint16_t token, uint32_t thread, uint8_t flag) {
  return debugRequest("dba_registers_open", handle, token, "thread", thread, "flag", flag);
}
uint16_t dba_registers_close(int16_t handle, uint16_t token, uint32_t thread) {
  return debugRequest("dba_registers_close", handle, token, "thread", thread);
}
uint16_t dba_registers_open2(int16_t handle, uint16_t token, uint32_t thread, uint32_t group,
                             uint8_t flag) {
  return debugRequest("dba_registers_open2", handle, token, "thread", thread, "group", group,
                      "flag", flag);
}
uint16_t dba_registers_close2(int16_t handle, uint16_t token, uint32_t thread, uint32_t group) {
  return debugRequest("dba_registers_close2", handle, token, "thread", thread, "group", group);
}
uint16_t dba_registers_set_enablement(int16_t handle, uint16_t token, uint32_t thread,
                                      uint8_t flag) {
  return debugRequest("dba_registers_set_enablement", handle, token, "thread", thread, "flag",
                      flag);
}
uint16_t dba_registers_set_value(int16_t handle, uint16_t token, uint32_t thread, uint32_t group,
                                 uint32_t number_, const char *value) {
  return debugRequest("dba_registers_set_value", handle, token, "thread", thread, "group", group,
                      "register", number_, "value", value);
}
uint16_t dbd_registers_details_get(int16_t handle, uint16_t token) {
  return debugRequest("dbd_registers_details_get", handle, token);
}
uint16_t dbs_registers_get_next_changed(int16_t handle, uint32_t thread, uint32_t number_,
                                        uint32_t *next, uint32_t *group, uint32_t *flags) {
  return scalar("dbs_registers_get_next_changed",
                args("handle", handle, "thread", thread, "register", number_), next, group, flags);
}
uint16_t dbs_registers_query_data(int16_t handle, uint32_t thread, uint32_t group, uint32_t number_,
                                  const char **text1, uint32_t *word, const char **text2) {
  return scalar("dbs_registers_query_data",
                args("handle", handle, "thread", thread, "group", group, "register", number_),
                text1, word, text2);
}
uint16_t dbs_registers_details_sync(int16_t handle, uint32_t *count, tk_details_record ***records,
                                    uint32_t *word_count, uint32_t **words) {
  return details("dbs_registers_details_sync", handle, count, records, word_count, words);
}
uint16_t dbs_registers_details_intk(int16_t handle, uint32_t *held) {
  return scalar("dbs_registers_details_intk", args("handle", handle), held);
}
}

extern "C" {

uint16_t dba_storage_open2(int16_t handle, uint16_t token, tk_storage_range range, uint8_t unit,
                           uint8_t style, uint32_t units_per_line, uint8_t enable1, uint8_t enable2,
                           const char *expression, tk_location location, uint32_t fourth,
                           uint32_t word3, uint32_t word4) {
  return debugRequest("dba_storage_open2", handle, token, "first", range.first, "last", range.last,
                      "unit", unit, "style", style, "units", units_per_line, "enable1", enable1,
                      "enable2", enable2, "expression", expression, "part", location.part, "line",
                      location.line, "view", location.view, "fourth", fourth, "word3", word3,
                      "word4", word4);
}
uint16_t dba_storage_set_enablement(int16_t handle, uint16_t token, uint16_t id, uint8_t enable1,
                                    uint8_t enable2) {
  return debugRequest("dba_storage_set_enablement", handle, token, "id", id, "enable1", enable1,
                      "enable2", enable2);
}
uint16_t dba_storage_close(int16_t handle, uint16_t token, uint16_t id) {
  return debugRequest("dba_storage_close", handle, token, "id", id);
}
uint16_t dba_storage_set_range(int16_t handle, uint16_t token, uint16_t id, uint32_t word1,
                               uint32_t word2, uint8_t enable1, uint8_t enable2,
                               const char *expression, tk_location location, uint32_t fourth,
                               uint32_t word3, uint32_t word4) {
  return debugRequest("dba_storage_set_range", handle, token, "id", id, "word1", word1, "word2",
                      word2, "enable1", enable1, "enable2", enable2, "expression", expression,
                      "part", location.part, "line", location.line, "view", location.view, "fourth",
                      fourth, "word3", word3, "word4", word4);
}
uint16_t dba_storage_set_style2(int16_t handle, uint16_t token, uint16_t id, uint8_t style1,
                                uint8_t style2, uint32_t style_word, const char *text_,
                                uint32_t word2, uint32_t word3) {
  return debugRequest("dba_storage_set_style2", handle, token, "id", id, "style1", style1, "style2",
                      style2, "word", style_word, "text", text_, "word2", word2, "word3", word3);
}
uint16_t dba_storage_update(int16_t handle, uint16_t token, uint16_t id, const char *text_b,
                            uint32_t word1, uint32_t word2, const char *text_a, uint32_t word3,
                            uint32_t word4) {
  return debugRequest("dba_storage_update", handle, token, "id", id, "b", text_b, "word1", word1,
                      "word2", word2, "a", text_a, "word3", word3, "word4", word4);
}
uint16_t dbd_storage_set_usage_check(int16_t handle, uint16_t token, uint8_t flag) {
  return debugRequest("dbd_storage_set_usage_check", handle, token, "flag", flag);
}
uint16_t dba_storage_open(int16_t handle, uint16_t token, tk_storage_range range, uint8_t byte_a,
                          uint32_t word, uint8_t byte_b, uint8_t flag) {
  return debugRequest("dba_storage_open", handle, token, "first", range.first, "last", range.last,
                      "a", byte_a, "word", word, "b", byte_b, "flag", flag);
}
uint16_t dba_storage_set_address_style(int16_t handle, uint16_t token, uint16_t id, uint8_t style) {
  return debugRequest("dba_storage_set_address_style", handle, token, "id", id, "style", style);
}
uint16_t dba_storage_set_enable(int16_t handle, uint16_t token, uint16_t id, uint8_t flag) {
  return debugRequest("dba_storage_set_enable", handle, token, "id", id, "flag", flag);
}
uint16_t dba_storage_request(int16_t handle, uint16_t token, uint16_t id, const char *text_,
                             uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4) {
  return debugRequest("dba_storage_request", handle, token, "id", id, "text", text_, "word1", word1,
                      "word2", word2, "word3", word3, "word4", word4);
}
uint16_t dba_storage_set_style(int16_t handle, uint16_t token, uint16_t id, uint8_t style,
                               uint32_t word1, const char *text_, uint32_t word2, uint32_t word3,
                               uint32_t word4, uint32_t word5) {
  return debugRequest("dba_storage_set_style", handle, token, "id", id, "style", style, "word1",
                      word1, "text", text_, "word2", word2, "word3", word3, "word4", word4, "word5",
                      word5);
}
uint16_t dbs_storage_query_usage_check(int16_t handle, uint8_t *flag) {
  return scalar("dbs_storage_query_usage_check", args("handle", handle), flag);
}
uint16_t dbs_storage_query_style(int16_t handle, uint16_t id, uint8_t *style, uint8_t *unit,
                                 uint32_t *units_per_line) {
  return scalar("dbs_storage_query_style", args("handle", handle, "id", id), style, unit,
                units_per_line);
}
uint16_t dbs_storage_query_range(int16_t handle, uint16_t id, int32_t *range) {
  return scalar("dbs_storage_query_range", args("handle", handle, "id", id), range, range + 1);
}
uint16_t dbs_storage_query_changed(int16_t handle, uint16_t id, int32_t *range) {
  return scalar("dbs_storage_query_changed", args("handle", handle, "id", id), range, range + 1);
}
uint16_t dbs_storage_query_expression(int16_t handle, uint16_t id, const char **expression) {
  return scalar("dbs_storage_query_expression", args("handle", handle, "id", id), expression);
}
uint16_t dbs_storage_query_enablement(int16_t handle, uint16_t id, uint8_t *enable1,
                                      uint8_t *enable2) {
  return scalar("dbs_storage_query_enablement", args("handle", handle, "id", id), enable1, enable2);
}
uint16_t dbs_storage_query_enable(int16_t handle, uint16_t id, uint8_t *enable) {
  return scalar("dbs_storage_query_enable", args("handle", handle, "id", id), enable);
}
uint16_t dbs_storage_query_context(int16_t handle, uint16_t id, tk_location **location,
                                   uint32_t *word3, uint32_t *word4) {
  *location = keepArray<tk_location>(1);
  return scalar("dbs_storage_query_context", args("handle", handle, "id", id), &(*location)->part,
                &(*location)->line, &(*location)->view, word3, word4);
}
uint16_t dbs_storage_query_base(int16_t handle, uint16_t id, tk_storage_base **base) {
  *base = keepArray<tk_storage_base>(1);
  (*base)->text = nullptr;
  return scalar("dbs_storage_query_base", args("handle", handle, "id", id), &(*base)->word1,
                &(*base)->word2, &(*base)->first_line, &(*base)->last_line, &(*base)->first_changed,
                &(*base)->last_changed);
}
uint16_t dbs_storage_get_line_address(int16_t handle, uint16_t id, uint32_t column, int32_t line,
                                      uint32_t, uint32_t, const char **text_) {
  return storageLine("dbs_storage_get_line_address", handle, id, column, line, false, text_);
}
uint16_t dbs_storage_get_line_contents(int16_t handle, uint16_t id, uint32_t column, int32_t line,
                                       uint32_t, uint32_t, const char **text_) {
  return storageLine("dbs_storage_get_line_contents", handle, id, column, line, true, text_);
}
uint16_t dbs_storage_get_next_changed(int16_t handle, uint16_t id, uint16_t *next,
                                      uint16_t *flags) {
  return scalar("dbs_storage_get_next_changed", args("handle", handle, "id", id), next, flags);
}
}

extern "C" {

uint16_t dbd_process_list_get(int16_t handle, uint16_t token) {
  return debugRequest("dbd_process_list_get", handle, token);
}
uint16_t dbd_process_details_get(int16_t handle, uint16_t token) {
  return debugRequest("dbd_process_details_get", handle, token);
}
uint16_t dbd_process_activelist_get(int16_t handle, uint16_t token) {
  return debugRequest("dbd_process_activelist_get", handle, token);
}
uint16_t dba_process_attach(int16_t handle, uint16_t token, uint32_t process, uint32_t key,
                            const char *name) {
  return debugRequest("dba_process_attach", handle, token, "process", process, "key", key, "name",
                      name);
}
uint16_t dba_process_attach2(int16_t handle, uint16_t token, uint32_t process, const char *name) {
  return debugRequest("dba_process_attach2", handle, token, "process", process, "name", name);
}
uint16_t dba_process_detach(int16_t handle, uint16_t token, uint32_t process, uint8_t action) {
  return debugRequest("dba_process_detach", handle, token, "process", process, "action", action);
}
uint16_t dba_thrd_set_enablement(int16_t handle, uint16_t token, uint32_t thread, uint8_t flag) {
  return debugRequest("dba_thrd_set_enablement", handle, token, "thread", thread, "flag", flag);
}
uint16_t dba_thrd_where_part(int16_t handle, uint16_t token, uint32_t thread) {
  return debugRequest("dba_thrd_where_part", handle, token, "thread", thread);
}
uint16_t dba_status_info(int16_t handle, uint16_t token, uint16_t kind) {
  return debugRequest("dba_status_info", handle, token, "kind", kind);
}
// Answered "rows columns" and then each process's COLUMNS texts; the table
// holds ten slots per process as the toolkit's does, those not given null.
uint16_t dbs_process_list_sync(int16_t handle, uint32_t *rows, uint32_t *columns, char ***table) {
  *table = nullptr;
  Answer answer;
  if (const uint16_t rc = ask("dbs_process_list_sync", args("handle", handle), answer))
    return rc;
  const auto count = static_cast<uint32_t>(numberAt(answer, 1));
  const auto given = static_cast<uint32_t>(numberAt(answer, 2));
  *rows = count;
  *columns = given;
  constexpr uint32_t slots = 10;
  char **cells = keepArray<char *>(size_t(count) * slots);
  size_t next = 3;
  for (uint32_t row = 0; row < count; ++row)
    for (uint32_t slot = 0; slot < slots; ++slot)
      cells[row * slots + slot] = slot < given && next < answer.size()
                                      ? const_cast<char *>(keepText(answer[next++].text))
                                      : nullptr;
  *table = cells;
  return 0;
}
// Answered "count" and then id, title and the two style bytes of each
// column.
uint16_t dbs_process_details_sync(int16_t handle, uint32_t *count, tk_details_record ***records) {
  *records = nullptr;
  Answer answer;
  if (const uint16_t rc = ask("dbs_process_details_sync", args("handle", handle), answer))
    return rc;
  const auto n = static_cast<uint32_t>(numberAt(answer, 1));
  *count = n;
  *records = detailRecords(answer, 2, n);
  return 0;
}
uint16_t dbs_process_activelist_sync(int16_t handle, uint32_t *count, uint32_t **ids) {
  *ids = nullptr;
  return scalar("dbs_process_activelist_sync", args("handle", handle), count);
}
uint16_t dbs_process_activelist_info(int16_t handle, uint32_t process, uint32_t *word,
                                     const char **text_, uint8_t *state) {
  // The name comes last, so answers of word and state alone still fit.
  *text_ = "";
  return scalar("dbs_process_activelist_info", args("handle", handle, "process", process), word,
                state, text_);
}
uint16_t dbs_process_get_next_changed(int16_t handle, uint32_t process, uint32_t *next,
                                      uint8_t *change) {
  return scalar("dbs_process_get_next_changed", args("handle", handle, "process", process), next,
                change);
}
uint16_t dbs_process_get_info(int16_t handle, uint32_t process, const char **name, uint8_t *state,
                              uint32_t *word) {
  *name = "";
  return scalar("dbs_process_get_info", args("handle", handle, "process", process), state, word);
}
uint16_t dbs_process_detach_defaults(int16_t handle, uint8_t *action) {
  return scalar("dbs_process_detach_defaults", args("handle", handle), action);
}
uint16_t dbs_thrd_get_next_changed(int16_t handle, uint32_t thread, uint32_t *next,
                                   uint8_t *change) {
  return scalar("dbs_thrd_get_next_changed", args("handle", handle, "thread", thread), next,
                change);
}
uint16_t dbs_thrd_get_next_thread(int16_t handle, uint32_t thread, uint32_t *next) {
  return scalar("dbs_thrd_get_next_thread", args("handle", handle, "thread", thread), next);
}
uint16_t dbs_thrd_get_info(int16_t handle, uint32_t thread, uint8_t *state, uint8_t *second_state,
                           uint32_t *word, uint32_t *word2) {
  return scalar("dbs_thrd_get_info", args("handle", handle, "thread", thread), state, second_state,
                word, word2);
}
uint16_t dbs_thrd_where_part(int16_t handle, uint32_t thread, uint16_t *part) {
  return scalar("dbs_thrd_where_part", args("handle", handle, "thread", thread), part);
}
uint16_t dbs_thrd_where_line(int16_t handle, uint32_t thread, uint16_t view, uint32_t *line,
                             uint32_t *file) {
  return scalar("dbs_thrd_where_line", args("handle", handle, "thread", thread, "view", view), line,
                file);
}
uint16_t dbs_status_info(int16_t handle, uint32_t *word, const char **text_) {
  return scalar("dbs_status_info", args("handle", handle), word, text_);
}
}

extern "C" {

uint16_t dbd_command_log_open(int16_t handle, uint16_t token) {
  return debugRequest("dbd_command_log_open", handle, token);
}
uint16_t dbd_command_log_get_text(int16_t handle, uint16_t token, uint32_t word1, uint32_t word2) {
  return debugRequest("dbd_command_log_get_text", handle, token, "word1", word1, "word2", word2);
}
uint16_t dbd_command_log_search(int16_t handle, uint16_t token, const char *text_, uint32_t word1,
                                uint32_t word2, uint32_t word3, uint32_t word4) {
  return debugRequest("dbd_command_log_search", handle, token, "text", text_, "word1", word1,
                      "word2", word2, "word3", word3, "word4", word4);
}
uint16_t dbd_command_log_close(int16_t handle, uint16_t token) {
  return debugRequest("dbd_command_log_close", handle, token);
}
uint16_t dba_command_execute(int16_t handle, uint16_t token, uint32_t word1, tk_location location,
                             uint32_t word2, const char *command) {
  return debugRequest("dba_command_execute", handle, token, "word1", word1, "part", location.part,
                      "line", location.line, "view", location.view, "word2", word2, "command",
                      command);
}
uint16_t dbs_command_log_open_info(int16_t handle, uint32_t, uint32_t *size, uint32_t *word2,
                                   uint32_t *word3) {
  return scalar("dbs_command_log_open_info", args("handle", handle), size, word2, word3);
}
uint16_t dbs_command_log_get_text_info(int16_t handle, uint32_t, uint32_t, uint32_t) {
  return action("dbs_command_log_get_text_info", args("handle", handle));
}
uint16_t dbs_command_log_search_info(int16_t handle, uint32_t, uint32_t, uint32_t, uint32_t,
                                     uint32_t, uint32_t, uint32_t *word1, uint32_t *word2) {
  return scalar("dbs_command_log_search_info", args("handle", handle), word1, word2);
}
uint16_t dbs_command_log_update(int16_t handle) {
  return action("dbs_command_log_update", args("handle", handle));
}
uint16_t dbs_command_log_get_size(int16_t handle, uint32_t *size) {
  return scalar("dbs_command_log_get_size", args("handle", handle), size);
}
uint16_t dbs_command_log_get_range(int16_t handle, uint32_t *first, uint32_t *last) {
  return scalar("dbs_command_log_get_range", args("handle", handle), first, last);
}
uint16_t dbs_command_log_get_line(int16_t handle, uint32_t line, uint8_t *kind,
                                  const char **text_) {
  return scalar("dbs_command_log_get_line", args("handle", handle, "line", line), kind, text_);
}
uint16_t dbs_command_log_trim(int16_t handle, uint32_t first, uint32_t last) {
  return action("dbs_command_log_trim", args("handle", handle, "first", first, "last", last));
}
uint16_t dba_passthru_open(int16_t handle, uint16_t token, uint8_t flag) {
  return debugRequest("dba_passthru_open", handle, token, "flag", flag);
}
uint16_t dba_passthru_close(int16_t handle, uint16_t token) {
  return debugRequest("dba_passthru_close", handle, token);
}
uint16_t dba_passthru_set_enablement(int16_t handle, uint16_t token, uint32_t id, uint8_t flag) {
  return debugRequest("dba_passthru_set_enablement", handle, token, "id", id, "flag", flag);
}
uint16_t dba_passthru_send_command(int16_t handle, uint16_t token, const char *command) {
  return debugRequest("dba_passthru_send_command", handle, token, "command", command);
}
uint16_t dbd_passthru_details_get(int16_t handle, uint16_t token) {
  return debugRequest("dbd_passthru_details_get", handle, token);
}
uint16_t dbs_passthru_get_changed(int16_t handle, uint32_t *state, uint32_t *count,
                                  tk_passthru_line ***lines) {
  *lines = nullptr;
  return scalar("dbs_passthru_get_changed", args("handle", handle), state, count);
}
uint16_t dbs_passthru_details_sync(int16_t handle, uint32_t *first_word, uint32_t *count,
                                   tk_details_record ***records, uint32_t *word_count,
                                   uint32_t **words) {
  *records = nullptr;
  *words = nullptr;
  return scalar("dbs_passthru_details_sync", args("handle", handle), first_word, count, word_count);
}
uint16_t dbs_passthru_details_intk(int16_t handle, uint32_t *held) {
  return scalar("dbs_passthru_details_intk", args("handle", handle), held);
}
}
