// The entry table: function entries of the parts, searches by name, line
// locations, context conversion and the held context replies.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t entry_item_size = 28;

tk_entry *find_entry(dbp *data, uint32_t id) {
  if (data->entry_table == nullptr || id == 0 || id > 0x7FFFFFFFu)
    return nullptr;
  return static_cast<tk_entry *>(retrieve_trie(data->entry_table, int32_t(id)));
}

tk_entry_search *find_search(dbp *data, uint32_t handle) {
  for (tk_entry_search *search = data->search_head; search != nullptr; search = search->next)
    if (search->handle == handle)
      return search;
  return nullptr;
}

void entry_append_to_part(tk_part *part, tk_entry *entry) {
  entry->part = part;
  entry->part_next = nullptr;
  entry->part_previous = part->last_entry;
  if (part->last_entry != nullptr)
    part->last_entry->part_next = entry;
  else
    part->first_entry = entry;
  part->last_entry = entry;
  ++part->entry_count;
}

uint16_t FileEntryIntoSearchId(tk_connection *context, dbp *data, tk_entry *entry,
                               uint32_t handle) {
  // An entry belongs to one chain: the search that found it last.
  entry_unlink_from_search(entry);
  tk_entry_search *search = find_search(data, handle);
  if (search == nullptr) {
    search = static_cast<tk_entry_search *>(std::calloc(1, sizeof(tk_entry_search)));
    if (search == nullptr)
      return tk_trace(context, 1, "FileEntryIntoSearchId 1");
    search->handle = handle;
    search->next = data->search_head;
    if (data->search_head != nullptr)
      data->search_head->previous = search;
    data->search_head = search;
  }
  entry->search_previous = nullptr;
  entry->search_next = search->first;
  if (search->first != nullptr)
    search->first->search_previous = entry;
  search->first = entry;
  entry->search = search;
  ++search->count;
  return 0;
}

uint16_t entry_row_update(tk_connection *context, dbp *data, tk_entry *entry) {
  if (data->entry_table == nullptr)
    return 0;
  if (entry->id == 0 || entry->id > 0x7FFFFFFFu)
    return tk_trace(context, 228, "entry_row_update 1");
  if (find_entry(data, entry->id) != nullptr)
    return 0;
  if (const uint16_t rc = add_trie(data->entry_table, entry, int32_t(entry->id)))
    return tk_trace(context, rc, "entry_row_update 2");
  ++data->entry_count;
  if (entry->id > data->entry_highest)
    data->entry_highest = entry->id;
  return 0;
}

uint16_t queue_entry_block(int16_t handle, uint16_t token, uint32_t command, tk_entry_block value,
                           const char *name, const char *step) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const size_t size = name != nullptr ? std::strlen(name) : 0;
  auto *block = static_cast<tk_entry_block *>(std::malloc(sizeof(tk_entry_block) + size));
  if (block == nullptr)
    return tk_trace(context, 1, step);
  *block = value;
  block->name[0] = '\0';
  if (name != nullptr)
    std::memcpy(block->name, name, size + 1);
  SendCommand(tk_debug_msgnum(), command, token, context, block);
  return 0;
}

template <typename F> uint16_t with_entry(int16_t handle, uint32_t id, F body) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (data->entry_table == nullptr)
    return tk_trace(context, 99, "entry 1");
  tk_entry *entry = find_entry(data, id);
  if (entry == nullptr)
    return 228;
  return body(*entry);
}

void put_location(Wire_Writer &request, uint32_t at, const tk_location &location) {
  request.put_u16(at, location.part);
  request.put_u16(at + 2, location.view);
  request.put_u32(at + 4, tk_line_to_wire(location.line));
  request.put_u32(at + 8, location.word);
}

// The held reply of REQUEST, or null.
bool take_held(dbp *data, uint32_t request, Wire_Reader &reply) {
  if (data->held_reply == nullptr)
    return false;
  reply = Wire_Reader(data->held_reply, data->held_length);
  return reply.u32(0) == request && reply.ok();
}

void free_entry_record(void *record, void *) { entry_record_free(static_cast<tk_entry *>(record)); }

} // namespace

void entry_unlink_from_search(tk_entry *entry) {
  tk_entry_search *search = entry->search;
  if (search == nullptr)
    return;
  if (entry->search_previous != nullptr)
    entry->search_previous->search_next = entry->search_next;
  else
    search->first = entry->search_next;
  if (entry->search_next != nullptr)
    entry->search_next->search_previous = entry->search_previous;
  if (search->count != 0)
    --search->count;
  entry->search = nullptr;
  entry->search_next = entry->search_previous = nullptr;
}

tk_entry *entry_unlink_from_part(tk_entry *entry) {
  tk_entry *following = entry->part_next;
  tk_part *part = entry->part;
  if (part == nullptr)
    return following;
  if (entry->part_previous != nullptr)
    entry->part_previous->part_next = entry->part_next;
  else
    part->first_entry = entry->part_next;
  if (entry->part_next != nullptr)
    entry->part_next->part_previous = entry->part_previous;
  else
    part->last_entry = entry->part_previous;
  if (part->entry_count != 0)
    --part->entry_count;
  entry->part = nullptr;
  entry->part_next = entry->part_previous = nullptr;
  return following;
}

void entry_record_free(tk_entry *entry) {
  entry_unlink_from_search(entry);
  std::free(entry->name);
  std::free(entry->base_name);
  std::free(entry->third_text);
  std::free(entry->lines);
  std::free(entry);
}

void entry_free(dbp *data) {
  // Every record the table holds, whatever its ids are.
  for_each_trie_record(data->entry_table, free_entry_record, nullptr);
  free_trie(data->entry_table);
  data->entry_table = nullptr;
  data->entry_count = 0;
  data->entry_highest = 0;
  for (tk_entry_search *search = data->search_head; search != nullptr;) {
    tk_entry_search *next = search->next;
    std::free(search);
    search = next;
  }
  data->search_head = nullptr;
}

uint16_t remote_getentrys(tk_connection *context, const tk_entry_block *block) {
  const std::string_view name = block->search ? block->name : "";
  Wire_Writer request(EPDC_GETENTRYS, name.empty() ? 19 : 21 + uint32_t(name.size()));
  uint32_t position = 19;
  request.put_u16(8, block->part);
  request.put_u32(10, request.put_counted_text(position, name));
  request.put_u32(14, 0);
  request.put_u8(18, block->flag);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_getentrys 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_getentrys 2"))
    return rc;
  uint32_t handle = 0;
  if (block->search)
    handle = ++data->search_handle;
  if (data->part_table == nullptr)
    return tk_trace(context, 99, "remote_getentrys 3");
  tk_part *part = !block->search && block->part != 0 ? ptab_part(data, block->part) : nullptr;
  const uint32_t count = reply.u32(24);
  if (!reply.ok() || (count == 1 && !reply.fits(28, entry_item_size)) ||
      (count > 1 && !reply.fits(28, 4 * uint64_t(count))))
    return tk_trace(context, 21, "remote_getentrys 4");
  for (uint32_t i = 0; i < count; ++i) {
    if (data->entry_table == nullptr)
      return tk_trace(context, 99, "remote_getentrys 5");
    const uint32_t at = count == 1 ? 28 : reply.u32(28 + 4 * i);
    if (!reply.fits(at, entry_item_size))
      return tk_trace(context, 21, "remote_getentrys 4");
    const uint32_t id = reply.u32(at);
    tk_entry *entry = find_entry(data, id);
    if (entry == nullptr) {
      if (id == 0 || id > 0x7FFFFFFFu)
        return tk_trace(context, 228, "remote_getentrys 6");
      entry = static_cast<tk_entry *>(std::calloc(1, sizeof(tk_entry)));
      if (entry == nullptr)
        return tk_trace(context, 1, "remote_getentrys 7");
      entry->id = id;
      entry->location.part = reply.u16(at + 16);
      entry->location.view = reply.u16(at + 18);
      entry->location.line = reply.u32(at + 20);
      entry->location.word = reply.u32(at + 24);
      if (!get_counted_text(reply, reply.u32(at + 4), &entry->base_name) ||
          !get_counted_text(reply, reply.u32(at + 8), &entry->name) ||
          !get_counted_text(reply, reply.u32(at + 12), &entry->third_text)) {
        const bool wire = !reply.ok();
        entry_record_free(entry);
        return tk_trace(context, wire ? 21 : 1, "remote_getentrys 8");
      }
      if (const uint16_t r = entry_row_update(context, data, entry)) {
        entry_record_free(entry);
        return r;
      }
    }
    if (block->search) {
      if (const uint16_t r = FileEntryIntoSearchId(context, data, entry, handle))
        return r;
    } else if (part != nullptr && entry->part == nullptr) {
      entry_append_to_part(part, entry);
    }
  }
  if (part != nullptr)
    part->entries_fetched = 1;
  if (data->changed_info != 0)
    if (const uint16_t r = process_changed_info_bits(context))
      return tk_trace(context, r, "remote_getentrys 9");
  return mapped;
}

uint16_t remote_getline_no(tk_connection *context, const uint32_t *entry_id) {
  Wire_Writer request(EPDC_GETLINE_NO, 12);
  request.put_u32(8, *entry_id);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_getline_no 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_getline_no 2"))
    return rc;
  if (data->entry_table == nullptr)
    return tk_trace(context, 99, "remote_getline_no 3");
  tk_entry *entry = find_entry(data, *entry_id);
  if (entry == nullptr)
    return tk_trace(context, 228, "remote_getline_no 4");
  const uint32_t count = reply.u32(24);
  if (!reply.ok() || !reply.fits(28, uint64_t(TK_LOCATION_WIRE_SIZE) * count))
    return tk_trace(context, 21, "remote_getline_no 5");
  if (count != 0) {
    auto *lines = static_cast<tk_location *>(std::calloc(count, sizeof(tk_location)));
    if (lines == nullptr)
      return tk_trace(context, 1, "remote_getline_no 6");
    uint32_t length = 0;
    const uint8_t *bytes = tk_last_packet(&length);
    for (uint32_t i = 0; i < count; ++i)
      lines[i] = tk_location_from_wire(bytes + 28 + TK_LOCATION_WIRE_SIZE * i);
    std::free(entry->lines);
    entry->lines = lines;
  }
  entry->line_count = count;
  if (data->changed_info != 0)
    if (const uint16_t r = process_changed_info_bits(context))
      return tk_trace(context, r, "remote_getline_no 7");
  return mapped;
}

uint16_t remote_get_cntxt_from_addr(tk_connection *context, const tk_entry_block *block) {
  Wire_Writer request(EPDC_GET_CNTXT_FROM_ADDR, 12);
  request.put_u32(8, block->words[0]);
  return remote_details_get(context, request, "remote_get_cntxt_from_addr 1");
}

uint16_t remote_cxtentrys(tk_connection *context, const tk_entry_block *block) {
  Wire_Writer request(EPDC_CXTENTRYS, 20);
  put_location(request, 8, block->location);
  return remote_details_get(context, request, "remote_cxtentrys 1");
}

uint16_t remote_context_convert(tk_connection *context, const tk_entry_block *block) {
  Wire_Writer request(EPDC_CONTEXT_CONVERT, 22);
  put_location(request, 8, block->location);
  request.put_u16(20, block->target);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_context_convert 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_context_convert 2"))
    return rc;
  if (mapped != 0)
    return tk_trace(context, mapped, "remote_context_convert 3");
  if (!reply.fits(24, TK_LOCATION_WIRE_SIZE))
    return tk_trace(context, 21, "remote_context_convert 4");
  uint32_t length = 0;
  data->convert_result = tk_location_from_wire(tk_last_packet(&length) + 24);
  if (data->changed_info != 0)
    if (const uint16_t r = process_changed_info_bits(context))
      return tk_trace(context, r, "remote_context_convert 5");
  return 0;
}

extern "C" {

uint16_t dba_entry_get_part_entrys(int16_t handle, uint16_t token, uint16_t part_id, int *fetched) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *fetched = 0;
  if (data->part_table == nullptr || data->entry_table == nullptr)
    return tk_trace(context, 99, "dba_entry_get_part_entrys 1");
  const tk_part *part = ptab_part(data, part_id);
  if (part == nullptr)
    return tk_trace(context, 204, "dba_entry_get_part_entrys 2");
  if (part->entries_fetched != 0) {
    *fetched = 1;
    return 0;
  }
  tk_entry_block block{};
  block.part = part_id;
  return queue_entry_block(handle, token, TKC_GETENTRYS, block, nullptr,
                           "dba_entry_get_part_entrys 3");
}

uint16_t dba_entry_search_for_entry(int16_t handle, uint16_t token, uint16_t part_id,
                                    const char *name, uint8_t flag) {
  tk_entry_block block{};
  block.part = part_id;
  block.flag = flag;
  block.search = name != nullptr ? 1 : 0;
  return queue_entry_block(handle, token, TKC_GETENTRYS, block, name,
                           "dba_entry_search_for_entry 1");
}

uint16_t dba_entry_get_line_number(int16_t handle, uint16_t token, uint32_t entry_id) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (data->entry_table == nullptr)
    return tk_trace(context, 99, "dba_entry_get_line_number 1");
  if (find_entry(data, entry_id) == nullptr)
    return 228;
  auto *block = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t)));
  if (block == nullptr)
    return tk_trace(context, 1, "dba_entry_get_line_number 2");
  *block = entry_id;
  SendCommand(tk_debug_msgnum(), TKC_GETLINE_NO, token, context, block);
  return 0;
}

uint16_t dbd_entry_get_context_from_addr(int16_t handle, uint16_t token, uint32_t address,
                                         uint32_t word1, uint32_t word2, uint32_t word3) {
  tk_entry_block block{};
  block.words[0] = address;
  block.words[1] = word1;
  block.words[2] = word2;
  block.words[3] = word3;
  return queue_entry_block(handle, token, TKC_GET_CNTXT_FROM_ADDR, block, nullptr,
                           "dbd_entry_get_context_from_addr 1");
}

uint16_t dbd_context_ambiguous(int16_t handle, uint16_t token, uint16_t part_id, uint32_t line,
                               uint16_t view, uint32_t word, uint32_t word1, uint32_t word2) {
  tk_entry_block block{};
  block.location = tk_location{part_id, line, view, word};
  block.words[0] = word1;
  block.words[1] = word2;
  return queue_entry_block(handle, token, TKC_CXTENTRYS, block, nullptr, "dbd_context_ambiguous 1");
}

uint16_t dba_context_convert(int16_t handle, uint16_t token, uint16_t part_id, uint32_t line,
                             uint16_t view, uint32_t word, uint16_t target_view) {
  tk_entry_block block{};
  block.location = tk_location{part_id, line, view, word};
  block.target = target_view;
  return queue_entry_block(handle, token, TKC_CONTEXT_CONVERT, block, nullptr,
                           "dba_context_convert 1");
}

uint16_t dbs_entry_verify_part_get_entrys(int16_t handle, uint16_t part_id, int *fetched) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *fetched = 0;
  if (data->part_table == nullptr)
    return tk_trace(context, 99, "dbs_entry_verify_part_get_entrys 1");
  const tk_part *part = ptab_part(data, part_id);
  if (part == nullptr)
    return 204;
  *fetched = int(part->entries_fetched);
  return 0;
}

uint16_t dbs_entry_get_next_part_entry(int16_t handle, uint16_t part_id, uint32_t entry_id,
                                       uint32_t *next) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *next = 0;
  if (data->part_table == nullptr || data->entry_table == nullptr)
    return tk_trace(context, 99, "dbs_entry_get_next_part_entry 1");
  if (entry_id == 0) {
    const tk_part *part = ptab_part(data, part_id);
    if (part == nullptr)
      return 204;
    if (part->entries_fetched == 0)
      return 229;
    *next = part->first_entry != nullptr ? part->first_entry->id : 0;
    return 0;
  }
  const tk_entry *entry = find_entry(data, entry_id);
  if (entry == nullptr)
    return 228;
  *next = entry->part_next != nullptr ? entry->part_next->id : 0;
  return 0;
}

uint16_t dbs_entry_get_name(int16_t handle, uint32_t entry_id, const char **name) {
  return with_entry(handle, entry_id, [&](tk_entry &e) -> uint16_t {
    *name = e.name;
    return 0;
  });
}

uint16_t dbs_entry_get_base_name(int16_t handle, uint32_t entry_id, const char **name) {
  return with_entry(handle, entry_id, [&](tk_entry &e) -> uint16_t {
    *name = e.base_name;
    return 0;
  });
}

uint16_t dbs_entry_get_part_id(int16_t handle, uint32_t entry_id, uint16_t *part_id) {
  return with_entry(handle, entry_id, [&](tk_entry &e) -> uint16_t {
    *part_id = e.location.part;
    return 0;
  });
}

uint16_t dbs_entry_get_signature(int16_t handle, uint32_t entry_id, uint32_t *signature) {
  return with_entry(handle, entry_id, [&](tk_entry &e) -> uint16_t {
    *signature = e.signature;
    return 0;
  });
}

uint16_t dbs_entry_get_no_params(int16_t handle, uint32_t entry_id, uint32_t *parameters) {
  return with_entry(handle, entry_id, [&](tk_entry &e) -> uint16_t {
    *parameters = e.parameters;
    return 0;
  });
}

uint16_t dbs_entry_get_file_context(int16_t handle, uint32_t entry_id, uint16_t view,
                                    uint32_t *line, uint32_t *word) {
  return with_entry(handle, entry_id, [&](tk_entry &e) -> uint16_t {
    const bool same = view == e.location.view;
    *line = same ? e.location.line : 0;
    *word = same ? e.location.word : 0;
    return 0;
  });
}

uint16_t dbs_entry_get_line_info(int16_t handle, uint32_t entry_id, uint16_t view, uint32_t *line,
                                 uint32_t *word) {
  return with_entry(handle, entry_id, [&](tk_entry &e) -> uint16_t {
    if (view == 0 || view > e.line_count || e.lines == nullptr)
      return 205;
    *line = e.lines[view - 1].line;
    *word = e.lines[view - 1].word;
    return 0;
  });
}

uint16_t dbs_entry_get_search_handle(int16_t handle, uint32_t *search) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *search = data->search_handle;
  return 0;
}

uint16_t dbs_entry_get_search_count(int16_t handle, uint32_t search, uint32_t *count) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const tk_entry_search *found = find_search(data, search);
  *count = found != nullptr ? found->count : 0;
  return 0;
}

uint16_t dbs_entry_get_next_search_entry(int16_t handle, uint32_t search, uint32_t entry_id,
                                         uint32_t *next) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *next = 0;
  const tk_entry_search *found = find_search(data, search);
  if (found == nullptr)
    return tk_trace(context, 232, "dbs_entry_get_next_search_entry 1");
  if (entry_id == 0) {
    if (found->first == nullptr)
      return tk_trace(context, 232, "dbs_entry_get_next_search_entry 2");
    *next = found->first->id;
    return 0;
  }
  const tk_entry *entry = found->first;
  for (uint32_t i = 0; entry != nullptr && i + 1 < found->count; ++i, entry = entry->search_next)
    if (entry->id == entry_id) {
      *next = entry->search_next != nullptr ? entry->search_next->id : 0;
      return 0;
    }
  return 0;
}

uint16_t dbs_entry_free_search_handle(int16_t handle, uint32_t search) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  tk_entry_search *found = find_search(data, search);
  if (found == nullptr)
    return 0;
  for (tk_entry *entry = found->first; entry != nullptr;) {
    tk_entry *next = entry->search_next;
    entry->search = nullptr;
    entry->search_next = entry->search_previous = nullptr;
    entry = next;
  }
  if (found->previous != nullptr)
    found->previous->next = found->next;
  else
    data->search_head = found->next;
  if (found->next != nullptr)
    found->next->previous = found->previous;
  std::free(found);
  return 0;
}

uint16_t dbs_entry_get_context_from_addr_info(int16_t handle, uint32_t, uint32_t, uint32_t *word,
                                              tk_location **location, char **text) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *location = nullptr;
  *text = nullptr;
  Wire_Reader reply(nullptr, 0);
  if (!take_held(data, EPDC_GET_CNTXT_FROM_ADDR, reply))
    return tk_trace(context, 99, "dbs_entry_get_context_from_addr_info 1");
  const uint32_t value = reply.u32(24);
  const uint32_t location_at = reply.u32(28);
  const uint32_t text_at = reply.u32(32);
  uint16_t rc = 0;
  if (!reply.ok() || (location_at != 0 && !reply.fits(location_at, TK_LOCATION_WIRE_SIZE)))
    rc = tk_trace(context, 21, "dbs_entry_get_context_from_addr_info 2");
  char *copy = nullptr;
  if (rc == 0 && !get_counted_text(reply, text_at, &copy))
    rc = tk_trace(context, reply.ok() ? 1 : 21, "dbs_entry_get_context_from_addr_info 3");
  tk_location *where = nullptr;
  if (rc == 0 && location_at != 0) {
    where = static_cast<tk_location *>(std::malloc(sizeof(tk_location)));
    if (where == nullptr)
      rc = tk_trace(context, 1, "dbs_entry_get_context_from_addr_info 4");
    else
      *where = tk_location_from_wire(data->held_reply + location_at);
  }
  drop_held_reply(data);
  if (rc != 0) {
    std::free(copy);
    std::free(where);
    return rc;
  }
  *word = value;
  *location = where;
  *text = copy;
  return 0;
}

uint16_t dbs_context_ambiguous_info(int16_t handle, uint32_t, uint16_t, uint32_t, uint16_t,
                                    uint32_t, uint32_t *count, uint32_t **entry_ids) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *count = 0;
  *entry_ids = nullptr;
  Wire_Reader reply(nullptr, 0);
  if (!take_held(data, EPDC_CXTENTRYS, reply))
    return tk_trace(context, 99, "dbs_context_ambiguous_info 1");
  const uint32_t k = reply.u32(24);
  const uint32_t at = reply.u32(28);
  uint16_t rc = 0;
  if (!reply.ok() || (k != 0 && !reply.fits(at, 4 * uint64_t(k))))
    rc = tk_trace(context, 21, "dbs_context_ambiguous_info 2");
  uint32_t *ids = nullptr;
  if (rc == 0 && k != 0) {
    ids = static_cast<uint32_t *>(std::malloc(k * sizeof(uint32_t)));
    if (ids == nullptr)
      rc = tk_trace(context, 1, "dbs_context_ambiguous_info 3");
    else
      for (uint32_t i = 0; i < k; ++i)
        ids[i] = reply.u32(at + 4 * i);
  }
  drop_held_reply(data);
  if (rc != 0)
    return rc;
  *count = k;
  *entry_ids = ids;
  return 0;
}

uint16_t dbs_context_query_convert(int16_t handle, tk_location **location) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *location = &data->convert_result;
  return 0;
}
}
