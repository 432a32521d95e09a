// The debug functions of the fake toolkit: requests, actions and queries.
// A new function is one line over the helpers of fake_replies.hpp and below.
#include "fake_replies.hpp"

using namespace tkfake::detail;

namespace {

// Maps the general debug calls onto the shared script helpers, so that most functions only format
// their arguments and name their outputs. Requests are queued on the debug channel, actions return
// a scripted code, and queries read a scripted answer. Three answer shapes are unpacked here: one
// field per view kind, pairs of number and name, and a name picked by index. Texts and records
// handed out through keepText and keepArray belong to the fake, so callers must not free them.
std::string h(int16_t handle) { return "handle=" + number(handle); }
// For calls that take a token; the handle comes first, as in their parameter lists.
std::string ht(int16_t handle, uint16_t token) { return h(handle) + ", token=" + number(token); }

// One field per view kind after the code; 205 past the last kind.
template <typename T> uint16_t perView(const char *name, int16_t handle, uint16_t view, T *out) {
  Answer answer;
  // The scripted code goes first: when it is nonzero, the view is not checked and OUT stays as it
  // was.
  if (const uint16_t rc = ask(name, h(handle) + ", view=" + number(view), answer))
    return rc;
  // Views count from 1 because field 0 is the return code. With the answer 0 "Source" "Mixed"
  // there are three fields, so view 2 gives "Mixed" and view 3 gives 205. Testing for 0 keeps the
  // code from being handed out as a view's value.
  if (view == 0 || view >= answer.size())
    return 205;
  if (out != nullptr) {
    // Must be decided at compile time: the cast of a number to const char * in the other branch
    // would not compile.
    if constexpr (std::is_same_v<T, const char *>)
      *out = keepText(answer[view].text);
    else
      *out = static_cast<T>(answer[view].number);
  }
  return 0;
}

// Records of a number and a name, given in pairs after the code.
template <typename Record, auto Number>
uint16_t pairList(const char *name, int16_t handle, uint32_t *count, Record **records) {
  Answer answer;
  if (const uint16_t rc = ask(name, h(handle), answer))
    return rc;
  // The first field is the code and the rest are pairs: 0 1 "A" 2 "B" has five fields and gives (5
  // - 1) / 2 = 2 records. A last number without its name is left out by the integer division.
  const uint32_t n = static_cast<uint32_t>((answer.size() - 1) / 2);
  auto *list = keepArray<Record>(n);
  for (uint32_t i = 0; i < n; ++i) {
    // Number is a pointer to member, which lets one template fill records whose number field has
    // different names, action for exceptions and id for languages.
    list[i].*Number = static_cast<uint32_t>(answer[1 + 2 * i].number);
    // The cast just satisfies the record's char * field; the text is still the fake's and must not
    // be written to or freed.
    list[i].name = const_cast<char *>(keepText(answer[2 + 2 * i].text));
  }
  if (count != nullptr)
    *count = n;
  if (records != nullptr)
    *records = list;
  return 0;
}

} // namespace

extern "C" {

uint16_t dbs_msgnum(uint16_t message) {
  // The debug channel has its own message number, apart from the one cms_msgnum sets for the
  // connection channel, so the window can tell their completions apart when the program gives
  // different numbers.
  setMessageNumber(Channel::debug, message);
  return action("dbs_msgnum", "message=" + number(message));
}

uint16_t dbs_start(int16_t handle) { return action("dbs_start", h(handle)); }
uint16_t dbs_restore_de_initialization(int16_t handle) {
  return action("dbs_restore_de_initialization", h(handle));
}
uint16_t dbs_updateTerminationFlag(uint16_t flag) {
  return action("dbs_updateTerminationFlag", "flag=" + number(flag));
}

uint16_t dba_determine_EPDC_level(int16_t handle, uint16_t token) {
  return debugRequest("dba_determine_EPDC_level", handle, token);
}

uint16_t dba_initialize_debug_engine(int16_t handle, uint16_t token, const char *first_text,
                                     const char *second_text, uint32_t word) {
  return debugRequest("dba_initialize_debug_engine", handle, token, "first", first_text, "second",
                      second_text, "word", word);
}

uint16_t dbd_change_exception_status(int16_t handle, uint16_t token, uint32_t count,
                                     const uint32_t *actions) {
  // Writes out the whole array, so a test sees each status: a count of 2 with values 1 and 0 logs
  // "count=2, actions=[1, 0]". A null array logs as "[]" beside the count that was passed.
  std::string list = "[";
  for (uint32_t i = 0; actions != nullptr && i < count; ++i)
    list += (i ? ", " : "") + number(actions[i]);
  // Calls request directly because the list is already formatted text, not one of the name and
  // value pairs given to debugRequest.
  return request("dbd_change_exception_status",
                 ht(handle, token) + ", count=" + number(count) + ", actions=" + list + "]",
                 Channel::debug, token);
}

uint16_t dbd_jobs_list_get(int16_t handle, uint16_t token, const char *filter) {
  return debugRequest("dbd_jobs_list_get", handle, token, "filter", filter);
}

uint16_t dbs_get_debug_engine_is_remote(int16_t handle, int *remote) {
  return scalar("dbs_get_debug_engine_is_remote", h(handle), remote);
}

uint16_t dbs_get_status(int16_t handle, uint16_t token, uint16_t *flag, uint32_t *changed_info) {
  // Outputs are filled in parameter order: the answer 0 1 5 sets the flag to 1 and the changed
  // word to 5.
  return scalar("dbs_get_status", ht(handle, token), flag, changed_info);
}

uint16_t dbs_get_msg(int16_t handle, uint16_t token, uint16_t kind, const char **message) {
  // The kind is logged but does not choose the text; a script that expects several kinds orders
  // its "once" lines to match.
  return scalar("dbs_get_msg", ht(handle, token) + ", kind=" + number(kind), message);
}

uint16_t dbs_get_debug_engine_version(int16_t handle, uint32_t *level) {
  return scalar("dbs_get_debug_engine_version", h(handle), level);
}
uint16_t dbs_get_debug_engine_id(int16_t handle, uint16_t *id) {
  return scalar("dbs_get_debug_engine_id", h(handle), id);
}
uint16_t dbs_get_debug_engine_platform(int16_t handle, uint16_t *platform) {
  return scalar("dbs_get_debug_engine_platform", h(handle), platform);
}
uint16_t dbs_get_default_settings(int16_t handle, uint32_t *settings) {
  return scalar("dbs_get_default_settings", h(handle), settings);
}
uint16_t dbs_get_debuggerbusybox_status(int16_t handle, uint8_t *busy_box) {
  return scalar("dbs_get_debuggerbusybox_status", h(handle), busy_box);
}
uint16_t dbs_get_runminimized_status(int16_t handle, uint8_t *run_minimized) {
  return scalar("dbs_get_runminimized_status", h(handle), run_minimized);
}
uint16_t dbs_get_help_filename(int16_t handle, const char **name) {
  return scalar("dbs_get_help_filename", h(handle), name);
}
uint16_t dbs_get_tutorial_filename(int16_t handle, const char **name) {
  return scalar("dbs_get_tutorial_filename", h(handle), name);
}

uint16_t dbs_get_exceptions(int16_t handle, uint32_t *count, tk_exception_record **records) {
  // The first template argument is the record type and the second the member that receives the
  // number of each pair.
  return pairList<tk_exception_record, &tk_exception_record::action>("dbs_get_exceptions", handle,
                                                                     count, records);
}

uint16_t dbs_exception_query_defaults(int16_t handle, uint32_t *count, uint32_t **actions) {
  // Gives bare numbers without names, so a caller matches them to dbs_get_exceptions by position,
  // and the script must list both in the same order.
  return numberList("dbs_exception_query_defaults", h(handle), count, actions);
}

uint16_t dbs_filepath_get_defaults(int16_t handle, uint32_t *count, char ***entries) {
  return textList("dbs_filepath_get_defaults", h(handle), count, entries);
}
uint16_t dbs_filepath_get_current(int16_t handle, uint32_t *count, char ***entries) {
  return textList("dbs_filepath_get_current", h(handle), count, entries);
}
uint16_t dbs_filepath_set_error(int16_t handle, uint32_t *error) {
  return scalar("dbs_filepath_set_error", h(handle), error);
}
uint16_t dbs_jobs_list_sync(int16_t handle, uint32_t *count, char ***names) {
  return textList("dbs_jobs_list_sync", h(handle), count, names);
}
uint16_t dbs_environment_get_defaults(int16_t handle, uint32_t *count, char ***entries) {
  return textList("dbs_environment_get_defaults", h(handle), count, entries);
}
uint16_t dbs_environment_get_currents(int16_t handle, uint32_t *count, char ***entries) {
  return textList("dbs_environment_get_currents", h(handle), count, entries);
}

uint16_t dbs_view_query_number(int16_t handle, uint16_t *count) {
  // A separate answer from the three queries below; the script must give them a field for each
  // view counted here, or the missing ones return 205.
  return scalar("dbs_view_query_number", h(handle), count);
}
uint16_t dbs_view_get_name(int16_t handle, uint16_t view, const char **name) {
  return perView("dbs_view_get_name", handle, view, name);
}
uint16_t dbs_view_get_class(int16_t handle, uint16_t view, uint8_t *view_class) {
  return perView("dbs_view_get_class", handle, view, view_class);
}
uint16_t dbs_view_get_attrs(int16_t handle, uint16_t view, uint8_t *attrs) {
  return perView("dbs_view_get_attrs", handle, view, attrs);
}

uint16_t dbs_mon_get_languages(int16_t handle, uint32_t *count, tk_language_record **languages) {
  return pairList<tk_language_record, &tk_language_record::id>("dbs_mon_get_languages", handle,
                                                               count, languages);
}

uint16_t dbs_mon_get_rep_name(int16_t handle, uint32_t index, const char **name) {
  Answer answer;
  if (const uint16_t rc =
          ask("dbs_mon_get_rep_name", h(handle) + ", index=" + number(index), answer))
    return rc;
  // The index counts from 0, unlike the views above, hence the + 1 to step over the return code.
  // With 0 "Hex" "Decimal", index 1 reads field 2, "Decimal", and index 2 gives 205.
  if (index + 1 >= answer.size())
    return 205;
  if (name != nullptr)
    *name = keepText(answer[index + 1].text);
  return 0;
}

} // extern "C"
