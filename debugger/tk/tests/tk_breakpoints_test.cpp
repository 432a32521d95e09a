// Breakpoints: the settings requests, the set, replace, enable and clear
// requests, and the cache the breakpoint change packets keep.
#include "codec/epdc_return_codes.hpp"
#include "tk_mutation.hpp"
#include "tk_test_support.hpp"

#include <array>

using namespace tk_test;

namespace {

// The reply flag for breakpoint changes. A reply carrying it is followed by a change packet, which
// the tests queue right behind that reply.
constexpr uint32_t changed_breakpoints = 0x40000000;

// Reads big-endian, as the wire does: bytes 12 34 give 0x1234. There is no bounds check, so
// callers test the size first where a short request is possible.
uint16_t get_u16(const Bytes &b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

// A session past the initialize exchange, with no breakpoint in the cache and both settings at
// their defaults.
struct Started : Session {
  Started() {
    open();
    initialize({"Source", "Disassembly", "Mixed"});
  }
};

// The settings word of the last request (code 51, 12 bytes).
uint32_t settings_word(Fake &fake) {
  // A settings request is the code at 0, the length at 4 and the settings word at 8. The request
  // is read back from the fake, so this must run before another one is sent.
  const Bytes request = fake.last_request();
  EXPECT_EQ(request.size(), 12u);
  EXPECT_EQ(get_u32(request, 0), 51u);
  return get_u32(request, 8);
}

// Both settings share one word whose bits mean off: bit 29 for autoset entry, bit 27 for date. The
// traced words are 0x20000000 (autoset off), the same again (date set on, as it was), 0x28000000
// (both off) and 0x08000000 (autoset back on). A setter that built the word from its own setting
// alone would lose the other bit.
TEST(TkBkptSettings, BothBytesGoOutWhicheverChanged) {
  Started s;
  // Starts at a value that is neither on nor off, so the query has to write it.
  uint8_t value = 9;
  ASSERT_EQ(dbs_bkpt_query_autoset_entry(0, &value), 0);
  EXPECT_EQ(value, 1) << "a default word without bit 29 means on";
  ASSERT_EQ(dbs_bkpt_query_date(0, &value), 0);
  EXPECT_EQ(value, 1);
  s.fake.push(reply(51, 0, 0));
  ASSERT_EQ(dba_bkpt_set_autoset_entry(0, 1, 0), 0);
  ASSERT_EQ(s.complete(1), 0);
  EXPECT_EQ(settings_word(s.fake), 0x20000000u);
  s.fake.push(reply(51, 0, 0));
  ASSERT_EQ(dba_bkpt_set_date(0, 2, 1), 0);
  ASSERT_EQ(s.complete(2), 0);
  EXPECT_EQ(settings_word(s.fake), 0x20000000u);
  s.fake.push(reply(51, 0, 0));
  ASSERT_EQ(dbd_bkpt_set_date(0, 3, 0), 0);
  ASSERT_EQ(s.complete(3), 0);
  EXPECT_EQ(settings_word(s.fake), 0x28000000u);
  ASSERT_EQ(dbs_bkpt_query_date(0, &value), 0);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(dbs_bkpt_query_autoset_entry(0, &value), 0);
  EXPECT_EQ(value, 0);
  s.fake.push(reply(51, 0, 0));
  ASSERT_EQ(dbd_bkpt_set_autoset_entry(0, 4, 1), 0);
  ASSERT_EQ(s.complete(4), 0);
  EXPECT_EQ(settings_word(s.fake), 0x08000000u);
}

// Declared early because the packet builders further down need the Bp struct.
Bytes one_breakpoint(uint32_t id, uint16_t state);

TEST(TkBkptSettings, OnlyTheActionFormTakesInTheChanges) {
  Started s;
  // The dbd_ form neither stores nor fetches the changed information.
  s.fake.push(reply(51, 0, changed_breakpoints));
  // This packet is bait: the dbd_ call has to leave it in the queue.
  s.fake.push(one_breakpoint(4, 0x4000));
  ASSERT_EQ(dbd_bkpt_set_autoset_entry(0, 1, 0), 0);
  ASSERT_EQ(s.complete(1), 0);
  uint16_t flag = 0;
  uint32_t changed = 1;
  ASSERT_EQ(dbs_get_status(0, 1, &flag, &changed), 0);
  EXPECT_EQ(changed, 0x00008000u) << "still the initialize reply's";
  EXPECT_EQ(s.fake.queued(), 1u) << "the change packet is not received";
  // Without this the unread change packet would be received as the answer to the next request.
  s.fake.clear_queue();
  // An engine error answers at once, the changed information kept.
  s.fake.push(reply(51, EPDC_RC_BAD_DISPLAY_STYLE, changed_breakpoints));
  ASSERT_EQ(dba_bkpt_set_autoset_entry(0, 2, 0), 0);
  // The engine's return code is translated: EPDC_RC_BAD_DISPLAY_STYLE reaches the caller as 263.
  EXPECT_EQ(s.complete(2), 263);
  ASSERT_EQ(dbs_get_status(0, 2, &flag, &changed), 0);
  EXPECT_EQ(changed, changed_breakpoints);
  // The action form fetches the packet, which the cache then takes in.
  s.fake.push(reply(51, 0, changed_breakpoints));
  s.fake.push(one_breakpoint(4, 0x4000));
  ASSERT_EQ(dba_bkpt_set_date(0, 3, 0), 0);
  ASSERT_EQ(s.complete(3), 0);
  EXPECT_EQ(s.fake.queued(), 0u);
  // Completing the command only receives the packet. The records and the change list are filled by
  // this call, so it has to come before the change query.
  ASSERT_EQ(dbs_bkpt_get_changed(0), 0);
  uint32_t next = 0;
  uint16_t state = 0;
  ASSERT_EQ(dbs_bkpt_get_next_changed(0, 0, &next, &state), 0);
  EXPECT_EQ(next, 4u);
  EXPECT_EQ(state, 0x4000);
}

// ---- Requests -------------------------------------------------------------

bkpt_attributes attributes(uint8_t type) {
  // Zeroing leaves the texts and the expression null, which means absent. With enabled and match
  // at 1 the request's flag word is 0, so a test sees just the flags it turns on.
  bkpt_attributes a{};
  a.type = type;
  a.enabled = 1;
  a.match = 1;
  return a;
}

Bytes set_request(Session &s, uint16_t token, uint32_t replace, tk_location where,
                  const bkpt_attributes &a, uint16_t expect = 0) {
  // The reply is queued first because the call sends without waiting. It carries code 1 even when
  // the attributes lead to request 35, and the command still completes.
  s.fake.push(reply(1, 0, 0));
  // A replace id of 0 selects a plain set, so 0 cannot be used here as the id of a breakpoint to
  // replace.
  const uint16_t rc = replace != 0 ? dba_bkpt_replace(0, token, replace, 5, where, a)
                                   : dba_bkpt_set(0, token, 5, where, a);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(s.complete(token), expect);
  return s.fake.last_request();
}

TEST(TkBkptRequests, LineAddressAndReplace) {
  Started s;
  // The fields are part, line, view and a fourth one. The wire order differs: part at 62, view at
  // 64, line at 66, fourth at 70.
  const tk_location where{3, 9, 1, 0};
  Bytes r = set_request(s, 1, 0, where, attributes(0));
  ASSERT_EQ(r.size(), 74u);
  EXPECT_EQ(get_u32(r, 0), 1u);
  EXPECT_EQ(get_u32(r, 4), 74u);
  EXPECT_EQ(get_u16(r, 8), 1);
  EXPECT_EQ(get_u16(r, 10), 0);
  EXPECT_EQ(get_u16(r, 12), 0);
  EXPECT_EQ(get_u32(r, 42), 0u) << "no expression record";
  EXPECT_EQ(get_u32(r, 46), 5u);
  EXPECT_EQ(get_u16(r, 62), 3);
  EXPECT_EQ(get_u16(r, 64), 1);
  EXPECT_EQ(get_u32(r, 66), 10u) << "the line goes out counted from 1";
  EXPECT_EQ(get_u32(r, 70), 0u);

  bkpt_attributes address = attributes(1);
  char text5[] = "0x401000";
  address.text5 = text5;
  address.address = 0x401000;
  r = set_request(s, 2, 0, where, address);
  // The text follows the 74 fixed bytes as a two-byte length and its characters: 2 + 8 for
  // "0x401000". Offset 26 points to it.
  ASSERT_EQ(r.size(), 74u + 10);
  EXPECT_EQ(get_u32(r, 26), 74u);
  EXPECT_EQ(std::string(r.begin() + 76, r.end()), "0x401000");
  // For this type the address goes out as text alone. The number and the whole location stay zero
  // although the caller filled in both.
  EXPECT_EQ(get_u32(r, 54), 0u);
  for (size_t i = 62; i < 74; ++i)
    EXPECT_EQ(r[i], 0) << i;

  // A replace is the same request with 3 instead of 1 at offset 8 and the old id at 50.
  r = set_request(s, 3, 17, where, attributes(0));
  EXPECT_EQ(get_u16(r, 8), 3);
  EXPECT_EQ(get_u32(r, 50), 17u);
  bkpt_attributes load = attributes(5);
  char name[] = "DLL";
  load.text5 = name;
  r = set_request(s, 4, 17, where, load);
  // Type 5 travels in request 35, whose layout differs: the replaced id sits at 66 and the text
  // offset at 70. The size is 74 + 2 + 3 = 79.
  EXPECT_EQ(get_u32(r, 0), 35u);
  EXPECT_EQ(get_u16(r, 8), 3);
  EXPECT_EQ(get_u32(r, 66), 17u);
  EXPECT_EQ(get_u32(r, 62), 5u);
  EXPECT_EQ(get_u32(r, 70), 74u);
  EXPECT_EQ(r.size(), 79u);
}

TEST(TkBkptRequests, ExpressionRecordAndFlags) {
  Started s;
  bkpt_attributes a = attributes(0);
  char expression[] = "x>1";
  a.expression = expression;
  a.enabled = 0;
  a.status = 1;
  a.match = 0;
  a.address = 0x1234;
  Bytes r = set_request(s, 1, 0, tk_location{3, 9, 1, 4}, a);
  // 74 fixed bytes, a 16-byte record head, a 12-byte location and the text's 2 + 3 bytes make 107.
  ASSERT_EQ(r.size(), 107u);
  EXPECT_EQ(get_u16(r, 12), 0xE000);
  EXPECT_EQ(get_u32(r, 54), 0x1234u);
  // Offsets inside the record count from the start of the request, not of the record: with the
  // record at 74, its location is at 90 and its text at 102.
  const uint32_t record = get_u32(r, 42);
  ASSERT_EQ(record, 74u);
  EXPECT_EQ(get_u32(r, record), record + 16) << "the record names its own location";
  EXPECT_EQ(get_u32(r, record + 8), 4u);
  EXPECT_EQ(get_u16(r, record + 16), 3);
  EXPECT_EQ(get_u16(r, record + 18), 1);
  EXPECT_EQ(get_u32(r, record + 20), 10u);
  const uint32_t text = get_u32(r, record + 4);
  ASSERT_EQ(text, record + 28);
  EXPECT_EQ(get_u16(r, text), 3);
  EXPECT_EQ(std::string(r.begin() + text + 2, r.end()), "x>1");

  bkpt_attributes watch = attributes(6);
  watch.enabled = 0;
  watch.status = 1;
  watch.match = 0;
  watch.watch = 8;
  r = set_request(s, 2, 0, tk_location{3, 9, 1, 4}, watch);
  // The same three attributes gave 0xE000 above, so 0x2000 is the match flag and is the one left
  // out.
  EXPECT_EQ(get_u16(r, 12), 0xC000) << "request 35 has no match flag";
  EXPECT_EQ(get_u32(r, 46), 8u);
  EXPECT_EQ(get_u16(r, 50), 3);
  EXPECT_EQ(get_u32(r, 54), 10u);
}

TEST(TkBkptRequests, UnsupportedTypeAndFlagSendNothing) {
  Started s;
  // Taken after initialization, whose own requests would otherwise upset the comparison.
  const uint32_t before = s.fake.request_count();
  ASSERT_EQ(dba_bkpt_set(0, 1, 0, tk_location{1, 1, 1, 0}, attributes(4)), 0);
  // The call itself returns 0; the refusal comes with the completion. No reply is queued because
  // nothing is sent.
  EXPECT_EQ(s.complete(1), 300);
  const uint32_t id = 12;
  // The last argument may be 1 to enable or 0 to disable; 2 is neither.
  ASSERT_EQ(dba_bkpt_set_enable(0, 2, 1, &id, 2), 0);
  EXPECT_EQ(s.complete(2), 300);
  EXPECT_EQ(s.fake.request_count(), before);
}

TEST(TkBkptRequests, ClearEnableDisableAndTheDuplicateId) {
  Started s;
  const uint32_t ids[] = {0x12, 0x99};
  s.fake.push(reply(32, 0, 0));
  // Two ids are passed, but a single request goes out with the first one, 0x12.
  ASSERT_EQ(dba_bkpt_clear(0, 1, 2, ids), 0);
  ASSERT_EQ(s.complete(1), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 20 00 00 00 0C 00 00 00 12");
  s.fake.push(reply(32, 0, 0));
  // Clearing all is the same request 32 with id 0.
  ASSERT_EQ(dba_bkpt_clear_all(0, 2), 0);
  ASSERT_EQ(s.complete(2), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 20 00 00 00 0C 00 00 00 00");
  s.fake.push(reply(33, 0, 0));
  // Enable and disable are separate requests, 33 and 34, chosen by the last argument.
  ASSERT_EQ(dba_bkpt_set_enable(0, 3, 1, ids, 1), 0);
  ASSERT_EQ(s.complete(3), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 21 00 00 00 0C 00 00 00 12");
  s.fake.push(reply(34, EPDC_RC_BAD_DISPLAY_STYLE, 0));
  ASSERT_EQ(dba_bkpt_set_enable(0, 4, 1, ids, 0), 0);
  EXPECT_EQ(s.complete(4), 263);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 22 00 00 00 0C 00 00 00 12");

  // The reply to a set can name an existing duplicate. Reading that id also resets it, so the
  // second query returns 0.
  Item body;
  body.fixed.u32(33);
  s.fake.push(item_reply(1, 0, 0, body));
  ASSERT_EQ(dba_bkpt_set(0, 5, 0, tk_location{1, 1, 1, 0}, attributes(0)), 0);
  ASSERT_EQ(s.complete(5), 0);
  uint32_t dup = 0;
  ASSERT_EQ(dbs_bkpt_get_dup_id(0, &dup), 0);
  EXPECT_EQ(dup, 33u);
  ASSERT_EQ(dbs_bkpt_get_dup_id(0, &dup), 0);
  EXPECT_EQ(dup, 0u);
}

// ---- The cache ------------------------------------------------------------

struct Bp {
  uint32_t id;
  // 0x4000 adds a record, 0x0800 changes one and 0x8000 deletes one; 0x1000 marks it disabled. An
  // item with none of the first three stops the taking in.
  uint16_t state;
  uint16_t type = 0;
  uint32_t thread = 0;
  std::vector<std::array<uint32_t, 4>> locations{}; // part, view, wire line, fourth
  std::optional<std::string> text3{};
  uint16_t status = 0;
  // 0xFFFF means "use the real count", so the largest false count that can be sent is 0xFFFE.
  uint16_t count_override = 0xFFFF;
};

Item breakpoint_item(const Bp &b) {
  Item item;
  item.fixed.u32(b.id).u16(b.state).u16(b.type);
  item.text(std::nullopt);
  // The three words go out as word2, word3, word1, which is why the values read 2, 3, 1 here.
  item.fixed.u16(b.status).u32(2).u32(3).u32(1);
  item.text(b.text3).text(std::nullopt).text(std::nullopt).text(std::nullopt);
  item.fixed.u32(0).u32(0);
  item.text(std::nullopt);
  item.fixed.u32(0x5000);
  item.fixed.u16(0).u16(0).u32(0).u32(0); // expression location, wire line 0
  item.fixed.u32(b.thread);
  item.text(std::nullopt).text(std::nullopt);
  item.fixed.u16(b.count_override != 0xFFFF ? b.count_override : uint16_t(b.locations.size()));
  for (const auto &l : b.locations)
    item.fixed.u16(uint16_t(l[0])).u16(uint16_t(l[1])).u32(l[2]).u32(l[3]);
  return item;
}

// A nonzero TOTAL lets the packet announce more items than it holds, for a list that spans several
// packets.
Bytes breakpoint_packet(const std::vector<Bp> &list, uint32_t total = 0) {
  std::vector<Item> items;
  for (const Bp &b : list)
    items.push_back(breakpoint_item(b));
  return item_packet(2, total != 0 ? total : uint32_t(items.size()), items);
}

Bytes one_breakpoint(uint32_t id, uint16_t state) { return breakpoint_packet({{id, state}}); }

// Delivers PACKETS with a clear request's reply, then takes them in.
uint16_t deliver(Session &s, uint16_t token, const std::vector<Bytes> &packets) {
  // The order matters: the reply announces the changes, and the packets behind it are received
  // while the command completes.
  s.fake.push(reply(32, 0, changed_breakpoints));
  for (const Bytes &p : packets)
    s.fake.push(p);
  const uint32_t id = 1;
  EXPECT_EQ(dba_bkpt_clear(0, token, 1, &id), 0);
  EXPECT_EQ(s.complete(token), 0);
  // The result is that of the taking in, such as 300 or 21. The command itself is expected to
  // complete with 0 even then.
  return dbs_bkpt_get_changed(0);
}

// Lists the changes of the latest taking in. Each id found is passed back to get the one after it,
// and 0 ends the list. The guard keeps a list that loops from hanging the test.
std::vector<uint32_t> changes() {
  std::vector<uint32_t> out;
  uint32_t id = 0;
  uint16_t state = 0;
  for (int guard = 0; guard < 100; ++guard) {
    EXPECT_EQ(dbs_bkpt_get_next_changed(0, id, &id, &state), 0);
    if (id == 0)
      break;
    out.push_back(id);
  }
  return out;
}

// Setting the filter puts the walk back at the head. The toolkit keeps the position, so these
// calls pass no previous id, unlike the change list.
std::vector<uint32_t> walk(bkpt_filter filter) {
  EXPECT_EQ(dbs_bkpt_set_list_attributes(0, filter), 0);
  std::vector<uint32_t> out;
  for (int guard = 0; guard < 100; ++guard) {
    uint32_t id = 0, thread = 0;
    uint16_t count = 0;
    tk_location *locations = nullptr;
    bkpt_attributes *a = nullptr;
    EXPECT_EQ(dbs_bkpt_get_next(0, 0, &id, &thread, &count, &locations, &a), 0);
    if (id == 0)
      break;
    out.push_back(id);
  }
  return out;
}

using Ids = std::vector<uint32_t>;

// Three breakpoints that differ on purpose: 5 has one location and no thread, 6 shares that
// location but is bound to thread 7 and has a second one, and 7 is disabled with no location. New
// records go to the head, so a walk gives 7, 6, 5.
struct Cached : Started {
  Cached() {
    EXPECT_EQ(deliver(*this, 100,
                      {breakpoint_packet({{5, 0x4800, 0, 0, {{3, 1, 10, 0}}},
                                          {6, 0x4000, 1, 7, {{3, 1, 10, 0}, {4, 3, 0, 0}}},
                                          {7, 0x5000, 2, 0, {}, "main", 0x2800}})}),
              0);
  }
};

TEST(TkBkptCache, ItemsFillTheRecords) {
  Cached s;
  EXPECT_EQ(changes(), (Ids{5, 6, 7}));
  uint32_t thread = 0;
  uint16_t count = 0;
  tk_location *locations = nullptr, *expression = nullptr;
  bkpt_attributes *a = nullptr;
  ASSERT_EQ(dbs_bkpt_query_params(0, 5, &thread, &count, &locations, &a, &expression), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(locations[0].line, 9u) << "wire line 10 is line 9";
  // Subtracting one from wire 0 wraps around here, while a location's 0 is kept as it is.
  EXPECT_EQ(expression->line, 0xFFFFFFFFu) << "the expression's wire 0 is one less";
  EXPECT_EQ(a->type, 0);
  EXPECT_EQ(a->enabled, 1);
  EXPECT_EQ(a->word1, 1u);
  EXPECT_EQ(a->word2, 2u);
  EXPECT_EQ(a->word3, 3u);
  EXPECT_EQ(a->address, 0x5000u);
  ASSERT_EQ(dbs_bkpt_query_params(0, 6, &thread, &count, &locations, &a, nullptr), 0);
  EXPECT_EQ(thread, 7u);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(locations[1].line, 0u) << "a location's wire 0 stays 0";
  EXPECT_EQ(locations[1].view, 3);
  ASSERT_EQ(dbs_bkpt_query_params(0, 7, &thread, &count, &locations, &a, nullptr), 0);
  EXPECT_EQ(a->enabled, 0) << "state bit 12 is disabled";
  EXPECT_STREQ(a->text3, "main");
  // 0x2800 sets two status bits, 0x2000 and 0x0800, and only one value can be reported.
  EXPECT_EQ(a->status, 3) << "the last set status bit wins";
  EXPECT_EQ(dbs_bkpt_query_params(0, 99, &thread, &count, &locations, &a, nullptr), 224);
}

TEST(TkBkptCache, FiltersAndTheWalk) {
  Cached s;
  // Each flag switches on one field: 1 the part, 2 the view, 4 the type, 8 the thread, 0x10 the
  // enabled state. Without its flag a field is ignored, so flags 0 lets all three through.
  const struct {
    bkpt_filter filter;
    Ids ids;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0}, {7, 6, 5}}, {{1, 0, 0, 3, 0, 0, 0}, {6, 5}}, // 7 has no location
      {{2, 3, 0, 0, 0, 0, 0}, {6}},                                        // on its second location
      {{4, 0, 0, 0, 0, 1, 0}, {6}},       {{8, 0, 0, 0, 7, 0, 0}, {6}},
      {{0x10, 0, 0, 0, 0, 0, 0}, {7}},    {{1 | 0x10, 0, 0, 3, 0, 0, 1}, {6, 5}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(walk(c.filter), c.ids) << "flags " << c.filter.flags;
  // After the id 0 the walk starts again from the head.
  uint32_t id = 0, thread = 0;
  uint16_t count = 0;
  tk_location *locations = nullptr;
  bkpt_attributes *a = nullptr;
  ASSERT_EQ(dbs_bkpt_get_next(0, 0, &id, &thread, &count, &locations, &a), 0);
  // The last filter is still in force, so the walk skips 7, the newest record.
  EXPECT_EQ(id, 6u);
}

TEST(TkBkptCache, LocationQueries) {
  Cached s;
  const tk_location shared{3, 9, 1, 0};
  uint32_t id = 0;
  bkpt_attributes *a = nullptr;
  // Thread 7 fits both records at this location, because 5, with thread 0, is bound to none.
  ASSERT_EQ(dbs_bkpt_verify(0, &id, 7, shared, &a), 0);
  EXPECT_EQ(id, 6u) << "newest first";
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->type, 1);
  ASSERT_EQ(dbs_bkpt_verify(0, &id, 8, shared, &a), 0);
  EXPECT_EQ(id, 5u) << "6 is bound to thread 7";
  ASSERT_EQ(dbs_bkpt_verify(0, &id, 7, tk_location{3, 9, 1, 1}, &a), 0);
  EXPECT_EQ(id, 0u) << "all four fields count";
  EXPECT_EQ(a, nullptr);
  int found = 0;
  // This is the second location of 6, so the search goes past a record's first one.
  ASSERT_EQ(dbs_bkpt_query_location(0, &found, 7, tk_location{4, 0, 3, 0}), 0);
  EXPECT_EQ(found, 1);
  ASSERT_EQ(dbs_bkpt_query_location(0, &found, 8, tk_location{4, 0, 3, 0}), 0);
  EXPECT_EQ(found, 0);
  // After 0 the search starts at the newest match; after an id it goes on from there. An unknown
  // id such as 99 ends it.
  const struct { uint32_t after, next; } steps[] = {{0, 6}, {6, 5}, {5, 0}, {99, 0}};
  for (const auto &step : steps) {
    uint32_t next = 1;
    ASSERT_EQ(dbs_bkpt_query_location2(0, 7, shared, step.after, &next), 0);
    EXPECT_EQ(next, step.next) << "after " << step.after;
  }
}

TEST(TkBkptCache, ChangeDeleteAndTheCursor) {
  Cached s;
  // The walk stands on 6 when 6 goes: it carries on with the record after it.
  ASSERT_EQ(dbs_bkpt_set_list_attributes(0, bkpt_filter{}), 0);
  uint32_t id = 0, thread = 0;
  uint16_t count = 0;
  tk_location *locations = nullptr;
  bkpt_attributes *a = nullptr;
  ASSERT_EQ(dbs_bkpt_get_next(0, 0, &id, &thread, &count, &locations, &a), 0);
  ASSERT_EQ(id, 7u);
  // The list is 7, 6, 5 with the walk about to give 6. Deleting 6 moves the walk on to 5; changing
  // 5 then puts it at the head, and nothing is left behind it.
  ASSERT_EQ(
      deliver(s, 1,
              {breakpoint_packet({{6, 0x8000}, {5, 0x0800, 0, 0, {{3, 1, 10, 0}}, "again"}})}),
      0);
  EXPECT_EQ(changes(), (Ids{6, 5}));
  ASSERT_EQ(dbs_bkpt_get_next(0, 0, &id, &thread, &count, &locations, &a), 0);
  EXPECT_EQ(id, 0u) << "6 was next and is gone; 5 moved to the head";
  EXPECT_EQ(walk(bkpt_filter{}), (Ids{5, 7}));
  ASSERT_EQ(dbs_bkpt_query_params(0, 5, &thread, &count, &locations, &a, nullptr), 0);
  EXPECT_STREQ(a->text3, "again");
  // Deleting an id the cache does not hold gives 300, yet the id is still listed as a change.
  EXPECT_EQ(deliver(s, 2, {breakpoint_packet({{42, 0x8000}})}), 300);
  EXPECT_EQ(changes(), (Ids{42}));
}

TEST(TkBkptCache, AnItemWithoutAChangeStopsTheTakingIn) {
  Started s;
  // Both packets announce the full total of 4, split as three items and one. Item 2 has no change
  // bit, so item 3 is never reached.
  ASSERT_EQ(deliver(s, 1,
                    {breakpoint_packet({{1, 0x4000}, {2, 0x0000}, {3, 0x4000}}, 4),
                     breakpoint_packet({{4, 0x4000}}, 4)}),
            0);
  // The id that stopped the taking in is reported as a change although no record is made for it.
  EXPECT_EQ(changes(), (Ids{1, 2}));
  EXPECT_EQ(walk(bkpt_filter{}), (Ids{1})) << "the stopped packet is dropped";
  ASSERT_EQ(dbs_bkpt_get_changed(0), 0);
  EXPECT_EQ(changes(), (Ids{4})) << "the next packet stayed queued";
  EXPECT_EQ(walk(bkpt_filter{}), (Ids{4, 1}));
}

TEST(TkBkptCache, ALocationCountPastThePacket) {
  Started s;
  Bp bad{8, 0x4000, 0, 0, {{3, 1, 10, 0}}};
  // 65534 locations of 12 bytes would need 786408 bytes, but one location follows.
  bad.count_override = 0xFFFF - 1;
  EXPECT_EQ(deliver(s, 1, {breakpoint_packet({{7, 0x4000}, bad})}), 21);
  EXPECT_EQ(walk(bkpt_filter{}), (Ids{7})) << "what was taken in stays";
}

TEST(TkBkptCache, CloseFreesTheCacheTheChangeListAndTheStoppedIds) {
  Cached s;
  // Changing 5 replaces its record and fills the change list; the step after it fills the stopped
  // ids. All three are therefore still held when the toolkit stops.
  ASSERT_EQ(deliver(s, 1, {breakpoint_packet({{5, 0x0800, 0, 0, {{3, 1, 10, 0}}, "again"}})}), 0);
  s.fake.push(step_reply(0, 1, 2, "stopped", {5, 6, 7}));
  ASSERT_EQ(dba_step(0, 2, 1, 1, 5, 0), 0);
  ASSERT_EQ(s.complete(2), 0);
  uint32_t count = 0;
  uint32_t *ids = nullptr;
  ASSERT_EQ(dbs_bkpt_get_stopped_bpids(0, &count, &ids), 0);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(ids[2], 7u);
  s.stop_toolkit();
}

TEST(TkBkptCache, SeededMutationsRunClean) {
  Started s;
  dbp *data = toolkit_data();
  const Bytes base = breakpoint_packet({{5, 0x4800, 0, 0, {{3, 1, 10, 0}}},
                                        {6, 0x0800, 1, 7, {{3, 1, 10, 0}, {4, 3, 0, 0}}},
                                        {7, 0x5000, 2, 0, {}, "main", 0x2800}});
  mutations(base, 12, 10000, 43, [&](const Bytes &packet) {
    // Queues the packet directly, without a command. The result of taking it in is ignored, since
    // a mutated packet may be refused or accepted.
    queue_change(2, packet);
    dbs_bkpt_get_changed(0);
    walk(bkpt_filter{});
    // The change list and the cache are emptied after each packet, so records do not pile up from
    // one mutation to the next.
    clear_changed_info(tk_context(), 16);
    bkpt_free(data);
  });
}

TEST(TkBkptCache, StoppedIdsBeforeAnyStop) {
  Started s;
  uint32_t count = 5;
  // Any non-null pointer would do: the query has to overwrite both outputs, not leave them alone.
  uint32_t *ids = &count;
  ASSERT_EQ(dbs_bkpt_get_stopped_bpids(0, &count, &ids), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ids, nullptr);
}

} // namespace
