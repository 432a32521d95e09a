// The view, source-file and conduit functions of the fake toolkit.
#include "fake_replies.hpp"

#include <algorithm>

using namespace tkfake::detail;

namespace {

std::string partView(int16_t handle, uint16_t part_id, uint16_t view) {
  return args("handle", handle, "part", part_id, "view", view);
}
std::string file(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view) {
  return args("handle", handle, "part", part_id, "file", file, "view", view);
}
bool scriptedConduit() {
  bool active = false;
  withConduit([&](Conduit &c) { active = c.active; });
  return active;
}

std::string conduit(int16_t handle, uint16_t number) {
  return args("handle", handle, "conduit", number);
}

} // namespace

extern "C" {

uint16_t dbs_view_validity(int16_t handle, uint16_t part_id, uint16_t view, uint8_t *valid) {
  return scalar("dbs_view_validity", partView(handle, part_id, view), valid);
}
uint16_t dbs_view_query_src_file_indices(int16_t handle, uint16_t part_id, uint16_t view,
                                         uint16_t *count) {
  return scalar("dbs_view_query_src_file_indices", partView(handle, part_id, view), count);
}
uint16_t dbs_view_get_preflen(int16_t handle, uint16_t part_id, uint16_t view, uint8_t *length) {
  return scalar("dbs_view_get_preflen", partView(handle, part_id, view), length);
}
uint16_t dbs_get_view_attrs(int16_t handle, uint16_t part_id, uint32_t index, uint16_t view,
                            uint8_t *flags) {
  return scalar("dbs_get_view_attrs", file(handle, part_id, index, view), flags);
}
uint16_t dbs_view_verify_attempted(int16_t handle, uint16_t part_id, uint32_t index, uint16_t view,
                                   uint32_t selector, uint8_t *attempted) {
  return scalar("dbs_view_verify_attempted",
                file(handle, part_id, index, view) + ", selector=" + number(selector), attempted);
}
uint16_t dbs_view_is_verified(int16_t handle, uint16_t part_id, uint32_t index, uint16_t view,
                              uint8_t *verified) {
  return scalar("dbs_view_is_verified", file(handle, part_id, index, view), verified);
}
uint16_t dbs_view_is_localfile(int16_t handle, uint16_t part_id, uint32_t index, uint16_t view,
                               uint8_t *local) {
  return scalar("dbs_view_is_localfile", file(handle, part_id, index, view), local);
}
uint16_t dbs_view_change_text_valid(int16_t handle, uint16_t part_id, uint32_t index, uint16_t view,
                                    uint8_t *changeable) {
  return scalar("dbs_view_change_text_valid", file(handle, part_id, index, view), changeable);
}
uint16_t dbs_view_get_no_lines(int16_t handle, uint16_t part_id, uint32_t index, uint16_t view,
                               uint32_t *count) {
  return scalar("dbs_view_get_no_lines", file(handle, part_id, index, view), count);
}
uint16_t dbs_view_get_lrecl(int16_t handle, uint16_t part_id, uint32_t index, uint16_t view,
                            uint32_t *length) {
  return scalar("dbs_view_get_lrecl", file(handle, part_id, index, view), length);
}
uint16_t dbs_view_get_filename(int16_t handle, uint16_t part_id, uint32_t index, uint16_t view,
                               const char **file_name, const char **search_name) {
  return scalar("dbs_view_get_filename", file(handle, part_id, index, view), file_name,
                search_name);
}
uint16_t dbs_view_open_conduit(int16_t handle, uint16_t part_id, uint32_t index, uint16_t view,
                               uint16_t *number) {
  if (scriptedConduit()) {
    const uint16_t rc = action("dbs_view_open_conduit", file(handle, part_id, index, view));
    if (rc == 0)
      *number = 1;
    return rc;
  }
  return scalar("dbs_view_open_conduit", file(handle, part_id, index, view), number);
}
uint16_t dbs_view_close_conduit(int16_t handle, uint16_t number) {
  return action("dbs_view_close_conduit", conduit(handle, number));
}
uint16_t dbs_view_get_text_info(int16_t handle, uint16_t number, uint32_t *first, uint32_t *last) {
  if (scriptedConduit()) {
    const uint16_t rc = action("dbs_view_get_text_info", conduit(handle, number));
    withConduit([&](Conduit &c) {
      *first = c.heldFirst;
      *last = c.heldLast;
    });
    return rc;
  }
  return scalar("dbs_view_get_text_info", conduit(handle, number), first, last);
}
uint16_t dbs_view_get_line(int16_t handle, uint16_t number, uint32_t line, uint8_t *attribute,
                           const char **text) {
  if (scriptedConduit()) {
    const uint16_t rc =
        action("dbs_view_get_line", args("handle", handle, "conduit", number, "line", line));
    if (rc != 0)
      return rc;
    bool held = false;
    std::string copy;
    uint8_t flags = 0;
    withConduit([&](Conduit &c) {
      held = c.heldFirst != 0 && line >= c.heldFirst && line <= c.heldLast;
      if (held)
        copy = c.lines[line - 1];
      flags = c.attribute;
    });
    if (!held)
      return 206;
    *attribute = flags;
    *text = keepText(copy);
    return 0;
  }
  return scalar("dbs_view_get_line", args("handle", handle, "conduit", number, "line", line),
                attribute, text);
}
// Takes the lines of the last reply: a change of the conduit, no answer.
uint16_t dbs_view_get_changed(int16_t handle, uint16_t number) {
  const uint16_t rc = action("dbs_view_get_changed", conduit(handle, number));
  withConduit([](Conduit &c) {
    if (c.active && c.pendingFirst != 0) {
      c.heldFirst = c.pendingFirst;
      c.heldLast = c.pendingLast;
    }
  });
  return rc;
}

uint16_t dba_view_get_text(int16_t handle, uint16_t token, uint16_t number, uint32_t first,
                           uint32_t count) {
  const uint16_t rc = debugRequest("dba_view_get_text", handle, token, "conduit", number, "first",
                                   first, "count", count);
  if (rc == 0)
    withConduit([&](Conduit &c) {
      const auto lines = static_cast<uint32_t>(c.lines.size());
      if (!c.active || count == 0 || first == 0 || first > lines)
        return;
      c.pendingFirst = first;
      c.pendingLast = std::min(lines, first + count - 1);
    });
  return rc;
}
uint16_t dba_view_search_via_conduit(int16_t handle, uint16_t token, uint16_t number,
                                     tk_search_record *record, uint32_t before, uint32_t after) {
  std::string search = "null";
  if (record != nullptr)
    search =
        "{" +
        args("start_line", record->start_line, "start_column", record->start_column, "last_line",
             record->last_line, "pattern", record->pattern, "exact", record->exact) +
        "}";
  const uint16_t rc =
      request("dba_view_search_via_conduit",
              args("handle", handle, "token", token, "conduit", number) + ", record=" + search +
                  ", " + args("before", before, "after", after),
              Channel::debug, token);
  // A scripted hit ("dba_view_search_hit 0 LINE COLUMN") fills the record.
  Answer hit;
  if (rc == 0 && record != nullptr &&
      queryIfScripted("dba_view_search_hit", args("conduit", number), hit) && code(hit) == 0) {
    put(hit, 1, &record->found_line);
    put(hit, 2, &record->found_column);
  }
  return rc;
}
uint16_t dba_view_get_info(int16_t handle, uint16_t token, uint16_t part_id, uint32_t index,
                           uint8_t flag) {
  return debugRequest("dba_view_get_info", handle, token, "part", part_id, "file", index, "flag",
                      flag);
}
uint16_t dba_view_set_filename(int16_t handle, uint16_t token, uint16_t part_id, uint32_t index,
                               uint16_t view, const char *name) {
  return debugRequest("dba_view_set_filename", handle, token, "part", part_id, "file", index,
                      "view", view, "name", name);
}

} // extern "C"
