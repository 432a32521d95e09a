// Languages and representation names of the engine description, and the
// monitors: their requests, change packets and value-tree accessors.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

// Keeps the debugger's language and representation tables and its list of monitors, each a watched
// expression with a tree of value nodes. Requests from callers are packed into heap blocks and
// queued with SendCommand, and the remote functions turn such blocks into wire requests and handle
// the replies. Changes come back as items that take_monitor_item decodes and files, fetched by
// dbs_mon_get_next_changed when the changed bit is set. The remaining accessors read that stored
// state without asking the engine and lend out pointers into it. A refresh may free or replace a
// monitor with its whole tree, so borrowed texts and nodes must not be kept across one.
uint16_t append_language_entry(dbp *data, uint32_t id, const char *name) {
  auto *entry = static_cast<tk_language_entry *>(std::calloc(1, sizeof(tk_language_entry)));
  if (entry == nullptr)
    return 1;
  // The entry owns its copy of the name, and a missing name becomes an empty string.
  entry->name = strdup(name != nullptr ? name : "");
  if (entry->name == nullptr) {
    std::free(entry);
    return 1;
  }
  entry->id = id;
  // Added at the tail, so the list keeps the order in which the languages were appended.
  entry->previous = data->language_tail;
  if (data->language_tail != nullptr)
    data->language_tail->next = entry;
  else
    data->language_head = entry;
  data->language_tail = entry;
  return 0;
}

// Releases both forms in which languages are held: the linked entries with their type data, and
// the flat array that dbs_mon_get_languages lends out. The array names are freed while the count
// is still valid, and everything is then reset so that a second call finds nothing to free.
void language_free(dbp *data) {
  for (tk_language_entry *entry = data->language_head; entry != nullptr;) {
    tk_language_entry *next = entry->next;
    std::free(entry->name);
    std::free(entry->type_indices);
    free_type_entries(entry);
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

// An index past the end gives a null name, yet the call still returns 0, so callers have to test
// the pointer and not just the code.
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

// ---- Monitors ---------------------------------------------------------------

namespace {

// Wire form of "deleted". take_monitor_item turns it into bit 0 of the change flags, and
// purge_deleted_monitors looks for that bit.
constexpr uint16_t mon_deleted = 0x8000;
// Stays in the change flags as it is, and also decides that an item is inserted instead of
// replacing a record with its id.
constexpr uint16_t mon_new = 0x4000;
// Moved into a field of its own and removed from the change flags.
constexpr uint16_t mon_enabled = 0x1000;

// Frees the value tree along with the monitor, so any node pointer taken from it dies too. The
// list is not touched: callers unlink the record, put another in its place or drop the whole list.
// Fields that were never filled are null, which lets a half-decoded monitor be freed here.
void monitor_free(tk_monitor *monitor) {
  free_value_tree(monitor->root);
  for (char *text : {monitor->expression, monitor->module_name, monitor->part_name,
                     monitor->file_name, monitor->statement})
    std::free(text);
  std::free(monitor->context);
  std::free(monitor);
}

// This list has a head but no tail pointer, so removing the last monitor needs no further update.
void unlink_monitor(dbp *data, tk_monitor *monitor) {
  if (monitor->previous != nullptr)
    monitor->previous->next = monitor->next;
  else
    data->monitor_head = monitor->next;
  if (monitor->next != nullptr)
    monitor->next->previous = monitor->previous;
}

tk_monitor *find_monitor(dbp *data, uint16_t id) {
  for (tk_monitor *monitor = data->monitor_head; monitor != nullptr; monitor = monitor->next)
    if (monitor->id == id)
      return monitor;
  return nullptr;
}

// Has to run before new changes are fetched. A deleted monitor stays in the list for one round so
// that callers can be told of it, and goes here; the others lose their old flags, so that later
// non-zero flags stand for the new round alone.
void purge_deleted_monitors(dbp *data) {
  for (tk_monitor *monitor = data->monitor_head; monitor != nullptr;) {
    tk_monitor *next = monitor->next;
    if ((monitor->change_flags & 1) != 0) {
      unlink_monitor(data, monitor);
      monitor_free(monitor);
    } else {
      monitor->change_flags = 0;
    }
    monitor = next;
  }
}

// AFTER is the last new monitor this decoding has filed: the new monitors of one change go to
// the head of the list in the order the engine lists them (a frame's locals as declared).
uint16_t take_monitor_item(tk_connection *context, dbp *data, Wire_Reader &packet, uint32_t at,
                           tk_monitor *&after) {
  // Everything is decoded into a fresh record, and the list is touched only once the fixed fields,
  // the texts and the context have been read. An earlier failure therefore leaves the stored
  // monitors as they were.
  auto *monitor = static_cast<tk_monitor *>(std::calloc(1, sizeof(tk_monitor)));
  if (monitor == nullptr)
    return 1;
  monitor->id = packet.u16(at);
  const uint32_t root_at = packet.u32(at + 2);
  const uint32_t context_at = packet.u32(at + 6);
  const uint32_t statement_at = packet.u32(at + 10);
  const uint32_t expression_at = packet.u32(at + 14);
  monitor->thread = packet.u32(at + 18);
  monitor->word22 = packet.u16(at + 22);
  uint16_t state = packet.u16(at + 24);
  monitor->word26 = packet.u16(at + 26);
  // The wire field has 16 bits but only the low eight are kept: 0x0103 is stored as 0x03.
  monitor->type_flags = static_cast<uint8_t>(packet.u16(at + 28));
  monitor->context_word = packet.u32(at + 30);
  const uint32_t module_at = packet.u32(at + 34);
  const uint32_t part_at = packet.u32(at + 38);
  const uint32_t file_at = packet.u32(at + 42);
  // Until the record is filed nothing else refers to it, so each early exit has to free it.
  const auto fail = [&](uint16_t rc) {
    monitor_free(monitor);
    return rc;
  };
  // One test covers all the fixed fields above, and it comes before any of the offsets just read
  // is followed.
  if (!packet.ok())
    return fail(21);
  // Pairs each text offset with the field that will own the text. As with modules, a failure is 21
  // if the packet ran short and 1 if memory did.
  for (const auto &[offset, text] :
       {std::pair{statement_at, &monitor->statement},
        std::pair{expression_at, &monitor->expression}, std::pair{module_at, &monitor->module_name},
        std::pair{part_at, &monitor->part_name}, std::pair{file_at, &monitor->file_name}})
    if (!get_counted_text(packet, offset, text))
      return fail(packet.ok() ? 1 : 21);
  // Offset 0 means the monitor has no context, and the pointer then stays null. Otherwise the
  // whole location must fit in the packet before it is read, and its line number is converted from
  // the wire form.
  if (context_at != 0) {
    if (!packet.fits(context_at, TK_LOCATION_WIRE_SIZE))
      return fail(21);
    monitor->context = static_cast<tk_location *>(std::malloc(sizeof(tk_location)));
    if (monitor->context == nullptr)
      return fail(1);
    monitor->context->part = packet.u16(context_at);
    monitor->context->view = packet.u16(context_at + 2);
    monitor->context->line = tk_line_from_wire(packet.u32(context_at + 4));
    monitor->context->word = packet.u32(context_at + 8);
  }
  // A tree that fails keeps the nodes built so far; the monitor is filed.
  const uint16_t tree_rc =
      root_at != 0 ? decode_value_tree(context, packet, root_at, &monitor->root) : 0;
  // Worked example: state 0x9000 is deleted plus enabled. The deleted bit becomes bit 0, giving
  // 0x1001; the enabled field is set to 1, and the flags end as 0x0001. State 0x5000 leaves
  // 0x4000, and 0x1000 alone leaves 0, so that monitor is not listed as changed.
  if ((state & mon_deleted) != 0)
    state = uint16_t((state & ~mon_deleted) | 1);
  // The engine's 0x1000 is "enabled"; it is not reported as a change.
  monitor->enabled = (state & mon_enabled) != 0 ? 1 : 0;
  state &= uint16_t(~mon_enabled);
  monitor->change_flags = state;
  // An item also goes this way when the list is empty, as there is nothing to replace, but only
  // one with the new bit becomes AFTER.
  if ((state & mon_new) != 0 || data->monitor_head == nullptr) {
    // LINK is the very pointer that must lead to the new record, be it the head or the next field
    // of AFTER. With X in the list and A then B arriving as new, A is put before X and B between A
    // and X, which gives A, B, X.
    tk_monitor *&link = after != nullptr ? after->next : data->monitor_head;
    monitor->previous = after;
    monitor->next = link;
    if (link != nullptr)
      link->previous = monitor;
    link = monitor;
    if ((state & mon_new) != 0)
      after = monitor;
    return tree_rc;
  }
  tk_monitor *old = find_monitor(data, monitor->id);
  // A change for a monitor that is not listed is thrown away, but a failure in decoding its tree
  // is still returned.
  if (old == nullptr) {
    monitor_free(monitor);
    return tree_rc;
  }
  // The new record takes over the old one's neighbours, so a changed monitor keeps its position in
  // the list.
  monitor->next = old->next;
  monitor->previous = old->previous;
  if (old->previous != nullptr)
    old->previous->next = monitor;
  else
    data->monitor_head = monitor;
  if (old->next != nullptr)
    old->next->previous = monitor;
  // If the replaced record was the insertion point, the pointer must move to its successor before
  // the old one is freed; the next new item would otherwise be linked through released memory.
  if (after == old)
    after = monitor;
  monitor_free(old);
  return tree_rc;
}

// Copies VALUE byte by byte into a heap block and queues it, so T must be a plain structure. Text
// is carried only when T is tk_mon_block; for any other type it is ignored.
template <typename T>
uint16_t queue_block(int16_t handle, uint16_t token, uint32_t command, const T &value,
                     const char *text, const char *step) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  // Fixed part and text share one allocation, with a byte for the terminator. With no text, the
  // zeroes of the block and of the value leave an empty string in place.
  auto *block = static_cast<T *>(std::calloc(1, sizeof(T) + length + 1));
  if (block == nullptr)
    return tk_trace(context, 1, step);
  std::memcpy(block, &value, sizeof(T));
  // Has to be decided at compile time, because the other block types need not have a text member
  // and the copy would not compile for them.
  if constexpr (std::is_same_v<T, tk_mon_block>)
    if (length != 0)
      std::memcpy(block->text, text, length + 1);
  SendCommand(tk_debug_msgnum(), command, token, context, block);
  return 0;
}

// One block layout serves several commands. What FIRST means depends on the command: the start of
// a range, a representation number or a flag.
uint16_t queue_mon(int16_t handle, uint16_t token, uint32_t command, uint16_t monitor,
                   uint32_t node, uint32_t first, uint32_t count, const char *text,
                   const char *step) {
  tk_mon_block value{};
  value.monitor = monitor;
  value.node = node;
  value.first = first;
  value.count = count;
  return queue_block(handle, token, command, value, text, step);
}

// Common ending of the monitor requests: send, trace a transport failure under the caller's step
// name, and leave the reply to the standard handler.
uint16_t send_standard(tk_connection *context, const Wire_Writer &request, const char *step) {
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, step);
  return handle_standard_reply(context);
}

// The monitor checks of the accessors that answer 125 for a failed entry check.
uint16_t monitor_of(int16_t handle, uint16_t id, tk_monitor **monitor, tk_connection **context,
                    const char *step, bool own_code = false) {
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, context, &data))
    return own_code ? 125 : rc;
  *monitor = find_monitor(data, id);
  if (*monitor == nullptr)
    return tk_trace(*context, 209, step);
  return 0;
}

// Reads one field of a monitor through a small function. Where that field is a pointer, the caller
// gets the monitor's own memory, which goes when the monitor is replaced, purged or freed. On
// failure the output is left unwritten.
template <typename T, typename F>
uint16_t monitor_field(int16_t handle, uint16_t id, T *out, F field, const char *step,
                       bool own_code = false) {
  tk_connection *context;
  tk_monitor *monitor = nullptr;
  if (const uint16_t rc = monitor_of(handle, id, &monitor, &context, step, own_code))
    return rc;
  *out = field(*monitor);
  return 0;
}

// The node's value record, or the traced code: 99 without a node or a value.
uint16_t node_value(int16_t handle, const tk_tree_node *node, const tk_node_value **value,
                    tk_connection **context, const char *step) {
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, context, &data))
    return rc;
  if (node == nullptr || node->value == nullptr)
    return tk_trace(*context, 99, step);
  *value = node->value;
  return 0;
}

// Lighter than node_value: a node without a value record passes, which suits the accessors that
// need only its id, links or child count.
uint16_t node_check(int16_t handle, const tk_tree_node *node, tk_connection **context,
                    const char *step) {
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, context, &data))
    return rc;
  if (node == nullptr)
    return tk_trace(*context, 99, step);
  return 0;
}

} // namespace

// Builds the requests that consist of numbers only. The length follows from the code: 10 bytes for
// the monitor alone, 14 with a node, 16 with a node and a 16-bit representation, and 22 with a
// node, a first item and a count. A code not listed below sends just the monitor id.
uint16_t remote_mon_simple(tk_connection *context, uint32_t code, const tk_mon_block *block) {
  uint32_t length = 10;
  if (code == EPDC_MONDEREF)
    length = 14;
  else if (code == EPDC_GETSUBTREE || code == EPDC_DELSUBTREE)
    length = 22;
  else if (code == EPDC_MONSREPTYPE)
    length = 16;
  Wire_Writer request(code, length);
  request.put_u16(8, block->monitor);
  if (length > 10)
    request.put_u32(10, block->node);
  // From here on the length stands for the layout. A new code whose fields differ must not share a
  // length with one of these, or it would be written in the wrong form.
  if (length == 22) {
    request.put_u32(14, block->first);
    request.put_u32(18, block->count);
  } else if (length == 16) {
    // The representation travelled in the 32-bit FIRST field of the block and returns to 16 bits
    // here.
    request.put_u16(14, static_cast<uint16_t>(block->first));
  }
  return send_standard(context, request, "remote_mon_simple 1");
}

uint16_t remote_monsvalue(tk_connection *context, const tk_mon_block *block) {
  const std::string_view text = block->text;
  // The fixed part is 18 bytes, and a text adds a two-byte count plus its characters. Setting a
  // value to "42" makes 22 bytes, with the text starting at 18 and its offset stored at 14. An
  // empty value adds nothing.
  Wire_Writer request(EPDC_MONSVALUE, text.empty() ? 18 : 20 + uint32_t(text.size()));
  request.put_u16(8, block->monitor);
  request.put_u32(10, block->node);
  uint32_t position = 18;
  request.put_u32(14, request.put_counted_text(position, text));
  return send_standard(context, request, "remote_monsvalue 1");
}

// Opening and closing a frame's local variables share this layout and differ only in the code. The
// thread is at 8 and the 16-bit entry at 12, so the request ends at 14.
uint16_t remote_mon_local(tk_connection *context, uint32_t code, const tk_mon_local_block *block) {
  Wire_Writer request(code, 14);
  request.put_u32(8, block->thread);
  request.put_u16(12, block->entry);
  return send_standard(context, request, "remote_mon_local 1");
}

uint16_t remote_mongnext(tk_connection *context, dbp *data) {
  // Cleared before the engine is asked, so a failed fetch is not repeated by itself: later calls
  // work on the list as it stands until the bit is set again.
  data->changed_info_work &= ~uint32_t(EPDC_CHANGED_MONITORS);
  // Lives across all the items of this one fetch and starts empty each time. That is how the new
  // monitors of one change stay in order ahead of the older ones.
  tk_monitor *last_new = nullptr;
  return take_change_items(
      context, EPDC_LIST_MONITORS,
      [&](Wire_Reader &packet, uint32_t at) {
        return take_monitor_item(context, data, packet, at, last_new);
      },
      "remote_mongnext 1", true);
}

// Drops the monitors that belong to one thread, deleted or not. The successor is read first
// because the current record may be gone by the end of the loop body.
void monitors_item_free(dbp *data, uint32_t thread) {
  for (tk_monitor *monitor = data->monitor_head; monitor != nullptr;) {
    tk_monitor *next = monitor->next;
    if (monitor->thread == thread) {
      unlink_monitor(data, monitor);
      monitor_free(monitor);
    }
    monitor = next;
  }
}

// The whole list goes, so records are freed without being unlinked; the head is cleared at the end
// to match.
void expr_free(dbp *data) {
  for (tk_monitor *monitor = data->monitor_head; monitor != nullptr;) {
    tk_monitor *next = monitor->next;
    monitor_free(monitor);
    monitor = next;
  }
  data->monitor_head = nullptr;
}

extern "C" {

uint16_t dba_mon_open(int16_t handle, uint16_t token, const char *expression, uint32_t word4,
                      uint16_t part_id, uint32_t line, uint16_t view, uint32_t word7, uint8_t byte8,
                      uint32_t word9, uint8_t flag10, uint8_t flag11, const char *text1,
                      const char *text2, const char *text3) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  // The view is checked only when a part is given, as without one there is no source position to
  // refer to. It happens before anything is allocated, so a refusal has nothing to release.
  if (part_id != 0)
    if (const uint16_t rc = ptab_view_check(data, view))
      return tk_trace(context, rc, "dba_mon_open 1");
  const char *texts[4] = {expression, text1, text2, text3};
  size_t size = sizeof(tk_evalexpr_block);
  // The loop variable is a reference, so null texts are replaced by empty ones in the array itself
  // and the copy loop below sees the same strings that were measured. For the expression "i" and
  // no other texts, 2 + 1 + 1 + 1 = 5 bytes follow the structure.
  for (const char *&text : texts) {
    if (text == nullptr)
      text = "";
    size += std::strlen(text) + 1;
  }
  auto *block = static_cast<tk_evalexpr_block *>(std::calloc(1, size));
  if (block == nullptr)
    return tk_trace(context, 1, "dba_mon_open 2");
  block->word4 = word4;
  block->context.part = part_id;
  // Converted to the wire form already at this point, so the queued block holds it ready to send.
  block->context.line = tk_line_to_wire(line);
  block->context.view = view;
  block->word7 = word7;
  block->byte8 = byte8;
  block->word9 = word9;
  block->flag10 = flag10;
  block->flag11 = flag11;
  // The strings start directly behind the structure and the block points into itself. One free
  // releases it all, but copying only the structure would leave pointers into the original block.
  char *at = reinterpret_cast<char *>(block + 1);
  // Must list the fields in the same order as the texts above, since both arrays are walked with
  // one index.
  const char **slots[4] = {&block->expression, &block->texts[0], &block->texts[1],
                           &block->texts[2]};
  for (int i = 0; i < 4; ++i) {
    const size_t n = std::strlen(texts[i]) + 1;
    std::memcpy(at, texts[i], n);
    *slots[i] = at;
    at += n;
  }
  SendCommand(tk_debug_msgnum(), TKC_EVALEXPR, token, context, block);
  return 0;
}

uint16_t dba_mon_close(int16_t handle, uint16_t token, uint16_t monitor) {
  return queue_mon(handle, token, TKC_MONCLOSE, monitor, 0, 0, 0, nullptr, "dba_mon_close 1");
}

// The flag travels in the FIRST field of the shared block.
uint16_t dba_mon_set_enable(int16_t handle, uint16_t token, uint16_t monitor, uint8_t flag) {
  return queue_mon(handle, token, TKC_MON_ENABLE, monitor, 0, flag, 0, nullptr,
                   "dba_mon_set_enable 1");
}

// The node is optional here: a null pointer is sent as node id 0. The value text is copied into
// the block.
uint16_t dba_mon_set_value(int16_t handle, uint16_t token, uint16_t monitor,
                           const uint32_t *node_id, uint16_t word, const char *value) {
  return queue_mon(handle, token, TKC_MONSVALUE, monitor, node_id != nullptr ? *node_id : 0, word,
                   0, value, "dba_mon_set_value 1");
}

// The representation is carried in FIRST, from where remote_mon_simple writes it as a 16-bit
// field.
uint16_t dba_mon_set_node_rep_type(int16_t handle, uint16_t token, uint16_t monitor,
                                   uint32_t node_id, uint16_t representation) {
  return queue_mon(handle, token, TKC_MONSREPTYPE, monitor, node_id, representation, 0, nullptr,
                   "dba_mon_set_node_rep_type 1");
}

uint16_t dba_mon_deref(int16_t handle, uint16_t token, uint16_t monitor, uint32_t node_id,
                       const char *text, uint8_t flag) {
  return queue_mon(handle, token, TKC_MONDEREF, monitor, node_id, flag, 0, text, "dba_mon_deref 1");
}

// Unlike the calls above, this one uses FIRST and COUNT for what they are called: the range of
// items wanted below the node. The result arrives later as a monitor change, not through this
// call.
uint16_t dba_mon_get_subtree_items(int16_t handle, uint16_t token, uint16_t monitor,
                                   uint32_t node_id, uint32_t first, uint32_t count) {
  return queue_mon(handle, token, TKC_GETSUBTREE, monitor, node_id, first, count, nullptr,
                   "dba_mon_get_subtree_items 1");
}

uint16_t dba_mon_delete_subtree_items(int16_t handle, uint16_t token, uint16_t monitor,
                                      uint32_t node_id, uint32_t first, uint32_t count) {
  return queue_mon(handle, token, TKC_DELSUBTREE, monitor, node_id, first, count, nullptr,
                   "dba_mon_delete_subtree_items 1");
}

// Names the variables by thread and stack entry, not by a monitor id, and so uses a block type of
// its own without text.
uint16_t dba_mon_open_local_var(int16_t handle, uint16_t token, uint32_t thread, uint16_t entry) {
  return queue_block(handle, token, TKC_MONOPENLV, tk_mon_local_block{thread, entry}, nullptr,
                     "dba_mon_open_local_var 1");
}

uint16_t dba_mon_close_local_var(int16_t handle, uint16_t token, uint32_t thread, uint16_t entry) {
  return queue_block(handle, token, TKC_MONCLOSELV, tk_mon_local_block{thread, entry}, nullptr,
                     "dba_mon_close_local_var 1");
}

// Pass 0 to begin and then the id last returned, until 0 comes back. Monitors with zero change
// flags are passed over.
uint16_t dbs_mon_get_next_changed(int16_t handle, uint16_t monitor, uint16_t *next,
                                  uint16_t *flags) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  // The refresh depends only on the changed bit, so it can also happen in the middle of a walk.
  // Purging comes first because it clears the flags that the fetch is about to set.
  if ((data->changed_info_work & EPDC_CHANGED_MONITORS) != 0) {
    purge_deleted_monitors(data);
    if (const uint16_t rc = remote_mongnext(context, data))
      return tk_trace(context, rc, "dbs_mon_get_next_changed 1");
  }
  tk_monitor *from = data->monitor_head;
  if (monitor != 0) {
    tk_monitor *at = find_monitor(data, monitor);
    // An id that is not in the list is an error here, also when the refresh just above has purged
    // it. The module walker instead answers such an id with 0 and success.
    if (at == nullptr)
      return tk_trace(context, 209, "dbs_mon_get_next_changed 2");
    from = at->next;
  }
  *next = 0;
  *flags = 0;
  for (; from != nullptr; from = from->next)
    if (from->change_flags != 0) {
      *next = from->id;
      *flags = from->change_flags;
      break;
    }
  return 0;
}

// Lends the root of the value tree, or null if the monitor has none. The node accessors below take
// pointers reached from here, and those are good only as long as the monitor's record.
uint16_t dbs_mon_get_root(int16_t handle, uint16_t monitor, tk_tree_node **root) {
  return monitor_field(
      handle, monitor, root, [](const tk_monitor &m) { return m.root; }, "dbs_mon_get_root 1");
}

uint16_t dbs_mon_get_expression(int16_t handle, uint16_t monitor, const char **text) {
  return monitor_field(
      handle, monitor, text, [](const tk_monitor &m) { return m.expression; },
      "dbs_mon_get_expression 1");
}

uint16_t dbs_mon_get_moduleName(int16_t handle, uint16_t monitor, const char **text) {
  return monitor_field(
      handle, monitor, text, [](const tk_monitor &m) { return m.module_name; },
      "dbs_mon_get_moduleName 1");
}

uint16_t dbs_mon_get_partName(int16_t handle, uint16_t monitor, const char **text) {
  return monitor_field(
      handle, monitor, text, [](const tk_monitor &m) { return m.part_name; },
      "dbs_mon_get_partName 1");
}

uint16_t dbs_mon_get_fileName(int16_t handle, uint16_t monitor, const char **text) {
  return monitor_field(
      handle, monitor, text, [](const tk_monitor &m) { return m.file_name; },
      "dbs_mon_get_fileName 1");
}

uint16_t dbs_mon_get_stmt_num(int16_t handle, uint16_t monitor, const char **text) {
  return monitor_field(
      handle, monitor, text, [](const tk_monitor &m) { return m.statement; },
      "dbs_mon_get_stmt_num 1");
}

// Unlike the text accessors, this one answers 125 when the handle check fails, whatever code the
// check gave.
uint16_t dbs_mon_get_enable(int16_t handle, uint16_t monitor, uint8_t *enabled) {
  return monitor_field(
      handle, monitor, enabled, [](const tk_monitor &m) { return m.enabled; },
      "dbs_mon_get_enable 1", true);
}

uint16_t dbs_mon_get_type_flags(int16_t handle, uint16_t monitor, uint8_t *flags) {
  return monitor_field(
      handle, monitor, flags, [](const tk_monitor &m) { return m.type_flags; },
      "dbs_mon_get_type_flags 1");
}

// The location is null for a monitor that came without a context, and the call still succeeds. A
// failed handle check gives 125.
uint16_t dbs_mon_get_context(int16_t handle, uint16_t monitor, uint32_t *thread,
                             tk_location **where, uint32_t *word) {
  tk_connection *context;
  tk_monitor *m = nullptr;
  if (const uint16_t rc = monitor_of(handle, monitor, &m, &context, "dbs_mon_get_context 1", true))
    return rc;
  *thread = m->thread;
  *where = m->context;
  *word = m->context_word;
  return 0;
}

uint16_t dbs_mon_get_tree_node_id(int16_t handle, const tk_tree_node *node, uint32_t *id) {
  tk_connection *context;
  if (const uint16_t rc = node_check(handle, node, &context, "dbs_mon_get_tree_node_id 1"))
    return rc;
  *id = node->id;
  return 0;
}

// A node without a value record is reported as kind 0 with success, where the value accessors
// answer 99.
uint16_t dbs_mon_get_node_kind(int16_t handle, const tk_tree_node *node, uint8_t *kind) {
  tk_connection *context;
  if (const uint16_t rc = node_check(handle, node, &context, "dbs_mon_get_node_kind 1"))
    return rc;
  *kind = node->value != nullptr ? static_cast<uint8_t>(node->value->kind) : 0;
  return 0;
}

uint16_t dbs_mon_get_child_count(int16_t handle, const tk_tree_node *node, int32_t *count) {
  tk_connection *context;
  if (const uint16_t rc = node_check(handle, node, &context, "dbs_mon_get_child_count 1"))
    return rc;
  *count = node->child_count;
  return 0;
}

uint16_t dbs_mon_get_nth_child(int16_t handle, const tk_tree_node *node, uint16_t n,
                               tk_tree_node **child) {
  tk_connection *context;
  if (const uint16_t rc = node_check(handle, node, &context, "dbs_mon_get_nth_child 1"))
    return rc;
  const int32_t count = node->child_count;
  // Children are counted from 1, so 0 is refused along with anything beyond the count.
  if (n == 0 || n > count)
    return tk_trace(context, 215, "dbs_mon_get_nth_child 2");
  // From the nearer end; fewer children than the count end the walk.
  tk_tree_node *at;
  // With five children, the fourth is reached from the last by one step back and the second from
  // the first by one step forward.
  if (n > count / 2) {
    at = node->last;
    for (int32_t i = count - n; at != nullptr && i > 0; --i)
      at = at->previous;
  } else {
    at = node->first;
    for (int32_t i = n - 1; at != nullptr && i > 0; --i)
      at = at->next;
  }
  // The stored count and the actual chain may differ, so running off the chain gives the same 215
  // as a bad number.
  if (at == nullptr)
    return tk_trace(context, 215, "dbs_mon_get_nth_child 3");
  *child = at;
  return 0;
}

// Looks for the item number stored in the child, not for its position, so a child numbered 10 is
// found even if it is first in the chain. Without a match the answer is 208.
uint16_t dbs_mon_get_nth_item(int16_t handle, const tk_tree_node *node, uint16_t item,
                              tk_tree_node **child) {
  tk_connection *context;
  if (const uint16_t rc = node_check(handle, node, &context, "dbs_mon_get_nth_item 1"))
    return rc;
  for (tk_tree_node *at = node->first; at != nullptr; at = at->next)
    if (at->item_number == item) {
      *child = at;
      return 0;
    }
  return tk_trace(context, 208, "dbs_mon_get_nth_item 2");
}

// Steps from a node to a neighbour: 0 parent, 1 next, 2 previous, 3 first child, 4 last child.
// Where there is none, null is stored and the call succeeds; only an unknown direction is an
// error, 214.
uint16_t dbs_mon_get_next_node(int16_t handle, const tk_tree_node *node, uint16_t direction,
                               tk_tree_node **next) {
  tk_connection *context;
  if (const uint16_t rc = node_check(handle, node, &context, "dbs_mon_get_next_node 1"))
    return rc;
  switch (direction) {
  case 0:
    *next = node->parent;
    return 0;
  case 1:
    *next = node->next;
    return 0;
  case 2:
    *next = node->previous;
    return 0;
  case 3:
    *next = node->first;
    return 0;
  case 4:
    *next = node->last;
    return 0;
  default:
    return tk_trace(context, 214, "dbs_mon_get_next_node 2");
  }
}

uint16_t dbs_mon_get_node_name(int16_t handle, const tk_tree_node *node, const char **name) {
  tk_connection *context;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc = node_value(handle, node, &v, &context, "dbs_mon_get_node_name 1"))
    return rc;
  // The five kinds these accessors know. Any other kind is answered like a missing value, with 99.
  if (v->kind != 3 && v->kind != 4 && v->kind != 5 && v->kind != 8 && v->kind != 11)
    return tk_trace(context, 99, "dbs_mon_get_node_name 2");
  *name = tk_shared_text(v->name);
  return 0;
}

// Only kinds 3 and 8 have a value text. Kinds 4, 5 and 11 hold items instead and get 211, which
// tells a caller to look at the children, while an unknown kind gets 99.
uint16_t dbs_mon_get_value(int16_t handle, const tk_tree_node *node, const char **value) {
  tk_connection *context;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc = node_value(handle, node, &v, &context, "dbs_mon_get_value 1"))
    return rc;
  if (v->kind == 4 || v->kind == 5 || v->kind == 11)
    return tk_trace(context, 211, "dbs_mon_get_value 2");
  if (v->kind != 3 && v->kind != 8)
    return tk_trace(context, 99, "dbs_mon_get_value 3");
  *value = tk_shared_text(v->value);
  return 0;
}

uint16_t dbs_mon_get_value_and_rep(int16_t handle, const tk_tree_node *node, const char **value,
                                   uint32_t *representation) {
  // Success here already shows that the node and its value record exist, so the representation can
  // be read without a second check.
  if (const uint16_t rc = dbs_mon_get_value(handle, node, value))
    return rc;
  *representation = node->value->representation;
  return 0;
}

// Kinds 3 and 8 have no items and report 0 as a normal result. For 4, 5 and 11 the number comes
// from the value record, not from the node's own child count.
uint16_t dbs_mon_get_item_count(int16_t handle, const tk_tree_node *node, uint32_t *count) {
  tk_connection *context;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc = node_value(handle, node, &v, &context, "dbs_mon_get_item_count 1"))
    return rc;
  switch (v->kind) {
  case 3:
  case 8:
    *count = 0;
    return 0;
  case 4:
  case 5:
  case 11:
    *count = v->count;
    return 0;
  default:
    return tk_trace(context, 99, "dbs_mon_get_item_count 2");
  }
}

uint16_t dbs_mon_get_class_attr(int16_t handle, const tk_tree_node *node, uint8_t *attribute) {
  tk_connection *context;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc = node_value(handle, node, &v, &context, "dbs_mon_get_class_attr 1"))
    return rc;
  // Kind 11 alone carries this attribute. The other known kinds answer 210 and unknown ones 99, so
  // a caller can tell "not applicable" from "not usable".
  if (v->kind == 11) {
    *attribute = v->byte1;
    return 0;
  }
  if (v->kind == 3 || v->kind == 4 || v->kind == 5 || v->kind == 8)
    return tk_trace(context, 210, "dbs_mon_get_class_attr 2");
  return tk_trace(context, 99, "dbs_mon_get_class_attr 3");
}

// Arrays are described one dimension at a time, so the answer for kind 5 is fixed at 1 and any
// other kind gets 212. The extent and lower-bound calls accept the same single dimension.
uint16_t dbs_mon_get_array_dims(int16_t handle, const tk_tree_node *node, uint32_t *dimensions) {
  tk_connection *context;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc = node_value(handle, node, &v, &context, "dbs_mon_get_array_dims 1"))
    return rc;
  if (v->kind != 5)
    return tk_trace(context, 212, "dbs_mon_get_array_dims 2");
  *dimensions = 1;
  return 0;
}

uint16_t dbs_mon_get_dim_extent(int16_t handle, const tk_tree_node *node, uint32_t dimension,
                                uint32_t *extent) {
  tk_connection *context;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc = node_value(handle, node, &v, &context, "dbs_mon_get_dim_extent 1"))
    return rc;
  if (v->kind != 5)
    return tk_trace(context, 212, "dbs_mon_get_dim_extent 2");
  // Dimensions are numbered from 1 and there is only one, so 0 and 2 both give 213.
  if (dimension != 1)
    return tk_trace(context, 213, "dbs_mon_get_dim_extent 3");
  *extent = v->count;
  return 0;
}

uint16_t dbs_mon_get_dim_lbound(int16_t handle, const tk_tree_node *node, uint32_t dimension,
                                uint32_t *lower_bound) {
  tk_connection *context;
  const tk_node_value *v = nullptr;
  if (const uint16_t rc = node_value(handle, node, &v, &context, "dbs_mon_get_dim_lbound 1"))
    return rc;
  if (v->kind != 5)
    return tk_trace(context, 212, "dbs_mon_get_dim_lbound 2");
  // Same rule as for the extent, so a caller can use one dimension number for both calls.
  if (dimension != 1)
    return tk_trace(context, 213, "dbs_mon_get_dim_lbound 3");
  *lower_bound = v->lower_bound;
  return 0;
}

uint16_t dbs_mon_get_rep_type_info(int16_t handle, uint16_t monitor, const tk_tree_node *node,
                                   const uint16_t **representations, uint16_t *count,
                                   const char **type_name, uint16_t *current) {
  tk_connection *context;
  tk_monitor *m = nullptr;
  if (const uint16_t rc =
          monitor_of(handle, monitor, &m, &context, "dbs_mon_get_rep_type_info 1", true))
    return rc;
  // The node is searched for by address in this monitor's tree and is read only after it has been
  // met there, so a pointer that belongs to another monitor is never followed.
  for (tk_tree_node *at = m->root; at != nullptr; at = next_node_preorder(at)) {
    if (at != node)
      continue;
    const tk_node_value *v = at->value;
    if (v == nullptr)
      return tk_trace(context, 99, "dbs_mon_get_rep_type_info 2");
    // Kinds 4 and 11 have no representation of their own and answer 211. Kind 5 is accepted,
    // although dbs_mon_get_value refuses it.
    if (v->kind == 4 || v->kind == 11)
      return tk_trace(context, 211, "dbs_mon_get_rep_type_info 3");
    if (v->kind != 3 && v->kind != 5 && v->kind != 8)
      return tk_trace(context, 99, "dbs_mon_get_rep_type_info 4");
    *representations = v->reps;
    *count = v->rep_count;
    *type_name = tk_shared_text(v->type_name);
    *current = v->representation;
    return 0;
  }
  return 0;
}
}
