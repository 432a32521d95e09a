// Entries and contexts: get-entries, searches, line numbers, conversions
// and the held context replies.
#include "tk_cache_fixtures.hpp"
#include "tk_private.hpp"

#include <cstdlib>

using namespace tk_test;

namespace {

struct Entry_Item {
  uint32_t id;
  std::optional<std::string> base, name, third;
  uint16_t part = 3, view = 1;
  uint32_t line = 5, word = 0;
};

Item entry_item(const Entry_Item &e) {
  Item item;
  item.fixed.u32(e.id);
  item.text(e.base).text(e.name).text(e.third);
  item.fixed.u16(e.part).u16(e.view).u32(e.line).u32(e.word);
  return item;
}

// A get-entries reply: the single item at 28, or an offset table.
Bytes entries_reply(const std::vector<Entry_Item> &entries, uint32_t rc = 0) {
  Packet p;
  p.u32(10).u32(rc).u32(0).u32(0).u32(0).u32(0).u32(uint32_t(entries.size()));
  std::vector<Item> items;
  for (const Entry_Item &e : entries)
    items.push_back(entry_item(e));
  append_items(p, items);
  p.set_u32(20, p.size());
  return p.bytes;
}

class TkEntries : public ::testing::Test {
protected:
  void SetUp() override {
    s.open();
    s.initialize({"Source", "Listing"});
    take_one_part(s, 3);
  }
  Session s;
};

TEST_F(TkEntries, PartEntriesAreFetchedOnce) {
  s.fake.push(entries_reply({{1, "main", "main", std::nullopt}, {2, "f", "f", "x"}}));
  int fetched = 9;
  ASSERT_EQ(dba_entry_get_part_entrys(0, 2, 3, &fetched), 0);
  EXPECT_EQ(fetched, 0);
  ASSERT_EQ(s.complete(2), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 0A 00 00 00 13 00 03 00 00 00 00 00 00 00 00 00");
  uint32_t next = 0;
  ASSERT_EQ(dbs_entry_get_next_part_entry(0, 3, 0, &next), 0);
  EXPECT_EQ(next, 1u);
  ASSERT_EQ(dbs_entry_get_next_part_entry(0, 3, 1, &next), 0);
  EXPECT_EQ(next, 2u);
  ASSERT_EQ(dbs_entry_get_next_part_entry(0, 3, 2, &next), 0);
  EXPECT_EQ(next, 0u);
  const uint32_t sent = s.fake.request_count();
  ASSERT_EQ(dba_entry_get_part_entrys(0, 3, 3, &fetched), 0);
  EXPECT_EQ(fetched, 1);
  EXPECT_EQ(s.fake.request_count(), sent);
  // No completion follows: the next one is the next command's.
  s.fake.push(reply(53, 0, 0));
  ASSERT_EQ(dba_module_remove(0, 77, 1), 0);
  EXPECT_EQ(s.complete(77), 0);
  EXPECT_EQ(dba_entry_get_part_entrys(0, 4, 8, &fetched), 204);
  EXPECT_EQ(dbs_entry_get_next_part_entry(0, 8, 0, &next), 204);
  const char *name = nullptr;
  ASSERT_EQ(dbs_entry_get_name(0, 1, &name), 0);
  EXPECT_STREQ(name, "main");
  EXPECT_EQ(dbs_entry_get_name(0, 77, &name), 228);
}

TEST_F(TkEntries, EntriesNotFetchedAnswer229) {
  uint32_t next = 0;
  EXPECT_EQ(dbs_entry_get_next_part_entry(0, 3, 0, &next), 229);
}

TEST_F(TkEntries, SearchesChainNewestFirst) {
  s.fake.push(entries_reply(
      {{5, "f", "f5", std::nullopt}, {6, "f", "f6", std::nullopt}, {7, "f", "f7", std::nullopt}}));
  ASSERT_EQ(dba_entry_search_for_entry(0, 2, 3, "main", 1), 0);
  ASSERT_EQ(s.complete(2), 0);
  const Bytes request = s.fake.last_request();
  ASSERT_EQ(request.size(), 25u);
  EXPECT_EQ(get_u32(request, 10), 0x13u);
  EXPECT_EQ(request[18], 1);
  EXPECT_EQ(hex(Bytes(request.begin() + 19, request.end())), "00 04 6D 61 69 6E");
  uint32_t handle = 0;
  ASSERT_EQ(dbs_entry_get_search_handle(0, &handle), 0);
  EXPECT_EQ(handle, 1u);
  std::vector<uint32_t> chain;
  uint32_t id = 0;
  do {
    ASSERT_EQ(dbs_entry_get_next_search_entry(0, 1, id, &id), 0);
    chain.push_back(id);
  } while (id != 0 && chain.size() < 10);
  EXPECT_EQ(chain, (std::vector<uint32_t>{7, 6, 5, 0}));
  uint32_t count = 0;
  ASSERT_EQ(dbs_entry_get_search_count(0, 1, &count), 0);
  EXPECT_EQ(count, 3u);

  // A second search: handle 2; entry 6 keeps its texts.
  s.fake.push(entries_reply({{6, "g", "other", std::nullopt}}));
  ASSERT_EQ(dba_entry_search_for_entry(0, 3, 3, "f6", 0), 0);
  ASSERT_EQ(s.complete(3), 0);
  ASSERT_EQ(dbs_entry_get_search_handle(0, &handle), 0);
  EXPECT_EQ(handle, 2u);
  const char *name = nullptr;
  ASSERT_EQ(dbs_entry_get_name(0, 6, &name), 0);
  EXPECT_STREQ(name, "f6");
  ASSERT_EQ(dbs_entry_get_search_count(0, 3, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(dbs_entry_get_next_search_entry(0, 3, 0, &id), 232);
  ASSERT_EQ(dbs_entry_free_search_handle(0, 2), 0);
  EXPECT_EQ(dbs_entry_get_next_search_entry(0, 2, 0, &id), 232);
  EXPECT_EQ(dbs_entry_free_search_handle(0, 2), 0);
}

Bytes line_reply(const std::vector<std::array<uint32_t, 4>> &lines) {
  Packet p;
  p.u32(43).u32(0).u32(0).u32(0).u32(0).u32(0).u32(uint32_t(lines.size()));
  for (const auto &l : lines)
    p.u16(uint16_t(l[0])).u16(uint16_t(l[1])).u32(l[2]).u32(l[3]);
  p.set_u32(20, p.size());
  return p.bytes;
}

TEST_F(TkEntries, LineLocationsAndFileContext) {
  s.fake.push(entries_reply({{9, "main", "main", std::nullopt, 3, 1, 12, 4}}));
  int fetched = 0;
  ASSERT_EQ(dba_entry_get_part_entrys(0, 2, 3, &fetched), 0);
  ASSERT_EQ(s.complete(2), 0);
  s.fake.push(line_reply({{3, 1, 0, 0}, {3, 2, 12, 5}}));
  ASSERT_EQ(dba_entry_get_line_number(0, 3, 9), 0);
  ASSERT_EQ(s.complete(3), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 2B 00 00 00 0C 00 00 00 09");
  uint32_t line = 1, word = 1;
  ASSERT_EQ(dbs_entry_get_line_info(0, 9, 1, &line, &word), 0);
  EXPECT_EQ(line, 0u);
  ASSERT_EQ(dbs_entry_get_line_info(0, 9, 2, &line, &word), 0);
  EXPECT_EQ(line, 11u);
  EXPECT_EQ(word, 5u);
  EXPECT_EQ(dbs_entry_get_line_info(0, 9, 3, &line, &word), 205);
  EXPECT_EQ(dbs_entry_get_line_info(0, 9, 0, &line, &word), 205);
  ASSERT_EQ(dbs_entry_get_file_context(0, 9, 1, &line, &word), 0);
  EXPECT_EQ(line, 12u) << "the entry's own location is not converted";
  EXPECT_EQ(word, 4u);
  ASSERT_EQ(dbs_entry_get_file_context(0, 9, 2, &line, &word), 0);
  EXPECT_EQ(line, 0u);
  EXPECT_EQ(word, 0u);
  EXPECT_EQ(dba_entry_get_line_number(0, 4, 99), 228);
}

TEST_F(TkEntries, ContextConversion) {
  Packet ok;
  ok.u32(50).u32(0).u32(0).u32(0).u32(0).u32(36).u16(2).u16(2).u32(8).u32(9);
  s.fake.push(ok.bytes);
  ASSERT_EQ(dba_context_convert(0, 2, 2, 4, 1, 9, 2), 0);
  ASSERT_EQ(s.complete(2), 0);
  EXPECT_EQ(hex(s.fake.last_request()),
            "00 00 00 32 00 00 00 16 00 02 00 01 00 00 00 05 00 00 00 09 00 02");
  tk_location *result = nullptr;
  ASSERT_EQ(dbs_context_query_convert(0, &result), 0);
  EXPECT_EQ(result->part, 2);
  EXPECT_EQ(result->view, 2);
  EXPECT_EQ(result->line, 7u);
  Packet failed = ok;
  failed.set_u32(4, 3);
  failed.set_u32(28, 0x00010001);
  s.fake.push(failed.bytes);
  ASSERT_EQ(dba_context_convert(0, 3, 2, 4, 1, 9, 1), 0);
  EXPECT_EQ(s.complete(3), 263);
  EXPECT_EQ(result->view, 2) << "a mapped error keeps the previous result";
  EXPECT_EQ(result->line, 7u);
}

TEST_F(TkEntries, HeldContextReplies) {
  Packet ambiguous;
  ambiguous.u32(211).u32(0).u32(0).u32(0).u32(0).u32(44).u32(3).u32(32).u32(11).u32(12).u32(13);
  s.fake.push(ambiguous.bytes);
  ASSERT_EQ(dbd_context_ambiguous(0, 2, 2, 4, 1, 9, 0, 0), 0);
  ASSERT_EQ(s.complete(2), 0);
  EXPECT_EQ(hex(s.fake.last_request()),
            "00 00 00 D3 00 00 00 14 00 02 00 01 00 00 00 05 00 00 00 09");
  uint32_t count = 0;
  uint32_t *ids = nullptr;
  tk_location *where = nullptr;
  char *text = nullptr;
  uint32_t word = 0;
  EXPECT_EQ(dbs_entry_get_context_from_addr_info(0, 0, 0, &word, &where, &text), 99)
      << "the held reply is of another request";
  ASSERT_EQ(dbs_context_ambiguous_info(0, 0, 2, 4, 1, 9, &count, &ids), 0);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(ids[0], 11u);
  EXPECT_EQ(ids[2], 13u);
  std::free(ids);
  EXPECT_EQ(dbs_context_ambiguous_info(0, 0, 2, 4, 1, 9, &count, &ids), 99) << "decoded once";

  Item body;
  body.fixed.u32(0x55).u32(36);
  body.text("main.c");
  body.fixed.u16(2).u16(1).u32(12).u32(0);
  s.fake.push(item_reply(212, 0, 0, body));
  ASSERT_EQ(dbd_entry_get_context_from_addr(0, 3, 0x401000, 1, 2, 3), 0);
  ASSERT_EQ(s.complete(3), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 D4 00 00 00 0C 00 40 10 00");
  ASSERT_EQ(dbs_entry_get_context_from_addr_info(0, 0, 0, &word, &where, &text), 0);
  EXPECT_EQ(word, 0x55u);
  ASSERT_NE(where, nullptr);
  EXPECT_EQ(where->part, 2);
  EXPECT_EQ(where->view, 1);
  EXPECT_EQ(where->line, 11u);
  EXPECT_STREQ(text, "main.c");
  std::free(where);
  std::free(text);
  tk_connection *context;
  dbp *data;
  ASSERT_EQ(dbpcheck(0, &context, &data), 0);
  EXPECT_EQ(data->held_reply, nullptr);
}

} // namespace
