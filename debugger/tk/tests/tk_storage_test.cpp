// Storage monitors: the requests of both forms, the storage change packets
// and the readers of a monitor's settings and lines.
#include "codec/epdc_return_codes.hpp"
#include "tk_private.hpp"
#include "tk_stack_fixtures.hpp"

#include <random>

using namespace tk_test;

namespace {

// The bit of a reply's changed-information word that announces a storage change packet. In these
// tests a reply carrying it is followed by such a packet in the fake's queue.
constexpr uint32_t storage_bit = 0x00800000;

// Starting from id 0 is what makes the toolkit decode delivered packets, so a decode failure shows
// up here and not at delivery. A code is written to rc_out only on failure, so callers set it to 0
// first. What was gathered before a failure is still returned.
std::vector<std::pair<uint16_t, uint16_t>> walk_storage(uint16_t *rc_out = nullptr) {
  std::vector<std::pair<uint16_t, uint16_t>> out;
  uint16_t id = 0, flags = 0;
  for (;;) {
    // The id goes in by value as the place to continue from and comes back through the pointer as
    // the next changed monitor. An id of 0 with code 0 ends the walk.
    const uint16_t rc = dbs_storage_get_next_changed(0, id, &id, &flags);
    if (rc_out != nullptr && rc != 0)
      *rc_out = rc;
    if (rc != 0 || id == 0)
      break;
    out.emplace_back(id, flags);
  }
  return out;
}

std::vector<uint16_t> ids(const std::vector<std::pair<uint16_t, uint16_t>> &walk) {
  std::vector<uint16_t> out;
  for (const auto &w : walk)
    out.push_back(w.first);
  return out;
}

Bytes storage_concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(TkStorage, RequestsOnTheWire) {
  Session s;
  s.open();
  const tk_location at{2, 9, 1, 0};
  // Static, so that the lambda below can name it without a capture.
  static const char style_text[] = "pos";
  // Each row's bytes start with the request code and the total length, so 0x0E stands for 14
  // bytes. Flag arguments travel inverted: 0, 0 sends 0xC0 and 1, 1 sends 0. A text is reached
  // through an offset word, and an empty one gets offset 0 and no bytes, as in set_range and
  // set_style. In update the last two arguments change places: 3, 4 goes out as 4 and then 3.
  const std::vector<Request_Row> rows = {
      {"set_enablement_00",
       [](uint16_t t) { return dba_storage_set_enablement(0, t, 7, 0, 0); },
       {0, 0, 0, 0x13, 0, 0, 0, 0x0E, 0, 7, 0xC0, 0, 0, 0}},
      {"set_enablement_11",
       [](uint16_t t) { return dba_storage_set_enablement(0, t, 7, 1, 1); },
       {0, 0, 0, 0x13, 0, 0, 0, 0x0E, 0, 7, 0, 0, 0, 0}},
      {"close",
       [](uint16_t t) { return dba_storage_close(0, t, 7); },
       {0, 0, 0, 0x14, 0, 0, 0, 0x0A, 0, 7}},
      {"usage_check",
       [](uint16_t t) { return dbd_storage_set_usage_check(0, t, 0); },
       {0, 0, 0, 0xD6, 0, 0, 0, 0x0C, 0x80, 0, 0, 0}},
      {"open",
       [](uint16_t t) {
         // The short form has no offsets: -3 goes out as FF FF FF FD, and the last argument, 0,
         // sets 0x80 in the single closing byte, which makes 0x19 or 25 bytes.
         return dba_storage_open(0, t, {-3, 5}, 1, 16, 2, 0);
       },
       {0, 0, 0, 0x55, 0, 0, 0, 0x19, 0xFF, 0xFF, 0xFF, 0xFD, 0,
        0, 0, 5, 0,    1, 0, 0, 0,    16,   0,    2,    0x80}},
      {"open2",
       [at](uint16_t t) {
         return dba_storage_open2(0, t, {-3, 5}, 1, 2, 16, 1, 1, "p", at, 4, 5, 6);
       },
       storage_concat({{0, 0, 0, 0x12, 0, 0, 0, 0x3F, 0xFF, 0xFF, 0xFF, 0xFD, 0, 0, 0,   5,
                        0, 1, 0, 2,    0, 0, 0, 16,   0,    0,    0,    0,    0, 0, 0,   0x20,
                        0, 0, 0, 0x30, 0, 0, 0, 0x3C, 0,    0,    0,    5,    0, 0, 0,   6,
                        0, 2, 0, 1,    0, 0, 0, 0x0A, 0,    0,    0,    4,    0, 1, 0x70}})},
      {"set_range",
       [at](uint16_t t) { return dba_storage_set_range(0, t, 7, 1, 2, 0, 1, "", at, 4, 5, 6); },
       {0,    0, 0, 0x15, 0, 0, 0, 0x36, 0, 7, 0, 0,    0, 1,    0, 0, 0, 2,
        0x80, 0, 0, 0,    0, 0, 0, 0x1A, 0, 0, 0, 0x2A, 0, 0,    0, 0, 0, 0,
        0,    5, 0, 0,    0, 6, 0, 2,    0, 1, 0, 0,    0, 0x0A, 0, 0, 0, 4}},
      {"set_style2",
       [](uint16_t t) { return dba_storage_set_style2(0, t, 7, 1, 2, 3, style_text, 4, 5); },
       {0, 0, 0, 0x16, 0, 0, 0, 0x23, 0, 7, 0, 1, 0, 2, 0,   0,   0,  3,
        0, 0, 0, 0x1E, 0, 0, 0, 4,    0, 0, 0, 5, 0, 3, 'p', 'o', 's'}},
      {"update",
       [](uint16_t t) { return dba_storage_update(0, t, 7, "B", 1, 2, "AA", 3, 4); },
       {0, 0, 0, 0x17, 0, 0, 0, 0x29, 0, 7, 0, 0, 0,    0x22, 0, 0,   0, 1, 0,   0,  0,
        2, 0, 0, 0,    4, 0, 0, 0,    3, 0, 0, 0, 0x25, 0,    1, 'B', 0, 2, 'A', 'A'}},
      {"addrstyle",
       [](uint16_t t) { return dba_storage_set_address_style(0, t, 7, 3); },
       {0, 0, 0, 0x56, 0, 0, 0, 0x0C, 0, 7, 0, 3}},
      {"enable",
       [](uint16_t t) { return dba_storage_set_enable(0, t, 7, 1); },
       {0, 0, 0, 0x57, 0, 0, 0, 0x0A, 0, 7}},
      {"disable",
       [](uint16_t t) { return dba_storage_set_enable(0, t, 7, 0); },
       {0, 0, 0, 0x58, 0, 0, 0, 0x0A, 0, 7}},
      {"request",
       [](uint16_t t) { return dba_storage_request(0, t, 7, "x", 1, 2, 3, 4); },
       {0, 0, 0, 0x59, 0, 0, 0, 0x21, 0, 7, 0, 0, 0, 0x1E, 0, 0,  0,
        1, 0, 0, 0,    2, 0, 0, 0,    3, 0, 0, 0, 4, 0,    1, 'x'}},
      {"set_style",
       [](uint16_t t) { return dba_storage_set_style(0, t, 7, 9, 1, "", 2, 3, 4, 5); },
       {0, 0, 0, 0x5A, 0, 0, 0, 0x24, 0, 7, 0, 9, 0, 0, 0, 1, 0, 0,
        0, 0, 0, 0,    0, 2, 0, 0,    0, 3, 0, 0, 0, 4, 0, 0, 0, 5}},
  };
  uint16_t token = 1;
  expect_requests(s, rows, token);
  // A flag other than 0 or 1 sends nothing.
  const uint32_t sent = s.fake.request_count();
  // The call still returns 0. The refusal arrives as code 300 in the completion message, so a
  // caller has to wait for it as for a request that was sent.
  ASSERT_EQ(dba_storage_set_enable(0, token, 7, 2), 0);
  EXPECT_EQ(s.complete(token), 300);
  EXPECT_EQ(s.fake.request_count(), sent);
}

TEST(TkStorage, NewItemsKeepIdOrderAndOnlyExactGoneIsPurged) {
  Session s;
  s.open();
  // The ids arrive as 5, 2, 9 and must be walked as 2, 5, 9, so the order of the packet does not
  // matter.
  ASSERT_EQ(deliver(s, 1, storage_bit,
                    {storage_packet(
                        {storage_item(5, 0, 1), storage_item(2, 0, 1), storage_item(9, 0, 1)})}),
            0);
  EXPECT_EQ(ids(walk_storage()), (std::vector<uint16_t>{2, 5, 9}));
  Storage_Item gone = storage_item(5, 0, 1);
  gone.flags = 0x8000;
  Storage_Item gone_and_range = storage_item(9, 0, 1);
  gone_and_range.flags = 0x8080;
  ASSERT_EQ(deliver(s, 2, storage_bit, {storage_packet({gone, gone_and_range})}), 0);
  // Monitors marked gone are still reported by the walk that decodes them, flags included, so a
  // caller can learn that they went.
  EXPECT_EQ(walk_storage(), (std::vector<std::pair<uint16_t, uint16_t>>{{5, 0x8000}, {9, 0x8080}}));
  Storage_Item touch = storage_item(2, 0, 1);
  touch.flags = 0x0080;
  ASSERT_EQ(deliver(s, 3, storage_bit, {storage_packet({touch})}), 0);
  // Decoding the next packet drops the earlier change marks: 9 is still held but no longer listed
  // as changed.
  EXPECT_EQ(ids(walk_storage()), (std::vector<uint16_t>{2}));
  uint8_t e1 = 0, e2 = 0;
  // Monitor 5 had flags of exactly 0x8000 and was removed by the later decode. Monitor 9 had
  // 0x8080 and can still be queried.
  EXPECT_EQ(dbs_storage_query_enablement(0, 5, &e1, &e2), 219);
  EXPECT_EQ(dbs_storage_query_enablement(0, 9, &e1, &e2), 0);
  // An item for an id not held that is not new.
  Storage_Item stray = storage_item(4, 0, 1);
  stray.flags = 0x0080;
  // Delivery succeeds even for an item that cannot be applied. The 219 comes from the walk, the
  // same code a query gives for an id that is not held.
  ASSERT_EQ(deliver(s, 4, storage_bit, {storage_packet({stray})}), 0);
  uint16_t rc = 0;
  walk_storage(&rc);
  EXPECT_EQ(rc, 219);
}

TEST(TkStorage, RangesLinesAndChangedRange) {
  Session s;
  s.open();
  Storage_Item a = storage_item(1, -3, 5);
  a.flags = 0x4000 | 0x2000;
  a.expression = "&x";
  a.location = Wire_Location{2, 1, 5, 7};
  a.lines = {{0, "00400FF0 00400FF0 AABBCCDD abcd"}, {4, "00401000 00401000 01020304 wxyz"}};
  Storage_Item b = storage_item(2, 4, 4);
  ASSERT_EQ(deliver(s, 1, storage_bit, {storage_packet({a, b})}), 0);
  ASSERT_EQ(ids(walk_storage()), (std::vector<uint16_t>{1, 2}));
  int32_t range[2] = {};
  ASSERT_EQ(dbs_storage_query_range(0, 1, range), 0);
  EXPECT_EQ(range[0], -3);
  EXPECT_EQ(range[1], 5);
  ASSERT_EQ(dbs_storage_query_changed(0, 1, range), 0);
  EXPECT_EQ(range[0], -3);
  // The changed range runs from the lowest to the highest line received, here -3..1, although
  // nothing arrived for the lines between them.
  EXPECT_EQ(range[1], 1);
  ASSERT_EQ(dbs_storage_query_changed(0, 2, range), 0);
  EXPECT_GT(range[0], range[1]) << "no line records: an empty changed range";
  tk_storage_base *base = nullptr;
  ASSERT_EQ(dbs_storage_query_base(0, 1, &base), 0);
  EXPECT_STREQ(base->text, "00401000");
  EXPECT_EQ(base->word1, 0x11u);
  EXPECT_EQ(base->word2, 0x22u);
  const char *text = nullptr;
  ASSERT_EQ(dbs_storage_query_expression(0, 1, &text), 0);
  EXPECT_STREQ(text, "&x");
  tk_location *where = nullptr;
  uint32_t w3 = 0, w4 = 0;
  ASSERT_EQ(dbs_storage_query_context(0, 1, &where, &w3, &w4), 0);
  EXPECT_EQ(where->part, 2);
  EXPECT_EQ(where->line, 4u);
  EXPECT_EQ(w3, 3u);
  EXPECT_EQ(w4, 4u);
  // The enablement values start at 9, which is neither expected result, so a query that wrote
  // nothing would be noticed.
  uint8_t e1 = 9, e2 = 9, style = 0, unit = 0;
  uint32_t upl = 0;
  ASSERT_EQ(dbs_storage_query_enablement(0, 1, &e1, &e2), 0);
  EXPECT_EQ(e1, 0);
  EXPECT_EQ(e2, 1);
  ASSERT_EQ(dbs_storage_query_style(0, 1, &style, &unit, &upl), 0);
  EXPECT_EQ(style, 2);
  EXPECT_EQ(unit, 1);
  EXPECT_EQ(upl, 16u);
  ASSERT_EQ(dbs_storage_get_line_address(0, 1, 2, -3, 0, 0, &text), 0);
  // A column is an offset into the line, and its text runs on to the next NUL. This line has none,
  // so the second address column, at offset 9, reads through to the end.
  EXPECT_STREQ(text, "00400FF0 AABBCCDD abcd");
  ASSERT_EQ(dbs_storage_get_line_contents(0, 1, 2, 1, 0, 0, &text), 0);
  EXPECT_STREQ(text, "wxyz");
  ASSERT_EQ(dbs_storage_get_line_contents(0, 1, 1, 0, 0, 0, &text), 0);
  EXPECT_STREQ(text, "") << "a line whose text has not arrived";
  EXPECT_EQ(dbs_storage_get_line_contents(0, 1, 3, 1, 0, 0, &text), 99);
  EXPECT_EQ(dbs_storage_get_line_contents(0, 1, 1, 6, 0, 0, &text), 99);
  EXPECT_EQ(dbs_storage_get_line_contents(0, 1, 1, -4, 0, 0, &text), 99);
  EXPECT_EQ(dbs_storage_get_line_contents(0, 2, 1, 4, 0, 0, &text), 0);

  // 5..4 is refused; the earlier item of the packet stays applied.
  Storage_Item widen = storage_item(2, 4, 4);
  // Flags of 0 still let line records through: an item can replace text without announcing any
  // other change.
  widen.flags = 0;
  widen.lines = {{0, "00401000 00401000 FFFFFFFF ...."}};
  Storage_Item inverted = storage_item(1, 5, 4);
  // The bit 0x0080 says that the item brings a range, so 5..4 is looked at and refused. Monitor 1
  // then keeps -3..5.
  inverted.flags = 0x0080;
  uint16_t rc = 0;
  ASSERT_EQ(deliver(s, 2, storage_bit, {storage_packet({widen, inverted})}), 0);
  walk_storage(&rc);
  EXPECT_EQ(rc, 99);
  ASSERT_EQ(dbs_storage_get_line_contents(0, 2, 1, 4, 0, 0, &text), 0);
  EXPECT_STREQ(text, "FFFFFFFF ....");
  ASSERT_EQ(dbs_storage_query_range(0, 1, range), 0);
  EXPECT_EQ(range[0], -3);
  // A line index outside the range.
  Storage_Item outside = storage_item(2, 4, 4);
  outside.flags = 0;
  // The range 4..4 has a single line, so 0 is its only valid index.
  outside.lines = {{1, "x"}};
  rc = 0;
  ASSERT_EQ(deliver(s, 3, storage_bit, {storage_packet({outside})}), 0);
  walk_storage(&rc);
  EXPECT_EQ(rc, 99);
  // A range far larger than the packet could carry.
  Storage_Item huge = storage_item(1, INT32_MIN, INT32_MAX);
  huge.flags = 0x0080;
  rc = 0;
  ASSERT_EQ(deliver(s, 4, storage_bit, {storage_packet({huge})}), 0);
  walk_storage(&rc);
  EXPECT_EQ(rc, 99);
  ASSERT_EQ(dbs_storage_query_range(0, 1, range), 0);
  EXPECT_EQ(range[1], 5);
}

// The engine writes a line as NUL-separated columns, the first of them often
// empty: each column offset reads its own text, and one past a line's length
// (kept per line, replaced with the line) reads the empty end.
TEST(TkStorage, LinesKeepTheirLengthAndNulSeparatedColumns) {
  using namespace std::string_literals;
  Session s;
  s.open();
  Storage_Item item = storage_item(3, 0, 1);
  // The offsets follow from the texts below: the empty column takes one byte, "08049000" and its
  // NUL take nine and end at 10, and the 17 characters of the third column with their NUL end at
  // 28.
  item.columns[0] = 0;
  item.columns[1] = 1;
  item.columns[2] = 10;
  item.columns[3] = 28;
  // The literals are split after each \0 because an octal escape takes up to three digits and
  // would swallow the digits that follow. The s suffix keeps the length, so the embedded NULs
  // survive.
  item.lines = {{0, "\0"s
                    "08049000\0"
                    "44332211 00000000\0"
                    "D3\"......"s},
                {1, "\0"s
                    "08049010\0"
                    "00000000 00000000\0"
                    "........"s}};
  ASSERT_EQ(deliver(s, 1, storage_bit, {storage_packet({item})}), 0);
  ASSERT_EQ(ids(walk_storage()), (std::vector<uint16_t>{3}));
  // False reads an address column, at offset 0 or 1, and true a contents column, at offset 10 or
  // 28. Column numbers start at 1 for both.
  const struct {
    bool contents;
    uint32_t column;
    int32_t line;
    const char *text;
  } rows[] = {
      {false, 1, 0, ""},          {false, 2, 0, "08049000"}, {true, 1, 0, "44332211 00000000"},
      {true, 2, 0, "D3\"......"}, {false, 2, 1, "08049010"}, {true, 2, 1, "........"},
  };
  for (const auto &row : rows) {
    const char *text = nullptr;
    const uint16_t rc = row.contents
                            ? dbs_storage_get_line_contents(0, 3, row.column, row.line, 0, 0, &text)
                            : dbs_storage_get_line_address(0, 3, row.column, row.line, 0, 0, &text);
    ASSERT_EQ(rc, 0) << row.contents << " " << row.column << " " << row.line;
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, row.text) << row.contents << " " << row.column << " " << row.line;
  }
  // Line 0 comes again, shorter than its third column's offset: that column
  // reads the new end, not the old text.
  Storage_Item shorter = storage_item(3, 0, 1);
  shorter.flags = 0;
  // The new line is 5 bytes long, so offsets 10 and 28 both lie past its end.
  shorter.lines = {{0, "\0"s
                       "0804"s}};
  ASSERT_EQ(deliver(s, 2, storage_bit, {storage_packet({shorter})}), 0);
  uint16_t rc = 0;
  walk_storage(&rc);
  ASSERT_EQ(rc, 0);
  const char *text = nullptr;
  ASSERT_EQ(dbs_storage_get_line_address(0, 3, 2, 0, 0, 0, &text), 0);
  // Reading "0804" at offset 1 shows that the column offsets set by the first packet still apply.
  EXPECT_STREQ(text, "0804");
  ASSERT_EQ(dbs_storage_get_line_contents(0, 3, 1, 0, 0, 0, &text), 0);
  EXPECT_STREQ(text, "");
  ASSERT_EQ(dbs_storage_get_line_contents(0, 3, 2, 0, 0, 0, &text), 0);
  EXPECT_STREQ(text, "");
  ASSERT_EQ(dbs_storage_get_line_contents(0, 3, 1, 1, 0, 0, &text), 0);
  EXPECT_STREQ(text, "00000000 00000000") << "line 1 is kept";
}

TEST(TkStorage, WalkWithAnIdNeverDecodes) {
  Session s;
  s.open();
  ASSERT_EQ(
      deliver(s, 1, storage_bit, {storage_packet({storage_item(2, 0, 1), storage_item(5, 0, 1)})}),
      0);
  ASSERT_EQ(ids(walk_storage()), (std::vector<uint16_t>{2, 5}));
  ASSERT_EQ(deliver(s, 2, storage_bit, {storage_packet({storage_item(3, 0, 1)})}), 0);
  uint16_t id = 0, flags = 0;
  // Continuing from id 2 leaves the new packet undecoded, so a walk in progress sees a stable
  // list. Only the walk from 0 at the end brings in 3 and clears the marks of 2 and 5.
  ASSERT_EQ(dbs_storage_get_next_changed(0, 2, &id, &flags), 0);
  EXPECT_EQ(id, 5) << "no decode: 3 is not there yet and 5 keeps its flags";
  EXPECT_EQ(flags, 0x4000);
  // The id to continue from must be one that is held: 4 is refused, not rounded up to 5.
  EXPECT_EQ(dbs_storage_get_next_changed(0, 4, &id, &flags), 219);
  EXPECT_EQ(ids(walk_storage()), (std::vector<uint16_t>{3}));
}

TEST(TkStorage, FirstFormAddsTheChangedInformationAndUsageCheckStoresOnSuccess) {
  Session s;
  s.open();
  // The module remove sets the word to 0x00100000, its packet left queued.
  s.fake.push(reply(53, 0, 0x00100000));
  s.fake.push(item_packet(12, 1, {module_item(10, 0x40, "A", "B", {})}));
  ASSERT_EQ(dba_module_remove(0, 1, 1), 0);
  ASSERT_EQ(s.complete(1), 0);
  s.fake.push(reply(87, 0, storage_bit));
  s.fake.push(storage_packet({storage_item(2, 0, 1)}));
  ASSERT_EQ(dba_storage_set_enable(0, 2, 2, 1), 0);
  ASSERT_EQ(s.complete(2), 0);
  uint16_t flag = 0;
  uint32_t changed = 0;
  ASSERT_EQ(dbs_get_status(0, 2, &flag, &changed), 0);
  // The reply to the enable request carried storage_bit alone. That 0x00100000 is still there
  // shows that this form adds to the word and does not replace it.
  EXPECT_EQ(changed, 0x00100000u | storage_bit);
  EXPECT_EQ(s.fake.queued(), 0u);

  uint8_t check = 9;
  ASSERT_EQ(dbs_storage_query_usage_check(0, &check), 0);
  const uint8_t before = check;
  s.fake.push(reply(214, EPDC_RC_NO_PART, 0));
  // One more than the current value always differs from it, even when 255 wraps to 0, so storing
  // it despite the failed reply would show.
  ASSERT_EQ(dbd_storage_set_usage_check(0, 3, uint8_t(before + 1)), 0);
  EXPECT_NE(s.complete(3), 0);
  ASSERT_EQ(dbs_storage_query_usage_check(0, &check), 0);
  EXPECT_EQ(check, before);
  s.fake.push(reply(214, 0, 0));
  ASSERT_EQ(dbd_storage_set_usage_check(0, 4, 7), 0);
  EXPECT_EQ(s.complete(4), 0);
  ASSERT_EQ(dbs_storage_query_usage_check(0, &check), 0);
  EXPECT_EQ(check, 7);
}

TEST(TkStorage, SeededMutationsRunClean) {
  Session s;
  s.open();
  Storage_Item a = storage_item(1, -3, 5);
  a.expression = "&x";
  a.location = Wire_Location{2, 1, 5, 7};
  a.lines = {{0, "00400FF0 00400FF0 AABBCCDD abcd"}, {4, "00401000 00401000 01020304 wxyz"}};
  Storage_Item b = storage_item(2, 0, 0);
  b.flags = 0x0C80;
  b.lines = {{0, "x"}};
  const Bytes packet = storage_packet({a, b});
  // The fixed seed gives the same mutations in every run, so a failing round can be repeated.
  std::mt19937 random(20261219);
  for (int round = 0; round < 10000; ++round) {
    Bytes bad = packet;
    const int flips = 1 + int(random() % 4);
    // Bytes are changed before the packet may be cut, since a cut can leave it empty and the
    // modulo needs a size above 0.
    for (int i = 0; i < flips; ++i)
      bad[random() % bad.size()] = uint8_t(random());
    if (random() % 8 == 0)
      bad.resize(random() % bad.size());
    // A damaged packet may leave entries unread, and they would otherwise be taken as the reply of
    // this round.
    s.fake.clear_queue();
    s.fake.push(reply(53, 0, storage_bit));
    s.fake.push(bad);
    ASSERT_EQ(dba_module_remove(0, uint16_t(round + 1), 1), 0);
    WPARAM w = 0;
    // Only the arrival of a completion is required. Its code is not checked, since a damaged
    // packet may be refused or accepted.
    ASSERT_TRUE(wait_message(debug_message, &w)) << round;
    const char *text = nullptr;
    // The lines run from one below to one above the original -3..5, and line & 1 alternates
    // between columns 1 and 2. Results are ignored: the reads only have to return, whatever state
    // the damaged packet left.
    for (const auto &[id, flags] : walk_storage())
      for (int32_t line = -4; line < 7; ++line)
        dbs_storage_get_line_contents(0, id, 1 + (line & 1), line, 0, 0, &text);
    clear_changed_info(tk_context(), 17);
  }
}

} // namespace
