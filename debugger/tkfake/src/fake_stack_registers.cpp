// The fake toolkit's call-stack and register functions: one line each over
// the helpers below.
#include "fake_state.hpp"

#include <orxdftk1.h>

using namespace tkfake::detail;

namespace {

std::string h(int16_t handle) { return "handle=" + number(handle); }
std::string ht(int16_t handle, uint16_t token) { return h(handle) + ", token=" + number(token); }
std::string n(const char *name, long long value) {
  return std::string(", ") + name + "=" + number(value);
}

uint16_t debugRequest(const char *name, int16_t handle, uint16_t token, const std::string &rest) {
  return request(name, ht(handle, token) + rest, Channel::debug, token);
}

// A query whose answer gives the number outputs in order; texts and pointers stay null.
template <typename... T>
uint16_t numbers(const char *name, const std::string &arguments, T *...out) {
  Answer answer;
  if (!query(name, arguments, answer))
    return 99;
  const uint16_t rc = code(answer);
  if (rc != 0)
    return rc;
  size_t index = 1;
  ((out != nullptr ? void(*out = static_cast<T>(numberAt(answer, index))) : void()), ..., ++index);
  return 0;
}

template <typename R, typename W>
uint16_t details(const char *name, int16_t handle, uint32_t *count, R ***records,
                 uint32_t *word_count, W **words) {
  if (records != nullptr)
    *records = nullptr;
  if (words != nullptr)
    *words = nullptr;
  return numbers(name, h(handle), count, word_count);
}

} // namespace

extern "C" {

uint16_t dba_stack_open(int16_t handle, uint16_t token, uint32_t thread) {
  return debugRequest("dba_stack_open", handle, token, n("thread", thread));
}
uint16_t dba_stack_close(int16_t handle, uint16_t token, uint32_t thread) {
  return debugRequest("dba_stack_close", handle, token, n("thread", thread));
}
uint16_t dba_stack_set_enablement(int16_t handle, uint16_t token, uint32_t thread, uint8_t flag) {
  return debugRequest("dba_stack_set_enablement", handle, token,
                      n("thread", thread) + n("flag", flag));
}
uint16_t dba_stack_build_view(int16_t handle, uint16_t token, uint32_t thread, uint32_t entry) {
  return debugRequest("dba_stack_build_view", handle, token,
                      n("thread", thread) + n("entry", entry));
}
uint16_t dba_stack_open_storage(int16_t handle, uint16_t token, uint32_t thread, uint32_t entry) {
  return debugRequest("dba_stack_open_storage", handle, token,
                      n("thread", thread) + n("entry", entry));
}
uint16_t dba_stack_set_breakpoint(int16_t handle, uint16_t token, uint32_t thread, uint32_t entry) {
  return debugRequest("dba_stack_set_breakpoint", handle, token,
                      n("thread", thread) + n("entry", entry));
}
uint16_t dbd_stack_details_get(int16_t handle, uint16_t token) {
  return debugRequest("dbd_stack_details_get", handle, token, "");
}
uint16_t dbs_stack_entry_change(int16_t handle, uint32_t *thread, uint32_t *entry_count,
                                uint32_t *first_changed, uint32_t *flags) {
  return numbers("dbs_stack_entry_change", h(handle) + n("thread", *thread), thread, entry_count,
                 first_changed, flags);
}
uint16_t dbs_stack_entry_get(int16_t handle, uint32_t thread, uint32_t entry, uint32_t *entry_id,
                             uint8_t *kind, char **texts, uint32_t *location_count,
                             tk_location **locations) {
  for (int i = 0; texts != nullptr && i < 10; ++i)
    texts[i] = nullptr;
  if (locations != nullptr)
    *locations = nullptr;
  return numbers("dbs_stack_entry_get", h(handle) + n("thread", thread) + n("entry", entry),
                 entry_id, kind, location_count);
}
uint16_t dbs_stack_details_sync(int16_t handle, uint32_t *count, tk_details_record ***records,
                                uint32_t *word_count, uint32_t **words) {
  return details("dbs_stack_details_sync", handle, count, records, word_count, words);
}
uint16_t dbs_stack_details_intk(int16_t handle, uint32_t *held) {
  return numbers("dbs_stack_details_intk", h(handle), held);
}
uint16_t dbs_stack_query_view(int16_t handle, tk_location **location) {
  *location = keepArray<tk_location>(1);
  return numbers("dbs_stack_query_view", h(handle), &(*location)->part, &(*location)->line,
                 &(*location)->view);
}

uint16_t dba_registers_open(int16_t handle, uint16_t token, uint32_t thread, uint8_t flag) {
  return debugRequest("dba_registers_open", handle, token, n("thread", thread) + n("flag", flag));
}
uint16_t dba_registers_close(int16_t handle, uint16_t token, uint32_t thread) {
  return debugRequest("dba_registers_close", handle, token, n("thread", thread));
}
uint16_t dba_registers_open2(int16_t handle, uint16_t token, uint32_t thread, uint32_t group,
                             uint8_t flag) {
  return debugRequest("dba_registers_open2", handle, token,
                      n("thread", thread) + n("group", group) + n("flag", flag));
}
uint16_t dba_registers_close2(int16_t handle, uint16_t token, uint32_t thread, uint32_t group) {
  return debugRequest("dba_registers_close2", handle, token,
                      n("thread", thread) + n("group", group));
}
uint16_t dba_registers_set_enablement(int16_t handle, uint16_t token, uint32_t thread,
                                      uint8_t flag) {
  return debugRequest("dba_registers_set_enablement", handle, token,
                      n("thread", thread) + n("flag", flag));
}
uint16_t dba_registers_set_value(int16_t handle, uint16_t token, uint32_t thread, uint32_t group,
                                 uint32_t number_, const char *value) {
  return debugRequest("dba_registers_set_value", handle, token,
                      n("thread", thread) + n("group", group) + n("register", number_) +
                          ", value=" + text(value));
}
uint16_t dbd_registers_details_get(int16_t handle, uint16_t token) {
  return debugRequest("dbd_registers_details_get", handle, token, "");
}
uint16_t dbs_registers_get_next_changed(int16_t handle, uint32_t thread, uint32_t number_,
                                        uint32_t *next, uint32_t *group, uint32_t *flags) {
  return numbers("dbs_registers_get_next_changed",
                 h(handle) + n("thread", thread) + n("register", number_), next, group, flags);
}
uint16_t dbs_registers_query_data(int16_t handle, uint32_t thread, uint32_t group, uint32_t number_,
                                  const char **text1, uint32_t *word, const char **text2) {
  Answer answer;
  if (!query("dbs_registers_query_data",
             h(handle) + n("thread", thread) + n("group", group) + n("register", number_), answer))
    return 99;
  if (code(answer) == 0) {
    *text1 = keepText(textAt(answer, 1));
    *word = static_cast<uint32_t>(numberAt(answer, 2));
    *text2 = keepText(textAt(answer, 3));
  }
  return code(answer);
}
uint16_t dbs_registers_details_sync(int16_t handle, uint32_t *count, tk_details_record ***records,
                                    uint32_t *word_count, uint32_t **words) {
  return details("dbs_registers_details_sync", handle, count, records, word_count, words);
}
uint16_t dbs_registers_details_intk(int16_t handle, uint32_t *held) {
  return numbers("dbs_registers_details_intk", h(handle), held);
}
}
