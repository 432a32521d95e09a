// Languages and representation names of the engine description.
#include "tk_private.hpp"

#include <cstdlib>
#include <cstring>

uint16_t append_language_entry(dbp *data, uint32_t id, const char *name) {
  auto *entry = static_cast<tk_language_entry *>(std::calloc(1, sizeof(tk_language_entry)));
  if (entry == nullptr)
    return 1;
  entry->name = strdup(name != nullptr ? name : "");
  if (entry->name == nullptr) {
    std::free(entry);
    return 1;
  }
  entry->id = id;
  entry->previous = data->language_tail;
  if (data->language_tail != nullptr)
    data->language_tail->next = entry;
  else
    data->language_head = entry;
  data->language_tail = entry;
  return 0;
}

void language_free(dbp *data) {
  for (tk_language_entry *entry = data->language_head; entry != nullptr;) {
    tk_language_entry *next = entry->next;
    std::free(entry->name);
    std::free(entry->type_indices);
    std::free(entry);
    entry = next;
  }
  data->language_head = data->language_tail = nullptr;
  if (data->languages != nullptr)
    for (uint32_t i = 0; i < data->language_count; ++i)
      std::free(data->languages[i].name);
  std::free(data->languages);
  data->languages = nullptr;
  data->language_count = 0;
}

void reps_free(dbp *data) {
  if (data->rep_names != nullptr)
    for (uint32_t i = 0; i <= data->rep_count; ++i)
      std::free(data->rep_names[i]);
  std::free(data->rep_names);
  data->rep_names = nullptr;
  data->rep_count = 0;
}

extern "C" {

uint16_t dbs_mon_get_languages(int16_t handle, uint32_t *count, tk_language_record **languages) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *count = data->language_count;
  *languages = data->languages;
  return 0;
}

uint16_t dbs_mon_get_rep_name(int16_t handle, uint32_t index, const char **name) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  // The caller keeps to 1..count; outside it there is no name.
  *name = data->rep_names != nullptr && index <= data->rep_count ? data->rep_names[index] : nullptr;
  return 0;
}
}
