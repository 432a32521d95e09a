// Change packets and held replies of the stack, register, storage, process,
// thread, command-log and pass-through caches, laid out byte by byte.
#pragma once

#include "tk_cache_fixtures.hpp"

#include <array>
#include <functional>
#include <tuple>

namespace tk_test {

// Builds the packets and replies of the cache tests as plain bytes, from small structs that name
// the fields. Builders write the fixed parts with zero offset words, append texts and records, and
// patch each offset once its target's position is known. An absent text keeps offset 0, and tables
// of offsets appear from two entries on. Change packets carry their total length at 8 and replies
// at 20, so that word is patched last. At the end, expect_requests does the reverse job and
// compares what the toolkit sent with expected bytes.
struct Wire_Location {
  uint16_t part = 0;
  uint16_t view = 0;
  uint32_t line = 0; // as on the wire: counted from 1
  uint32_t word = 0;
};

// An unset text is sent as offset 0, whereas an empty string gets an offset and a text of length
// 0.
struct Stack_Entry {
  uint32_t id = 0;
  std::array<std::optional<std::string>, 10> texts{};
  std::vector<Wire_Location> locations;
};

// The count goes out as given and also decides whether an offset table is written, while the
// entries are what is really sent. The two may differ, for instance when a count of 5 comes with
// just the changed entries.
struct Stack_Item {
  uint32_t thread = 0;
  uint32_t count = 0;
  uint32_t first = 0;
  uint32_t flags = 0;
  std::vector<Stack_Entry> entries; // the sent entries
};

// Fixed parts first (items, their offset tables and entries), then texts and
// location arrays, each offset word patched to its packet offset.
inline Bytes stack_packet(const std::vector<Stack_Item> &items, uint32_t total = 0) {
  Packet p;
  const uint32_t n = uint32_t(items.size());
  // A total of 0 means the number of items. Another value lets a packet announce more items than
  // it carries.
  p.u32(0).u32(10).u32(0).u32(total != 0 ? total : n).u32(n);
  std::vector<size_t> item_at;
  size_t at = 20 + (n > 1 ? 4 * n : 0);
  for (const Stack_Item &item : items) {
    item_at.push_back(at);
    const bool table = item.count > 1;
    // An entry is 54 bytes: a halfword, ten text offsets, the id, the location count and the
    // location offset (2 + 40 + 12). Two items of one entry each start at 28 and 28 + 16 + 54 =
    // 98.
    at += 16 + (table ? 4 * item.entries.size() : 0) + 54 * item.entries.size();
  }
  if (n > 1)
    for (size_t a : item_at)
      p.u32(uint32_t(a));
  // Remembers an offset word to fill in later. The locations pointer leads into the caller's
  // items, which outlive the call.
  struct Tail {
    size_t patch;
    std::optional<std::string> text;
    const std::vector<Wire_Location> *locations;
  };
  std::vector<Tail> tails;
  for (size_t i = 0; i < items.size(); ++i) {
    const Stack_Item &item = items[i];
    p.u32(item.thread).u32(item.count).u32(item.first).u32(item.flags);
    const bool table = item.count > 1;
    const size_t entries_at = p.size() + (table ? 4 * item.entries.size() : 0);
    if (table)
      for (size_t e = 0; e < item.entries.size(); ++e)
        p.u32(uint32_t(entries_at + 54 * e));
    for (const Stack_Entry &entry : item.entries) {
      p.u16(2);
      for (const auto &t : entry.texts) {
        // The position is taken before the zero is written, so it is that of the offset word
        // itself.
        tails.push_back({p.size(), t, nullptr});
        p.u32(0);
      }
      p.u32(entry.id).u32(uint32_t(entry.locations.size()));
      tails.push_back({p.size(), std::nullopt, &entry.locations});
      p.u32(0);
    }
  }
  for (const Tail &t : tails) {
    if (t.locations != nullptr) {
      // No locations: the offset stays 0, next to a count of 0.
      if (t.locations->empty())
        continue;
      p.set_u32(t.patch, p.size());
      for (const Wire_Location &l : *t.locations)
        p.u16(l.part).u16(l.view).u32(l.line).u32(l.word);
    } else if (t.text) {
      p.set_u32(t.patch, p.size());
      p.text(*t.text);
    }
  }
  p.set_u32(8, p.size());
  return p.bytes;
}

// Fills the first two texts, "main" and "main()" for the name main; the other eight stay absent.
inline Stack_Entry stack_entry(uint32_t id, const std::string &name,
                               std::vector<Wire_Location> locations = {}) {
  Stack_Entry e;
  e.id = id;
  e.texts[0] = name;
  e.texts[1] = name + "()";
  e.locations = std::move(locations);
  return e;
}

struct Register_Item {
  uint32_t thread = 0;
  uint32_t group = 0;
  uint32_t number = 0;
  std::optional<std::string> text1;
  std::optional<std::string> text2;
  uint32_t flags = 0;
  uint32_t word = 0;
};

inline Bytes register_packet(const std::vector<Register_Item> &items) {
  std::vector<Item> fixed;
  for (const Register_Item &r : items) {
    // The order of these calls is the order of the fields on the wire, with the two texts between
    // the number and the flags.
    Item item;
    item.fixed.u32(r.thread).u32(r.group).u32(r.number);
    item.text(r.text1).text(r.text2);
    item.fixed.u32(r.flags).u32(r.word);
    fixed.push_back(std::move(item));
  }
  return item_packet(14, uint32_t(items.size()), fixed);
}

// A details reply: records of RECORD_SIZE bytes (16: id, title, two bytes;
// 8: id, text), then the words.
inline Bytes details_reply(uint32_t code, uint32_t record_size,
                           const std::vector<std::pair<uint32_t, std::string>> &records,
                           const std::vector<uint32_t> &words) {
  Packet p;
  p.u32(code).u32(0).u32(0).u32(0).u32(0).u32(0);
  // Words 24 to 35 are the record count, the record array's offset and the word count. The words
  // follow from 36, so with two of them the array starts at 44.
  p.u32(uint32_t(records.size())).u32(0).u32(uint32_t(words.size()));
  for (uint32_t w : words)
    p.u32(w);
  const uint32_t array = p.size();
  p.set_u32(28, records.empty() ? 0 : array);
  for (size_t i = 0; i < records.size(); ++i) {
    p.u32(records[i].first).u32(0);
    // A record is written as 8 or 16 bytes and nothing else. The patching below steps by
    // record_size, so another size would put the text offsets in the wrong places.
    if (record_size == 16)
      p.u32(0x100 + uint32_t(i)).u32(0x200 + uint32_t(i) + 7);
  }
  for (size_t i = 0; i < records.size(); ++i) {
    p.set_u32(array + record_size * i + 4, p.size());
    p.text(records[i].second);
  }
  p.set_u32(20, p.size());
  return p.bytes;
}

} // namespace tk_test

namespace tk_test {

struct Storage_Item {
  uint16_t id = 0;
  // First and last are signed and go out as two's complement, so -1 is sent as 0xFFFFFFFF.
  int32_t first = 0;
  int32_t last = 0;
  std::optional<std::string> base = "00401000";
  uint16_t flags = 0x4000;
  std::optional<std::string> expression; // a context record when set
  std::optional<Wire_Location> location;
  std::vector<std::pair<uint32_t, std::string>> lines; // index, text
  uint32_t columns[5] = {0, 9, 18, 27, 0};
  uint16_t unit = 1;
  uint32_t units_per_line = 16;
  uint16_t style = 2;
};

inline Storage_Item storage_item(uint16_t id, int32_t first, int32_t last) {
  Storage_Item item;
  item.id = id;
  item.first = first;
  item.last = last;
  return item;
}

// Items first, then per item its context record, location, line records and texts.
inline Bytes storage_packet(const std::vector<Storage_Item> &items) {
  Packet p;
  const uint32_t n = uint32_t(items.size());
  p.u32(0).u32(9).u32(0).u32(n).u32(n);
  // An item is 64 bytes, with the base text's offset at 10, the context record's at 22 and the
  // line records' at 60. These positions are used by the patches below and must move with the
  // fields.
  const size_t first_item = 20 + (n > 1 ? 4 * n : 0);
  if (n > 1)
    for (uint32_t i = 0; i < n; ++i)
      p.u32(uint32_t(first_item + 64 * i));
  for (const Storage_Item &s : items) {
    p.u16(s.id).u32(uint32_t(s.first)).u32(uint32_t(s.last)).u32(0).u32(0x11).u32(0x22).u32(0);
    p.u16(s.unit).u32(s.units_per_line).u16(s.style);
    for (uint32_t c : s.columns)
      p.u32(c);
    p.u32(uint32_t(s.lines.size())).u16(s.flags).u32(0);
  }
  for (uint32_t i = 0; i < n; ++i) {
    const Storage_Item &s = items[i];
    const size_t at = first_item + 64 * i;
    if (s.base) {
      p.set_u32(at + 10, p.size());
      p.text(*s.base);
    }
    // A location alone is enough to get a context record; the expression's offset in it then stays
    // 0.
    if (s.expression || s.location) {
      const uint32_t record = p.size();
      p.set_u32(at + 22, record);
      // The record is 16 bytes and its location is written directly behind it, so that offset is
      // known at once as record + 16. The expression comes later and is patched at record + 4.
      p.u32(s.location ? record + 16 : 0).u32(0).u32(3).u32(4);
      if (s.location)
        p.u16(s.location->part).u16(s.location->view).u32(s.location->line).u32(s.location->word);
      if (s.expression) {
        p.set_u32(record + 4, p.size());
        p.text(*s.expression);
      }
    }
    if (!s.lines.empty()) {
      const uint32_t records = p.size();
      p.set_u32(at + 60, records);
      for (const auto &line : s.lines)
        p.u32(line.first).u32(0);
      // The texts wait until all line records are out, because the records must lie 8 bytes apart
      // without gaps.
      for (size_t l = 0; l < s.lines.size(); ++l) {
        p.set_u32(records + 8 * l + 4, p.size());
        p.text(s.lines[l].second);
      }
    }
  }
  p.set_u32(8, p.size());
  return p.bytes;
}

} // namespace tk_test

namespace tk_test {

// The line comes before the file here, but thread_item sends the file first.
struct View_Entry {
  uint16_t view;
  uint32_t line; // wire: from 1
  uint32_t file;
};

// A thread item for a dbp of VIEW_COUNT view kinds, as the engine writes it:
// the entry count at 16, then 12-byte view entries (part, view, file, line)
// from 20.
inline Item thread_item(uint32_t id, uint16_t state, uint16_t part, std::vector<View_Entry> views,
                        uint16_t view_count = 2) {
  Item item;
  item.fixed.u16(7).u16(state).u32(0x22).u32(0x88).u32(id).u32(view_count);
  // Pads with zero entries or trims, so the item carries exactly view_count of them. An empty list
  // is therefore still sent as full-sized entries, holding the item's part and zeros.
  views.resize(view_count, View_Entry{0, 0, 0});
  for (const View_Entry &v : views)
    item.fixed.u16(part).u16(v.view).u32(v.file).u32(v.line);
  return item;
}

// Gone is the top bit of the last word; the name and state are sent all the same. The 0x44 is a
// recognisable value for the reader's word.
inline Item process_item(uint32_t id, std::optional<std::string> name, uint32_t state, bool gone) {
  Item item;
  item.fixed.u32(id).u32(0x44);
  item.text(std::move(name));
  item.fixed.u32(state).u32(gone ? 0x80000000u : 0);
  return item;
}

inline Bytes process_list_reply(const std::vector<std::vector<std::string>> &rows,
                                uint32_t columns) {
  Packet p;
  p.u32(48).u32(0).u32(0).u32(0).u32(0).u32(0).u32(uint32_t(rows.size())).u32(columns);
  const uint32_t n = uint32_t(rows.size());
  // Row offsets can be worked out ahead, since a text takes 2 bytes plus its characters. Rows {1,
  // x} and {2, y} start at 40 and 46. A single row has no table and starts at 32.
  uint32_t at = 32 + (n > 1 ? 4 * n : 0);
  if (n > 1)
    for (const auto &row : rows) {
      p.u32(at);
      for (const std::string &t : row)
        at += 2 + uint32_t(t.size());
    }
  for (const auto &row : rows)
    for (const std::string &t : row)
      p.text(t);
  p.set_u32(20, p.size());
  return p.bytes;
}

inline Bytes
active_list_reply(const std::vector<std::tuple<uint32_t, std::string, uint32_t>> &records) {
  // The records are 16 bytes: id, twice the id, text offset and state. The offset word is
  // therefore at 8 within its record, which for a single record is 28 + 8 = 36.
  Packet p;
  const uint32_t n = uint32_t(records.size());
  p.u32(225).u32(0).u32(0).u32(0).u32(0).u32(0).u32(n);
  const uint32_t first = 28 + (n > 1 ? 4 * n : 0);
  if (n > 1)
    for (uint32_t i = 0; i < n; ++i)
      p.u32(first + 16 * i);
  for (const auto &[id, text, state] : records)
    p.u32(id).u32(id * 2).u32(0).u32(state);
  for (uint32_t i = 0; i < n; ++i) {
    p.set_u32(first + 16 * i + 8, p.size());
    p.text(std::get<1>(records[i]));
  }
  p.set_u32(20, p.size());
  return p.bytes;
}

inline Item log_line(uint32_t number, const std::string &text, uint8_t kind = 1) {
  Item item;
  // The kind is a single byte, so the number starts at offset 1, unaligned.
  item.fixed.u8(kind).u32(number);
  item.text(text);
  return item;
}

// A get-text reply holding LINES, through the offset table when there is more than one.
inline Bytes gettext_reply(const std::vector<Item> &lines) {
  Packet p;
  p.u32(207).u32(0).u32(0).u32(0).u32(0).u32(0).u32(uint32_t(lines.size()));
  append_items(p, lines);
  p.set_u32(20, p.size());
  return p.bytes;
}

// A pass-through packet: each item's line records and texts after all items.
inline Bytes
passthru_packet(const std::vector<std::pair<uint32_t, std::vector<std::string>>> &items) {
  Packet p;
  const uint32_t n = uint32_t(items.size());
  p.u32(0).u32(15).u32(0).u32(n).u32(n);
  const uint32_t first = 20 + (n > 1 ? 4 * n : 0);
  if (n > 1)
    for (uint32_t i = 0; i < n; ++i)
      p.u32(first + 12 * i);
  for (const auto &[state, lines] : items)
    p.u32(state).u32(uint32_t(lines.size())).u32(0);
  for (uint32_t i = 0; i < n; ++i) {
    const auto &lines = items[i].second;
    const uint32_t records = p.size();
    // Set for an item without lines too; its count of 0 then says that nothing is there to read.
    p.set_u32(first + 12 * i + 8, records);
    for (uint32_t l = 0; l < lines.size(); ++l)
      p.u32(l + 1).u32(0);
    for (uint32_t l = 0; l < lines.size(); ++l) {
      p.set_u32(records + 8 * l + 4, p.size());
      p.text(lines[l]);
    }
  }
  p.set_u32(8, p.size());
  return p.bytes;
}

} // namespace tk_test

namespace tk_test {

// The first word of the request is also the code of the reply that expect_requests queues, so a
// row needs no separate answer.
struct Request_Row {
  const char *name;
  std::function<uint16_t(uint16_t)> call;
  Bytes request;
};

// Runs each row's call, answered by a reply of its request code with BODY:
// the request sent must be the row's bytes exactly. TOKEN counts on.
inline void expect_requests(Session &s, const std::vector<Request_Row> &rows, uint16_t &token,
                            const Bytes &body = {}) {
  // A failed ASSERT leaves this helper but not the calling test, which then goes on with the token
  // of the failing row.
  for (const Request_Row &row : rows) {
    s.fake.push(reply(get_u32(row.request, 0), 0, 0, body));
    ASSERT_EQ(row.call(token), 0) << row.name;
    EXPECT_EQ(s.complete(token), 0) << row.name;
    EXPECT_EQ(hex(s.fake.last_request()), hex(row.request)) << row.name;
    ++token;
  }
}

} // namespace tk_test
