// View entries, source-file entries, conduits, line fetches and search.
#include "codec/epdc_return_codes.hpp"
#include "tk_cache_fixtures.hpp"
#include "tk_private.hpp"

using namespace tk_test;

namespace {

// Gives each test a session with two parts already taken up. Part 2 has two ordinary views; part 4
// has one view without files and one with two files, the second of them without names. Tests reach
// lines and searches through a conduit opened on a part, file and view.
class TkViews : public ::testing::Test {
protected:
  void SetUp() override {
    s.open();
    s.initialize({"Source", "Listing"});
    View_Record empty;
    empty.files.clear();
    empty.empty_flags = 0x44;
    View_Record listing;
    listing.prefix = 7;
    listing.files = {File_Record{132, 5, 204, "a.lst", "A.LST", 0xA0},
                     File_Record{90, 1, 1, std::nullopt, std::nullopt, 0x00}};
    const Bytes parts =
        item_packet(1, 2,
                    {part_item(2, 0x00, "main.c", "main.c", "p", 1, two_views(300)),
                     part_item(4, 0x02, "other.c", "other.c", "p", 1, {empty, listing})});
    ASSERT_EQ(deliver(s, 1, 0x80000000, {parts}), 0);
    // The delivery alone is not enough: the walk over the changed parts takes them up, and it must
    // report both before a test looks at their views.
    ASSERT_EQ(walk_parts_changed(), (std::vector<uint16_t>{2, 4}));
  }

  // A failed open is recorded as a test failure and returns 0, which is never a valid conduit
  // number.
  uint16_t open_conduit(uint16_t part = 2, uint32_t file = 0, uint16_t view = 1) {
    uint16_t c = 0;
    EXPECT_EQ(dbs_view_open_conduit(0, part, file, view, &c), 0);
    return c;
  }

  Session s;
  // Starts above the tokens 1 and 2 that the deliveries use.
  uint16_t token = 10;
};

TEST_F(TkViews, ViewRecordsFillTheEntries) {
  uint8_t flags = 0;
  uint32_t debug = 0;
  uint16_t id = 0;
  ASSERT_EQ(dbs_part_get_next_changed(0, 0, &id, &flags, &debug), 0);
  EXPECT_EQ(flags, 0x08) << "a part whose flags are 0 gets 0x08";
  uint16_t count = 0;
  // A view without files reports a count of 0 but still has an entry at index 0, as the next call
  // shows.
  ASSERT_EQ(dbs_view_query_src_file_indices(0, 4, 1, &count), 0);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(dbs_get_view_attrs(0, 4, 0, 1, &flags), 0);
  EXPECT_EQ(flags, 0x44) << "the one entry of a view without files carries the record's flags";
  ASSERT_EQ(dbs_view_query_src_file_indices(0, 4, 2, &count), 0);
  EXPECT_EQ(count, 2);
  uint32_t lines = 0;
  ASSERT_EQ(dbs_view_get_no_lines(0, 4, 0, 2, &lines), 0);
  EXPECT_EQ(lines, 200u);
  ASSERT_EQ(dbs_view_get_lrecl(0, 4, 0, 2, &lines), 0);
  EXPECT_EQ(lines, 132u);
  uint8_t prefix = 0;
  ASSERT_EQ(dbs_view_get_preflen(0, 4, 2, &prefix), 0);
  EXPECT_EQ(prefix, 7);
  ASSERT_EQ(dbs_view_verify_attempted(0, 4, 0, 2, 0, &flags), 0);
  EXPECT_EQ(flags, 0);
  ASSERT_EQ(dbs_view_change_text_valid(0, 4, 0, 2, &flags), 0);
  // The entry's flag byte is 0xA0, and this reader returns just its 0x20 bit.
  EXPECT_EQ(flags, 0x20);
  const char *name = nullptr, *search = nullptr;
  ASSERT_EQ(dbs_view_get_filename(0, 4, 1, 2, &name, &search), 0);
  EXPECT_STREQ(name, "") << "a missing name is one NUL";
  // Out of bounds: file index past the count, view 0, unknown part.
  EXPECT_EQ(dbs_get_view_attrs(0, 4, 2, 2, &flags), 99);
  EXPECT_EQ(dbs_get_view_attrs(0, 4, 0, 0, &flags), 205);
  EXPECT_EQ(dbs_get_view_attrs(0, 4, 0, 3, &flags), 205);
  EXPECT_EQ(dbs_get_view_attrs(0, 9, 0, 1, &flags), 204);
  EXPECT_EQ(dbs_view_validity(0, 9, 1, &flags), 204);
  ASSERT_EQ(dbs_view_is_localfile(0, 4, 0, 2, &flags), 0);
  EXPECT_EQ(flags, 1) << "every entry is local on a local connection";
}

// A part delivered again updates its entries in place. A caller may go on using the file name
// pointer it was given, but has to fetch the search name again.
TEST_F(TkViews, FileNameKeptSearchNameReplaced) {
  const char *name = nullptr, *search = nullptr;
  ASSERT_EQ(dbs_view_get_filename(0, 2, 0, 1, &name, &search), 0);
  const Bytes again =
      item_packet(1, 1, {part_item(2, 0x04, "main.c", "main.c", "p", 1, two_views(40))});
  ASSERT_EQ(deliver(s, 2, 0x80000000, {again}), 0);
  ASSERT_EQ(walk_parts_changed(), (std::vector<uint16_t>{2}));
  const char *name2 = nullptr, *search2 = nullptr;
  ASSERT_EQ(dbs_view_get_filename(0, 2, 0, 1, &name2, &search2), 0);
  // Compares addresses, not text: the name must be the same string in memory as before the second
  // delivery.
  EXPECT_EQ(name2, name);
  EXPECT_NE(search2, search);
  EXPECT_STREQ(search2, "main.c");
  // The line count falls from 300 to 40, which shows that the entry was refreshed although its
  // name was kept.
  uint32_t lines = 0;
  ASSERT_EQ(dbs_view_get_no_lines(0, 2, 0, 1, &lines), 0);
  EXPECT_EQ(lines, 40u);
}

// Conduit numbers are slots in a table that grows in steps of five. The sixth open extends it to
// 10, so the count in the data block is the number of slots, not of open conduits.
TEST_F(TkViews, ConduitTableGrowsByFive) {
  for (uint16_t i = 1; i <= 5; ++i)
    EXPECT_EQ(open_conduit(), i);
  EXPECT_EQ(open_conduit(), 6);
  EXPECT_EQ(tk_context() != nullptr, true);
  tk_connection *context;
  dbp *data;
  ASSERT_EQ(dbpcheck(0, &context, &data), 0);
  EXPECT_EQ(data->conduit_count, 10);
  EXPECT_EQ(dbs_view_close_conduit(0, 3), 0);
  // A slot that is already closed, one past the end of the table and number 0 are all refused
  // alike.
  EXPECT_EQ(dbs_view_close_conduit(0, 3), 207);
  EXPECT_EQ(dbs_view_close_conduit(0, 11), 207);
  EXPECT_EQ(dbs_view_close_conduit(0, 0), 207);
  // A closed number is given out again, so a caller must drop its copy on closing or it may reach
  // someone else's view.
  EXPECT_EQ(open_conduit(), 3) << "the first free slot";
  uint16_t c = 0;
  EXPECT_EQ(dbs_view_open_conduit(0, 0, 0, 1, &c), 204);
}

// A reply with lines is first held aside. The line reader sees the new lines only after
// dbs_view_get_changed has made them current, and each later fetch takes the same two steps.
TEST_F(TkViews, FetchedLinesBecomeCurrentOnlyWhenChanged) {
  const uint16_t c = open_conduit();
  s.fake.push(lines_reply(numbered(100, 49)));
  ASSERT_EQ(dba_view_get_text(0, token, c, 100, 50), 0);
  // A short reply is reported as 99, yet its 49 lines are kept and can be read below.
  EXPECT_EQ(s.complete(token), 99) << "49 of 50 lines";
  EXPECT_EQ(hex(s.fake.last_request()),
            "00 00 00 08 00 00 00 18 00 02 00 01 00 00 00 01 00 00 00 64 00 00 00 32");
  uint8_t attribute = 0;
  const char *text = nullptr;
  EXPECT_EQ(dbs_view_get_line(0, c, 100, &attribute, &text), 206);
  ASSERT_EQ(dbs_view_get_changed(0, c), 0);
  ASSERT_EQ(dbs_view_get_line(0, c, 100, &attribute, &text), 0);
  EXPECT_STREQ(text, "   100 line 100");
  ASSERT_EQ(dbs_view_get_line(0, c, 148, &attribute, &text), 0);
  EXPECT_STREQ(text, "   148 line 148");
  // The current lines are 100 to 148, so the numbers just outside both ends give 206.
  EXPECT_EQ(dbs_view_get_line(0, c, 149, &attribute, &text), 206);
  EXPECT_EQ(dbs_view_get_line(0, c, 99, &attribute, &text), 206);
  uint32_t first = 0, last = 0;
  ASSERT_EQ(dbs_view_get_text_info(0, c, &first, &last), 0);
  EXPECT_EQ(first, 100u);
  EXPECT_EQ(last, 148u);
  // One line: the item without an offset table.
  s.fake.push(lines_reply({{0x40, "     7 seven"}}));
  ASSERT_EQ(dba_view_get_text(0, ++token, c, 7, 1), 0);
  EXPECT_EQ(s.complete(token), 0);
  ASSERT_EQ(dbs_view_get_changed(0, c), 0);
  ASSERT_EQ(dbs_view_get_line(0, c, 7, &attribute, &text), 0);
  EXPECT_EQ(attribute, 0x40);
  EXPECT_STREQ(text, "     7 seven");
  // Conduit 9 is not open, so the call is refused at once and needs no reply from the fake engine.
  EXPECT_EQ(dba_view_get_text(0, token, 9, 1, 1), 207);
}

// For this request a bad view is an answer and not an error, so completion gives 0. Any failure
// code of another kind, here the bad display style, still comes back translated, as 263. Part 0 is
// refused before anything is sent.
TEST_F(TkViews, ValidityRequest) {
  s.fake.push(reply(28, EPDC_RC_BAD_VIEW, 0));
  ASSERT_EQ(dba_view_get_info(0, token, 2, 0, 0), 0);
  EXPECT_EQ(s.complete(token), 0) << "EPDC_RC_BAD_VIEW is not a failure";
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 1C 00 00 00 0E 00 02 00 00 00 01");
  s.fake.push(reply(28, EPDC_RC_BAD_DISPLAY_STYLE, 0));
  ASSERT_EQ(dba_view_get_info(0, ++token, 2, 0, 0), 0);
  EXPECT_EQ(s.complete(token), 263);
  EXPECT_EQ(dba_view_get_info(0, token, 0, 0, 0), 204);
}

Bytes search_reply(uint32_t rc, uint32_t line, uint32_t column) {
  Packet p;
  // The reply is eight words, 32 bytes. The word at offset 20 holds that size, as in the
  // initialize reply, and the found line and column come last.
  p.u32(24).u32(rc).u32(0).u32(0).u32(0).u32(32).u32(line).u32(column);
  return p.bytes;
}

// Finding nothing is no failure: completion gives 0 and the caller tells by a found line of 0.
TEST_F(TkViews, SearchRequestAndNothingFound) {
  const uint16_t c = open_conduit();
  tk_search_record record{10, 1, 40, "abc", 0, 0, 1};
  s.fake.push(search_reply(EPDC_RC_NOT_SEARCHED, 0, 0));
  ASSERT_EQ(dba_view_search_via_conduit(0, token, c, &record, 5, 10), 0);
  EXPECT_EQ(s.complete(token), 0);
  // The length 0x29 is 41: 36 bytes of fixed fields, a two-byte text length and the three
  // characters. The word 0x24 = 36 is the offset at which that text length starts.
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 18 00 00 00 29 00 02 00 01 00 00 00 01 00 00 00 "
                                        "0A 00 00 00 24 00 00 00 28 00 00 00 01 80 00 00 00 00 03 "
                                        "61 62 63");
  EXPECT_EQ(record.found_line, 0u);
}

// One search with its expected fetch. The file lines and the lines held beforehand set the scene;
// the hit decides which window is needed.
struct Window_Case {
  const char *name;
  uint32_t file_first, file_last;  // the file's lines
  uint32_t held_first, held_count; // lines held before the search (count 0: none)
  uint32_t hit;
  // Signed so that -1 can stand for no fetch, since line numbers themselves are unsigned.
  int fetched_first; // -1: nothing fetched
  uint32_t fetched_count;
};

class TkSearchWindow : public ::testing::TestWithParam<Window_Case> {};

// A search that hits a line which is not held must fetch the lines around it by itself, within the
// same command. The caller asks for 5 lines before and 10 after the hit.
TEST_P(TkSearchWindow, FetchesTheWindowAroundTheHit) {
  const Window_Case &w = GetParam();
  Session s;
  s.open();
  s.initialize({"Source"});
  View_Record view;
  view.files[0].first = w.file_first;
  view.files[0].last = w.file_last;
  ASSERT_EQ(deliver(s, 1, 0x80000000,
                    {item_packet(1, 1, {part_item(2, 0, "m.c", "m.c", "p", 1, {view})})}),
            0);
  ASSERT_EQ(walk_parts_changed(), (std::vector<uint16_t>{2}));
  uint16_t c = 0;
  ASSERT_EQ(dbs_view_open_conduit(0, 2, 0, 1, &c), 0);
  uint16_t token = 5;
  // Held lines must also be made current, or the search would not find the hit among them.
  if (w.held_count != 0) {
    s.fake.push(lines_reply(numbered(w.held_first, w.held_count)));
    ASSERT_EQ(dba_view_get_text(0, token, c, w.held_first, w.held_count), 0);
    ASSERT_EQ(s.complete(token++), 0);
    ASSERT_EQ(dbs_view_get_changed(0, c), 0);
  }
  tk_search_record record{w.file_first, 1, w.file_last, "line", 0, 0, 0};
  s.fake.push(search_reply(0, w.hit, 8));
  // The second reply is queued only when a fetch is expected, right behind the search reply, as
  // the toolkit asks in that order.
  if (w.fetched_first >= 0)
    s.fake.push(lines_reply(numbered(uint32_t(w.fetched_first), w.fetched_count)));
  // Counting from here leaves out the requests of the setup. The search itself adds one, and a
  // fetch a second.
  const uint32_t before = s.fake.request_count();
  ASSERT_EQ(dba_view_search_via_conduit(0, token, c, &record, 5, 10), 0);
  EXPECT_EQ(s.complete(token), 0);
  EXPECT_EQ(record.found_line, w.hit);
  EXPECT_EQ(record.found_column, 8u);
  if (w.fetched_first < 0) {
    EXPECT_EQ(s.fake.request_count(), before + 1) << "nothing fetched";
    return;
  }
  ASSERT_EQ(s.fake.request_count(), before + 2);
  const Bytes fetch = s.fake.last_request();
  EXPECT_EQ(get_u32(fetch, 0), 8u);
  // In a line request the first line is at offset 16 and the count at offset 20.
  EXPECT_EQ(get_u32(fetch, 16), uint32_t(w.fetched_first));
  EXPECT_EQ(get_u32(fetch, 20), w.fetched_count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TkSearchWindow,
    ::testing::Values(Window_Case{"near_the_start", 1, 300, 0, 0, 3, 1, 16},
                      Window_Case{"middle", 1, 300, 0, 0, 50, 45, 16},
                      Window_Case{"inside_held", 1, 300, 40, 20, 50, -1, 0},
                      Window_Case{"clipped_at_the_end", 1, 300, 0, 0, 296, 291, 10},
                      Window_Case{"file_from_100", 100, 119, 0, 0, 118, 113, 7},
                      Window_Case{"file_from_100_start", 100, 119, 0, 0, 102, 100, 16}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
