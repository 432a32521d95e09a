// The environment, search-path and representation-type functions of the
// fake toolkit.
#include "fake_replies.hpp"

#include <algorithm>
#include <map>

using namespace tkfake::detail;

namespace {

// Turns environment, search-path and type-representation calls into recorded requests and queries,
// and keeps the type tables that were fetched. Commands go out through request or debugRequest
// with a token, while queries hand the caller's out-pointers to scalar, textList or numberList.
// The two types-and-reps functions share one static map: dbs_mon_get_types_and_reps_info stores a
// table per language, and a later dbd_mon_get_types_and_reps for that language is answered from
// it. A change in resetGeneration empties the map. textArray renders a text array as one bracketed
// list for the two calls that set entries.
std::string textArray(uint32_t count, const char *const *texts) {
  std::string list = "[";
  // A null array gives "[]" whatever the count says. Otherwise entries 0 to count - 1 are read, so
  // the array must hold at least count pointers. The separator goes before each entry but the
  // first.
  for (uint32_t i = 0; texts != nullptr && i < count; ++i)
    list += (i ? ", " : "") + text(texts[i]);
  return list + "]";
}

// The type tables fetched since the last reset, as the toolkit caches them.
struct HeldTables {
  unsigned generation = 0;
  std::map<uint32_t, std::vector<uint32_t>> tables;
};
// The generation is compared on each access, so a reset needs no hook into this file: the first
// access after it drops the old tables. Reach the map only through this function, or tables from
// before a reset would still be found.
std::map<uint32_t, std::vector<uint32_t>> &heldTables() {
  static HeldTables held;
  if (held.generation != resetGeneration()) {
    held.generation = resetGeneration();
    held.tables.clear();
  }
  return held.tables;
}

} // namespace

extern "C" {

uint16_t dbd_environment_set(int16_t handle, uint16_t token, uint32_t count,
                             const char *const *entries) {
  // The list is joined to the argument text before request is entered, so the caller's array is
  // read during this call. The token goes in twice, once as logged text and once as the value for
  // the debug channel.
  return request("dbd_environment_set",
                 args("handle", handle, "token", token, "count", count) +
                     ", texts=" + textArray(count, entries),
                 Channel::debug, token);
}
uint16_t dbd_filepath_set(int16_t handle, uint16_t token, uint32_t count,
                          const char *const *entries) {
  return request("dbd_filepath_set",
                 args("handle", handle, "token", token, "count", count) +
                     ", texts=" + textArray(count, entries),
                 Channel::debug, token);
}
uint16_t dbd_environment_details_get(int16_t handle, uint16_t token) {
  return debugRequest("dbd_environment_details_get", handle, token);
}
uint16_t dbs_environment_set_error(int16_t handle, uint32_t *error) {
  return scalar("dbs_environment_set_error", args("handle", handle), error);
}
uint16_t dbs_environment_details_sync(int16_t handle, uint32_t *count, char ***entries) {
  return textList("dbs_environment_details_sync", args("handle", handle), count, entries);
}
uint16_t dbs_environment_details_intk(int16_t handle, uint32_t *held) {
  return scalar("dbs_environment_details_intk", args("handle", handle), held);
}
uint16_t dbd_mon_get_types_and_reps(int16_t handle, uint16_t token, uint32_t language,
                                    uint32_t *count, uint32_t **indices) {
  // A table fetched before is answered at once; else the request is queued.
  const auto &held = heldTables();
  // A hit means the table was stored since the last reset. On a miss the request is made below,
  // and count and indices stay unwritten, since debugRequest does not receive them.
  if (const auto it = held.find(language); it != held.end()) {
    const uint16_t rc = sessionAction("dbd_mon_get_types_and_reps", handle, "token", token,
                                      "language", language, "held", 1);
    // A failing session action returns before the outputs are touched, so the caller must not read
    // them after a non-zero code.
    if (rc != 0)
      return rc;
    // The caller gets a separate array, not a pointer into the map, because a later fetch or reset
    // changes the stored vector. A held table {1, 4} gives a count of 2 and a fresh list with 1
    // and 4.
    auto *list = keepArray<uint32_t>(it->second.size());
    std::copy(it->second.begin(), it->second.end(), list);
    if (count != nullptr)
      *count = static_cast<uint32_t>(it->second.size());
    if (indices != nullptr)
      *indices = list;
    return 0;
  }
  return debugRequest("dbd_mon_get_types_and_reps", handle, token, "language", language);
}
// Leaves the held tables alone, so a table fetched earlier stays as it was.
uint16_t dbd_mon_set_rep_for_type(int16_t handle, uint16_t token, uint32_t language, uint32_t type,
                                  uint32_t representation) {
  return debugRequest("dbd_mon_set_rep_for_type", handle, token, "language", language, "type", type,
                      "representation", representation);
}
uint16_t dbs_mon_get_types_and_reps_info(int16_t handle, uint32_t language, uint32_t *count,
                                         uint32_t **indices) {
  // Local outputs let the table be stored even when the caller passes null for count or indices.
  uint32_t n = 0;
  uint32_t *list = nullptr;
  const uint16_t rc = numberList("dbs_mon_get_types_and_reps_info",
                                 args("handle", handle, "language", language), &n, &list);
  // Only a successful answer replaces the table for this language. An empty one is stored too, and
  // the next dbd_mon_get_types_and_reps then finds it and answers with a count of 0.
  if (rc == 0)
    heldTables()[language].assign(list, list + n);
  if (count != nullptr)
    *count = n;
  if (indices != nullptr)
    *indices = list;
  return rc;
}
// The answer for a single type goes straight to the caller and is not added to the held tables.
uint16_t dbs_mon_get_reps_for_type(int16_t handle, uint32_t language, uint32_t type,
                                   uint32_t *count, uint32_t **reps) {
  return numberList("dbs_mon_get_reps_for_type",
                    args("handle", handle, "language", language, "type", type), count, reps);
}
uint16_t dbs_mon_get_name_for_type(int16_t handle, uint32_t language, uint32_t type,
                                   const char **name) {
  return scalar("dbs_mon_get_name_for_type",
                args("handle", handle, "language", language, "type", type), name);
}
uint16_t dbs_get_dflt_rep_for_type(int16_t handle, uint32_t language, uint32_t type,
                                   uint32_t *representation) {
  return scalar("dbs_get_dflt_rep_for_type",
                args("handle", handle, "language", language, "type", type), representation);
}

} // extern "C"
