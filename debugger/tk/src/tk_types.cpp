// The representation types of each language: the get-types and set-types
// requests, the decoding of a held get-types reply into the language's type
// list, and the lookups the monitor windows use.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t type_item_size = 20;

uint16_t remote_get_types_info(tk_connection *context, dbp *data, tk_language_entry *language) {
  Wire_Reader reply(data->held_reply, data->held_length);
  const uint32_t n = reply.u32(24);
  uint16_t rc = 0;
  if (!reply.ok() || (n == 1 && !reply.fits(28, type_item_size)) ||
      (n > 1 && !reply.fits(28, uint64_t(n) * 4)))
    rc = tk_trace(context, 21, "remote_get_types_info 1");
  if (rc == 0) {
    free_type_entries(language);
    std::free(language->type_indices);
    language->type_count = 0;
    language->type_indices = static_cast<uint32_t *>(std::calloc(n == 0 ? 1 : n, sizeof(uint32_t)));
    if (language->type_indices == nullptr)
      rc = tk_trace(context, 1, "remote_get_types_info 2");
  }
  for (uint32_t i = 0; rc == 0 && i < n; ++i) {
    const uint32_t at = n == 1 ? 28 : reply.u32(28 + 4 * i);
    const uint32_t index = reply.u32(at);
    const uint32_t name_at = reply.u32(at + 4);
    const uint32_t r = reply.u32(at + 8);
    const uint32_t default_rep = reply.u32(at + 12);
    const uint32_t reps_at = reply.u32(at + 16);
    if (!reply.ok() || (r != 0 && !reply.fits(reps_at, uint64_t(r) * 4))) {
      rc = tk_trace(context, 21, "remote_get_types_info 3");
      break;
    }
    auto *type = static_cast<tk_type_entry *>(std::calloc(1, sizeof(tk_type_entry)));
    uint32_t *reps = static_cast<uint32_t *>(std::calloc(r == 0 ? 1 : r, sizeof(uint32_t)));
    if (type == nullptr || reps == nullptr) {
      std::free(type);
      std::free(reps);
      rc = tk_trace(context, 1, "remote_get_types_info 4");
      break;
    }
    type->index = index;
    type->rep_count = r;
    type->default_rep = default_rep;
    type->reps = reps;
    for (uint32_t j = 0; j < r; ++j)
      reps[j] = reply.u32(reps_at + 4 * j);
    if (!get_counted_text(reply, name_at, &type->name)) {
      rc = tk_trace(context, reply.ok() ? 1 : 21, "remote_get_types_info 5");
      std::free(reps);
      std::free(type);
      break;
    }
    append_type_entry(language, type);
    language->type_indices[i] = index;
    language->type_count = i + 1;
  }
  std::free(data->held_reply);
  data->held_reply = nullptr;
  data->held_length = 0;
  return rc;
}

// The language and type of a lookup: 235 and 236 traced, 125 for a failed
// entry check.
uint16_t type_of(int16_t handle, uint32_t language_id, uint32_t index, tk_type_entry **type,
                 const char *step) {
  tk_connection *context;
  dbp *data;
  if (dbpcheck(handle, &context, &data) != 0)
    return 125;
  tk_language_entry *language = find_language_entry(data, language_id);
  if (language == nullptr)
    return tk_trace(context, 235, step);
  *type = find_type_entry(language, index);
  if (*type == nullptr)
    return tk_trace(context, 236, step);
  return 0;
}

} // namespace

tk_language_entry *find_language_entry(dbp *data, uint32_t id) {
  for (tk_language_entry *entry = data->language_head; entry != nullptr; entry = entry->next)
    if (entry->id == id)
      return entry;
  return nullptr;
}

tk_type_entry *find_type_entry(tk_language_entry *language, uint32_t index) {
  for (tk_type_entry *type = language->types_head; type != nullptr; type = type->next)
    if (type->index == index)
      return type;
  return nullptr;
}

void append_type_entry(tk_language_entry *language, tk_type_entry *type) {
  type->next = nullptr;
  type->previous = language->types_tail;
  if (language->types_tail != nullptr)
    language->types_tail->next = type;
  else
    language->types_head = type;
  language->types_tail = type;
}

void free_type_entries(tk_language_entry *language) {
  for (tk_type_entry *type = language->types_head; type != nullptr;) {
    tk_type_entry *next = type->next;
    std::free(type->name);
    std::free(type->reps);
    std::free(type);
    type = next;
  }
  language->types_head = language->types_tail = nullptr;
}

uint16_t remote_get_types(tk_connection *context, uint32_t language) {
  Wire_Writer request(EPDC_GET_TYPES, 12);
  request.put_u32(8, language);
  return remote_details_get(context, request, "remote_get_types 1");
}

uint16_t remote_set_types(tk_connection *context, const tk_set_types_block *block) {
  Wire_Writer request(EPDC_SET_TYPES, 20);
  request.put_u32(8, block->language);
  request.put_u32(12, block->type);
  request.put_u32(16, block->representation);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_set_types 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, false, mapped, rc, "remote_set_types 2"))
    return rc;
  if (mapped != 0)
    return mapped;
  tk_language_entry *language = find_language_entry(data, block->language);
  if (language == nullptr)
    return tk_trace(context, 99, "remote_set_types 3");
  tk_type_entry *type = find_type_entry(language, block->type);
  if (type == nullptr)
    return tk_trace(context, 236, "remote_set_types 4");
  type->default_rep = block->representation;
  return 0;
}

extern "C" {

uint16_t dbd_mon_get_types_and_reps(int16_t handle, uint16_t token, uint32_t language_id,
                                    uint32_t *count, uint32_t **indices) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  tk_language_entry *language = find_language_entry(data, language_id);
  if (language == nullptr)
    return tk_trace(context, 235, "dbd_mon_get_types_and_reps 1");
  if (language->type_indices != nullptr) {
    *count = language->type_count;
    *indices = language->type_indices;
    return 0;
  }
  return queue_copy(handle, token, TKC_GET_TYPES, language_id, "dbd_mon_get_types_and_reps 2");
}

uint16_t dbd_mon_set_rep_for_type(int16_t handle, uint16_t token, uint32_t language, uint32_t type,
                                  uint32_t representation) {
  return queue_copy(handle, token, TKC_SET_TYPES,
                    tk_set_types_block{language, type, representation},
                    "dbd_mon_set_rep_for_type 1");
}

uint16_t dbs_mon_get_types_and_reps_info(int16_t handle, uint32_t language_id, uint32_t *count,
                                         uint32_t **indices) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  tk_language_entry *language = find_language_entry(data, language_id);
  if (language == nullptr)
    return tk_trace(context, 235, "dbs_mon_get_types_and_reps_info 1");
  if (data->held_reply != nullptr) {
    Wire_Reader held(data->held_reply, data->held_length);
    if (held.u32(0) != EPDC_GET_TYPES)
      return tk_trace(context, 99, "dbs_mon_get_types_and_reps_info 2");
    if (const uint16_t rc = remote_get_types_info(context, data, language))
      return rc;
  }
  *count = language->type_count;
  *indices = language->type_indices;
  return 0;
}

uint16_t dbs_mon_get_reps_for_type(int16_t handle, uint32_t language, uint32_t index,
                                   uint32_t *count, uint32_t **reps) {
  tk_type_entry *type = nullptr;
  if (const uint16_t rc = type_of(handle, language, index, &type, "dbs_mon_get_reps_for_type 1"))
    return rc;
  *count = type->rep_count;
  *reps = type->reps;
  return 0;
}

uint16_t dbs_mon_get_name_for_type(int16_t handle, uint32_t language, uint32_t index,
                                   const char **name) {
  tk_type_entry *type = nullptr;
  if (const uint16_t rc = type_of(handle, language, index, &type, "dbs_mon_get_name_for_type 1"))
    return rc;
  *name = type->name;
  return 0;
}

uint16_t dbs_get_dflt_rep_for_type(int16_t handle, uint32_t language, uint32_t index,
                                   uint32_t *representation) {
  tk_type_entry *type = nullptr;
  if (const uint16_t rc = type_of(handle, language, index, &type, "dbs_get_dflt_rep_for_type 1"))
    return rc;
  *representation = type->default_rep;
  return 0;
}
}
