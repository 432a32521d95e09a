// Modules and parts: the requests, the module list and the part table.
#include "tk_cache_fixtures.hpp"
#include "tk_private.hpp"

#include <cstdlib>

using namespace tk_test;

namespace {

Bytes text_bytes(std::string_view t) { return Bytes(t.begin(), t.end()); }

// Joins the pieces in the order given, so a row can write its fixed fields as numbers and its text
// as a string.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(TkModules, RequestsOnTheWire) {
  Session s;
  s.open();
  struct Row {
    const char *name;
    std::function<uint16_t(uint16_t)> call;
    Bytes request;
  };
  // Each request starts with a 32-bit code and a 32-bit total length, high byte first. In "add"
  // the length 0x17 is 23: 18 bytes up to and including the text's 16-bit length, plus the 5 of
  // "A.DLL". The word 0x10 is the offset of that length field, counted from the start of the
  // request. An empty name gets offset 0 and no text at all, so "add_empty" stops at 16 bytes.
  const Row rows[] = {
      {"add", [](uint16_t t) { return dba_module_add(0, t, "A.DLL", 1); },
       concat(
           {{0, 0, 0, 0x34, 0, 0, 0, 0x17, 0, 0, 0, 0x10, 0, 0, 0, 1, 0, 5}, text_bytes("A.DLL")})},
      {"add_empty",
       [](uint16_t t) { return dba_module_add(0, t, "", 0); },
       {0, 0, 0, 0x34, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"remove",
       [](uint16_t t) { return dba_module_remove(0, t, 7); },
       {0, 0, 0, 0x35, 0, 0, 0, 0x0C, 0, 0, 0, 7}},
      {"part_open", [](uint16_t t) { return dba_part_open(0, t, 5, "main.c"); },
       concat({{0, 0, 0, 0x11, 0, 0, 0, 0x18, 0, 0, 0, 5, 0, 0, 0, 0x10, 0, 6},
               text_bytes("main.c")})},
  };
  uint16_t token = 1;
  for (const Row &row : rows) {
    // The reply has to carry the code of the request it answers, so it is read from the first four
    // expected bytes and cannot drift from the row.
    s.fake.push(reply(get_u32(row.request, 0), 0, 0, {0, 0}));
    ASSERT_EQ(row.call(token), 0) << row.name;
    EXPECT_EQ(s.complete(token), 0) << row.name;
    EXPECT_EQ(hex(s.fake.last_request()), hex(row.request)) << row.name;
    ++token;
  }
}

TEST(TkModules, PartOpenListsTheOpenedParts) {
  Session s;
  s.open();
  // The reply's data is a 16-bit count followed by that many 16-bit part ids: 2, then 3 and 4.
  s.fake.push(reply(17, 0, 0, {0, 2, 0, 3, 0, 4}));
  ASSERT_EQ(dba_part_open(0, 1, 0, "main.c"), 0);
  ASSERT_EQ(s.complete(1), 0);
  uint16_t count = 0;
  const uint16_t *ids = nullptr;
  ASSERT_EQ(dbs_part_open_id_list(0, &count, &ids), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(ids[1], 4);
}

// Walks from id 0 and feeds each returned id back in as the next starting point. Id 0 marks the
// end. A nonzero return code also ends the loop quietly, so an error shows up here as a short or
// empty list.
std::vector<uint32_t> walk_module_list() {
  std::vector<uint32_t> out;
  uint32_t id = 0, bit = 0;
  while (dbs_mod_get_next_module(0, id, &id, &bit) == 0 && id != 0)
    out.push_back(id);
  return out;
}

struct Change {
  uint32_t id;
  uint8_t flags;
};

// Same loop as walk_module_list, but it yields only modules with a change to report, each with its
// flags. The tests run it right after a delivery and before they read the list.
std::vector<std::pair<uint32_t, uint8_t>> walk_changed() {
  std::vector<std::pair<uint32_t, uint8_t>> out;
  uint32_t id = 0, bit = 0;
  uint8_t flags = 0;
  while (dbs_mod_get_next_changed(0, id, &id, &flags, &bit) == 0 && id != 0)
    out.emplace_back(id, flags);
  return out;
}

TEST(TkModules, ModuleItemsMergeIntoTheList) {
  Session s;
  s.open();
  const Bytes first = item_packet(12, 3,
                                  {module_item(10, 0x40, "A.DLL", "C:\\A", {1, 2}),
                                   module_item(11, 0x48, "b.dll", "C:\\B", {3}),
                                   module_item(12, 0x40, "C.DLL", std::nullopt, {})});
  ASSERT_EQ(deliver(s, 1, 0x00100000, {first}), 0);
  using V = std::vector<std::pair<uint32_t, uint8_t>>;
  EXPECT_EQ(walk_changed(), (V{{10, 0x40}, {11, 0x48}, {12, 0x40}}));
  uint32_t id = 0, bit = 0;
  // The search resumes after the id passed in, so 10 yields 11. The extra word is bit 0x08 of the
  // module's flags: 0x48 gives 0x08.
  ASSERT_EQ(dbs_mod_get_next_module(0, 10, &id, &bit), 0);
  EXPECT_EQ(id, 11u);
  EXPECT_EQ(bit, 0x08u);

  // 11 replaced in place, 12 removed, 13 unknown without 0x40 ignored.
  const Bytes second = item_packet(12, 3,
                                   {module_item(11, 0x00, "B2.DLL", "C:\\B2", {3, 4, 5}),
                                    module_item(12, 0x20, "C.DLL", std::nullopt, {}),
                                    module_item(13, 0x00, "D.DLL", std::nullopt, {})});
  ASSERT_EQ(deliver(s, 2, 0x00100000, {second}), 0);
  // 11 arrived with flags 0x00, so its record is replaced without being reported as a change; only
  // the removal of 12 is.
  EXPECT_EQ(walk_changed(), (V{{12, 0x20}}));
  EXPECT_EQ(walk_module_list(), (std::vector<uint32_t>{10, 11})) << "a removed module is hidden";
  const char *name = nullptr;
  ASSERT_EQ(dbs_mod_get_module_designation(0, 11, &name), 0);
  EXPECT_STREQ(name, "B2.DLL");
  ASSERT_EQ(dbs_mod_get_module_designation(0, 12, &name), 0) << "still listed until the walk";
  uint16_t count = 0;
  // The part list is replaced, not extended: {3} became {3, 4, 5}, hence 3 and not 4.
  ASSERT_EQ(dbs_mod_get_no_partids(0, 11, &count), 0);
  EXPECT_EQ(count, 3);
  // The two calls answer an unknown module differently, 225 here and 10 for the location, and
  // callers may depend on either code.
  EXPECT_EQ(dbs_mod_get_no_partids(0, 13, &count), 225);
  EXPECT_EQ(dbs_mod_get_module_location(0, 13, &name), 10);

  // The next walk from 0 drops the removed module.
  ASSERT_EQ(deliver(s, 3, 0x00100000, {item_packet(12, 1, {module_item(14, 0x40, "E", "", {})})}),
            0);
  EXPECT_EQ(walk_changed(), (V{{14, 0x40}}));
  EXPECT_EQ(dbs_mod_get_module_designation(0, 12, &name), 10);
  EXPECT_EQ(walk_module_list(), (std::vector<uint32_t>{10, 11, 14}));
  uint32_t found = 0;
  // The lookup ignores case, and it searches the replaced name: "b2.dll" finds "B2.DLL".
  EXPECT_EQ(dbs_mod_get_module_from_designation(0, "b2.dll", &found), 0);
  EXPECT_EQ(found, 11u);
  EXPECT_EQ(dbs_mod_get_module_from_designation(0, "none.dll", &found), 226);
}

// With no modules at all the lookup answers 10; the 226 of the previous test means that there is a
// list but the name is not in it.
TEST(TkModules, EmptyListAnswers10) {
  Session s;
  s.open();
  uint32_t found = 0;
  EXPECT_EQ(dbs_mod_get_module_from_designation(0, "A.DLL", &found), 10);
}

class TkParts : public ::testing::Test {
protected:
  // Files three parts over modules 10 and 11; the item with id 0 is dropped. This uses up token 1,
  // so the tests go on from 2. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    s.open();
    s.initialize({"Source", "Listing"});
    const Bytes parts =
        item_packet(1, 4,
                    {part_item(1, 0x02, "main.c", "C:\\SRC\\MAIN.C", "C:\\SRC", 10, two_views()),
                     part_item(2, 0x00, "MAIN", "main.c", "x", 10, two_views()),
                     part_item(3, 0x00, "util.c", "util.c", "x", 11, two_views()),
                     part_item(0, 0x00, "nobody", "", "", 0, two_views())});
    ASSERT_EQ(deliver(s, 1, 0x80000000, {parts}), 0);
    ASSERT_EQ(walk_parts_changed(), (std::vector<uint16_t>{1, 2, 3}));
  }
  Session s;
};

TEST_F(TkParts, TextsAndLookups) {
  char *copy = nullptr;
  // The name comes back as a heap copy which the caller must free, while the file name below is a
  // pointer into the stored record and must not be freed.
  ASSERT_EQ(dbs_part_name_from_id(0, 1, &copy), 0);
  EXPECT_STREQ(copy, "main.c");
  std::free(copy);
  const char *file = nullptr;
  ASSERT_EQ(dbs_part_filename_from_id(0, 1, &file), 0);
  EXPECT_STREQ(file, "C:\\SRC\\MAIN.C");
  uint32_t word = 0;
  ASSERT_EQ(dbs_part_query_debug(0, 1, &word), 0);
  EXPECT_EQ(word, 2u);
  ASSERT_EQ(dbs_part_query_debug(0, 2, &word), 0);
  EXPECT_EQ(word, 0u);
  EXPECT_EQ(dbs_part_query_debug(0, 9, &word), 204);
  ASSERT_EQ(dbs_mod_get_part_module(0, 3, &word), 0);
  EXPECT_EQ(word, 11u);

  uint16_t n = 0;
  // Directory, case and the text after the blank do not hinder the match. Module 0 searches every
  // module; a module number limits the search, which is why "util.c" counts 0 in module 10.
  ASSERT_EQ(dbs_part_num_id_from_partname(0, "C:\\SRC\\MAIN.C X", 0, &n), 0);
  EXPECT_EQ(n, 1) << "part 1 only: part 2 is named MAIN";
  ASSERT_EQ(dbs_part_num_id_from_filename(0, "D:\\main.c", 10, &n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(dbs_part_num_id_from_partname(0, "util.c", 10, &n), 0);
  EXPECT_EQ(n, 0) << "util.c belongs to module 11";
  uint16_t id = 0;
  // The fourth argument is the part to resume after. When nothing follows, the call still succeeds
  // and hands back id 0, unlike dbs_part_id_from_name, which answers 204.
  ASSERT_EQ(dbs_part_next_id_from_partname(0, "MAIN.C", 0, 0, &id), 0);
  EXPECT_EQ(id, 1);
  ASSERT_EQ(dbs_part_next_id_from_partname(0, "MAIN.C", 0, 1, &id), 0);
  EXPECT_EQ(id, 0);
  ASSERT_EQ(dbs_part_id_from_name(0, "UTIL.C", &id), 0);
  EXPECT_EQ(id, 3);
  ASSERT_EQ(dbs_part_id_from_name(0, "util.X", &id), 204);
  // Part 2 is "MAIN": found by a name with an extension, after part 1.
  ASSERT_EQ(dbs_part_next_id_from_partname(0, "main", 0, 0, &id), 0);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(dbs_part_id_from_name(0, "nobody", &id), 204) << "part id 0 files nothing";
}

TEST_F(TkParts, NameLookupFindsAPartWithoutTheExtension) {
  // Only part 2 (MAIN) remains named for this search once part 1 is gone.
  const Bytes removed =
      item_packet(1, 1, {part_item(1, 0x10, "main.c", "m", "p", 10, two_views())});
  ASSERT_EQ(deliver(s, 2, 0x80000000, {removed}), 0);
  EXPECT_EQ(walk_parts_changed(), (std::vector<uint16_t>{1}));
  uint16_t id = 0;
  // Part 1 is flagged as removed but still held, and the lookup passes over it. "MAIN.C" then
  // matches the part named plain "MAIN". The extension is dropped from the searched name only:
  // "util.X" does not find "util.c" in the test above.
  ASSERT_EQ(dbs_part_id_from_name(0, "MAIN.C", &id), 0);
  EXPECT_EQ(id, 2);
}

TEST_F(TkParts, UnchangedTextsKeepTheirBuffers) {
  const char *before = nullptr;
  ASSERT_EQ(dbs_part_filename_from_id(0, 3, &before), 0);
  const Bytes same = item_packet(1, 2,
                                 {part_item(3, 0x04, "util.c", "util.c", "x", 11, two_views()),
                                  part_item(2, 0x04, "MAIN", "main2.c", "x", 10, two_views())});
  const char *before2 = nullptr;
  ASSERT_EQ(dbs_part_filename_from_id(0, 2, &before2), 0);
  // Copied before the delivery, because replacing the text may release the buffer that before2
  // points to.
  const std::string old2 = before2;
  ASSERT_EQ(deliver(s, 2, 0x80000000, {same}), 0);
  // Part 3 comes first in the packet, yet the walk reports by ascending id.
  EXPECT_EQ(walk_parts_changed(), (std::vector<uint16_t>{2, 3}));
  const char *after = nullptr;
  ASSERT_EQ(dbs_part_filename_from_id(0, 3, &after), 0);
  // Compares addresses, not texts: a caller may still hold the pointer from before the change.
  EXPECT_EQ(after, before) << "same texts: the stored buffer stays";
  ASSERT_EQ(dbs_part_filename_from_id(0, 2, &after), 0);
  EXPECT_STREQ(after, "main2.c");
  EXPECT_EQ(old2, "main.c");
}

TEST_F(TkParts, RemovedPartGoesAtTheNextWalkWithItsEntries) {
  // Entries 7 and 8 of part 3.
  Item body;
  body.fixed.u32(2).u32(36).u32(64);
  Packet items;
  s.fake.push([] {
    Packet p;
    // Nine words make a 36-byte head, ending with the count 2 and the offsets of the entries. Each
    // entry takes 28 bytes, so they start at 36 and at 36 + 28 = 64. Changing an entry's fields
    // means changing the second offset too.
    p.u32(10).u32(0).u32(0).u32(0).u32(0).u32(0).u32(2).u32(36).u32(64);
    for (uint32_t id : {7u, 8u}) {
      p.u32(id).u32(0).u32(0).u32(0).u16(3).u16(1).u32(5).u32(0);
    }
    // The length at offset 20 can be filled in only once the entries are written: 36 + 2 * 28 =
    // 92.
    p.set_u32(20, p.size());
    return p.bytes;
  }());
  int fetched = 0;
  ASSERT_EQ(dba_entry_get_part_entrys(0, 2, 3, &fetched), 0);
  ASSERT_EQ(s.complete(2), 0);
  uint16_t part = 0;
  // Shows that entry 7 was really filed; otherwise the 228 at the end would prove nothing.
  ASSERT_EQ(dbs_entry_get_part_id(0, 7, &part), 0);
  const Bytes removed =
      item_packet(1, 1, {part_item(3, 0x10, "util.c", "u", "x", 11, two_views())});
  ASSERT_EQ(deliver(s, 3, 0x80000000, {removed}), 0);
  EXPECT_EQ(walk_parts_changed(), (std::vector<uint16_t>{3})) << "flagged until the next walk";
  // A change packet without items is enough: the walk that follows it drops the flagged part and,
  // with it, both of its entries.
  ASSERT_EQ(deliver(s, 4, 0x80000000, {item_packet(1, 0, {})}), 0);
  EXPECT_EQ(walk_parts_changed(), (std::vector<uint16_t>{}));
  uint32_t word = 0;
  EXPECT_EQ(dbs_part_query_debug(0, 3, &word), 204);
  EXPECT_EQ(dbs_entry_get_part_id(0, 7, &part), 228);
  EXPECT_EQ(dbs_entry_get_part_id(0, 8, &part), 228);
}

} // namespace
