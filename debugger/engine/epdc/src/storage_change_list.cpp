#include "codec/storage_change_list.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "codec/epdc_stream_factory.hpp"
#include "codec/storage_change_source.hpp"

#include <istring.hpp>

#include <string>
#include <unordered_set>

namespace {

constexpr uint16_t closed_flag = 0x8000;
constexpr uint16_t kept_after_report = 0x2000;
constexpr uint32_t fixed_part = 64;
constexpr uint32_t context_header = 16;
constexpr uint32_t location_bytes = 12;

bool is_closed(const Storage_Change_Source &m) { return (m.change_flags() & closed_flag) != 0; }

// A closed monitor has no lines left to report.
uint32_t reported_lines(const Storage_Change_Source &m) {
  return is_closed(m) ? 0 : m.changed_line_count();
}

bool reports_context(const Storage_Change_Source &m) { return !is_closed(m) && m.has_context(); }

// Column widths of a line record: W1, W2, units x U1, units x U2.
struct Columns {
  uint32_t width[4];
  uint32_t units;
};

Columns columns_of(const Storage_Change_Source &m) {
  uint32_t units = m.units_per_line();
  return {
      {m.address_width(1), m.address_width(2), units * m.unit_width(1), units * m.unit_width(2)},
      units};
}

// The text of a column, cut or blank-padded to the column's width.
std::string column_text(const Storage_Change_Source &m, uint32_t position, uint32_t column,
                        uint32_t width) {
  std::string text = m.line_text(position, column).str();
  text.resize(width, ' ');
  return text;
}

uint32_t wire(const std::string &text, uint32_t encoding) {
  return text_wire_length(text.data(), uint32_t(text.size()), encoding);
}

// Wire bytes of one line record after its u16 count.
uint32_t record_wire_length(const Storage_Change_Source &m, const Columns &c, uint32_t position,
                            uint32_t encoding) {
  uint32_t total = 5;
  for (uint32_t col = 0; col < 4; ++col)
    total += wire(column_text(m, position, col + 1, c.width[col]), encoding);
  for (uint32_t u = 0; u < c.units; ++u) {
    char attribute = char(m.unit_attribute(position, u));
    total += text_wire_length(&attribute, 1, encoding);
  }
  return total;
}

void put_raw_and_move(EPDC_Stream &s, const char *bytes, uint32_t count) {
  uint32_t n = text_wire_length(bytes, count, s.text_encoding());
  s.put_raw(bytes, count);
  s.seek(s.position() + n);
}

} // namespace

Storage_Change_List::Storage_Change_List(EPDC_Stream_Factory *session)
    : EPDC_Change_List(session, EPDC_LIST_STORAGE) {}

Storage_Change_List::~Storage_Change_List() { Storage_Change_List::clear_items(); }

void Storage_Change_List::add(Storage_Change_Source *monitor) {
  monitors_.append(monitor);
  count_item();
}

void Storage_Change_List::remove(Storage_Change_Source *monitor) {
  for (uint32_t i = monitors_.count(); i-- > 0;) {
    if (monitors_.at(i) != monitor)
      continue;
    monitors_.remove_at(i);
    uncount_item();
  }
}

uint32_t Storage_Change_List::item_size(uint32_t index) {
  if (index >= item_count() || index >= monitors_.count())
    return 0;
  const Storage_Change_Source &m = *monitors_.at(index);
  uint32_t encoding = session()->text_encoding();
  uint32_t size = fixed_part + 2 + wire_text_length(m.base_text());
  if (reports_context(m))
    size += context_header + location_bytes + 2 + wire_text_length(m.context_text());
  Columns c = columns_of(m);
  uint32_t lines = reported_lines(m);
  for (uint32_t k = 1; k <= lines; ++k)
    size += 8 + 2 + record_wire_length(m, c, k, encoding);
  return size;
}

void Storage_Change_List::write_item(EPDC_Stream &s, uint32_t index) {
  if (index >= item_count() || index >= monitors_.count())
    return;
  Storage_Change_Source &m = *monitors_.at(index);
  uint32_t encoding = s.text_encoding();
  uint16_t flags = m.change_flags();
  bool live = !is_closed(m);
  uint32_t lines = reported_lines(m);
  Columns c = columns_of(m);

  uint32_t start = s.position();
  uint32_t base_offset = start + fixed_part;
  uint32_t after_base = base_offset + 2 + wire_text_length(m.base_text());
  IString context;
  uint32_t context_offset = 0;
  uint32_t table_offset = 0;
  if (live) {
    table_offset = after_base;
    if (m.has_context()) {
      context = m.context_text();
      context_offset = after_base;
      table_offset =
          context_offset + context_header + location_bytes + 2 + wire_text_length(context);
    }
  }

  s.put_u16(uint16_t(m.storage_id()));
  s.put_u32(uint32_t(m.first_line()));
  s.put_u32(uint32_t(m.last_line()));
  s.put_u32(base_offset);
  s.put_u32(0);
  s.put_u32(0);
  s.put_u32(context_offset);
  s.put_u16(uint16_t(m.display_style()));
  s.put_u32(c.units);
  s.put_u16(uint16_t(m.address_style()));
  uint32_t column_start = 1;
  for (uint32_t col = 0; col < 4; ++col) {
    s.put_u32(column_start);
    column_start += c.width[col] + 1;
  }
  s.put_u32(column_start);
  s.put_u32(lines);
  s.put_u16(flags);
  s.put_u32(table_offset);

  s.put_string(m.base_text());
  if (context_offset != 0) {
    uint32_t location_offset = context_offset + context_header;
    s.put_u32(location_offset);
    s.put_u32(location_offset + location_bytes);
    s.put_u32(m.report_thread_id());
    s.put_u32(m.entry_word());
    s.put_view_location(m.context_location());
    s.put_string(context);
  }
  if (!live)
    return;

  uint32_t record_offset = table_offset + 8 * lines;
  for (uint32_t k = 1; k <= lines; ++k) {
    s.put_u32(m.first_changed_line() + (k - 1));
    s.put_u32(record_offset);
    record_offset += 2 + record_wire_length(m, c, k, encoding);
  }
  for (uint32_t k = 1; k <= lines; ++k) {
    s.put_u16(uint16_t(record_wire_length(m, c, k, encoding)));
    for (uint32_t col = 0; col < 4; ++col) {
      s.put_u8(0);
      std::string text = column_text(m, k, col + 1, c.width[col]);
      put_raw_and_move(s, text.data(), uint32_t(text.size()));
    }
    s.put_u8(0);
    for (uint32_t u = 0; u < c.units; ++u) {
      char attribute = char(m.unit_attribute(k, u));
      put_raw_and_move(s, &attribute, 1);
    }
  }
  m.set_change_flags(flags & kept_after_report);
}

void Storage_Change_List::clear_items() {
  // A closed monitor may have been listed more than once: destroy it once.
  std::unordered_set<Storage_Change_Source *> closed;
  for (uint32_t i = 0; i < monitors_.count(); ++i) {
    Storage_Change_Source *m = monitors_.at(i);
    if (m != nullptr && is_closed(*m))
      closed.insert(m);
  }
  monitors_ = CUL_Pointer_List<Storage_Change_Source>();
  for (Storage_Change_Source *m : closed)
    std::unique_ptr<Storage_Change_Source>{m}; // its closing has now been reported
}
