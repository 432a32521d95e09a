// The entry and context functions of the fake toolkit.
#include "fake_replies.hpp"

using namespace tkfake::detail;

namespace {

// Logs the entry and context calls and answers them from the script, with no entry table behind
// them. Requests are queued on the debug channel and a later query reads the result, with nothing
// carried over between the two, so a script must give both sides matching values. Ids passed in
// are logged but do not select an answer. Ownership differs between outputs: the location, text
// and ids the caller frees are separate allocations, while others stay with the fake until the
// next completion.
std::string entry(int16_t handle, uint32_t entry_id) {
  return args("handle", handle, "entry", entry_id);
}
// Shared by the calls that take a location as four loose arguments, so that their log lines name
// the parts alike.
std::string location(uint16_t part_id, uint32_t line, uint16_t view, uint32_t word) {
  return args("part", part_id, "line", line, "view", view, "word", word);
}

} // namespace

extern "C" {

// The fake always fetches: FETCHED stays 0 and the request is queued.
uint16_t dba_entry_get_part_entrys(int16_t handle, uint16_t token, uint16_t part_id, int *fetched) {
  // Written even though the request may fail, so a caller does not act on an uninitialised flag.
  // It sends the caller down the path that waits for the completion.
  if (fetched != nullptr)
    *fetched = 0;
  return debugRequest("dba_entry_get_part_entrys", handle, token, "part", part_id);
}
uint16_t dba_entry_search_for_entry(int16_t handle, uint16_t token, uint16_t part_id,
                                    const char *name, uint8_t flag) {
  return debugRequest("dba_entry_search_for_entry", handle, token, "part", part_id, "name", name,
                      "flag", flag);
}
uint16_t dba_entry_get_line_number(int16_t handle, uint16_t token, uint32_t entry_id) {
  return debugRequest("dba_entry_get_line_number", handle, token, "entry", entry_id);
}
uint16_t dbd_entry_get_context_from_addr(int16_t handle, uint16_t token, uint32_t address,
                                         uint32_t word1, uint32_t word2, uint32_t word3) {
  // Only queues the lookup; the location and text are read afterwards with
  // dbs_entry_get_context_from_addr_info.
  return debugRequest("dbd_entry_get_context_from_addr", handle, token, "address", address, "word1",
                      word1, "word2", word2, "word3", word3);
}
uint16_t dbd_context_ambiguous(int16_t handle, uint16_t token, uint16_t part_id, uint32_t line,
                               uint16_t view, uint32_t word, uint32_t word1, uint32_t word2) {
  // Uses request, not debugRequest, because the location is already joined text. The pieces keep
  // the parameter order, and the ", " between them must be added by hand as args does not join
  // separate calls.
  return request("dbd_context_ambiguous",
                 args("handle", handle, "token", token) + ", " +
                     location(part_id, line, view, word) + ", " +
                     args("word1", word1, "word2", word2),
                 Channel::debug, token);
}
uint16_t dba_context_convert(int16_t handle, uint16_t token, uint16_t part_id, uint32_t line,
                             uint16_t view, uint32_t word, uint16_t target_view) {
  // The target view is logged last; the converted location comes from the answer of
  // dbs_context_query_convert, which does not depend on it.
  return request("dba_context_convert",
                 args("handle", handle, "token", token) + ", " +
                     location(part_id, line, view, word) + ", " + args("target", target_view),
                 Channel::debug, token);
}

uint16_t dbs_entry_verify_part_get_entrys(int16_t handle, uint16_t part_id, int *fetched) {
  // The flag is scripted by itself and is not tied to an earlier dba_entry_get_part_entrys, so a
  // script can report the entries as fetched or not at will.
  return scalar("dbs_entry_verify_part_get_entrys", args("handle", handle, "part", part_id),
                fetched);
}
uint16_t dbs_entry_get_next_part_entry(int16_t handle, uint16_t part_id, uint32_t entry_id,
                                       uint32_t *next) {
  // The entry id passed in does not advance anything. Walking a part takes one "once" line per
  // step, ending with whatever value or code the caller treats as the end.
  return scalar("dbs_entry_get_next_part_entry",
                args("handle", handle, "part", part_id, "entry", entry_id), next);
}
uint16_t dbs_entry_get_name(int16_t handle, uint32_t entry_id, const char **name) {
  return scalar("dbs_entry_get_name", entry(handle, entry_id), name);
}
uint16_t dbs_entry_get_base_name(int16_t handle, uint32_t entry_id, const char **name) {
  return scalar("dbs_entry_get_base_name", entry(handle, entry_id), name);
}
uint16_t dbs_entry_get_part_id(int16_t handle, uint32_t entry_id, uint16_t *part_id) {
  return scalar("dbs_entry_get_part_id", entry(handle, entry_id), part_id);
}
uint16_t dbs_entry_get_signature(int16_t handle, uint32_t entry_id, uint32_t *signature) {
  return scalar("dbs_entry_get_signature", entry(handle, entry_id), signature);
}
uint16_t dbs_entry_get_no_params(int16_t handle, uint32_t entry_id, uint32_t *parameters) {
  return scalar("dbs_entry_get_no_params", entry(handle, entry_id), parameters);
}
uint16_t dbs_entry_get_file_context(int16_t handle, uint32_t entry_id, uint16_t view,
                                    uint32_t *line, uint32_t *word) {
  return scalar("dbs_entry_get_file_context", entry(handle, entry_id) + ", view=" + number(view),
                line, word);
}
uint16_t dbs_entry_get_line_info(int16_t handle, uint32_t entry_id, uint16_t view, uint32_t *line,
                                 uint32_t *word) {
  return scalar("dbs_entry_get_line_info", entry(handle, entry_id) + ", view=" + number(view), line,
                word);
}
uint16_t dbs_entry_get_search_handle(int16_t handle, uint32_t *search) {
  return scalar("dbs_entry_get_search_handle", args("handle", handle), search);
}
uint16_t dbs_entry_get_search_count(int16_t handle, uint32_t search, uint32_t *count) {
  // The count is an answer of its own, so it must match the number of entries the script lets
  // dbs_entry_get_next_search_entry return.
  return scalar("dbs_entry_get_search_count", args("handle", handle, "search", search), count);
}
uint16_t dbs_entry_get_next_search_entry(int16_t handle, uint32_t search, uint32_t entry_id,
                                         uint32_t *next) {
  return scalar("dbs_entry_get_next_search_entry",
                args("handle", handle, "search", search, "entry", entry_id), next);
}
uint16_t dbs_entry_free_search_handle(int16_t handle, uint32_t search) {
  // Leaves a log line by which a test can check that the caller gave the search handle back; there
  // is no search data to release.
  return sessionAction("dbs_entry_free_search_handle", handle, "search", search);
}

// Answer: code, word, then part, line, view and fourth word of the location
// and the text; without the location fields there is no location and the
// text is empty. The caller frees location and text.
uint16_t dbs_entry_get_context_from_addr_info(int16_t handle, uint32_t word1, uint32_t word2,
                                              uint32_t *word, tk_location **where, char **text) {
  Answer answer;
  // On a nonzero code this returns before any output is touched, so the caller must not free the
  // location or text after a failure.
  if (const uint16_t rc = ask("dbs_entry_get_context_from_addr_info",
                              args("handle", handle, "word1", word1, "word2", word2), answer))
    return rc;
  put(answer, 1, word);
  if (where != nullptr) {
    *where = nullptr;
    if (answer.size() >= 6) {
      *where = static_cast<tk_location *>(std::malloc(sizeof(tk_location)));
      // Comes from malloc because the caller releases it with free; memory from keepArray would
      // not fit that. If malloc fails, the caller sees null, as for no location.
      if (*where != nullptr)
        **where = locationAt(answer, 2);
    }
  }
  // Field 6 follows the four location fields at 2 to 5, so a script cannot give a text without
  // also giving a location.
  put(answer, 6, text);
  return 0;
}

// The caller frees the ids.
uint16_t dbs_context_ambiguous_info(int16_t handle, uint32_t word, uint16_t part_id, uint32_t line,
                                    uint16_t view, uint32_t fourth, uint32_t *count,
                                    uint32_t **entry_ids) {
  // The final true is what sets this list apart: other numberList calls leave it out, and their
  // ids stay with the fake until the next completion.
  return numberList("dbs_context_ambiguous_info",
                    args("handle", handle, "word", word) + ", " +
                        location(part_id, line, view, fourth),
                    count, entry_ids, true);
}

// Answer: code, then part, line, view and fourth word.
uint16_t dbs_context_query_convert(int16_t handle, tk_location **where) {
  Answer answer;
  // Takes no location or token, so the answer is simply the next scripted one, whichever
  // dba_context_convert came before.
  if (const uint16_t rc = ask("dbs_context_query_convert", args("handle", handle), answer))
    return rc;
  // The record comes from keepArray, so unlike the location of a context from an address it must
  // not be freed, and a caller that needs it past the next completion has to copy it.
  if (where != nullptr) {
    *where = keepArray<tk_location>(1);
    **where = locationAt(answer, 1);
  }
  return 0;
}

} // extern "C"
