// Items of the module, part and view caches as the engine sends them,
// built field by field for the toolkit's cache tests.
#pragma once

#include "tk_test_support.hpp"

namespace tk_test {

struct File_Record {
  uint32_t record_length = 80;
  uint32_t first = 1;
  uint32_t last = 10;
  std::optional<std::string> name = "main.c";
  std::optional<std::string> search = "main.c";
  uint8_t flags = 0x80;
};

struct View_Record {
  uint8_t prefix = 6;
  uint8_t validity = 0x80;
  std::vector<File_Record> files = {File_Record{}};
  uint8_t empty_flags = 0; // the flags of the one record sent for a file count of 0
};

inline Item module_item(uint32_t id, uint8_t flags, std::optional<std::string> name,
                        std::optional<std::string> location, std::vector<uint16_t> parts) {
  Item item;
  item.fixed.u8(flags).u32(id);
  item.text(std::move(name)).text(std::move(location));
  item.fixed.u16(uint16_t(parts.size()));
  for (uint16_t p : parts)
    item.fixed.u16(p);
  return item;
}

inline Item part_item(uint16_t id, uint8_t flags, std::optional<std::string> name,
                      std::optional<std::string> file, std::optional<std::string> path,
                      uint32_t module, const std::vector<View_Record> &views,
                      uint8_t language = 2) {
  Item item;
  item.fixed.u16(id).u8(flags).u8(language).u32(0xDEADBEEF);
  item.text(std::move(name)).text(std::move(file)).text(std::move(path));
  item.fixed.u32(module);
  for (const View_Record &v : views) {
    item.fixed.u16(uint16_t(v.files.size())).u8(v.prefix).u8(0).u8(v.validity).u8(0);
    if (v.files.empty()) {
      item.fixed.u32(0).u32(0).u32(0).u32(0).u32(0).u8(v.empty_flags).u8(0);
      continue;
    }
    for (const File_Record &f : v.files) {
      item.fixed.u32(f.record_length).u32(f.first).u32(f.last);
      item.text(f.name).text(f.search);
      item.fixed.u8(f.flags).u8(0);
    }
  }
  return item;
}

// Two views of one file each.
inline std::vector<View_Record> two_views(uint32_t lines = 10) {
  View_Record one;
  one.files[0].last = lines;
  View_Record two;
  two.prefix = 8;
  two.files[0].name = "main.lst";
  two.files[0].search = "main.lst";
  two.files[0].last = lines;
  return {one, two};
}

inline std::vector<uint16_t> walk_parts_changed() {
  std::vector<uint16_t> out;
  uint16_t id = 0;
  uint8_t flags = 0;
  uint32_t debug = 0;
  while (dbs_part_get_next_changed(0, id, &id, &flags, &debug) == 0 && id != 0)
    out.push_back(id);
  return out;
}

// Runs a module-remove whose reply announces CHANGED and is followed by
// PACKETS: the way change packets of any kind are queued in these tests.
inline uint16_t deliver(Session &s, uint16_t token, uint32_t changed,
                        const std::vector<Bytes> &packets) {
  s.fake.push(reply(53, 0, changed));
  for (const Bytes &p : packets)
    s.fake.push(p);
  EXPECT_EQ(dba_module_remove(0, token, 1), 0);
  return s.complete(token);
}

// Files part ID (one file in each of two views) and takes it in.
inline void take_one_part(Session &s, uint16_t id) {
  ASSERT_EQ(deliver(s, 1, 0x80000000,
                    {item_packet(1, 1, {part_item(id, 0, "m.c", "m.c", "p", 1, two_views())})}),
            0);
  ASSERT_EQ(walk_parts_changed(), (std::vector<uint16_t>{id}));
}

} // namespace tk_test

namespace tk_test {

// A PFGET reply holding LINES (attribute, text), through the offset table
// when there is more than one.
inline Bytes lines_reply(const std::vector<std::pair<uint8_t, std::string>> &lines,
                         uint32_t rc = 0) {
  Packet p;
  p.u32(8).u32(rc).u32(0).u32(0).u32(0).u32(0).u32(uint32_t(lines.size()));
  const uint32_t n = uint32_t(lines.size());
  const uint32_t items = 28 + (n > 1 ? 4 * n : 0);
  if (n > 1)
    for (uint32_t i = 0; i < n; ++i)
      p.u32(items + 5 * i);
  uint32_t text_at = items + 5 * n;
  for (const auto &[attribute, text] : lines) {
    p.u8(attribute).u32(text_at);
    text_at += 2 + uint32_t(text.size());
  }
  for (const auto &line : lines)
    p.text(line.second);
  p.set_u32(20, p.size());
  return p.bytes;
}

// Lines FIRST.. of a listing: a 6-column number prefix, then "line N".
inline std::vector<std::pair<uint8_t, std::string>> numbered(uint32_t first, uint32_t count) {
  std::vector<std::pair<uint8_t, std::string>> out;
  char prefix[16];
  for (uint32_t i = 0; i < count; ++i) {
    std::snprintf(prefix, sizeof prefix, "%6u ", first + i);
    out.emplace_back(0, std::string(prefix) + "line " + std::to_string(first + i));
  }
  return out;
}

} // namespace tk_test
