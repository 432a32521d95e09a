// Breakpoints: the set, replace, enable, disable and clear requests, the two
// breakpoint settings, and the cache that the breakpoint change packets keep.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

// The command block of dba_bkpt_set and dba_bkpt_replace; the texts the
// attributes point at are copied after it.
struct tk_bkpt_set_block {
  // Sent with the request; a nonzero value ties the breakpoint to that thread, as stands_at later
  // reads it.
  uint32_t thread;
  // 0 asks for a new breakpoint (operation 1), any other id for the replacement of that breakpoint
  // (operation 3).
  uint32_t replace_id;
  tk_location location; // the line already plus 1
  // The text pointers lead into the same allocation, so the texts live exactly as long as the
  // block.
  bkpt_attributes attributes;
};

namespace {

// These bits come from the state word at offset 4 of a change item. take_item tests deleted, then
// new, then changed, and the first one set decides.
constexpr uint16_t state_deleted = 0x8000;
constexpr uint16_t state_new = 0x4000;
// Does not steer take_item; bkpt_table_insert turns it into the enabled attribute.
constexpr uint16_t state_disabled = 0x1000;
constexpr uint16_t state_changed = 0x0800;
// An item whose state word names no change: taking-in stops there.
constexpr uint16_t stop_taking_in = 0xFFFF;
// Size of a change item before its locations. The location count is the last field of it, at
// offset 82, and 12 bytes follow for each location.
constexpr uint32_t item_fixed = 84;

// Turns a null text into an empty one, so that measuring and writing need no null test of their
// own.
std::string_view view_of(const char *text) { return text != nullptr ? text : ""; }

// Bytes a text adds to a request: its length plus 2, or nothing when it is null or empty. "abc"
// takes 5.
uint32_t room(const char *text) {
  const size_t n = view_of(text).size();
  return n == 0 ? 0 : uint32_t(n) + 2;
}

// Texts that were not filled are null from calloc, and free accepts null, so this also works on a
// record given up halfway through decoding.
void free_attribute_texts(bkpt_attributes &a) {
  for (char *text : {a.text1, a.text2, a.text3, a.text4, a.text5, a.text6, a.text7, a.text8,
                     a.text9, a.expression, a.text10})
    std::free(text);
}

// The locations were allocated together with the record and go with it; they must not be freed on
// their own.
void record_free(bkpt_entry *entry) {
  free_attribute_texts(entry->attributes);
  std::free(entry);
}

// Walks the list from the head, where the latest insertion stands; null when the id is not held.
bkpt_entry *find(dbp *data, uint32_t id) {
  for (bkpt_entry *entry = data->bkpt_head; entry != nullptr; entry = entry->next)
    if (entry->id == id)
      return entry;
  return nullptr;
}

// Compares field by field because the struct has padding between its 16-bit and 32-bit members,
// which a memcmp would compare too.
bool same_location(const tk_location &a, const tk_location &b) {
  return a.part == b.part && a.line == b.line && a.view == b.view && a.word == b.word;
}

// A record with thread 0 matches whatever thread is asked for; otherwise the threads must be
// equal. One location equal in all four fields is then enough.
bool stands_at(const bkpt_entry *entry, uint32_t thread, const tk_location &location) {
  if (entry->thread != 0 && entry->thread != thread)
    return false;
  // Counts down to 1 and uses i - 1, so the unsigned index does not wrap, and a count of 0 skips
  // the loop.
  for (uint16_t i = entry->location_count; i > 0; --i)
    if (same_location(entry->locations[i - 1], location))
      return true;
  return false;
}

// Each flag bit switches on one test and all the chosen tests must pass: 1 part, 2 view, 4 type, 8
// thread, 0x10 enabled. Flags 0x0C ask for type and thread together; flags 0 let every record
// through. The thread is compared exactly here, so 0 is no wildcard as it is in stands_at.
bool filter_match(const bkpt_filter &filter, const bkpt_entry *entry) {
  const uint16_t flags = filter.flags;
  // A breakpoint without locations has no part to compare.
  if ((flags & 1) != 0 && (entry->location_count == 0 || entry->locations[0].part != filter.part))
    return false;
  if ((flags & 4) != 0 && entry->attributes.type != filter.type)
    return false;
  if ((flags & 8) != 0 && entry->thread != filter.thread)
    return false;
  if ((flags & 0x10) != 0 && entry->attributes.enabled != filter.enabled)
    return false;
  // The part test looks at the first location alone, but for the view any location of the record
  // will do.
  if ((flags & 2) != 0) {
    bool found = false;
    for (uint16_t i = 0; i < entry->location_count && !found; ++i)
      found = entry->locations[i].view == filter.view;
    if (!found)
      return false;
  }
  return true;
}

// Reads 12 bytes without testing them; callers look at packet.ok() once their reads are done.
tk_location wire_location(Wire_Reader &packet, uint32_t at) {
  tk_location location{};
  location.part = packet.u16(at);
  location.view = packet.u16(at + 2);
  location.line = tk_line_from_wire(packet.u32(at + 4));
  location.word = packet.u32(at + 8);
  return location;
}

// Unlinks and frees the record of ID. Pointers that the query calls handed out into this record
// are dead afterwards.
uint16_t bkpt_table_delete(tk_connection *context, dbp *data, uint32_t id) {
  // LINK is the address of the pointer that leads to the record, so removing the head and removing
  // a later record are the same assignment.
  for (bkpt_entry **link = &data->bkpt_head; *link != nullptr; link = &(*link)->next) {
    bkpt_entry *entry = *link;
    if (entry->id != id)
      continue;
    *link = entry->next;
    // A walk of dbs_bkpt_get_next goes on with the record after it.
    if (data->bkpt_cursor == entry)
      data->bkpt_cursor = entry->next;
    record_free(entry);
    return 0;
  }
  // An id that is not held is an error, which take_item passes on and which ends a replacement
  // before its insertion.
  return tk_trace(context, 300, "bkpt_table_delete 1");
}

// Decodes the change item at AT into a new record and links it only when everything was read.
// Until then each failure frees the record and leaves the list as it was. It does not look for an
// older record with the same id; take_item deletes that one first for a changed item.
uint16_t bkpt_table_insert(tk_connection *context, dbp *data, Wire_Reader &packet, uint32_t at) {
  const uint16_t count = packet.u16(at + 82);
  // The sum is formed in 64 bits so that it cannot wrap. With 3 locations the item needs 84 + 36 =
  // 120 bytes.
  if (!packet.ok() || !packet.fits(uint64_t(at) + item_fixed, uint64_t(count) * 12))
    return tk_trace(context, 21, "bkpt_table_insert 1");
  // One zeroed block holds the record and its locations. The zeroes matter: record_free relies on
  // null texts when a later step fails.
  auto *entry = static_cast<bkpt_entry *>(
      std::calloc(1, sizeof(bkpt_entry) + size_t(count) * sizeof(tk_location)));
  if (entry == nullptr)
    return tk_trace(context, 1, "bkpt_table_insert 2");
  entry->locations = reinterpret_cast<tk_location *>(entry + 1);
  entry->location_count = count;
  entry->id = packet.u32(at);
  bkpt_attributes &a = entry->attributes;
  const uint16_t state = packet.u16(at + 4);
  const uint16_t type = packet.u16(at + 6);
  // Types 0 to 8, 10 and 11 are kept; 9 and anything above 11 is stored as 0. The raw type is
  // still used below for the expression.
  a.type = type <= 11 && type != 9 ? uint8_t(type) : 0;
  // The bit has the opposite sense of the attribute: state 0x5000 is a new breakpoint with enabled
  // 0.
  a.enabled = (state & state_disabled) != 0 ? 0 : 1;
  const uint16_t status = packet.u16(at + 12);
  static constexpr uint16_t status_bits[] = {0x4000, 0x2000, 0x1000, 0x800, 0x400};
  static constexpr uint8_t status_values[] = {1, 2, 4, 3, 5};
  // There is no break, so the last matching bit in the table wins: status 0x4400 first gives 1 and
  // then 5, and 5 stays. Without any of these bits the status remains 0.
  for (int i = 0; i < 5; ++i)
    if ((status & status_bits[i]) != 0)
      a.status = status_values[i];
  // The three words stand on the wire in the order word2, word3, word1, the same order and offsets
  // that remote_bkpt_set writes.
  a.word2 = packet.u32(at + 14);
  a.word3 = packet.u32(at + 18);
  a.word1 = packet.u32(at + 22);
  a.watch = packet.u32(at + 46);
  a.address = packet.u32(at + 54);
  entry->thread = packet.u32(at + 70);
  // Offset of an expression record, 0 for none. The offset of the text is the second word of that
  // record, as in the one remote_bkpt_set builds. Type 7 is not read this way and gets no
  // expression.
  const uint32_t expression_record = packet.u32(at + 42);
  uint32_t expression_text = 0;
  if (type != 7 && expression_record != 0) {
    // Follows an offset taken from the packet, so the reader is tested at once, before the result
    // is used as an offset itself.
    expression_text = packet.u32(expression_record + 4);
    if (!packet.ok()) {
      record_free(entry);
      return tk_trace(context, 21, "bkpt_table_insert 3");
    }
  }
  // Pairs each text's offset with the attribute that receives it. The offsets do not follow the
  // numbering of the attributes. text5 and text10 are not part of a change item and stay null.
  const struct {
    uint32_t offset;
    char **text;
  } texts[] = {{packet.u32(at + 8), &a.text1},  {packet.u32(at + 78), &a.text2},
               {packet.u32(at + 26), &a.text3}, {packet.u32(at + 50), &a.text4},
               {packet.u32(at + 74), &a.text6}, {packet.u32(at + 30), &a.text7},
               {packet.u32(at + 34), &a.text8}, {packet.u32(at + 38), &a.text9},
               {expression_text, &a.expression}};
  for (const auto &text : texts)
    if (!get_counted_text(packet, text.offset, text.text)) {
      // A reader that is still good means that the copy could not be allocated (1); otherwise the
      // text ran past the packet (21).
      const uint16_t rc = packet.ok() ? 1 : 21;
      record_free(entry);
      return tk_trace(context, rc, "bkpt_table_insert 4");
    }
  entry->expression_location = wire_location(packet, at + 58);
  // The expression's line is always one less: a wire 0 gives 0xFFFFFFFF.
  entry->expression_location.line = packet.u32(at + 62) - 1;
  // Location 2, for example, is read at AT + 84 + 24.
  for (uint16_t i = 0; i < count; ++i)
    entry->locations[i] = wire_location(packet, at + item_fixed + 12 * i);
  // Covers the plain field reads above, which were not tested one by one. The record is not linked
  // yet, so freeing it is enough.
  if (!packet.ok()) {
    record_free(entry);
    return tk_trace(context, 21, "bkpt_table_insert 5");
  }
  // The newest record goes to the head, which also moves a replaced breakpoint there. A walk
  // already under way does not meet it until it starts over.
  entry->next = data->bkpt_head;
  data->bkpt_head = entry;
  return 0;
}

// Adds one change and keeps the list closed by an entry with id 0, which is how
// dbs_bkpt_get_next_changed finds the end.
bool append_change(dbp *data, uint32_t &used, uint32_t id, uint16_t state) {
  // Room for the new entry and the closing one: with USED 2 the list grows to 4 entries, the
  // change at index 2 and the end at 3. For the first change the list is null and realloc
  // allocates it.
  auto *list = static_cast<bkpt_change *>(
      std::realloc(data->bkpt_changes, (size_t(used) + 2) * sizeof(bkpt_change)));
  // A failed realloc leaves the old block valid, so the list keeps its earlier entries and its end
  // mark.
  if (list == nullptr)
    return false;
  list[used] = {id, state};
  list[used + 1] = {0, 0};
  data->bkpt_changes = list;
  ++used;
  return true;
}

// Applies one change item to the cache. Any nonzero result other than stop_taking_in is an error
// for remote_bkpt_update to return.
uint16_t take_item(tk_connection *context, dbp *data, uint32_t &used, Wire_Reader &packet,
                   uint32_t at) {
  const uint32_t id = packet.u32(at);
  const uint16_t state = packet.u16(at + 4);
  if (!packet.ok())
    return 21;
  // The change is noted before the table is touched, so the id is listed even if the step below
  // fails or the item names no change.
  if (!append_change(data, used, id, state))
    return 1;
  if ((state & state_deleted) != 0)
    return bkpt_table_delete(context, data, id);
  if ((state & state_new) != 0)
    return bkpt_table_insert(context, data, packet, at);
  // A change is a full replacement: the item carries the whole breakpoint, so the old record is
  // dropped and a new one decoded. Attribute and location pointers obtained earlier for this id no
  // longer hold.
  if ((state & state_changed) != 0) {
    if (const uint16_t rc = bkpt_table_delete(context, data, id))
      return rc;
    return bkpt_table_insert(context, data, packet, at);
  }
  return stop_taking_in;
}

// Copies a set or replace request into one block for the command thread, which runs later, when
// the caller's texts may be gone. remote_bkpt_set works from that block.
uint16_t queue_set(int16_t handle, uint16_t token, uint32_t id, uint32_t thread,
                   tk_location location, const bkpt_attributes &attributes, const char *step) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const bkpt_attributes &a = attributes;
  // SOURCES and TARGETS must name the same fields in the same order, since the copy loop pairs
  // them by index. A text added to one list alone would land in the wrong attribute.
  const char *const *sources[] = {&a.text2, &a.text3, &a.text5,      &a.text7,
                                  &a.text8, &a.text9, &a.expression, &a.text10};
  // Must count the same texts, with their terminating zeroes, that the loop below copies, or the
  // copy would run past the block.
  size_t size = sizeof(tk_bkpt_set_block);
  for (const char *const *text : sources)
    if (*text != nullptr)
      size += std::strlen(*text) + 1;
  auto *block = static_cast<tk_bkpt_set_block *>(std::calloc(1, size));
  if (block == nullptr)
    return tk_trace(context, 1, step);
  block->thread = thread;
  block->replace_id = id;
  block->location = location;
  block->location.line = tk_line_to_wire(location.line);
  // This still copies the caller's text pointers; each of them is then cleared or redirected into
  // the block.
  block->attributes = attributes;
  bkpt_attributes &copy = block->attributes;
  // Only the texts the requests carry go to the command thread.
  copy.text1 = copy.text4 = copy.text6 = nullptr;
  char **targets[] = {&copy.text2, &copy.text3, &copy.text5,      &copy.text7,
                      &copy.text8, &copy.text9, &copy.expression, &copy.text10};
  // The first text starts right after the struct. With texts "ab" and "x" the second one starts 3
  // bytes further on.
  char *at = reinterpret_cast<char *>(block + 1);
  for (size_t i = 0; i < std::size(targets); ++i) {
    if (*sources[i] == nullptr) {
      *targets[i] = nullptr;
      continue;
    }
    const size_t n = std::strlen(*sources[i]) + 1;
    std::memcpy(at, *sources[i], n);
    *targets[i] = at;
    at += n;
  }
  if (const uint16_t rc = SendCommand(tk_debug_msgnum(), TKC_BKPT_SET, token, context, block))
    return tk_trace(context, rc, step);
  return 0;
}

// The reply of a set, clear or enable request: the standard steps, with the
// duplicate id of a set request.
uint16_t bkpt_reply(tk_connection *context, dbp *data, bool set, const char *step) {
  // Common end of the set, clear and enable requests. RC holds a failure of the exchange itself,
  // MAPPED the result carried by a well-formed reply.
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, step))
    return rc;
  if (set) {
    // Kept until dbs_bkpt_get_dup_id fetches it. A reply too short for this word stores 0, so that
    // no id of an earlier request remains.
    const uint32_t duplicate = reply.u32(24);
    data->bkpt_dup_id = reply.ok() ? duplicate : 0;
  }
  // The changes are taken in even when MAPPED is an error, and an error from taking them in is
  // returned instead of MAPPED.
  if (data->changed_info != 0)
    if (const uint16_t r = process_changed_info_bits(context))
      return tk_trace(context, r, step);
  return mapped;
}

// Sends both breakpoint settings in one word, so changing one of them also sends the other's
// stored value. SET_FLAG is 1 for the dba_ calls and 0 for the dbd_ calls; changed information is
// processed only for 1.
uint16_t bkpt_autoset_send(tk_connection *context, dbp *data, uint8_t set_flag) {
  // The bits say that a setting is off: both settings 0 give 0x28000000, both nonzero give 0.
  uint32_t word = 0;
  if (data->auto_entry_bkpt == 0)
    word |= 0x20000000u;
  if (data->deferred_bkpt == 0)
    word |= 0x08000000u;
  Wire_Writer request(EPDC_BKPT_SETTINGS, 12);
  request.put_u32(8, word);
  if (const uint16_t rc = exchange(context, request, "bkpt_autoset_send 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, set_flag == 1, mapped, rc, "bkpt_autoset_send 2"))
    return rc;
  // Unlike bkpt_reply, an error in the reply returns before any changed information is processed.
  if (mapped != 0)
    return mapped;
  if (set_flag == 1 && data->changed_info != 0)
    if (const uint16_t r = process_changed_info_bits(context))
      return tk_trace(context, r, "bkpt_autoset_send 3");
  return 0;
}

// Places TEXT as a counted text at POSITION and writes its offset at SLOT.
void put_text(Wire_Writer &request, uint32_t slot, uint32_t &position, const char *text) {
  // POSITION is passed on by reference and the callers rely on it to place the next text behind
  // this one.
  request.put_u32(slot, request.put_counted_text(position, view_of(text)));
}

} // namespace

// Builds one of two request forms from the block. Types 5 and 6 use EPDC_BKPT_SET2, types 0, 1, 2,
// 3 and 11 use EPDC_BKPT_SET, and others are refused with 300. The two forms share the fields up
// to offset 41 and differ after that.
uint16_t remote_bkpt_set(tk_connection *context, const tk_bkpt_set_block *block) {
  const bkpt_attributes &a = block->attributes;
  const uint8_t type = a.type;
  const bool set2 = type == 5 || type == 6;
  if (!set2 && type != 0 && type != 1 && type != 2 && type != 3 && type != 11)
    return tk_trace(context, 300, "remote_bkpt_set 1");
  // queue_set has already added 1, so the line is written as it stands; converting it again would
  // move the breakpoint by one line.
  const tk_location &where = block->location; // line counted from 1
  const uint16_t operation = block->replace_id != 0 ? 3 : 1;
  // A disabled breakpoint with status 1 starts with 0xC000; the form for the other types may add
  // 0x2000.
  uint16_t flags = 0;
  if (a.enabled == 0)
    flags |= 0x8000;
  if (a.status == 1)
    flags |= 0x4000;
  // Both forms have 74 fixed bytes with the texts after them. The full length must be known before
  // the writer is made, so the texts are measured first and must be the same ones that are placed
  // later.
  uint32_t total = 74;
  if (set2) {
    for (const char *text : {a.text3, a.text7, a.text8, a.text9, a.text5})
      total += room(text);
    Wire_Writer request(EPDC_BKPT_SET2, total);
    request.put_u16(8, operation);
    request.put_u16(10, type);
    request.put_u16(12, flags);
    request.put_u32(14, a.word2);
    request.put_u32(18, a.word3);
    request.put_u32(22, a.word1);
    uint32_t position = 74;
    put_text(request, 26, position, a.text3);
    put_text(request, 30, position, a.text7);
    put_text(request, 34, position, a.text8);
    put_text(request, 38, position, a.text9);
    put_text(request, 70, position, a.text5);
    // The watch word and the location are written for type 6 alone; type 5 is described by its
    // texts.
    if (type == 6) {
      request.put_u32(46, a.watch);
      request.put_u16(50, where.part);
      request.put_u16(52, where.view);
      request.put_u32(54, where.line);
      request.put_u32(58, where.word);
    }
    // The thread and the replaced id stand at 62 and 66 here, but at 46 and 50 in the other form.
    request.put_u32(62, block->thread);
    request.put_u32(66, block->replace_id);
    dbp *data;
    if (const uint16_t rc = exchange(context, request, "remote_bkpt_set 2", data))
      return rc;
    return bkpt_reply(context, data, true, "remote_bkpt_set 3");
  }
  // This flag exists in the second form only, and a match of 0 is what sets it.
  if (a.match == 0)
    flags |= 0x2000;
  // The slot at 26 carries text5 for type 1 and text3 for the other types. The choice is made once
  // so that measuring and placing agree.
  const char *at26 = type == 1 ? a.text5 : a.text3;
  const std::string_view expression = view_of(a.expression);
  for (const char *text :
       std::initializer_list<const char *>{at26, a.text7, a.text8, a.text9, a.text2})
    total += room(text);
  // 28 bytes for the expression record plus 2 for the counted text that follows it. An empty
  // expression gets no record at all.
  if (!expression.empty())
    total += uint32_t(expression.size()) + 30;
  Wire_Writer request(EPDC_BKPT_SET, total);
  request.put_u16(8, operation);
  request.put_u16(10, type);
  request.put_u16(12, flags);
  request.put_u32(14, a.word2);
  request.put_u32(18, a.word3);
  request.put_u32(22, a.word1);
  request.put_u32(46, block->thread);
  request.put_u32(50, block->replace_id);
  // The address goes with types 0 and 2, the location with types 0 and 11, and the fourth word
  // with type 0 alone.
  if (type == 0 || type == 2)
    request.put_u32(54, a.address);
  if (type == 0 || type == 11) {
    request.put_u16(62, where.part);
    request.put_u16(64, where.view);
    request.put_u32(66, where.line);
  }
  if (type == 0)
    request.put_u32(70, where.word);
  uint32_t position = 74;
  put_text(request, 26, position, at26);
  put_text(request, 30, position, a.text7);
  put_text(request, 34, position, a.text8);
  put_text(request, 38, position, a.text9);
  if (!expression.empty()) {
    // The record holds the offset of its location, the offset of its text, the fourth word and an
    // address, then the 12-byte location. Placed at 74, it has its location at 90 and its text at
    // 102.
    const uint32_t record = position;
    request.put_u32(42, record);
    request.put_u32(record, record + 16);
    request.put_u32(record + 8, where.word);
    request.put_u32(record + 12, type == 2 ? a.address : 0);
    request.put_u16(record + 16, where.part);
    request.put_u16(record + 18, where.view);
    request.put_u32(record + 20, where.line);
    request.put_u32(record + 24, where.word);
    // Moves past the record before the text is placed; otherwise the text would overwrite it.
    position = record + 28;
    request.put_u32(record + 4, request.put_counted_text(position, expression));
  }
  put_text(request, 58, position, a.text2);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_bkpt_set 4", data))
    return rc;
  return bkpt_reply(context, data, true, "remote_bkpt_set 5");
}

// The cached record is not removed by this request itself; that happens when a change item marks
// the id as deleted.
uint16_t remote_bkpt_clear(tk_connection *context, uint32_t id) {
  Wire_Writer request(EPDC_BKPT_CLEAR, 12);
  request.put_u32(8, id);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_bkpt_clear 1", data))
    return rc;
  return bkpt_reply(context, data, false, "remote_bkpt_clear 2");
}

// Enabling and disabling are two request codes with the same 12-byte layout. Flags other than 0
// and 1 are refused before anything is sent.
uint16_t remote_bkpt_set_enable(tk_connection *context, uint32_t id, uint8_t flag) {
  if (flag > 1)
    return tk_trace(context, 300, "remote_bkpt_set_enable 1");
  Wire_Writer request(flag == 1 ? EPDC_BKPT_ENABLE : EPDC_BKPT_DISABLE, 12);
  request.put_u32(8, id);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "remote_bkpt_set_enable 2", data))
    return rc;
  return bkpt_reply(context, data, false, "remote_bkpt_set_enable 3");
}

uint16_t remote_bkpt_date(tk_connection *context, const tk_bkpt_setting_block *block) {
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "remote_bkpt_date 1");
  // Stored before sending because bkpt_autoset_send builds its word from the stored settings, not
  // from the block.
  data->deferred_bkpt = block->value;
  return bkpt_autoset_send(context, data, block->set_flag);
}

uint16_t remote_bkpt_autoset_entry(tk_connection *context, const tk_bkpt_setting_block *block) {
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "remote_bkpt_autoset_entry 1");
  data->auto_entry_bkpt = block->value;
  return bkpt_autoset_send(context, data, block->set_flag);
}

// Rebuilds the change list from the waiting breakpoint packets and brings the cache up to date.
// The changes of the previous update are gone after this call.
uint16_t remote_bkpt_update(tk_connection *context, dbp *data) {
  std::free(data->bkpt_changes);
  data->bkpt_changes = nullptr;
  // Must restart at 0 together with the null list, since append_change uses it as both index and
  // size.
  uint32_t used = 0;
  uint16_t rc = take_change_items(
      context, EPDC_LIST_BREAKPOINTS,
      [&](Wire_Reader &packet, uint32_t at) { return take_item(context, data, used, packet, at); },
      "remote_bkpt_update 1", true);
  // An item that named no change ended the walk; that is a normal end, not an error.
  if (rc == stop_taking_in)
    rc = 0;
  // The mark is cleared whether or not the items were taken in.
  data->changed_info_work &= ~uint32_t(EPDC_CHANGED_BREAKPOINTS);
  return rc;
}

// Releases the cached records, the change list and the stopped ids, and resets the pointers and
// counts, so a second call finds nothing left to free.
void bkpt_free(dbp *data) {
  for (bkpt_entry *entry = data->bkpt_head; entry != nullptr;) {
    // Read before the record is freed, because the link lies inside it.
    bkpt_entry *next = entry->next;
    record_free(entry);
    entry = next;
  }
  data->bkpt_head = data->bkpt_cursor = nullptr;
  std::free(data->bkpt_changes);
  data->bkpt_changes = nullptr;
  data->bkpt_dup_id = 0;
  std::free(data->stopped_ids);
  data->stopped_ids = nullptr;
  data->stopped_count = data->stopped_capacity = 0;
}

extern "C" {

uint16_t dba_bkpt_set(int16_t handle, uint16_t token, uint32_t thread, tk_location location,
                      bkpt_attributes attributes) {
  return queue_set(handle, token, 0, thread, location, attributes, "dba_bkpt_set 1");
}

// An ID of 0 would be sent as a plain set, since 0 stands for no replacement.
uint16_t dba_bkpt_replace(int16_t handle, uint16_t token, uint32_t id, uint32_t thread,
                          tk_location location, bkpt_attributes attributes) {
  return queue_set(handle, token, id, thread, location, attributes, "dba_bkpt_replace 1");
}

uint16_t dba_bkpt_set_enable(int16_t handle, uint16_t token, uint32_t count, const uint32_t *ids,
                             uint8_t flag) {
  (void)count; // one id per request
  // Without an id array the request goes out with id 0.
  const tk_bkpt_enable_block value{ids != nullptr ? ids[0] : 0, flag};
  return queue_copy(handle, token, TKC_BKPT_SET_ENABLE, value, "dba_bkpt_set_enable 1", true);
}

uint16_t dba_bkpt_clear(int16_t handle, uint16_t token, uint32_t count, const uint32_t *ids) {
  (void)count;
  const uint32_t id = ids != nullptr ? ids[0] : 0;
  return queue_copy(handle, token, TKC_BKPT_CLEAR, id, "dba_bkpt_clear 1", true);
}

uint16_t dba_bkpt_clear_all(int16_t handle, uint16_t token) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (const uint16_t rc =
          SendCommand(tk_debug_msgnum(), TKC_BKPT_CLEAR_ALL, token, context, nullptr))
    return tk_trace(context, rc, "dba_bkpt_clear_all 1");
  return 0;
}

// The dba_ and dbd_ forms of a setting differ only in the first member of the block: 1 here lets
// the reply's changed information be processed, 0 leaves it alone.
uint16_t dba_bkpt_set_date(int16_t handle, uint16_t token, uint8_t value) {
  return queue_copy(handle, token, TKC_BKPT_DATE, tk_bkpt_setting_block{1, value},
                    "dba_bkpt_set_date 1");
}

uint16_t dba_bkpt_set_autoset_entry(int16_t handle, uint16_t token, uint8_t value) {
  return queue_copy(handle, token, TKC_BKPT_AUTOSET_ENTRY, tk_bkpt_setting_block{1, value},
                    "dba_bkpt_set_autoset_entry 1");
}

uint16_t dbd_bkpt_set_date(int16_t handle, uint16_t token, uint8_t value) {
  return queue_copy(handle, token, TKC_BKPT_DATE, tk_bkpt_setting_block{0, value},
                    "dbd_bkpt_set_date 1");
}

uint16_t dbd_bkpt_set_autoset_entry(int16_t handle, uint16_t token, uint8_t value) {
  return queue_copy(handle, token, TKC_BKPT_AUTOSET_ENTRY, tk_bkpt_setting_block{0, value},
                    "dbd_bkpt_set_autoset_entry 1");
}

// Works at once in the caller and queues nothing.
uint16_t dbs_bkpt_get_changed(int16_t handle) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  return remote_bkpt_update(context, data);
}

// Steps through the changes by id: 0 asks for the first one, any other id for the one after it.
// With changes 7 and 9 the calls 0, 7, 9 give 7, 9, 0. An id that is not in the list also gives 0.
uint16_t dbs_bkpt_get_next_changed(int16_t handle, uint32_t id, uint32_t *next, uint16_t *state) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *next = 0;
  *state = 0;
  const bkpt_change *list = data->bkpt_changes;
  if (list == nullptr)
    return 0;
  size_t i = 0;
  if (id != 0) {
    while (list[i].id != 0 && list[i].id != id)
      ++i;
    if (list[i].id == 0)
      return 0;
    // After the last change this lands on the closing entry, whose id and state are both 0.
    ++i;
  }
  *next = list[i].id;
  *state = list[i].state;
  return 0;
}

// Stores the filter for dbs_bkpt_get_next and restarts its walk at the head.
uint16_t dbs_bkpt_set_list_attributes(int16_t handle, bkpt_filter filter) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  data->bkpt_list_filter = filter;
  data->bkpt_cursor = data->bkpt_head;
  return 0;
}

// Gives the next record that passes the stored filter. The locations and attributes point into the
// cache: the caller must not free them, and they last until the record is deleted, replaced or
// released by bkpt_free.
uint16_t dbs_bkpt_get_next(int16_t handle, uint32_t ignored, uint32_t *id, uint32_t *thread,
                           uint16_t *count, tk_location **locations, bkpt_attributes **attributes) {
  (void)ignored;
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  bkpt_entry *entry = data->bkpt_cursor;
  while (entry != nullptr && !filter_match(data->bkpt_list_filter, entry))
    entry = entry->next;
  // At the end only the id is set, to 0. The cursor goes back to the head, so the next call starts
  // a new walk with the same filter.
  if (entry == nullptr) {
    *id = 0;
    data->bkpt_cursor = data->bkpt_head;
    return 0;
  }
  *id = entry->id;
  *thread = entry->thread;
  *count = entry->location_count;
  *locations = entry->locations;
  *attributes = &entry->attributes;
  data->bkpt_cursor = entry->next;
  return 0;
}

// Looks a breakpoint up by id without moving the walk of dbs_bkpt_get_next. The pointers lead into
// the cached record; the expression location may be left out by passing null.
uint16_t dbs_bkpt_query_params(int16_t handle, uint32_t id, uint32_t *thread, uint16_t *count,
                               tk_location **locations, bkpt_attributes **attributes,
                               tk_location **expression_location) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  bkpt_entry *entry = find(data, id);
  if (entry == nullptr)
    return tk_trace(context, 224, "dbs_bkpt_query_params 1");
  *thread = entry->thread;
  *count = entry->location_count;
  *locations = entry->locations;
  *attributes = &entry->attributes;
  if (expression_location != nullptr)
    *expression_location = &entry->expression_location;
  return 0;
}

// Finds the first record at the location, which is the most recently inserted one. No match is not
// an error: the result is 0 with id 0 and null attributes.
uint16_t dbs_bkpt_verify(int16_t handle, uint32_t *id, uint32_t thread, tk_location location,
                         bkpt_attributes **attributes) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *id = 0;
  *attributes = nullptr;
  for (bkpt_entry *entry = data->bkpt_head; entry != nullptr; entry = entry->next)
    if (stands_at(entry, thread, location)) {
      *id = entry->id;
      *attributes = &entry->attributes;
      break;
    }
  return 0;
}

uint16_t dbs_bkpt_query_location(int16_t handle, int *found, uint32_t thread,
                                 tk_location location) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *found = 0;
  for (bkpt_entry *entry = data->bkpt_head; entry != nullptr && *found == 0; entry = entry->next)
    *found = stands_at(entry, thread, location) ? 1 : 0;
  return 0;
}

// Goes through the breakpoints at one place: start with id 0, then pass the id found last. The end
// and an id no longer held both give 0.
uint16_t dbs_bkpt_query_location2(int16_t handle, uint32_t thread, tk_location location,
                                  uint32_t id, uint32_t *next) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *next = 0;
  bkpt_entry *entry = data->bkpt_head;
  if (id != 0) {
    entry = find(data, id);
    if (entry == nullptr)
      return 0;
    entry = entry->next;
  }
  for (; entry != nullptr; entry = entry->next)
    if (stands_at(entry, thread, location)) {
      *next = entry->id;
      break;
    }
  return 0;
}

// Reading clears the id, so a duplicate is reported once.
uint16_t dbs_bkpt_get_dup_id(int16_t handle, uint32_t *id) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *id = data->bkpt_dup_id;
  data->bkpt_dup_id = 0;
  return 0;
}

// The array stays with the toolkit and the caller must not free it; with a count of 0 the pointer
// is null.
uint16_t dbs_bkpt_get_stopped_bpids(int16_t handle, uint32_t *count, uint32_t **ids) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *count = data->stopped_count;
  *ids = data->stopped_count != 0 ? data->stopped_ids : nullptr;
  return 0;
}

uint16_t dbs_bkpt_query_date(int16_t handle, uint8_t *value) {
  return read_dbp(handle, value, [](const dbp &d) { return d.deferred_bkpt; });
}

uint16_t dbs_bkpt_query_autoset_entry(int16_t handle, uint8_t *value) {
  return read_dbp(handle, value, [](const dbp &d) { return d.auto_entry_bkpt; });
}
}
