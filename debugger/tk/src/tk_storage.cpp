// Storage monitors: the storage requests of both forms, the storage change
// packets and the readers of a monitor's settings and lines.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t flag_gone = 0x8000;
constexpr uint16_t flag_new = 0x4000;
constexpr uint16_t flag_disabled = 0x2000;
constexpr uint16_t flag_style = 0x0C00;
constexpr uint16_t flag_range = 0x0080;
constexpr uint16_t flag_second_off = 0x0040;

uint32_t enablement_word(uint8_t enable1, uint8_t enable2) {
  return (enable1 == 0 ? 0x80000000u : 0) | (enable2 == 0 ? 0x40000000u : 0);
}

void free_lines(tk_storage *record) {
  if (record->lines != nullptr)
    for (uint32_t i = 0; i < record->line_count; ++i)
      std::free(record->lines[i]);
  std::free(record->lines);
  record->lines = nullptr;
  std::free(record->line_sizes);
  record->line_sizes = nullptr;
}

void delete_storage(tk_storage *record) {
  free_lines(record);
  std::free(record->base.text);
  std::free(record->expression);
  std::free(record);
}

tk_storage *find_storage(dbp *data, uint16_t id) {
  for (tk_storage *record = data->storage_head; record != nullptr; record = record->next)
    if (record->id == id)
      return record;
  return nullptr;
}

struct Free_Text {
  void operator()(char *text) const { std::free(text); }
};
using Owned_Text = std::unique_ptr<char, Free_Text>;

Owned_Text take_text(Wire_Reader &packet, uint32_t offset, uint16_t &rc) {
  char *text = nullptr;
  if (rc == 0 && !get_counted_text(packet, offset, &text))
    rc = packet.ok() ? 1 : 21;
  return Owned_Text(text);
}

// One storage item: everything is read and checked first, then applied.
uint16_t process_storage(dbp *data, Wire_Reader &packet, uint32_t at) {
  const uint16_t id = packet.u16(at);
  const int32_t first = static_cast<int32_t>(packet.u32(at + 2));
  const int32_t last = static_cast<int32_t>(packet.u32(at + 6));
  const uint32_t base_at = packet.u32(at + 10);
  const uint32_t word1 = packet.u32(at + 14);
  const uint32_t word2 = packet.u32(at + 18);
  const uint32_t context_at = packet.u32(at + 22);
  const uint8_t unit = static_cast<uint8_t>(packet.u16(at + 26));
  const uint32_t units_per_line = packet.u32(at + 28);
  const uint8_t style = static_cast<uint8_t>(packet.u16(at + 32));
  uint32_t columns[5];
  for (uint32_t i = 0; i < 5; ++i)
    columns[i] = packet.u32(at + 34 + 4 * i);
  const uint32_t record_count = packet.u32(at + 54);
  const uint16_t flags = packet.u16(at + 58);
  const uint32_t records_at = packet.u32(at + 60);
  if (!packet.ok() || (record_count != 0 && !packet.fits(records_at, 8 * uint64_t(record_count))))
    return 21;
  tk_storage *record = find_storage(data, id);
  const bool is_new = (flags & flag_new) != 0;
  if (record == nullptr && !is_new)
    return 219;
  const bool range = (flags & flag_range) != 0 || is_new;
  uint16_t rc = 0;
  Owned_Text base, expression;
  tk_location location{};
  uint32_t word3 = 0, word4 = 0;
  uint32_t line_count = record != nullptr && !is_new ? record->line_count : 0;
  if (range) {
    if (base_at == 0)
      return 99;
    base = take_text(packet, base_at, rc);
    if (context_at != 0) {
      const uint32_t location_at = packet.u32(context_at);
      expression = take_text(packet, packet.u32(context_at + 4), rc);
      word3 = packet.u32(context_at + 8);
      word4 = packet.u32(context_at + 12);
      if (location_at != 0) {
        uint8_t wire[TK_LOCATION_WIRE_SIZE];
        for (uint32_t b = 0; b < TK_LOCATION_WIRE_SIZE; ++b)
          wire[b] = packet.u8(location_at + b);
        location = tk_location_from_wire(wire);
      }
    }
    if (!packet.ok())
      return 21;
    if (rc != 0)
      return rc;
    if (last < first)
      return 99;
    const uint64_t count = uint64_t(int64_t(last) - int64_t(first)) + 1;
    // A real engine sends the lines of its window: never more than the packet could carry.
    if (count > packet.length())
      return 99;
    line_count = static_cast<uint32_t>(count);
  }
  struct Line_Text {
    uint32_t index;
    Owned_Text text;
    uint32_t size;
  };
  std::vector<Line_Text> texts;
  for (uint32_t i = 0; i < record_count; ++i) {
    const uint32_t index = packet.u32(records_at + 8 * i);
    if (index >= line_count)
      return 99;
    const uint32_t text_at = packet.u32(records_at + 8 * i + 4);
    texts.push_back({index, take_text(packet, text_at, rc), packet.u16(text_at)});
    if (rc != 0)
      return rc;
  }
  char **lines = nullptr;
  uint32_t *sizes = nullptr;
  const bool new_lines = range && (record == nullptr || is_new || line_count != record->line_count);
  if (new_lines) {
    lines = static_cast<char **>(std::calloc(line_count + 1u, sizeof(char *)));
    sizes = static_cast<uint32_t *>(std::calloc(line_count + 1u, sizeof(uint32_t)));
    if (lines == nullptr || sizes == nullptr) {
      std::free(lines);
      std::free(sizes);
      return 1;
    }
  }
  if (record == nullptr) {
    record = static_cast<tk_storage *>(std::calloc(1, sizeof(tk_storage)));
    if (record == nullptr) {
      std::free(lines);
      std::free(sizes);
      return 1;
    }
    record->id = id;
    tk_storage **link = &data->storage_head;
    while (*link != nullptr && (*link)->id < id)
      link = &(*link)->next;
    record->next = *link;
    *link = record;
  }
  record->flags = flags;
  if (is_new) {
    free_lines(record);
    record->line_count = 0;
    std::free(record->base.text);
    record->base.text = nullptr;
    std::free(record->expression);
    record->expression = nullptr;
  }
  if ((flags & flag_style) != 0 || is_new) {
    record->unit = unit;
    record->units_per_line = units_per_line;
    record->style = style;
    std::memcpy(record->columns, columns, sizeof columns);
  }
  if (range) {
    record->base.first_line = first;
    record->base.last_line = last;
    std::free(record->base.text);
    record->base.text = base.release();
    std::free(record->expression);
    record->expression = expression.release();
    record->location = location;
    record->word3 = word3;
    record->word4 = word4;
    record->base.word1 = word1;
    record->base.word2 = word2;
    if (new_lines) {
      free_lines(record);
      record->lines = lines;
      record->line_sizes = sizes;
      record->line_count = line_count;
    }
  }
  record->enabled = (flags & flag_disabled) == 0;
  record->enabled2 = (flags & flag_second_off) == 0;
  const int32_t first_line = record->base.first_line;
  if (texts.empty()) {
    record->base.first_changed = static_cast<int32_t>(int64_t(record->base.last_line) + 1);
    record->base.last_changed = static_cast<int32_t>(int64_t(first_line) - 1);
    return 0;
  }
  record->base.first_changed = record->base.last_line;
  record->base.last_changed = first_line;
  for (auto &[index, text, size] : texts) {
    const int32_t line = static_cast<int32_t>(int64_t(index) + first_line);
    if (line < record->base.first_changed)
      record->base.first_changed = line;
    if (line > record->base.last_changed)
      record->base.last_changed = line;
    std::free(record->lines[index]);
    record->lines[index] = text.release();
    if (record->line_sizes != nullptr)
      record->line_sizes[index] = size;
  }
  return 0;
}

// The storage reply of the first form: the changed information adds to the dbp's.
uint16_t first_form_reply(tk_connection *context, dbp *data, const char *step) {
  Wire_Reader reply = last_reply();
  const uint8_t status = data->status_byte;
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, false, mapped, rc, step))
    return rc;
  data->status_byte = status;
  const uint32_t held = data->changed_info;
  data->changed_info = reply.u32(EPDC_REPLY_CHANGED_INFO_OFFSET);
  // Only the packets this reply announced follow it.
  const uint16_t fetched = data->changed_info != 0 ? process_changed_info_bits(context) : 0;
  data->changed_info |= held;
  if (fetched != 0)
    return tk_trace(context, fetched, step);
  return mapped;
}

// Writes the expression context record at AT (the location 16 bytes after it).
void put_context(Wire_Writer &request, uint32_t at, uint32_t &position,
                 const tk_storage_block *block) {
  request.put_u32(at, at + 16);
  request.put_u32(at + 4, request.put_counted_text(position, block->text_a));
  request.put_u32(at + 8, block->words[4]);
  request.put_u32(at + 12, block->words[5]);
  tk_location location = block->location;
  location.word = block->words[3];
  uint8_t wire[TK_LOCATION_WIRE_SIZE];
  tk_location_to_wire(location, wire);
  for (uint32_t b = 0; b < TK_LOCATION_WIRE_SIZE; ++b)
    request.put_u8(at + 16 + b, wire[b]);
}

uint32_t text_size(const char *text) {
  const size_t size = std::strlen(text);
  return size == 0 ? 0 : 2 + static_cast<uint32_t>(size);
}

uint16_t queue_storage(int16_t handle, uint16_t token, uint32_t command, tk_storage_block value,
                       const char *text_a, const char *text_b, const char *step, bool warn_a = true,
                       bool warn_b = false) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  const char *a = text_a != nullptr ? text_a : "";
  const char *b = text_b != nullptr ? text_b : "";
  const size_t a_size = std::strlen(a) + 1;
  const size_t b_size = std::strlen(b) + 1;
  if ((warn_a && a_size == 1) || (warn_b && b_size == 1))
    tk_trace(context, 99, step);
  auto *block =
      static_cast<tk_storage_block *>(std::malloc(sizeof(tk_storage_block) + a_size + b_size));
  if (block == nullptr)
    return tk_trace(context, 1, step);
  *block = value;
  std::memcpy(block->texts, a, a_size);
  std::memcpy(block->texts + a_size, b, b_size);
  block->text_a = block->texts;
  block->text_b = block->texts + a_size;
  SendCommand(tk_debug_msgnum(), command, token, context, block);
  return 0;
}

template <typename F> uint16_t with_storage(int16_t handle, uint16_t id, F body) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  tk_storage *record = find_storage(data, id);
  if (record == nullptr)
    return tk_trace(context, 219, "find_storage 1");
  return body(context, *record);
}

uint16_t line_text(int16_t handle, uint16_t id, uint32_t column, int32_t line,
                   uint32_t first_column, const char **text, const char *step) {
  return with_storage(handle, id, [&](tk_connection *context, tk_storage &record) -> uint16_t {
    const int64_t index = int64_t(line) - record.base.first_line;
    if ((column != 1 && column != 2) || index < 0 || index >= int64_t(record.line_count))
      return tk_trace(context, 99, step);
    const char *whole = record.lines[index];
    if (whole == nullptr) {
      *text = "";
      return 0;
    }
    const size_t offset = record.columns[first_column + column - 1];
    const size_t length =
        record.line_sizes != nullptr ? record.line_sizes[index] : std::strlen(whole);
    *text = whole + (offset <= length ? offset : length);
    return 0;
  });
}

} // namespace

uint16_t remote_storage_request(tk_connection *context, uint32_t command,
                                const tk_storage_block *block) {
  const uint32_t *w = block->words;
  const uint8_t *b = block->bytes;
  const char *step = "remote_storage_request 1";
  bool first_form = false;
  auto request = [&]() -> std::unique_ptr<Wire_Writer> {
    uint32_t position = 0;
    switch (command) {
    case TKC_STORAGE_OPEN2: {
      auto r = std::make_unique<Wire_Writer>(EPDC_STORAGE_OPEN2, 60 + text_size(block->text_a));
      r->put_u32(8, w[0]);
      r->put_u32(12, w[1]);
      r->put_u16(16, b[0]);
      r->put_u16(18, b[1]);
      r->put_u32(20, w[2]);
      r->put_u32(24, enablement_word(b[2], b[3]));
      r->put_u32(28, 32);
      position = 60;
      put_context(*r, 32, position, block);
      return r;
    }
    case TKC_STORAGE_SETENABLEMENT: {
      auto r = std::make_unique<Wire_Writer>(EPDC_STORAGE_SETENABLEMENT, 14);
      r->put_u16(8, block->id);
      r->put_u32(10, enablement_word(b[2], b[3]));
      return r;
    }
    case TKC_STORAGE_CLOSE: {
      auto r = std::make_unique<Wire_Writer>(EPDC_STORAGE_CLOSE, 10);
      r->put_u16(8, block->id);
      return r;
    }
    case TKC_STORAGE_SETRANGE: {
      auto r = std::make_unique<Wire_Writer>(EPDC_STORAGE_SETRANGE, 54 + text_size(block->text_a));
      r->put_u16(8, block->id);
      r->put_u32(10, w[0]);
      r->put_u32(14, w[1]);
      r->put_u32(18, enablement_word(b[2], b[3]));
      r->put_u32(22, 26);
      position = 54;
      put_context(*r, 26, position, block);
      return r;
    }
    case TKC_STORAGE_SETSTYLE2: {
      auto r = std::make_unique<Wire_Writer>(EPDC_STORAGE_SETSTYLE2, 30 + text_size(block->text_a));
      r->put_u16(8, block->id);
      r->put_u16(10, b[0]);
      r->put_u16(12, b[1]);
      r->put_u32(14, w[0]);
      position = 30;
      r->put_u32(18, r->put_counted_text(position, block->text_a));
      r->put_u32(22, w[1]);
      r->put_u32(26, w[2]);
      return r;
    }
    case TKC_STORAGE_UPDATE: {
      auto r = std::make_unique<Wire_Writer>(EPDC_STORAGE_UPDATE, 34 + text_size(block->text_a) +
                                                                      text_size(block->text_b));
      r->put_u16(8, block->id);
      position = 34;
      r->put_u32(10, r->put_counted_text(position, block->text_b));
      r->put_u32(14, w[0]);
      r->put_u32(18, w[1]);
      r->put_u32(22, w[3]);
      r->put_u32(26, w[2]);
      r->put_u32(30, r->put_counted_text(position, block->text_a));
      return r;
    }
    case TKC_STORAGE_OPEN: {
      first_form = true;
      auto r = std::make_unique<Wire_Writer>(EPDC_STORAGE_OPEN, 25);
      r->put_u32(8, w[0]);
      r->put_u32(12, w[1]);
      r->put_u16(16, b[0]);
      r->put_u32(18, w[2]);
      r->put_u16(22, b[1]);
      r->put_u8(24, b[2] == 0 ? 0x80 : 0);
      return r;
    }
    case TKC_STORAGE_ADDRSTYLE: {
      first_form = true;
      auto r = std::make_unique<Wire_Writer>(EPDC_STORAGE_ADDRSTYLE, 12);
      r->put_u16(8, block->id);
      r->put_u16(10, b[0]);
      return r;
    }
    case TKC_STORAGE_ENABLE: {
      first_form = true;
      if (b[0] > 1)
        return nullptr;
      auto r =
          std::make_unique<Wire_Writer>(b[0] == 1 ? EPDC_STORAGE_ENABLE : EPDC_STORAGE_DISABLE, 10);
      r->put_u16(8, block->id);
      return r;
    }
    case TKC_STORAGE_REQUEST: {
      first_form = true;
      auto r = std::make_unique<Wire_Writer>(EPDC_STORAGE_REQUEST, 30 + text_size(block->text_a));
      r->put_u16(8, block->id);
      position = 30;
      r->put_u32(10, r->put_counted_text(position, block->text_a));
      for (uint32_t i = 0; i < 4; ++i)
        r->put_u32(14 + 4 * i, w[i]);
      return r;
    }
    case TKC_STORAGE_SETSTYLE: {
      first_form = true;
      auto r = std::make_unique<Wire_Writer>(EPDC_STORAGE_SETSTYLE, 36 + text_size(block->text_a));
      r->put_u16(8, block->id);
      r->put_u16(10, b[0]);
      r->put_u32(12, w[0]);
      position = 36;
      r->put_u32(16, r->put_counted_text(position, block->text_a));
      for (uint32_t i = 0; i < 4; ++i)
        r->put_u32(20 + 4 * i, w[1 + i]);
      return r;
    }
    default: { // TKC_STORAGE_USAGE_CHECK
      auto r = std::make_unique<Wire_Writer>(EPDC_STORAGE_USAGE_CHECK, 12);
      r->put_u32(8, b[0] == 0 ? 0x80000000u : 0);
      return r;
    }
    }
  }();
  if (request == nullptr)
    return tk_trace(context, 300, "remote_storage_enable 1");
  if (command != TKC_STORAGE_USAGE_CHECK && !first_form) {
    if (const uint16_t rc = send_and_receive(request->data(), request->size(), context))
      return tk_trace(context, rc, step);
    return handle_standard_reply(context);
  }
  dbp *data;
  if (const uint16_t rc = exchange(context, *request, step, data))
    return rc;
  if (first_form)
    return first_form_reply(context, data, "remote_storage_request 2");
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, false, mapped, rc, "remote_storage_usage_check 1"))
    return rc;
  if (mapped == 0)
    data->heap_check = b[0];
  return mapped;
}

uint16_t remote_getstorage(tk_connection *context, dbp *data) {
  return take_change_items(
      context, EPDC_LIST_STORAGE,
      [data](Wire_Reader &packet, uint32_t at) { return process_storage(data, packet, at); },
      "remote_getstorage 1");
}

void storage_free(dbp *data) {
  while (tk_storage *record = data->storage_head) {
    data->storage_head = record->next;
    delete_storage(record);
  }
  data->storage_cursor = nullptr;
}

extern "C" {

uint16_t dba_storage_open2(int16_t handle, uint16_t token, tk_storage_range range, uint8_t unit,
                           uint8_t style, uint32_t units_per_line, uint8_t enable1, uint8_t enable2,
                           const char *expression, tk_location location, uint32_t fourth,
                           uint32_t word3, uint32_t word4) {
  tk_storage_block block{};
  block.words[0] = static_cast<uint32_t>(range.first);
  block.words[1] = static_cast<uint32_t>(range.last);
  block.words[2] = units_per_line;
  block.words[3] = fourth;
  block.words[4] = word3;
  block.words[5] = word4;
  block.bytes[0] = unit;
  block.bytes[1] = style;
  block.bytes[2] = enable1;
  block.bytes[3] = enable2;
  block.location = location;
  return queue_storage(handle, token, TKC_STORAGE_OPEN2, block, expression, nullptr,
                       "dba_storage_open2 1");
}

uint16_t dba_storage_set_enablement(int16_t handle, uint16_t token, uint16_t id, uint8_t enable1,
                                    uint8_t enable2) {
  tk_storage_block block{};
  block.id = id;
  block.bytes[2] = enable1;
  block.bytes[3] = enable2;
  return queue_storage(handle, token, TKC_STORAGE_SETENABLEMENT, block, nullptr, nullptr,
                       "dba_storage_set_enablement 1", false);
}

uint16_t dba_storage_close(int16_t handle, uint16_t token, uint16_t id) {
  tk_storage_block block{};
  block.id = id;
  return queue_storage(handle, token, TKC_STORAGE_CLOSE, block, nullptr, nullptr,
                       "dba_storage_close 1", false);
}

uint16_t dba_storage_set_range(int16_t handle, uint16_t token, uint16_t id, uint32_t word1,
                               uint32_t word2, uint8_t enable1, uint8_t enable2,
                               const char *expression, tk_location location, uint32_t fourth,
                               uint32_t word3, uint32_t word4) {
  tk_storage_block block{};
  block.id = id;
  block.words[0] = word1;
  block.words[1] = word2;
  block.words[3] = fourth;
  block.words[4] = word3;
  block.words[5] = word4;
  block.bytes[2] = enable1;
  block.bytes[3] = enable2;
  block.location = location;
  return queue_storage(handle, token, TKC_STORAGE_SETRANGE, block, expression, nullptr,
                       "dba_storage_set_range 1");
}

uint16_t dba_storage_set_style2(int16_t handle, uint16_t token, uint16_t id, uint8_t style1,
                                uint8_t style2, uint32_t style_word, const char *text,
                                uint32_t word2, uint32_t word3) {
  tk_storage_block block{};
  block.id = id;
  block.bytes[0] = style1;
  block.bytes[1] = style2;
  block.words[0] = style_word;
  block.words[1] = word2;
  block.words[2] = word3;
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  auto *copy = static_cast<tk_storage_block *>(std::malloc(sizeof(tk_storage_block)));
  if (copy == nullptr)
    return tk_trace(context, 1, "dba_storage_set_style2 1");
  *copy = block;
  copy->texts[0] = copy->texts[1] = '\0';
  // Only the pointer: the caller keeps the text until the completion.
  copy->text_a = text != nullptr ? text : "";
  copy->text_b = copy->texts;
  SendCommand(tk_debug_msgnum(), TKC_STORAGE_SETSTYLE2, token, context, copy);
  return 0;
}

uint16_t dba_storage_update(int16_t handle, uint16_t token, uint16_t id, const char *text_b,
                            uint32_t word1, uint32_t word2, const char *text_a, uint32_t word3,
                            uint32_t word4) {
  tk_storage_block block{};
  block.id = id;
  block.words[0] = word1;
  block.words[1] = word2;
  block.words[2] = word3;
  block.words[3] = word4;
  return queue_storage(handle, token, TKC_STORAGE_UPDATE, block, text_a, text_b,
                       "dba_storage_update 1", true, true);
}

uint16_t dbd_storage_set_usage_check(int16_t handle, uint16_t token, uint8_t flag) {
  tk_storage_block block{};
  block.bytes[0] = flag;
  return queue_storage(handle, token, TKC_STORAGE_USAGE_CHECK, block, nullptr, nullptr,
                       "dbd_storage_set_usage_check 1", false);
}

uint16_t dba_storage_open(int16_t handle, uint16_t token, tk_storage_range range, uint8_t byte_a,
                          uint32_t word, uint8_t byte_b, uint8_t flag) {
  tk_storage_block block{};
  block.words[0] = static_cast<uint32_t>(range.first);
  block.words[1] = static_cast<uint32_t>(range.last);
  block.words[2] = word;
  block.bytes[0] = byte_a;
  block.bytes[1] = byte_b;
  block.bytes[2] = flag;
  return queue_storage(handle, token, TKC_STORAGE_OPEN, block, nullptr, nullptr,
                       "dba_storage_open 1", false);
}

uint16_t dba_storage_set_address_style(int16_t handle, uint16_t token, uint16_t id, uint8_t style) {
  tk_storage_block block{};
  block.id = id;
  block.bytes[0] = style;
  return queue_storage(handle, token, TKC_STORAGE_ADDRSTYLE, block, nullptr, nullptr,
                       "dba_storage_set_address_style 1", false);
}

uint16_t dba_storage_set_enable(int16_t handle, uint16_t token, uint16_t id, uint8_t flag) {
  tk_storage_block block{};
  block.id = id;
  block.bytes[0] = flag;
  return queue_storage(handle, token, TKC_STORAGE_ENABLE, block, nullptr, nullptr,
                       "dba_storage_set_enable 1", false);
}

uint16_t dba_storage_request(int16_t handle, uint16_t token, uint16_t id, const char *text,
                             uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4) {
  tk_storage_block block{};
  block.id = id;
  block.words[0] = word1;
  block.words[1] = word2;
  block.words[2] = word3;
  block.words[3] = word4;
  return queue_storage(handle, token, TKC_STORAGE_REQUEST, block, text, nullptr,
                       "dba_storage_request 1");
}

uint16_t dba_storage_set_style(int16_t handle, uint16_t token, uint16_t id, uint8_t style,
                               uint32_t word1, const char *text, uint32_t word2, uint32_t word3,
                               uint32_t word4, uint32_t word5) {
  tk_storage_block block{};
  block.id = id;
  block.bytes[0] = style;
  block.words[0] = word1;
  block.words[1] = word2;
  block.words[2] = word3;
  block.words[3] = word4;
  block.words[4] = word5;
  return queue_storage(handle, token, TKC_STORAGE_SETSTYLE, block, text, nullptr,
                       "dba_storage_set_style 1");
}

uint16_t dbs_storage_query_usage_check(int16_t handle, uint8_t *flag) {
  return read_dbp(handle, flag, [](const dbp &d) { return d.heap_check; });
}

uint16_t dbs_storage_query_style(int16_t handle, uint16_t id, uint8_t *style, uint8_t *unit,
                                 uint32_t *units_per_line) {
  return with_storage(handle, id, [&](tk_connection *, tk_storage &r) -> uint16_t {
    *style = r.style;
    *unit = r.unit;
    *units_per_line = r.units_per_line;
    return 0;
  });
}

uint16_t dbs_storage_query_range(int16_t handle, uint16_t id, int32_t *range) {
  return with_storage(handle, id, [&](tk_connection *, tk_storage &r) -> uint16_t {
    range[0] = r.base.first_line;
    range[1] = r.base.last_line;
    return 0;
  });
}

uint16_t dbs_storage_query_changed(int16_t handle, uint16_t id, int32_t *range) {
  return with_storage(handle, id, [&](tk_connection *, tk_storage &r) -> uint16_t {
    range[0] = r.base.first_changed;
    range[1] = r.base.last_changed;
    return 0;
  });
}

uint16_t dbs_storage_query_expression(int16_t handle, uint16_t id, const char **expression) {
  return with_storage(handle, id, [&](tk_connection *, tk_storage &r) -> uint16_t {
    *expression = r.expression;
    return 0;
  });
}

uint16_t dbs_storage_query_enablement(int16_t handle, uint16_t id, uint8_t *enable1,
                                      uint8_t *enable2) {
  return with_storage(handle, id, [&](tk_connection *, tk_storage &r) -> uint16_t {
    *enable1 = r.enabled;
    *enable2 = r.enabled2;
    return 0;
  });
}

uint16_t dbs_storage_query_enable(int16_t handle, uint16_t id, uint8_t *enable) {
  return with_storage(handle, id, [&](tk_connection *, tk_storage &r) -> uint16_t {
    *enable = r.enabled;
    return 0;
  });
}

uint16_t dbs_storage_query_context(int16_t handle, uint16_t id, tk_location **location,
                                   uint32_t *word3, uint32_t *word4) {
  return with_storage(handle, id, [&](tk_connection *, tk_storage &r) -> uint16_t {
    *location = &r.location;
    *word3 = r.word3;
    *word4 = r.word4;
    return 0;
  });
}

uint16_t dbs_storage_query_base(int16_t handle, uint16_t id, tk_storage_base **base) {
  return with_storage(handle, id, [&](tk_connection *, tk_storage &r) -> uint16_t {
    *base = &r.base;
    return 0;
  });
}

uint16_t dbs_storage_get_line_address(int16_t handle, uint16_t id, uint32_t column, int32_t line,
                                      uint32_t, uint32_t, const char **text) {
  return line_text(handle, id, column, line, 0, text, "dbs_storage_get_line_address 1");
}

uint16_t dbs_storage_get_line_contents(int16_t handle, uint16_t id, uint32_t column, int32_t line,
                                       uint32_t, uint32_t, const char **text) {
  return line_text(handle, id, column, line, 2, text, "dbs_storage_get_line_contents 1");
}

uint16_t dbs_storage_get_next_changed(int16_t handle, uint16_t id, uint16_t *next,
                                      uint16_t *flags) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  uint16_t rc = 0;
  if (id == 0) {
    if ((data->changed_info_work & EPDC_CHANGED_STORAGE) != 0) {
      for (tk_storage **link = &data->storage_head; *link != nullptr;) {
        tk_storage *record = *link;
        if (record->flags == flag_gone) {
          *link = record->next;
          delete_storage(record);
          continue;
        }
        record->flags = 0;
        link = &record->next;
      }
      data->changed_info_work &= ~uint32_t(EPDC_CHANGED_STORAGE);
      rc = remote_getstorage(context, data);
    }
    data->storage_cursor = nullptr;
  }
  tk_storage *record = data->storage_head;
  if (data->storage_cursor != nullptr && id == data->storage_cursor->id) {
    record = data->storage_cursor->next;
  } else if (id != 0) {
    tk_storage *after = find_storage(data, id);
    if (after == nullptr)
      return tk_trace(context, 219, "dbs_storage_get_next_changed 1");
    record = after->next;
  }
  while (record != nullptr && record->flags == 0 && record->next != nullptr)
    record = record->next;
  *next = 0;
  if (record != nullptr && record->flags != 0) {
    data->storage_cursor = record;
    *next = record->id;
    *flags = record->flags;
    return rc;
  }
  if (record != nullptr)
    data->storage_cursor = record;
  return rc;
}
}
