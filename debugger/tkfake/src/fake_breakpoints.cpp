// The breakpoint functions of the fake toolkit.
#include "fake_replies.hpp"

#include "tkfake.hpp"

#include <mutex>

using namespace tkfake::detail;

namespace {

// Turns breakpoint calls into log lines and scripted replies, and keeps a byte image of what set
// and replace were given. Requests go through debugRequest, whose completion follows the script,
// while queries read a scripted answer through scalar, numberList or the shared breakpoint reader.
// Set and replace first hand their arguments to keepBlock, which packs them into a list under a
// mutex, and breakpointBlocks copies that list out for the test. The list belongs to one reset
// generation, so a reset empties it without having to call into this code.
std::string where(uint32_t thread, tk_location l) {
  return args("thread", thread, "part", l.part, "line", l.line, "view", l.view, "word", l.word);
}

// The blocks handed to set and replace, forgotten at a reset.
struct Blocks {
  // Guards generation and list together, because a test thread may read the blocks while another
  // thread sets a breakpoint.
  std::mutex mutex;
  // The resetGeneration() value that list belongs to; once the current value differs, the list
  // counts as empty.
  unsigned generation = 0;
  std::vector<tkfake::BreakpointBlock> list;
};

// A function-local static is built at its first use, so the order in which source files initialise
// their globals does not matter.
Blocks &blocks() {
  static Blocks held;
  return held;
}

// Writes the low WIDTH bytes of VALUE, lowest first, whatever the byte order or alignment of the
// host: 0x1234 with width 2 gives 0x34, 0x12. Higher bytes are dropped, and the caller must leave
// room for WIDTH bytes at AT.
void putBytes(uint8_t *at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i)
    at[i] = uint8_t(value >> (8 * i));
}

void keepBlock(const char *function, uint16_t token, uint32_t id, uint32_t thread,
               const tk_location &extension, const bkpt_attributes &a) {
  tkfake::BreakpointBlock block;
  block.function = function;
  block.token = token;
  block.id = id;
  block.thread = thread;
  // The location argument fills the 12-byte extension without padding: 2 bytes at 0, 4 at 2, 2 at
  // 6 and 4 at 8.
  putBytes(&block.extension[0], extension.part, 2);
  putBytes(&block.extension[2], extension.line, 4);
  putBytes(&block.extension[6], extension.view, 2);
  putBytes(&block.extension[8], extension.word, 4);
  uint8_t *b = block.bytes.data();
  // Stores a presence mark instead of the pointer, so the bytes do not change with the addresses
  // of a run. An empty text still counts as there: it gets mark 1 and an empty entry in texts,
  // while null gets 0 and no entry.
  const auto text = [&block, b](size_t offset, const char *value) {
    putBytes(b + offset, value != nullptr ? 1 : 0, 4);
    if (value != nullptr)
      block.texts[offset] = value;
  };
  // The offsets are written out because the layout is packed and most fields are unaligned: type
  // is byte 0, the first text takes 1 to 4, and the last text at 74 ends at 77, the final byte of
  // the 78. Widening a field means moving every offset after it.
  b[0] = a.type;
  text(1, a.text1);
  text(5, a.text2);
  text(9, a.text3);
  putBytes(b + 13, a.address, 4);
  putBytes(b + 17, a.spare1, 2);
  putBytes(b + 19, a.spare2, 4);
  putBytes(b + 23, a.spare3, 4);
  text(27, a.text4);
  text(31, a.text5);
  putBytes(b + 35, a.watch, 4);
  text(39, a.text6);
  text(43, a.text7);
  text(47, a.text8);
  text(51, a.text9);
  putBytes(b + 55, a.word1, 4);
  putBytes(b + 59, a.word2, 4);
  putBytes(b + 63, a.word3, 4);
  b[67] = a.enabled;
  b[68] = a.status;
  b[69] = a.match;
  text(70, a.expression);
  text(74, a.text10);
  // The block is complete before the lock is taken, so the mutex is held just for the list update.
  Blocks &held = blocks();
  std::lock_guard lock(held.mutex);
  // The first block after a reset drops those from before it; without this a test would see the
  // blocks of the test before.
  if (held.generation != resetGeneration()) {
    held.list.clear();
    held.generation = resetGeneration();
  }
  held.list.push_back(std::move(block));
}

// The log shows the count and the first id, not the whole list. A non-null IDS must have at least
// one element, since the count is not looked at here.
uint32_t firstId(const uint32_t *ids) { return ids != nullptr ? ids[0] : 0; }

// One breakpoint from FIELDS on: thread, type, enabled, then four fields
// (part, line, view, fourth word) per location; kept until the next completion.
uint16_t breakpoint(const char *name, const std::string &arguments, uint32_t *id, uint32_t *thread,
                    uint16_t *count, tk_location **locations, bkpt_attributes **attributes) {
  // Shared by get_next, query_params and verify, which differ in the outputs they pass on. A
  // nonzero scripted code returns before any output is written here.
  Answer answer;
  if (const uint16_t rc = ask(name, arguments, answer))
    return rc;
  put(answer, 1, id);
  put(answer, 2, thread);
  auto *a = keepArray<bkpt_attributes>(1);
  *a = bkpt_attributes{};
  a->type = static_cast<uint8_t>(numberAt(answer, 3));
  a->enabled = static_cast<uint8_t>(numberAt(answer, 4));
  // Fields 0 to 4 are the code, id, thread, type and enabled flag, and locations start at 5. An
  // answer of 13 fields gives (13 - 5) / 4 = 2 locations, at 5 and 9; a remainder of fewer than
  // four fields is ignored.
  const size_t n = answer.size() > 5 ? (answer.size() - 5) / 4 : 0;
  auto *list = keepArray<tk_location>(n);
  for (size_t i = 0; i < n; ++i)
    list[i] = locationAt(answer, 5 + 4 * i);
  if (count != nullptr)
    *count = static_cast<uint16_t>(n);
  if (locations != nullptr)
    *locations = list;
  if (attributes != nullptr)
    *attributes = a;
  return 0;
}

} // namespace

extern "C" {

uint16_t dba_bkpt_set(int16_t handle, uint16_t token, uint32_t thread, tk_location location,
                      bkpt_attributes attributes) {
  // Kept before the request is made, so the block is recorded even when the script makes the call
  // fail. The id is 0 because a new breakpoint has none yet.
  keepBlock("dba_bkpt_set", token, 0, thread, location, attributes);
  // These names and their order become the log text that tests compare. Attributes not named here
  // can be checked through the kept block.
  return debugRequest("dba_bkpt_set", handle, token, "thread", thread, "part", location.part,
                      "line", location.line, "view", location.view, "word", location.word, "type",
                      attributes.type, "enabled", attributes.enabled, "expression",
                      attributes.expression, "address", attributes.address, "text5",
                      attributes.text5);
}
uint16_t dba_bkpt_replace(int16_t handle, uint16_t token, uint32_t id, uint32_t thread,
                          tk_location location, bkpt_attributes attributes) {
  keepBlock("dba_bkpt_replace", token, id, thread, location, attributes);
  return debugRequest("dba_bkpt_replace", handle, token, "id", id, "thread", thread, "part",
                      location.part, "line", location.line, "view", location.view, "word",
                      location.word, "type", attributes.type, "enabled", attributes.enabled,
                      "expression", attributes.expression);
}
uint16_t dba_bkpt_set_enable(int16_t handle, uint16_t token, uint32_t count, const uint32_t *ids,
                             uint8_t flag) {
  return debugRequest("dba_bkpt_set_enable", handle, token, "count", count, "id", firstId(ids),
                      "flag", flag);
}
uint16_t dba_bkpt_clear(int16_t handle, uint16_t token, uint32_t count, const uint32_t *ids) {
  return debugRequest("dba_bkpt_clear", handle, token, "count", count, "id", firstId(ids));
}
uint16_t dba_bkpt_clear_all(int16_t handle, uint16_t token) {
  return debugRequest("dba_bkpt_clear_all", handle, token);
}
uint16_t dba_bkpt_set_date(int16_t handle, uint16_t token, uint8_t value) {
  return debugRequest("dba_bkpt_set_date", handle, token, "value", value);
}
uint16_t dba_bkpt_set_autoset_entry(int16_t handle, uint16_t token, uint8_t value) {
  return debugRequest("dba_bkpt_set_autoset_entry", handle, token, "value", value);
}
// The dbd_ and dba_ forms log under their own names, so each needs its own script lines.
uint16_t dbd_bkpt_set_date(int16_t handle, uint16_t token, uint8_t value) {
  return debugRequest("dbd_bkpt_set_date", handle, token, "value", value);
}
uint16_t dbd_bkpt_set_autoset_entry(int16_t handle, uint16_t token, uint8_t value) {
  return debugRequest("dbd_bkpt_set_autoset_entry", handle, token, "value", value);
}
uint16_t dbs_bkpt_get_changed(int16_t handle) {
  return sessionAction("dbs_bkpt_get_changed", handle);
}
uint16_t dbs_bkpt_get_next_changed(int16_t handle, uint32_t id, uint32_t *next, uint16_t *state) {
  return scalar("dbs_bkpt_get_next_changed", args("handle", handle, "id", id), next, state);
}
uint16_t dbs_bkpt_set_list_attributes(int16_t handle, bkpt_filter filter) {
  return sessionAction("dbs_bkpt_set_list_attributes", handle, "flags", filter.flags, "view",
                       filter.view, "part", filter.part, "thread", filter.thread, "type",
                       filter.type, "enabled", filter.enabled);
}
uint16_t dbs_bkpt_get_next(int16_t handle, uint32_t ignored, uint32_t *id, uint32_t *thread,
                           uint16_t *count, tk_location **locations, bkpt_attributes **attributes) {
  // The word is logged but does not pick the answer; to walk several breakpoints, a script gives
  // one "once" line per step.
  return breakpoint("dbs_bkpt_get_next", args("handle", handle, "word", ignored), id, thread, count,
                    locations, attributes);
}
uint16_t dbs_bkpt_query_params(int16_t handle, uint32_t id, uint32_t *thread, uint16_t *count,
                               tk_location **locations, bkpt_attributes **attributes,
                               tk_location **expression_location) {
  // Cleared before the answer is read, so the caller finds null whether the query succeeds or
  // fails.
  if (expression_location != nullptr)
    *expression_location = nullptr;
  // The answer still carries an id field, which lands in this local because the caller passed the
  // id by value. Leaving the field out of a script line would shift the thread and all that
  // follows.
  uint32_t same = id;
  return breakpoint("dbs_bkpt_query_params", args("handle", handle, "id", id), &same, thread, count,
                    locations, attributes);
}
uint16_t dbs_bkpt_verify(int16_t handle, uint32_t *id, uint32_t thread, tk_location location,
                         bkpt_attributes **attributes) {
  // Takes the thread field of the common answer layout, for which this function has no output; the
  // count and locations are dropped through the null arguments.
  uint32_t bound = 0;
  return breakpoint("dbs_bkpt_verify", args("handle", handle) + ", " + where(thread, location), id,
                    &bound, nullptr, nullptr, attributes);
}
uint16_t dbs_bkpt_query_location(int16_t handle, int *found, uint32_t thread,
                                 tk_location location) {
  return scalar("dbs_bkpt_query_location", args("handle", handle) + ", " + where(thread, location),
                found);
}
uint16_t dbs_bkpt_query_location2(int16_t handle, uint32_t thread, tk_location location,
                                  uint32_t id, uint32_t *next) {
  // The id follows the location in the log, matching the parameter order, so it is appended after
  // where().
  return scalar("dbs_bkpt_query_location2",
                args("handle", handle) + ", " + where(thread, location) + ", id=" + arg(id), next);
}
uint16_t dbs_bkpt_get_dup_id(int16_t handle, uint32_t *id) {
  return scalar("dbs_bkpt_get_dup_id", args("handle", handle), id);
}
uint16_t dbs_bkpt_get_stopped_bpids(int16_t handle, uint32_t *count, uint32_t **ids) {
  return numberList("dbs_bkpt_get_stopped_bpids", args("handle", handle), count, ids);
}
uint16_t dbs_bkpt_query_date(int16_t handle, uint8_t *value) {
  return scalar("dbs_bkpt_query_date", args("handle", handle), value);
}
uint16_t dbs_bkpt_query_autoset_entry(int16_t handle, uint8_t *value) {
  return scalar("dbs_bkpt_query_autoset_entry", args("handle", handle), value);
}

} // extern "C"

std::vector<tkfake::BreakpointBlock> tkfake::breakpointBlocks() {
  Blocks &held = blocks();
  std::lock_guard lock(held.mutex);
  // A reset since the last kept block means there is nothing to report. The stale list stays in
  // place until keepBlock next clears it.
  if (held.generation != resetGeneration())
    return {};
  // Returns a copy made while the lock is held, so later calls cannot change what the test is
  // looking at.
  return held.list;
}
