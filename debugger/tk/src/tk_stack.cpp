// Call stacks: the stack requests, the stack change packets and the readers
// of a thread's entries.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <cstdlib>
#include <cstring>

namespace {

// Characters kept from an entry's second text when dbs_stack_entry_get shortens it; the dots come
// on top.
constexpr uint32_t shortened_length = 250;

void entry_free(tk_stack_entry *entry) {
  for (char *text : entry->texts)
    std::free(text);
  std::free(entry->locations);
  std::free(entry);
}

// Takes the list head by reference and leaves it null, so a record that lives on, as in the sweep
// of dbs_stack_entry_change, can collect entries again.
void free_stack_entries(tk_stack_entry *&list) {
  while (tk_stack_entry *entry = list) {
    list = entry->next;
    entry_free(entry);
  }
}

// Both lists have to go: entries holds the current stack, old_entries those that were replaced but
// not yet released.
void stack_record_free(tk_stack *stack) {
  free_stack_entries(stack->entries);
  free_stack_entries(stack->old_entries);
  std::free(stack);
}

tk_stack *find_stack(dbp *data, uint32_t thread) {
  for (tk_stack *stack = data->stack_head; stack != nullptr; stack = stack->next)
    if (stack->thread == thread)
      return stack;
  return nullptr;
}

// One entry of a stack item at AT; 0, 1 or 21.
uint16_t take_entry(Wire_Reader &packet, uint32_t at, tk_stack_entry *&out) {
  out = nullptr;
  // The item starts with ten text offsets at 2 to 41, followed by the id at 42, the location count
  // at 46 and the offset of the locations at 50.
  const uint32_t id = packet.u32(at + 42);
  const uint32_t count = packet.u32(at + 46);
  const uint32_t locations = packet.u32(at + 50);
  // The size is computed in 64 bits because a count such as 0x20000000 times 12 would wrap in 32
  // bits and pass as a smaller one. Checking it here also bounds the allocation below by the
  // packet. Without locations the offset is not looked at.
  if (!packet.ok() || (count != 0 && !packet.fits(locations, uint64_t(count) * 12)))
    return 21;
  auto *entry = static_cast<tk_stack_entry *>(std::calloc(1, sizeof(tk_stack_entry)));
  if (entry == nullptr)
    return 1;
  entry->id = id;
  entry->kind = 2;
  // Texts not yet reached are null from calloc, so entry_free can release a half-filled entry. As
  // with registers, an ok reader after a failure means memory ran out.
  for (uint32_t i = 0; i < 10; ++i)
    if (!get_counted_text(packet, packet.u32(at + 2 + 4 * i), &entry->texts[i])) {
      entry_free(entry);
      return packet.ok() ? 1 : 21;
    }
  if (count != 0) {
    entry->locations = static_cast<tk_location *>(std::calloc(count, sizeof(tk_location)));
    if (entry->locations == nullptr) {
      entry_free(entry);
      return 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t wire[12];
      for (uint32_t b = 0; b < 12; ++b)
        wire[b] = packet.u8(locations + 12 * i + b);
      entry->locations[i] = tk_location_from_wire(wire);
    }
  }
  entry->location_count = count;
  out = entry;
  return 0;
}

// One stack item: the thread's record is changed only when the whole item decoded.
uint16_t take_stack_item(dbp *data, Wire_Reader &packet, uint32_t at) {
  const uint32_t thread = packet.u32(at);
  const uint32_t count = packet.u32(at + 4);
  const uint32_t first = packet.u32(at + 8);
  const uint32_t flags = packet.u32(at + 12);
  if (!packet.ok())
    return 21;
  // Entries are exchanged only when the low flag bit is clear and a first changed entry is named.
  // Otherwise the item updates just the numbers in the record.
  const bool replace = (flags & 1) == 0 && first != 0;
  // Entries count from 1, and the packet carries those from first to the end: count 5 and first 3
  // give 3 entries. A first beyond count sends none, so count 2 and first 3 just cut the stack
  // down to 2.
  const uint32_t sent = replace && first <= count ? count - first + 1 : 0;
  // A table of offsets is present unless the stack has a single entry. The check runs before the
  // loop so that a huge count is refused at once.
  if (sent > 1 || (sent == 1 && count > 1))
    if (!packet.fits(uint64_t(at) + 16, 4 * uint64_t(sent)))
      return 21;
  tk_stack_entry *fresh = nullptr;
  tk_stack_entry **tail = &fresh;
  for (uint32_t i = 0; i < sent; ++i) {
    // With a count of 1 the entry itself lies at offset 16; with more, that place holds one 4-byte
    // offset per sent entry.
    const uint32_t entry_at = count > 1 ? packet.u32(at + 16 + 4 * i) : at + 16;
    tk_stack_entry *entry = nullptr;
    if (const uint16_t rc = take_entry(packet, entry_at, entry)) {
      // take_entry has already released the entry that failed, so only the finished ones are left
      // to free.
      free_stack_entries(fresh);
      return rc;
    }
    *tail = entry;
    // Appending through the tail link keeps the entries in packet order, which dbs_stack_entry_get
    // relies on when it counts to the n-th.
    tail = &entry->next;
  }
  // Decoding is finished here. The one failure still possible is the allocation of a new record,
  // and that record is linked only once it exists.
  tk_stack *stack = find_stack(data, thread);
  if (stack == nullptr) {
    stack = static_cast<tk_stack *>(std::calloc(1, sizeof(tk_stack)));
    if (stack == nullptr) {
      free_stack_entries(fresh);
      return 1;
    }
    stack->thread = thread;
    stack->next = data->stack_head;
    data->stack_head = stack;
  }
  stack->entry_count = count;
  stack->first_changed = first;
  stack->flags = flags;
  if (!replace)
    return 0;
  // Steps over the first - 1 entries that stay. With first 3, cut ends at the link behind the
  // second entry; a shorter list simply ends the walk early and the new entries are added there.
  tk_stack_entry **cut = &stack->entries;
  for (uint32_t kept = 1; kept < first && *cut != nullptr; ++kept)
    cut = &(*cut)->next;
  // The replaced entries are parked, not freed, because dbs_stack_entry_get may have handed out
  // pointers to their texts and locations. They go behind any parked earlier, as several items can
  // arrive before the next sweep.
  tk_stack_entry **old = &stack->old_entries;
  while (*old != nullptr)
    old = &(*old)->next;
  *old = *cut;
  *cut = fresh;
  return 0;
}

} // namespace

// Serves the register requests as well as the stack ones. The value is copied to the heap because
// the callers pass a temporary that is gone when they return; step is the trace label for a failed
// allocation.
uint16_t queue_thread_block(int16_t handle, uint16_t token, uint32_t command,
                            const tk_thread_block &value, const char *step) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  auto *block = static_cast<tk_thread_block *>(std::malloc(sizeof(tk_thread_block)));
  if (block == nullptr)
    return tk_trace(context, 1, step);
  *block = value;
  SendCommand(tk_debug_msgnum(), command, token, context, block);
  return 0;
}

uint16_t remote_stack_request(tk_connection *context, uint32_t command,
                              const tk_thread_block *block) {
  // Must stay ahead of the first use of block, since dbd_stack_details_get passes null for it.
  if (command == TKC_STACK_DETAILS_GET)
    return remote_details_get(context, EPDC_STACK_DETAILS_GET, "remote_stack_details_get 1");
  uint32_t code = EPDC_STACK_OPEN;
  uint32_t word = block->word;
  const char *step = "remote_stack_open 1";
  switch (command) {
  case TKC_STACK_CLOSE:
    code = EPDC_STACK_CLOSE, step = "remote_stack_close 1";
    break;
  case TKC_STACK_SETENABLEMENT:
    code = EPDC_STACK_SETENABLEMENT, step = "remote_stack_setenablement 1";
    // Replaces the entry number with the inverted flag: the top bit is set when the caller's flag
    // is 0.
    word = block->flag == 0 ? 0x80000000u : 0;
    break;
  case TKC_STACK_BUILDVIEW:
    code = EPDC_STACK_BUILDVIEW, step = "remote_stack_buildview 1";
    break;
  case TKC_STACK_OPENSTORAGE:
    code = EPDC_STACK_OPENSTORAGE, step = "remote_stack_openstorage 1";
    break;
  case TKC_STACK_SETBREAKPOINT:
    code = EPDC_STACK_SETBREAKPOINT, step = "remote_stack_setbreakpoint 1";
    break;
  // TKC_STACK_OPEN has no case of its own and goes out with the values set before the switch.
  default:
    break;
  }
  // Open and close end after the thread at offset 8. The other requests have a second word at 12,
  // either the entry number or the enablement bit.
  const bool thread_only = code == EPDC_STACK_OPEN || code == EPDC_STACK_CLOSE;
  Wire_Writer request(code, thread_only ? 12 : 16);
  request.put_u32(8, block->thread);
  if (!thread_only)
    request.put_u32(12, word);
  // Building a view is the one request here whose reply brings data back, so it cannot use the
  // common reply handling.
  if (code != EPDC_STACK_BUILDVIEW) {
    if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
      return tk_trace(context, rc, step);
    return handle_standard_reply(context);
  }
  dbp *data;
  if (const uint16_t rc = exchange(context, request, step, data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "remote_stack_buildview 2"))
    return rc;
  // The location is stored in the dbp, where dbs_stack_query_view finds it. A reply too short for
  // one is an error only if mapped is 0; otherwise the earlier view stays and mapped is returned
  // at the end.
  if (reply.fits(24, TK_LOCATION_WIRE_SIZE)) {
    uint8_t wire[TK_LOCATION_WIRE_SIZE];
    for (uint32_t b = 0; b < TK_LOCATION_WIRE_SIZE; ++b)
      wire[b] = reply.u8(24 + b);
    data->stack_view = tk_location_from_wire(wire);
  } else if (mapped == 0) {
    return tk_trace(context, 21, "remote_stack_buildview 3");
  }
  // A failure while handling the announced changes takes precedence over mapped, although the new
  // view is already stored.
  if (data->changed_info != 0)
    if (const uint16_t r = process_changed_info_bits(context))
      return tk_trace(context, r, "remote_stack_buildview 4");
  return mapped;
}

uint16_t remote_stack_entry_change(tk_connection *context, dbp *data) {
  // Cleared before the exchange, so the bit is off even if fetching the list fails.
  data->changed_info_work &= ~uint32_t(EPDC_CHANGED_STACKS);
  return take_change_items(
      context, EPDC_LIST_STACKS,
      [data](Wire_Reader &packet, uint32_t at) { return take_stack_item(data, packet, at); },
      "remote_stack_entry_change 1");
}

// At most one record exists per thread, so the walk ends with the first match.
void stack_item_free(dbp *data, uint32_t thread) {
  for (tk_stack **link = &data->stack_head; *link != nullptr; link = &(*link)->next)
    if ((*link)->thread == thread) {
      tk_stack *stack = *link;
      *link = stack->next;
      stack_record_free(stack);
      return;
    }
}

void stack_free(dbp *data) {
  while (tk_stack *stack = data->stack_head) {
    data->stack_head = stack->next;
    stack_record_free(stack);
  }
}

void stkdetails_free(dbp *data) { details_free(data->stack_details); }

extern "C" {

uint16_t dba_stack_open(int16_t handle, uint16_t token, uint32_t thread) {
  return queue_thread_block(handle, token, TKC_STACK_OPEN, {thread, 0, 0}, "dba_stack_open 1");
}
uint16_t dba_stack_close(int16_t handle, uint16_t token, uint32_t thread) {
  return queue_thread_block(handle, token, TKC_STACK_CLOSE, {thread, 0, 0}, "dba_stack_close 1");
}
uint16_t dba_stack_set_enablement(int16_t handle, uint16_t token, uint32_t thread, uint8_t flag) {
  return queue_thread_block(handle, token, TKC_STACK_SETENABLEMENT, {thread, 0, flag},
                            "dba_stack_set_enablement 1");
}
uint16_t dba_stack_build_view(int16_t handle, uint16_t token, uint32_t thread, uint32_t entry) {
  return queue_thread_block(handle, token, TKC_STACK_BUILDVIEW, {thread, entry, 0},
                            "dba_stack_build_view 1");
}
uint16_t dba_stack_open_storage(int16_t handle, uint16_t token, uint32_t thread, uint32_t entry) {
  return queue_thread_block(handle, token, TKC_STACK_OPENSTORAGE, {thread, entry, 0},
                            "dba_stack_open_storage 1");
}
uint16_t dba_stack_set_breakpoint(int16_t handle, uint16_t token, uint32_t thread, uint32_t entry) {
  return queue_thread_block(handle, token, TKC_STACK_SETBREAKPOINT, {thread, entry, 0},
                            "dba_stack_set_breakpoint 1");
}
uint16_t dbd_stack_details_get(int16_t handle, uint16_t token) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  SendCommand(tk_debug_msgnum(), TKC_STACK_DETAILS_GET, token, context, nullptr);
  return 0;
}

// *thread is input and output: 0 starts at the head of the list, and the thread reported last
// continues behind it. A *thread of 0 on return means no further changed stack.
uint16_t dbs_stack_entry_change(int16_t handle, uint32_t *thread, uint32_t *entry_count,
                                uint32_t *first_changed, uint32_t *flags) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  // Has to be saved before the next line clears the outputs, one of which is this same variable.
  const uint32_t after = *thread;
  *thread = *entry_count = *first_changed = *flags = 0;
  uint16_t rc = 0;
  if ((data->changed_info_work & EPDC_CHANGED_STACKS) != 0) {
    for (tk_stack **link = &data->stack_head; *link != nullptr;) {
      tk_stack *stack = *link;
      // A stack with the low flag bit set has been kept since the previous fetch so that it could
      // still be reported; now it goes. The link stays put after a removal because it already
      // leads to the next stack.
      if ((stack->flags & 1) != 0) {
        *link = stack->next;
        stack_record_free(stack);
        continue;
      }
      stack->flags = 0;
      // Parked entries are released here, so pointers from dbs_stack_entry_get to replaced entries
      // are good only until this sweep.
      free_stack_entries(stack->old_entries);
      link = &stack->next;
    }
    rc = remote_stack_entry_change(context, data);
  }
  tk_stack *stack = data->stack_head;
  // If the sweep removed the thread reported last, find_stack gives null and the walk ends with
  // the outputs at 0.
  if (after != 0) {
    stack = find_stack(data, after);
    if (stack != nullptr)
      stack = stack->next;
  }
  for (; stack != nullptr; stack = stack->next)
    if (stack->flags != 0) {
      *thread = stack->thread;
      *entry_count = stack->entry_count;
      *first_changed = stack->first_changed;
      *flags = stack->flags;
      break;
    }
  // The result of the fetch is returned even when a stack was found and the outputs are filled.
  return rc;
}

// n counts from 1; 0 or a number past the end gives 213, an unknown thread 203. The texts and
// locations handed out are the entry's own, except for a shortened second text.
uint16_t dbs_stack_entry_get(int16_t handle, uint32_t thread, uint32_t n, uint32_t *entry_id,
                             uint8_t *kind, char **texts, uint32_t *location_count,
                             tk_location **locations) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const tk_stack *stack = find_stack(data, thread);
  if (stack == nullptr)
    return tk_trace(context, 203, "dbs_stack_entry_get 1");
  const tk_stack_entry *entry = n == 0 ? nullptr : stack->entries;
  for (uint32_t i = 1; entry != nullptr && i < n; ++i)
    entry = entry->next;
  if (entry == nullptr)
    return tk_trace(context, 213, "dbs_stack_entry_get 2");
  char *shortened = nullptr;
  const char *second = entry->texts[1];
  if (second != nullptr && std::strlen(second) > shortened_length) {
    // Allocated before any output is written, so a failure leaves the caller's variables
    // untouched. The entry keeps its full text; the short form is a separate block.
    shortened = static_cast<char *>(std::malloc(shortened_length + 5));
    if (shortened == nullptr)
      return tk_trace(context, 1, "dbs_stack_entry_get 3");
    std::memcpy(shortened, second, shortened_length);
    // The 4 bytes are three dots and the terminator, so a text of 251 characters comes out as 253.
    std::memcpy(shortened + shortened_length, "...", 4);
  }
  *entry_id = entry->id;
  *kind = entry->kind;
  for (int i = 0; i < 10; ++i)
    texts[i] = entry->texts[i];
  if (shortened != nullptr)
    texts[1] = shortened;
  *location_count = entry->location_count;
  *locations = entry->locations;
  return 0;
}

uint16_t dbs_stack_details_sync(int16_t handle, uint32_t *count, tk_details_record ***records,
                                uint32_t *word_count, uint32_t **words) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  // As with the register details, the outputs are set whatever the result, and they point to the
  // arrays in data->stack_details.
  const uint16_t rc = details_sync(context, data, data->stack_details, EPDC_STACK_DETAILS_GET, 16,
                                   "remote_stack_details_sync 1");
  *count = data->stack_details.count;
  *records = data->stack_details.records;
  *word_count = data->stack_details.word_count;
  *words = data->stack_details.words;
  return rc;
}

uint16_t dbs_stack_details_intk(int16_t handle, uint32_t *held) {
  *held = 0;
  return read_dbp(handle, held, [](const dbp &d) { return d.stack_details.held; });
}

uint16_t dbs_stack_query_view(int16_t handle, tk_location **location) {
  // Hands out the address of the one view in the dbp, not a copy, so the next view that is built
  // changes what the caller sees through it.
  return read_dbp(handle, location, [](dbp &d) { return &d.stack_view; });
}
}
