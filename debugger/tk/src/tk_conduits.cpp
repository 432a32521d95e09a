// Conduits: windows of source lines fetched from the engine, and text
// search through them.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_return_codes.hpp"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint16_t conduit_growth = 5;
constexpr uint32_t search_window = 100;

uint16_t find_conduit(int16_t handle, uint16_t number, tk_connection **context, dbp **data,
                      tk_conduit **conduit) {
  if (const uint16_t rc = dbpcheck(handle, context, data))
    return rc;
  if (number == 0 || number > (*data)->conduit_count || !(*data)->conduits[number - 1].in_use)
    return 207;
  *conduit = &(*data)->conduits[number - 1];
  return 0;
}

void dump_conduit(const tk_conduit &c) {
  char text[160];
  std::snprintf(text, sizeof text,
                "conduit part %u file %u view %u current %u-%u (%u) pending %u-%u (%u)", c.part,
                c.file_index, c.view, c.current.first, c.current.last, c.current.count,
                c.pending.first, c.pending.last, c.pending.count);
  tk_trace(nullptr, 0, text);
}

// The line's number from the digits at the start of its prefix.
uint32_t prefix_line_number(std::string_view text) {
  uint32_t n = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    n = n * 10 + uint32_t(text[i] - '0');
  return n;
}

// Rebuilds a line that the engine left for the front end to read.
char *rebuild_line(const tk_source_file &entry, uint8_t prefix_length, std::string_view text) {
  std::string local;
  if (!fe_read_line(entry.file_name.bytes, prefix_line_number(text), local))
    return nullptr; // the engine's text stays
  std::string rebuilt(text.substr(0, std::min<size_t>(text.size(), prefix_length + 1u)));
  rebuilt.resize(prefix_length + 1u, ' ');
  rebuilt += local;
  return copy_text(rebuilt);
}

// Finds PATTERN in LINE from FROM; the position or npos.
size_t find_in(std::string_view line, std::string_view pattern, size_t from, bool exact) {
  if (from > line.size())
    return std::string_view::npos;
  if (exact)
    return line.find(pattern, from);
  std::string upper_line(line), upper_pattern(pattern);
  for (char &c : upper_line)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  for (char &c : upper_pattern)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return upper_line.find(upper_pattern, from);
}

// Searches lines FIRST..LAST of the conduit's file on the front end. True on
// a hit; FAILED when a line could not be had.
bool search_range(tk_connection *context, dbp *data, const tk_conduit &conduit,
                  uint8_t prefix_length, tk_search_record &record, uint32_t first, uint32_t last,
                  size_t first_column) {
  const std::string_view pattern = record.pattern != nullptr ? record.pattern : "";
  for (uint32_t start = first; start <= last && start != 0;) {
    const uint32_t count = std::min<uint32_t>(search_window, last - start + 1);
    tk_conduit window{};
    window.in_use = 1;
    window.part = conduit.part;
    window.file_index = conduit.file_index;
    window.view = conduit.view;
    const uint16_t rc = remote_pfget(context, data, window, start, count);
    const bool complete = rc == 0 && window.pending.count == count;
    bool hit = false;
    for (uint32_t i = 0; i < window.pending.count && !hit; ++i) {
      const char *text = window.pending.lines[i].text;
      std::string_view line = text != nullptr ? text : "";
      // The prefix is the number column and one blank.
      line.remove_prefix(std::min<size_t>(line.size(), prefix_length + 1u));
      const size_t from = (start + i == first) ? first_column : 0;
      const size_t at = find_in(line, pattern, from, record.exact != 0);
      if (at != std::string_view::npos) {
        record.found_line = start + i;
        record.found_column = uint32_t(at + 1);
        hit = true;
      }
    }
    free_lines(window.pending);
    if (hit)
      return true;
    if (!complete)
      return false; // a missing line ends the pass
    if (last - start < count)
      break;
    start += count;
  }
  return false;
}

uint16_t remote_search_local(tk_connection *context, dbp *data, const tk_conduit &conduit,
                             const tk_source_file &entry, uint8_t prefix_length,
                             tk_search_record &record) {
  record.found_line = 0;
  record.found_column = 0;
  const uint32_t start = record.start_line;
  const size_t column = record.start_column > 0 ? record.start_column - 1 : 0;
  const uint32_t first_line = entry.first_line != 0 ? entry.first_line : 1;
  const bool hit = search_range(context, data, conduit, prefix_length, record, start,
                                record.last_line, column) ||
                   (start > first_line && search_range(context, data, conduit, prefix_length,
                                                       record, first_line, start - 1, 0)) ||
                   (record.start_column != 1 &&
                    search_range(context, data, conduit, prefix_length, record, start, start, 0));
  if (!hit && data->message_text == nullptr)
    data->message_text = copy_text("Text not found.");
  return 0;
}

} // namespace

void free_lines(tk_line_window &window) {
  if (window.lines != nullptr)
    for (uint32_t i = 0; i < window.count; ++i)
      std::free(window.lines[i].text);
  std::free(window.lines);
  window = tk_line_window{};
}

void conduit_free(dbp *data) {
  for (uint16_t i = 0; i < data->conduit_count; ++i) {
    free_lines(data->conduits[i].current);
    free_lines(data->conduits[i].pending);
  }
  std::free(data->conduits);
  data->conduits = nullptr;
  data->conduit_count = 0;
  fe_close();
}

uint16_t remote_pfget(tk_connection *context, dbp *data, tk_conduit &conduit, uint32_t first,
                      uint32_t count) {
  free_lines(conduit.pending);
  conduit.pending.first = first;
  conduit.pending.count = count;
  conduit.pending.last = first + count - 1;
  if (count != 0) {
    conduit.pending.lines = static_cast<tk_line *>(std::calloc(count, sizeof(tk_line)));
    if (conduit.pending.lines == nullptr) {
      conduit.pending = tk_line_window{};
      return tk_trace(context, 1, "remote_pfget 1");
    }
  }
  Wire_Writer request(EPDC_PFGET, 24);
  request.put_u16(8, conduit.part);
  request.put_u16(10, conduit.view);
  request.put_u32(12, conduit.file_index + 1);
  request.put_u32(16, first);
  request.put_u32(20, count);
  if (const uint16_t rc = exchange(context, request, "remote_pfget 2", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, false, mapped, rc, "remote_pfget 3"))
    return rc;
  const uint32_t received = reply.u32(24);
  if (!reply.ok() || (received > 1 && !reply.fits(28, 4 * uint64_t(received))) ||
      (received == 1 && !reply.fits(28, 5)))
    rc = tk_trace(context, 21, "remote_pfget 4");
  if (rc == 0 && received > count)
    rc = tk_trace(context, 206, "remote_pfget 5");
  tk_source_file *entry = nullptr;
  uint8_t prefix_length = 0;
  const bool rebuild = rc == 0 && context->connection_type != 8 &&
                       ptab_vp(data, conduit.part, conduit.file_index, conduit.view, &entry) == 0 &&
                       (entry->flags & 0x10) != 0;
  if (rebuild)
    prefix_length = ptab_part(data, conduit.part)->views[conduit.view - 1].prefix_length;
  uint32_t stored = 0;
  for (; rc == 0 && stored < received; ++stored) {
    const uint32_t item = received == 1 ? 28 : reply.u32(28 + 4 * stored);
    const uint8_t attribute = reply.u8(item);
    const auto text = reply.text(reply.u32(item + 1));
    if (!reply.ok() || !text) {
      rc = tk_trace(context, 21, "remote_pfget 4");
      break;
    }
    tk_line &line = conduit.pending.lines[stored];
    line.attribute = attribute;
    if (rebuild && ((attribute & 0x40) != 0 || (text->size() > prefix_length + 1u &&
                                                uint8_t((*text)[prefix_length + 1u]) == 0xFF)))
      line.text = rebuild_line(*entry, prefix_length, *text);
    if (line.text == nullptr)
      line.text = copy_text(*text);
    if (line.text == nullptr) {
      rc = tk_trace(context, 1, "remote_pfget 6");
      break;
    }
  }
  if (stored < count) {
    // Only the lines received are held.
    for (uint32_t i = stored; i < count; ++i)
      std::free(conduit.pending.lines[i].text);
    conduit.pending.count = stored;
    conduit.pending.last = first + stored - 1;
  }
  if (rc != 0)
    return rc;
  if (received != count)
    return tk_trace(context, 99, "remote_pfget 7");
  return mapped;
}

uint16_t do_pfget(tk_connection *context, const tk_pfget_block *block) {
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "do_pfget 1");
  if (block->conduit == 0 || block->conduit > data->conduit_count ||
      !data->conduits[block->conduit - 1].in_use)
    return tk_trace(context, 207, "do_pfget 2");
  return remote_pfget(context, data, data->conduits[block->conduit - 1], block->first,
                      block->count);
}

uint16_t do_search(tk_connection *context, const tk_search_block *block) {
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "do_search 1");
  if (block->conduit == 0 || block->conduit > data->conduit_count ||
      !data->conduits[block->conduit - 1].in_use)
    return tk_trace(context, 207, "do_search 2");
  tk_conduit &conduit = data->conduits[block->conduit - 1];
  tk_search_record &record = *block->record;
  tk_source_file *entry = nullptr;
  if (const uint16_t rc = ptab_vp(data, conduit.part, conduit.file_index, conduit.view, &entry))
    return tk_trace(context, rc, "do_search 3");
  uint16_t result = 0;
  if ((entry->flags & 0x10) != 0) {
    const uint8_t prefix = ptab_part(data, conduit.part)->views[conduit.view - 1].prefix_length;
    result = remote_search_local(context, data, conduit, *entry, prefix, record);
  } else {
    const std::string_view pattern = record.pattern != nullptr ? record.pattern : "";
    Wire_Writer request(EPDC_SEARCH, pattern.empty() ? 36 : 38 + uint32_t(pattern.size()));
    uint32_t position = 36;
    request.put_u16(8, conduit.part);
    request.put_u16(10, conduit.view);
    request.put_u32(12, conduit.file_index + 1);
    request.put_u32(16, record.start_line);
    request.put_u32(20, request.put_counted_text(position, pattern));
    request.put_u32(24, record.last_line);
    request.put_u32(28, record.start_column);
    request.put_u32(32, record.exact != 0 ? 0x80000000u : 0);
    if (const uint16_t rc = exchange(context, request, "do_search 4", data))
      return rc;
    Wire_Reader reply = last_reply();
    uint16_t rc = 0;
    if (!standard_reply(context, data, reply, true, result, rc, "do_search 5"))
      return rc;
    if (reply.u32(EPDC_REPLY_RETURN_CODE_OFFSET) == EPDC_RC_NOT_SEARCHED)
      result = 0; // nothing found
    const uint32_t line = reply.u32(24);
    const uint32_t column = reply.u32(28);
    if (!reply.ok())
      return tk_trace(context, 21, "do_search 6");
    record.found_line = line;
    record.found_column = column;
    if (data->changed_info != 0)
      if (const uint16_t r = process_changed_info_bits(context))
        return tk_trace(context, r, "do_search 7");
  }
  const uint32_t found = record.found_line;
  if (found == 0 || (conduit.current.count != 0 && found >= conduit.current.first &&
                     found <= conduit.current.last))
    return result;
  uint32_t first = found > block->before ? found - block->before : 1;
  if (first < entry->first_line)
    first = entry->first_line;
  uint64_t count = uint64_t(block->before) + block->after + 1;
  const uint64_t end = uint64_t(entry->first_line) + entry->line_count;
  if (first + count > end)
    count = end > first ? end - first : 0;
  if (count == 0)
    return result;
  const uint16_t rc = remote_pfget(context, data, conduit, first, uint32_t(count));
  return rc != 0 ? rc : result;
}

extern "C" {

uint16_t dbs_view_open_conduit(int16_t handle, uint16_t part_id, uint32_t file, uint16_t view,
                               uint16_t *conduit) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (part_id == 0)
    return tk_trace(context, 204, "dbs_view_open_conduit 1");
  uint16_t slot = 0;
  while (slot < data->conduit_count && data->conduits[slot].in_use)
    ++slot;
  if (slot == data->conduit_count) {
    const uint32_t grown = uint32_t(data->conduit_count) + conduit_growth;
    if (grown > 0xFFFF)
      return tk_trace(context, 1, "dbs_view_open_conduit 2");
    auto *table =
        static_cast<tk_conduit *>(std::realloc(data->conduits, grown * sizeof(tk_conduit)));
    if (table == nullptr)
      return tk_trace(context, 1, "dbs_view_open_conduit 2");
    std::memset(table + data->conduit_count, 0, conduit_growth * sizeof(tk_conduit));
    data->conduits = table;
    data->conduit_count = uint16_t(grown);
  }
  tk_conduit &c = data->conduits[slot];
  c = tk_conduit{};
  c.in_use = 1;
  c.part = part_id;
  c.file_index = file;
  c.view = view;
  *conduit = uint16_t(slot + 1);
  return 0;
}

uint16_t dbs_view_close_conduit(int16_t handle, uint16_t number) {
  tk_connection *context;
  dbp *data;
  tk_conduit *c = nullptr;
  if (const uint16_t rc = find_conduit(handle, number, &context, &data, &c))
    return rc == 207 ? tk_trace(context, rc, "dbs_view_close_conduit 1") : rc;
  free_lines(c->current);
  free_lines(c->pending);
  c->in_use = 0;
  return 0;
}

uint16_t dbs_view_get_text_info(int16_t handle, uint16_t number, uint32_t *first, uint32_t *last) {
  tk_connection *context;
  dbp *data;
  tk_conduit *c = nullptr;
  if (const uint16_t rc = find_conduit(handle, number, &context, &data, &c))
    return rc;
  *first = c->current.first;
  *last = c->current.last;
  return 0;
}

uint16_t dbs_view_get_line(int16_t handle, uint16_t number, uint32_t line, uint8_t *attribute,
                           const char **text) {
  tk_connection *context;
  dbp *data;
  tk_conduit *c = nullptr;
  if (const uint16_t rc = find_conduit(handle, number, &context, &data, &c))
    return rc;
  if (c->current.count == 0 || line < c->current.first)
    return 206;
  if (line - c->current.first >= c->current.count) {
    dump_conduit(*c);
    return 206;
  }
  const tk_line &held = c->current.lines[line - c->current.first];
  *attribute = held.attribute;
  *text = held.text;
  return 0;
}

uint16_t dbs_view_get_changed(int16_t handle, uint16_t number) {
  tk_connection *context;
  dbp *data;
  tk_conduit *c = nullptr;
  if (const uint16_t rc = find_conduit(handle, number, &context, &data, &c))
    return rc;
  free_lines(c->current);
  c->current = c->pending;
  c->pending = tk_line_window{};
  return 0;
}

uint16_t dba_view_get_text(int16_t handle, uint16_t token, uint16_t number, uint32_t first,
                           uint32_t count) {
  tk_connection *context;
  dbp *data;
  tk_conduit *c = nullptr;
  if (const uint16_t rc = find_conduit(handle, number, &context, &data, &c))
    return rc;
  auto *block = static_cast<tk_pfget_block *>(std::malloc(sizeof(tk_pfget_block)));
  if (block == nullptr)
    return tk_trace(context, 1, "dba_view_get_text 1");
  *block = tk_pfget_block{number, first, count};
  SendCommand(tk_debug_msgnum(), TKC_PFGET, token, context, block);
  return 0;
}

uint16_t dba_view_search_via_conduit(int16_t handle, uint16_t token, uint16_t number,
                                     tk_search_record *record, uint32_t before, uint32_t after) {
  tk_connection *context;
  dbp *data;
  tk_conduit *c = nullptr;
  if (const uint16_t rc = find_conduit(handle, number, &context, &data, &c))
    return rc;
  if (record == nullptr)
    return tk_trace(context, 99, "dba_view_search_via_conduit 1");
  auto *block = static_cast<tk_search_block *>(std::malloc(sizeof(tk_search_block)));
  if (block == nullptr)
    return tk_trace(context, 1, "dba_view_search_via_conduit 2");
  *block = tk_search_block{number, record, before, after};
  SendCommand(tk_debug_msgnum(), TKC_SEARCH, token, context, block);
  return 0;
}
}
