// Processes, threads and status: the attach, detach, freeze/thaw, thread and
// status requests, the process and thread change packets, the held process
// tables and their readers.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t list_processes = 16;
constexpr uint32_t list_threads_too = 8;
constexpr uint32_t changed_processes = 0x00010000;
constexpr uint32_t changed_threads_too = 0x01000000;
constexpr uint32_t table_columns = 10;
constexpr uint8_t change_gone = 1;
constexpr uint8_t change_new = 2;
constexpr uint8_t change_changed = 4;

tk_process_item *find_process(dbp *data, uint32_t id) {
  for (tk_process_item *item = data->plist_head; item != nullptr; item = item->next)
    if (item->id == id)
      return item;
  return nullptr;
}

tk_thread_item *find_thread(dbp *data, uint32_t id) {
  for (tk_thread_item *item = data->tlist_head; item != nullptr; item = item->next)
    if (item->id == id)
      return item;
  return nullptr;
}

// Unlinks ITEM from the singly linked list HEAD..TAIL; 300 when it is not there.
template <typename T> uint16_t unlink_item(T *&head, T *&tail, T *item) {
  T *previous = nullptr;
  for (T *at = head; at != nullptr; previous = at, at = at->next)
    if (at == item) {
      (previous != nullptr ? previous->next : head) = item->next;
      if (tail == item)
        tail = previous;
      return 0;
    }
  return 300;
}

template <typename T> void append_item(T *&head, T *&tail, T *item) {
  (tail != nullptr ? tail->next : head) = item;
  tail = item;
}

void process_item_free(tk_process_item *item) {
  std::free(item->name);
  std::free(item);
}

void thread_item_free(tk_thread_item *item) {
  std::free(item->views);
  std::free(item);
}

uint16_t take_process_item(dbp *data, Wire_Reader &packet, uint32_t at) {
  const uint32_t id = packet.u32(at);
  const uint32_t word = packet.u32(at + 4);
  const uint32_t name_at = packet.u32(at + 8);
  const uint8_t state = static_cast<uint8_t>(packet.u32(at + 12));
  const bool gone = packet.u32(at + 16) == 0x80000000u;
  if (!packet.ok())
    return 21;
  char *name = nullptr;
  if (!get_counted_text(packet, name_at, &name))
    return packet.ok() ? 1 : 21;
  tk_process_item *item = find_process(data, id);
  if (item == nullptr) {
    item = static_cast<tk_process_item *>(std::calloc(1, sizeof(tk_process_item)));
    if (item == nullptr) {
      std::free(name);
      return 1;
    }
    item->id = id;
    item->change = change_new;
    append_item(data->plist_head, data->plist_tail, item);
  } else {
    item->change = gone ? change_gone : change_changed;
  }
  item->word = word;
  std::free(item->name);
  item->name = name;
  item->state = state;
  return 0;
}

uint16_t take_thread_item(dbp *data, Wire_Reader &packet, uint32_t at) {
  const uint8_t second_state = static_cast<uint8_t>(packet.u16(at));
  const uint16_t state = packet.u16(at + 2);
  const uint32_t word2 = packet.u32(at + 4);
  const uint32_t word = packet.u32(at + 8);
  const uint32_t id = packet.u32(at + 12);
  const uint16_t part = packet.u16(at + 20);
  if (!packet.ok())
    return 21;
  const uint16_t views = data->view_count;
  // The view entries are the engine's {part, view, file, line}, from 20: the
  // part id is the first entry's.
  if (state != 2 && part != 0 && !packet.fits(uint64_t(at) + 20, 12 * uint64_t(views)))
    return 21;
  tk_thread_item *item = find_thread(data, id);
  if (item == nullptr) {
    if (state == 2)
      return 0; // a thread that went before it was known
    item = static_cast<tk_thread_item *>(std::calloc(1, sizeof(tk_thread_item)));
    if (item == nullptr)
      return 1;
    item->views = static_cast<tk_view_location *>(
        std::calloc(views == 0 ? 1 : views, sizeof(tk_view_location)));
    if (item->views == nullptr) {
      std::free(item);
      return 1;
    }
    item->view_slots = views;
    item->id = id;
    item->word = word;
    item->change = change_new;
    append_item(data->tlist_head, data->tlist_tail, item);
  } else {
    item->change = state == 2 ? change_gone : change_changed;
  }
  item->state = static_cast<uint8_t>(state);
  if (state == 2)
    return 0;
  item->second_state = second_state;
  item->word2 = word2;
  item->part = part;
  std::memset(item->views, 0, sizeof(tk_view_location) * item->view_slots);
  if (part == 0)
    return 0;
  for (uint16_t i = 0; i < views; ++i) {
    const uint32_t entry = at + 20 + 12 * i;
    const uint16_t view = packet.u16(entry + 2);
    // A view number beyond the views the thread was made for has no slot.
    if (view == 0 || view > item->view_slots)
      continue;
    // The engine counts source files from 1, the toolkit's view entries from
    // 0; the line stays the engine's, counted from 1.
    item->views[view - 1].file = tk_line_from_wire(packet.u32(entry + 4));
    item->views[view - 1].line = packet.u32(entry + 8);
  }
  return 0;
}

uint16_t remote_update_plist(tk_connection *context, dbp *data) {
  for (tk_process_item *item = data->plist_head; item != nullptr;) {
    tk_process_item *following = item->next;
    if (item->change == change_gone) {
      unlink_item(data->plist_head, data->plist_tail, item);
      process_item_free(item);
    } else {
      item->change = 0;
    }
    item = following;
  }
  return take_change_items(
      context, list_processes,
      [data](Wire_Reader &packet, uint32_t at) { return take_process_item(data, packet, at); },
      "remote_update_plist 1");
}

uint32_t queued_packets(const tk_connection *context, uint32_t kind) {
  uint32_t count = 0;
  for (const tk_change_node *node = context->change_head[kind]; node != nullptr; node = node->next)
    ++count;
  return count;
}

void drop_packets(tk_connection *context, uint32_t kind, uint32_t count) {
  for (; count > 0 && context->change_head[kind] != nullptr; --count) {
    tk_change_node *node = context->change_head[kind];
    context->change_head[kind] = node->next;
    if (node->next == nullptr)
      context->change_tail[kind] = nullptr;
    std::free(node->packet);
    std::free(node);
  }
}

uint16_t remote_update_tlist(tk_connection *context, dbp *data) {
  for (tk_thread_item *item = data->tlist_head; item != nullptr;) {
    tk_thread_item *following = item->next;
    if (item->change == change_gone) {
      monitors_item_free(data, item->id);
      registers_item_free(data, item->id);
      stack_item_free(data, item->id);
      unlink_item(data->tlist_head, data->tlist_tail, item);
      thread_item_free(item);
    } else {
      item->change = item->reserved = 0;
    }
    item = following;
  }
  const bool threads = (data->changed_info & EPDC_CHANGED_THREADS) != 0;
  const bool threads_too = (data->changed_info & changed_threads_too) != 0;
  if (!threads && !threads_too)
    return 0;
  const uint32_t kind = threads ? EPDC_LIST_THREADS : list_threads_too;
  // Both announced: the kind-8 packets say it again and are dropped unread.
  if (threads && threads_too)
    drop_packets(context, list_threads_too, queued_packets(context, EPDC_LIST_THREADS));
  return take_change_items(
      context, kind,
      [data](Wire_Reader &packet, uint32_t at) { return take_thread_item(data, packet, at); },
      "remote_update_tlist 1");
}

uint16_t remote_process_attach(tk_connection *context, uint32_t code,
                               const tk_attach_block *block) {
  const std::string_view name = block->name;
  const uint32_t fixed = code == EPDC_PROCESS_ATTACH ? 24 : 20;
  const uint32_t name_size = name.empty() ? 0 : 2 + uint32_t(name.size());
  Wire_Writer request(code, fixed + name_size + 12);
  uint32_t position = fixed;
  request.put_u32(8, block->process);
  request.put_u32(12, request.put_counted_text(position, name));
  request.put_u32(16, position);
  if (code == EPDC_PROCESS_ATTACH)
    request.put_u32(20, block->key);
  for (uint32_t i = 0; i < 3; ++i)
    request.put_u32(position + 4 * i, block->notify[i]);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_process_attach 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_process_attach 2"))
    return rc;
  if (mapped != 0)
    return mapped;
  uint32_t stamp[3];
  read_time_stamp(reply, stamp);
  const uint32_t program_at = reply.u32(36);
  const uint32_t process_id = reply.u32(40);
  const uint32_t why = reply.u32(44);
  const uint16_t reason = reply.u16(48);
  const uint32_t stop_at = reply.u32(50);
  const uint32_t profile_at = reply.u32(54);
  if (!reply.ok())
    return tk_trace(context, 21, "remote_process_attach 3");
  std::memcpy(data->program_time, stamp, sizeof stamp);
  data->process_id = process_id;
  data->why_value = why;
  data->why_reason = static_cast<uint8_t>(reason);
  for (auto [offset, text] :
       {std::pair{program_at, &data->program_name}, std::pair{stop_at, &data->stop_text},
        std::pair{profile_at, &data->profile_file_name}})
    if (const uint16_t r = replace_text(reply, offset, *text))
      return tk_trace(context, r, "remote_process_attach 4");
  if (const uint16_t r = fetch_changes(context, data, "remote_process_attach 5"))
    return r;
  if ((data->changed_info & EPDC_CHANGED_CAPABILITIES) != 0)
    load_fct(context);
  return 0;
}

uint16_t remote_process_detach(tk_connection *context, const tk_thread_block *block) {
  Wire_Writer request(EPDC_PROCESS_DETACH, 16);
  request.put_u32(8, block->thread);
  request.put_u32(12, block->flag);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_process_detach 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_process_detach 2"))
    return rc;
  if (mapped != 0)
    return mapped;
  const uint16_t reason = reply.u16(24);
  const uint32_t stop_at = reply.u32(26);
  if (!reply.ok())
    return tk_trace(context, 21, "remote_process_detach 3");
  data->why_reason = static_cast<uint8_t>(reason);
  if (const uint16_t r = replace_text(reply, stop_at, data->stop_text))
    return tk_trace(context, r, "remote_process_detach 4");
  return fetch_changes(context, data, "remote_process_detach 5");
}

uint16_t remote_get_status_info(tk_connection *context, uint16_t kind) {
  Wire_Writer request(EPDC_GET_STATUS_INFO, 10);
  request.put_u16(8, kind);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_get_status_info 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  data->status_word = reply.fits(26, 4) ? reply.u32(26) : 0;
  char *text = nullptr;
  // A reply too short for its text gives an empty status text.
  if (reply.length() > 34 && !get_counted_text(reply, reply.u32(30), &text))
    return tk_trace(context, reply.ok() ? 1 : 21, "remote_get_status_info 2");
  std::free(data->status_text);
  data->status_text = text;
  return handle_standard_reply(context);
}

uint16_t simple_thread_request(tk_connection *context, uint32_t code, uint32_t thread,
                               const char *step) {
  Wire_Writer request(code, 12);
  request.put_u32(8, thread);
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, step);
  return handle_standard_reply(context);
}

// Decodes the held process list: rows of up to 10 texts.
uint16_t remote_process_list_sync(tk_connection *context, dbp *data) {
  bool found = false;
  if (held_reply_of(context, data, EPDC_PROCESS_LIST_GET, found, "remote_process_list_sync 1") ==
      nullptr)
    return found ? 99 : 0;
  Wire_Reader reply(data->held_reply, data->held_length);
  const uint32_t rows = reply.u32(24);
  const uint32_t columns_sent = reply.u32(28);
  const uint32_t columns = columns_sent > table_columns ? table_columns : columns_sent;
  uint16_t rc = 0;
  char **table = nullptr;
  if (!reply.ok() || (rows > 1 && !reply.fits(32, 4 * uint64_t(rows))))
    rc = 21;
  else if ((table = static_cast<char **>(
                std::calloc(uint64_t(rows) * table_columns + 1, sizeof(char *)))) == nullptr)
    rc = 1;
  for (uint32_t r = 0; rc == 0 && r < rows; ++r) {
    uint64_t at = rows > 1 ? reply.u32(32 + 4 * r) : 32;
    for (uint32_t c = 0; rc == 0 && c < columns; ++c) {
      const auto text = at <= 0xFFFFFFFFu ? reply.text(uint32_t(at)) : std::nullopt;
      if (!text || at == 0) {
        rc = 21;
        break;
      }
      table[r * table_columns + c] = copy_text(*text);
      if (table[r * table_columns + c] == nullptr)
        rc = 1;
      at += 2 + text->size();
    }
  }
  if (rc != 0) {
    free_texts(table, rows * table_columns);
    return tk_trace(context, rc, "remote_process_list_sync 2");
  }
  prcslist_free(data);
  data->process_table = table;
  data->process_rows = rows;
  data->process_columns = columns;
  std::free(data->held_reply);
  data->held_reply = nullptr;
  data->held_length = 0;
  return 0;
}

uint16_t remote_process_activelist_sync(tk_connection *context, dbp *data) {
  bool found = false;
  if (held_reply_of(context, data, EPDC_PROCESS_ACTIVELIST_GET, found,
                    "remote_process_activelist_sync 1") == nullptr)
    return found ? 99 : 0;
  Wire_Reader reply(data->held_reply, data->held_length);
  const uint32_t count = reply.u32(24);
  if (!reply.ok() || (count > 1 && !reply.fits(28, 4 * uint64_t(count))))
    return tk_trace(context, 21, "remote_process_activelist_sync 2");
  auto *ids = static_cast<uint32_t *>(std::calloc(count + 1u, sizeof(uint32_t)));
  auto *records =
      static_cast<tk_active_process *>(std::calloc(count + 1u, sizeof(tk_active_process)));
  uint16_t rc = ids == nullptr || records == nullptr ? 1 : 0;
  uint32_t taken = 0;
  for (; rc == 0 && taken < count; ++taken) {
    const uint32_t at = count > 1 ? reply.u32(28 + 4 * taken) : 28;
    tk_active_process &record = records[taken];
    record.id = reply.u32(at);
    record.word = reply.u32(at + 4);
    const uint32_t text_at = reply.u32(at + 8);
    record.state = static_cast<uint8_t>(reply.u32(at + 12));
    if (!reply.ok())
      rc = 21;
    else if (!get_counted_text(reply, text_at, &record.text))
      rc = reply.ok() ? 1 : 21;
    ids[taken] = record.id;
  }
  if (rc != 0) {
    for (uint32_t i = 0; records != nullptr && i < count; ++i)
      std::free(records[i].text);
    std::free(records);
    std::free(ids);
    return tk_trace(context, rc, "remote_process_activelist_sync 3");
  }
  prcsactivelist_free(data);
  data->active_count = count;
  data->active_ids = ids;
  data->active_records = records;
  std::free(data->held_reply);
  data->held_reply = nullptr;
  data->held_length = 0;
  return 0;
}

// The walk of a change list from ID (0: the head); the first item with a change.
template <typename T>
uint16_t next_changed(tk_connection *context, T *head, T *found, uint32_t id, uint16_t missing,
                      uint32_t *next, uint8_t *change, const char *step) {
  if (head == nullptr)
    return tk_trace(context, 300, step);
  T *item = head;
  if (id != 0) {
    if (found == nullptr)
      return tk_trace(context, missing, step);
    item = found->next;
  }
  *next = 0;
  for (; item != nullptr; item = item->next)
    if (item->change != 0) {
      *next = item->id;
      *change = item->change;
      break;
    }
  return 0;
}

uint16_t queue_attach(int16_t handle, uint16_t token, uint32_t command, uint32_t process,
                      uint32_t key, const char *name, const char *step) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const char *text = name != nullptr ? name : "";
  const size_t size = std::strlen(text);
  auto *block = static_cast<tk_attach_block *>(std::malloc(sizeof(tk_attach_block) + size));
  if (block == nullptr)
    return tk_trace(context, 1, step);
  block->process = process;
  block->key = key;
  fill_notification(context, block->notify);
  std::memcpy(block->name, text, size + 1);
  SendCommand(tk_debug_msgnum(), command, token, context, block);
  return 0;
}

} // namespace

uint16_t remote_process_request(tk_connection *context, uint32_t command, const void *block) {
  const auto *thread = static_cast<const tk_thread_block *>(block);
  switch (command) {
  case TKC_PROCESS_LIST_GET:
    return remote_details_get(context, EPDC_PROCESS_LIST_GET, "remote_process_list_get 1", false);
  case TKC_PROCESS_DETAILS_GET:
    return remote_details_get(context, EPDC_PROCESS_DETAILS_GET, "remote_process_details_get 1");
  case TKC_PROCESS_ACTIVELIST_GET:
    return remote_details_get(context, EPDC_PROCESS_ACTIVELIST_GET,
                              "remote_process_activelist_get 1", false);
  case TKC_PROCESS_ATTACH:
    return remote_process_attach(context, EPDC_PROCESS_ATTACH,
                                 static_cast<const tk_attach_block *>(block));
  case TKC_PROCESS_ATTACH2:
    return remote_process_attach(context, EPDC_PROCESS_ATTACH2,
                                 static_cast<const tk_attach_block *>(block));
  case TKC_PROCESS_DETACH:
    return remote_process_detach(context, thread);
  case TKC_FREEZE_THAW:
    if (thread->flag > 1)
      return tk_trace(context, 217, "remote_freeze_thaw 1");
    return simple_thread_request(context, thread->flag == 1 ? EPDC_THREAD_FREEZE : EPDC_THREAD_THAW,
                                 thread->thread, "remote_freeze_thaw 2");
  case TKC_THREAD_INFO_GET:
    return simple_thread_request(context, EPDC_THREAD_INFO_GET, thread->thread,
                                 "remote_thread_info_get 1");
  default: // TKC_GET_STATUS_INFO
    return remote_get_status_info(context, static_cast<uint16_t>(thread->word));
  }
}

void plist_free(dbp *data) {
  while (tk_process_item *item = data->plist_head) {
    data->plist_head = item->next;
    process_item_free(item);
  }
  data->plist_tail = nullptr;
}

void tlist_free(dbp *data) {
  while (tk_thread_item *item = data->tlist_head) {
    data->tlist_head = item->next;
    thread_item_free(item);
  }
  data->tlist_tail = nullptr;
}

void prcslist_free(dbp *data) {
  free_texts(data->process_table, data->process_rows * table_columns);
  data->process_rows = data->process_columns = 0;
}

void prcsdetails_free(dbp *data) { details_free(data->process_details); }

void prcsactivelist_free(dbp *data) {
  for (uint32_t i = 0; data->active_records != nullptr && i < data->active_count; ++i)
    std::free(data->active_records[i].text);
  std::free(data->active_records);
  std::free(data->active_ids);
  data->active_records = nullptr;
  data->active_ids = nullptr;
  data->active_count = 0;
}

extern "C" {

uint16_t dbd_process_list_get(int16_t handle, uint16_t token) {
  return queue_thread_block(handle, token, TKC_PROCESS_LIST_GET, {}, "dbd_process_list_get 1");
}
uint16_t dbd_process_details_get(int16_t handle, uint16_t token) {
  return queue_thread_block(handle, token, TKC_PROCESS_DETAILS_GET, {},
                            "dbd_process_details_get 1");
}
uint16_t dbd_process_activelist_get(int16_t handle, uint16_t token) {
  return queue_thread_block(handle, token, TKC_PROCESS_ACTIVELIST_GET, {},
                            "dbd_process_activelist_get 1");
}
uint16_t dba_process_attach(int16_t handle, uint16_t token, uint32_t process, uint32_t key,
                            const char *name) {
  return queue_attach(handle, token, TKC_PROCESS_ATTACH, process, key, name,
                      "dba_process_attach 1");
}
uint16_t dba_process_attach2(int16_t handle, uint16_t token, uint32_t process, const char *name) {
  return queue_attach(handle, token, TKC_PROCESS_ATTACH2, process, 0, name,
                      "dba_process_attach2 1");
}
uint16_t dba_process_detach(int16_t handle, uint16_t token, uint32_t process, uint8_t action) {
  return queue_thread_block(handle, token, TKC_PROCESS_DETACH, {process, 0, action},
                            "dba_process_detach 1");
}
uint16_t dba_thrd_set_enablement(int16_t handle, uint16_t token, uint32_t thread, uint8_t flag) {
  return queue_thread_block(handle, token, TKC_FREEZE_THAW, {thread, 0, flag},
                            "dba_thrd_set_enablement 1");
}
uint16_t dba_thrd_where_part(int16_t handle, uint16_t token, uint32_t thread) {
  return queue_thread_block(handle, token, TKC_THREAD_INFO_GET, {thread, 0, 0},
                            "dba_thrd_where_part 1");
}
uint16_t dba_status_info(int16_t handle, uint16_t token, uint16_t kind) {
  return queue_thread_block(handle, token, TKC_GET_STATUS_INFO, {0, kind, 0}, "dba_status_info 1");
}

uint16_t dbs_process_list_sync(int16_t handle, uint32_t *rows, uint32_t *columns, char ***table) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) {
    const uint16_t rc = remote_process_list_sync(context, data);
    *rows = data->process_rows;
    *columns = data->process_columns;
    *table = data->process_table;
    return rc;
  });
}

uint16_t dbs_process_details_sync(int16_t handle, uint32_t *count, tk_details_record ***records) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) {
    data->process_details.held = 0; // decoded from every reply held
    const uint16_t rc = details_sync(context, data, data->process_details, EPDC_PROCESS_DETAILS_GET,
                                     16, "remote_process_details_sync 1");
    *count = data->process_details.count;
    *records = data->process_details.records;
    return rc;
  });
}

uint16_t dbs_process_activelist_sync(int16_t handle, uint32_t *count, uint32_t **ids) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) {
    const uint16_t rc = remote_process_activelist_sync(context, data);
    *count = data->active_count;
    *ids = data->active_ids;
    return rc;
  });
}

uint16_t dbs_process_activelist_info(int16_t handle, uint32_t process, uint32_t *word,
                                     const char **text, uint8_t *state) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    for (uint32_t i = 0; i < data->active_count; ++i) {
      const tk_active_process &record = data->active_records[i];
      if (process == 0 || record.id == process) {
        *word = record.word;
        *text = record.text;
        *state = record.state;
        return 0;
      }
    }
    return tk_trace(context, 239, "dbs_process_activelist_info 1");
  });
}

uint16_t dbs_process_get_next_changed(int16_t handle, uint32_t process, uint32_t *next,
                                      uint8_t *change) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) {
    uint16_t decoded = 0;
    if ((data->changed_info_work & changed_processes) != 0) {
      data->changed_info_work &= ~changed_processes;
      decoded = remote_update_plist(context, data);
    }
    const uint16_t rc = next_changed(context, data->plist_head, find_process(data, process),
                                     process, 239, next, change, "dbs_process_get_next_changed 1");
    return rc != 0 ? rc : decoded;
  });
}

uint16_t dbs_process_get_info(int16_t handle, uint32_t process, const char **name, uint8_t *state,
                              uint32_t *word) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    const tk_process_item *item = find_process(data, process);
    if (item == nullptr)
      return tk_trace(context, 239, "dbs_process_get_info 1");
    *name = item->name;
    *state = item->state;
    *word = item->word;
    return 0;
  });
}

uint16_t dbs_process_detach_defaults(int16_t handle, uint8_t *action) {
  return read_dbp(handle, action, [](const dbp &d) { return d.detach_default; });
}

uint16_t dbs_thrd_get_next_changed(int16_t handle, uint32_t thread, uint32_t *next,
                                   uint8_t *change) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) {
    uint16_t decoded = 0;
    const uint32_t bits = EPDC_CHANGED_THREADS | changed_threads_too;
    if ((data->changed_info_work & bits) != 0) {
      data->changed_info_work &= ~bits;
      decoded = remote_update_tlist(context, data);
    }
    const uint16_t rc = next_changed(context, data->tlist_head, find_thread(data, thread), thread,
                                     203, next, change, "dbs_thrd_get_next_changed 1");
    return rc != 0 ? rc : decoded;
  });
}

uint16_t dbs_thrd_get_next_thread(int16_t handle, uint32_t thread, uint32_t *next) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    if (data->tlist_head == nullptr)
      return tk_trace(context, 300, "dbs_thrd_get_next_thread 1");
    if (thread == 0) {
      *next = data->tlist_head->id;
      return 0;
    }
    const tk_thread_item *item = find_thread(data, thread);
    if (item == nullptr)
      return tk_trace(context, 203, "dbs_thrd_get_next_thread 2");
    for (item = item->next; item != nullptr && item->change == change_gone; item = item->next) {
    }
    *next = item != nullptr ? item->id : 0;
    return 0;
  });
}

uint16_t dbs_thrd_get_info(int16_t handle, uint32_t thread, uint8_t *state, uint8_t *second_state,
                           uint32_t *word, uint32_t *word2) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    const tk_thread_item *item = find_thread(data, thread);
    if (item == nullptr)
      return tk_trace(context, 203, "dbs_thrd_get_info 1");
    *state = item->state;
    *second_state = item->second_state;
    *word = item->word;
    *word2 = item->word2;
    return 0;
  });
}

uint16_t dbs_thrd_where_part(int16_t handle, uint32_t thread, uint16_t *part) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    const tk_thread_item *item = find_thread(data, thread);
    *part = item != nullptr ? item->part : 0;
    if (item == nullptr)
      tk_trace(context, 203, "ThreadGetPartId 1");
    return 0;
  });
}

uint16_t dbs_thrd_where_line(int16_t handle, uint32_t thread, uint16_t view, uint32_t *line,
                             uint32_t *file) {
  return with_dbp(handle, [&](tk_connection *context, dbp *data) -> uint16_t {
    const tk_thread_item *item = find_thread(data, thread);
    if (item == nullptr)
      return tk_trace(context, 203, "dbs_thrd_where_line 1");
    if (view == 0 || view > data->view_count || view > item->view_slots)
      return tk_trace(context, 205, "dbs_thrd_where_line 2");
    *line = item->views[view - 1].line;
    *file = item->views[view - 1].file;
    return 0;
  });
}

uint16_t dbs_status_info(int16_t handle, uint32_t *word, const char **text) {
  return with_dbp(handle, [&](tk_connection *, dbp *data) -> uint16_t {
    *word = data->status_word;
    *text = data->status_text != nullptr ? data->status_text : "";
    return 0;
  });
}
}
