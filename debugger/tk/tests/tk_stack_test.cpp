// Call stacks and registers: the requests, the change packets, the readers
// and the held details.
#include "tk_private.hpp"
#include "tk_stack_fixtures.hpp"

#include <cstdlib>
#include <random>

using namespace tk_test;

namespace {

constexpr uint32_t stacks_bit = 0x00400000;
constexpr uint32_t registers_bit = 0x00040000;

// One step of the stack walk, comparable as a whole. first is the one-based entry from which the
// stack was replaced; 0 there means that no entry was sent.
struct StackChange {
  uint32_t thread, count, first, flags;
  bool operator==(const StackChange &) const = default;
};

// Steps the walk over changed stacks. after goes in through c.thread and the next thread comes
// back in the same field, so 0 starts a walk and a returned 0 ends it. Starting from 0 also
// decodes the packets deliver has queued, so tests call it for that effect alone. The 9s make an
// output left unwritten stand out from a real 0.
StackChange next_stack(uint32_t after = 0, uint16_t *rc = nullptr) {
  StackChange c{after, 9, 9, 9};
  const uint16_t r = dbs_stack_entry_change(0, &c.thread, &c.count, &c.first, &c.flags);
  if (rc != nullptr)
    *rc = r;
  return c;
}

// Receives one entry. Its pointers lead to held data, except that a second text cut to 253
// characters is a malloc copy which the caller must free.
struct Entry {
  uint32_t id = 0;
  uint8_t kind = 0;
  char *texts[10] = {};
  uint32_t location_count = 0;
  tk_location *locations = nullptr;
};

// Entry numbers start at 1. A number of 0 or past the held entries gives 213, and a thread without
// a held stack gives 203. Reusing an Entry overwrites its pointers, so free a shortened second
// text first.
uint16_t get_entry(uint32_t thread, uint32_t n, Entry &e) {
  return dbs_stack_entry_get(0, thread, n, &e.id, &e.kind, e.texts, &e.location_count,
                             &e.locations);
}

// Collects ids up to the first non-zero return code, so an unknown thread looks the same as a
// stack with no entries. It frees nothing, which suits second texts of up to 250 characters.
std::vector<uint32_t> entry_ids(uint32_t thread) {
  std::vector<uint32_t> ids;
  Entry e;
  for (uint32_t n = 1; get_entry(thread, n, e) == 0; ++n)
    ids.push_back(e.id);
  return ids;
}

TEST(TkStackRegisters, RequestsOnTheWire) {
  Session s;
  s.open();
  // Requests are big-endian: code, total length, arguments. stack_open is 0x0D, then 0x0C for its
  // three words, then thread 7. Enablement goes out inverted: 0 sets the top byte to 0x80 and 1
  // leaves it 0. The text "1F" lies at offset 0x18, after six words, as a two-byte length and two
  // characters, 0x1C bytes in all; an empty text sends offset 0 and adds nothing.
  const std::vector<Request_Row> rows = {
      {"stack_open",
       [](uint16_t t) { return dba_stack_open(0, t, 7); },
       {0, 0, 0, 0x0D, 0, 0, 0, 0x0C, 0, 0, 0, 7}},
      {"stack_close",
       [](uint16_t t) { return dba_stack_close(0, t, 7); },
       {0, 0, 0, 0x0E, 0, 0, 0, 0x0C, 0, 0, 0, 7}},
      {"stack_enable_0",
       [](uint16_t t) { return dba_stack_set_enablement(0, t, 7, 0); },
       {0, 0, 0, 0x3A, 0, 0, 0, 0x10, 0, 0, 0, 7, 0x80, 0, 0, 0}},
      {"stack_enable_1",
       [](uint16_t t) { return dba_stack_set_enablement(0, t, 7, 1); },
       {0, 0, 0, 0x3A, 0, 0, 0, 0x10, 0, 0, 0, 7, 0, 0, 0, 0}},
      {"stack_storage",
       [](uint16_t t) { return dba_stack_open_storage(0, t, 7, 3); },
       {0, 0, 0, 0x3B, 0, 0, 0, 0x10, 0, 0, 0, 7, 0, 0, 0, 3}},
      {"stack_breakpoint",
       [](uint16_t t) { return dba_stack_set_breakpoint(0, t, 7, 3); },
       {0, 0, 0, 0x3C, 0, 0, 0, 0x10, 0, 0, 0, 7, 0, 0, 0, 3}},
      {"stack_details",
       [](uint16_t t) { return dbd_stack_details_get(0, t); },
       {0, 0, 0, 0xDA, 0, 0, 0, 0x08}},
      {"registers_open_0",
       [](uint16_t t) { return dba_registers_open(0, t, 7, 0); },
       {0, 0, 0, 0x0B, 0, 0, 0, 0x0D, 0, 0, 0, 7, 0x80}},
      {"registers_open_1",
       [](uint16_t t) { return dba_registers_open(0, t, 7, 1); },
       {0, 0, 0, 0x0B, 0, 0, 0, 0x0D, 0, 0, 0, 7, 0}},
      {"registers_close",
       [](uint16_t t) { return dba_registers_close(0, t, 7); },
       {0, 0, 0, 0x0C, 0, 0, 0, 0x0C, 0, 0, 0, 7}},
      {"registers_open2",
       [](uint16_t t) { return dba_registers_open2(0, t, 7, 2, 0); },
       {0, 0, 0, 0x36, 0, 0, 0, 0x14, 0, 0, 0, 7, 0, 0, 0, 2, 0x80, 0, 0, 0}},
      {"registers_enable",
       [](uint16_t t) { return dba_registers_set_enablement(0, t, 7, 0); },
       {0, 0, 0, 0x37, 0, 0, 0, 0x10, 0, 0, 0, 7, 0x80, 0, 0, 0}},
      {"registers_close2",
       [](uint16_t t) { return dba_registers_close2(0, t, 7, 2); },
       {0, 0, 0, 0x38, 0, 0, 0, 0x10, 0, 0, 0, 7, 0, 0, 0, 2}},
      {"registers_value_empty",
       [](uint16_t t) { return dba_registers_set_value(0, t, 7, 2, 5, ""); },
       {0, 0, 0, 0x39, 0, 0, 0, 0x18, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 0}},
      {"registers_value",
       [](uint16_t t) { return dba_registers_set_value(0, t, 7, 2, 5, "1F"); },
       {0, 0, 0, 0x39, 0, 0, 0, 0x1C, 0, 0,    0, 7, 0,    0,
        0, 2, 0, 0,    0, 5, 0, 0,    0, 0x18, 0, 2, 0x31, 0x46}},
      {"registers_details",
       [](uint16_t t) { return dbd_registers_details_get(0, t); },
       {0, 0, 0, 0xD8, 0, 0, 0, 0x08}},
  };
  uint16_t token = 1;
  expect_requests(s, rows, token);
}

TEST(TkStack, OneEntryAndOffsetTableFormsDecodeAlike) {
  Session s;
  s.open();
  // Both items send one entry: one is a whole one-entry stack, three is only the third entry of
  // three. The number sent is count - first + 1, here 1 - 1 + 1 and 3 - 3 + 1.
  Stack_Item one{5, 1, 1, 2, {stack_entry(41, "main", {{2, 1, 10, 0}})}};
  Stack_Item three{6, 3, 3, 2, {stack_entry(41, "main", {{2, 1, 10, 0}})}};
  ASSERT_EQ(deliver(s, 1, stacks_bit, {stack_packet({one, three})}), 0);
  // Thread 6 is handed out before thread 5, the reverse of their order in the packet.
  EXPECT_EQ(next_stack(), (StackChange{6, 3, 3, 2}));
  EXPECT_EQ(next_stack(6), (StackChange{5, 1, 1, 2}));
  EXPECT_EQ(next_stack(5), (StackChange{0, 0, 0, 0}));
  Entry a, b;
  ASSERT_EQ(get_entry(5, 1, a), 0);
  EXPECT_EQ(get_entry(6, 1, b), 0) << "a three-entry stack holds only the sent third here";
  for (const Entry *e : {&a, &b}) {
    EXPECT_EQ(e->id, 41u);
    EXPECT_EQ(e->kind, 2);
    EXPECT_STREQ(e->texts[0], "main");
    EXPECT_STREQ(e->texts[1], "main()");
    EXPECT_EQ(e->texts[2], nullptr);
    ASSERT_EQ(e->location_count, 1u);
    EXPECT_EQ(e->locations[0].part, 2);
    EXPECT_EQ(e->locations[0].view, 1);
    EXPECT_EQ(e->locations[0].line, 9u);
  }
  EXPECT_EQ(get_entry(5, 2, a), 213);
  EXPECT_EQ(get_entry(5, 0, a), 213);
  EXPECT_EQ(get_entry(9, 1, a), 203);
}

TEST(TkStack, ReplacedEntriesStayReadableUntilTheNextDecode) {
  Session s;
  s.open();
  ASSERT_EQ(
      deliver(
          s, 1, stacks_bit,
          {stack_packet(
              {{5, 3, 1, 2, {stack_entry(1, "a"), stack_entry(2, "b"), stack_entry(3, "c")}}})}),
      0);
  ASSERT_EQ(next_stack().thread, 5u);
  Entry old;
  // Keeps pointers to entry 3, which the next packet cuts off. They stay readable only until the
  // decode after that one, so the check on old has to come before the third packet is walked.
  ASSERT_EQ(get_entry(5, 3, old), 0);
  // Entry 2 onwards replaced by two new ones: 1, 4, 5.
  ASSERT_EQ(deliver(s, 2, stacks_bit,
                    {stack_packet({{5, 3, 2, 2, {stack_entry(4, "d"), stack_entry(5, "e")}}})}),
            0);
  EXPECT_EQ(next_stack(), (StackChange{5, 3, 2, 2}));
  // With first at 2, one old entry is kept and the two sent ones are appended to it.
  EXPECT_EQ(entry_ids(5), (std::vector<uint32_t>{1, 4, 5}));
  EXPECT_STREQ(old.texts[0], "c"); // the cut entry is still held
  // First changed 0: counts and flags only, no entry replaced.
  ASSERT_EQ(deliver(s, 3, stacks_bit, {stack_packet({{5, 4, 0, 2, {}}})}), 0);
  // The count is reported as sent: it says 4 while three entries are held, so it is no bound for
  // get_entry.
  EXPECT_EQ(next_stack(), (StackChange{5, 4, 0, 2}));
  EXPECT_EQ(entry_ids(5), (std::vector<uint32_t>{1, 4, 5}));
}

TEST(TkStack, SecondTextShortenedPast250Characters) {
  Session s;
  s.open();
  Stack_Entry at250 = stack_entry(1, "x");
  at250.texts[1] = std::string(250, 'y');
  Stack_Entry at251 = stack_entry(2, "x");
  at251.texts[1] = std::string(251, 'z');
  ASSERT_EQ(deliver(s, 1, stacks_bit, {stack_packet({{5, 2, 1, 2, {at250, at251}}})}), 0);
  next_stack();
  Entry e;
  ASSERT_EQ(get_entry(5, 1, e), 0);
  EXPECT_EQ(std::string(e.texts[1]), std::string(250, 'y'));
  ASSERT_EQ(get_entry(5, 2, e), 0);
  ASSERT_EQ(std::strlen(e.texts[1]), 253u);
  EXPECT_EQ(std::string(e.texts[1]), std::string(250, 'z') + "...");
  std::free(e.texts[1]); // the caller's copy
  // Another read makes another copy from the held text, so it needs a free of its own.
  ASSERT_EQ(get_entry(5, 2, e), 0);
  EXPECT_EQ(std::strlen(e.texts[1]), 253u) << "the cache keeps the whole text";
  std::free(e.texts[1]);
}

TEST(TkStack, GoneStackReportedOnceThenRemoved) {
  Session s;
  s.open();
  ASSERT_EQ(deliver(s, 1, stacks_bit, {stack_packet({{5, 1, 1, 2, {stack_entry(1, "a")}}})}), 0);
  ASSERT_EQ(next_stack().thread, 5u);
  // Flag 1 marks the stack as gone; first is 0 and no entries are sent. Only the decode of the
  // packet after this one removes it.
  ASSERT_EQ(deliver(s, 2, stacks_bit, {stack_packet({{5, 1, 0, 1, {}}})}), 0);
  EXPECT_EQ(next_stack(), (StackChange{5, 1, 0, 1}));
  EXPECT_EQ(next_stack(77), (StackChange{0, 0, 0, 0})) << "an unknown thread ends the walk";
  Entry e;
  EXPECT_EQ(get_entry(5, 1, e), 0) << "held until the next decode";
  ASSERT_EQ(deliver(s, 3, stacks_bit, {stack_packet({{6, 1, 1, 2, {stack_entry(2, "b")}}})}), 0);
  EXPECT_EQ(next_stack(), (StackChange{6, 1, 1, 2}));
  EXPECT_EQ(get_entry(5, 1, e), 203);
}

TEST(TkStack, WireLinesCountFromOne) {
  Session s;
  s.open();
  ASSERT_EQ(
      deliver(s, 1, stacks_bit,
              {stack_packet({{5, 1, 1, 2, {stack_entry(1, "a", {{2, 1, 0, 7}, {2, 2, 5, 8}})}}})}),
      0);
  next_stack();
  Entry e;
  ASSERT_EQ(get_entry(5, 1, e), 0);
  ASSERT_EQ(e.location_count, 2u);
  EXPECT_EQ(e.locations[0].line, 0u);
  EXPECT_EQ(e.locations[0].word, 7u);
  EXPECT_EQ(e.locations[1].line, 4u);
  EXPECT_EQ(e.locations[1].view, 2);
}

TEST(TkStack, BuildViewKeepsTheLocationOfTheReply) {
  Session s;
  s.open();
  s.fake.push(reply(15, 0, 0, {0, 3, 0, 2, 0, 0, 0, 0x0C, 0, 0, 0, 9}));
  ASSERT_EQ(dba_stack_build_view(0, 1, 7, 2), 0);
  ASSERT_EQ(s.complete(1), 0);
  EXPECT_EQ(hex(s.fake.last_request()),
            hex({0, 0, 0, 0x0F, 0, 0, 0, 0x10, 0, 0, 0, 7, 0, 0, 0, 2}));
  tk_location *where = nullptr;
  ASSERT_EQ(dbs_stack_query_view(0, &where), 0);
  ASSERT_NE(where, nullptr);
  EXPECT_EQ(where->part, 3);
  EXPECT_EQ(where->view, 2);
  EXPECT_EQ(where->line, 11u);
  EXPECT_EQ(where->word, 9u);
  // A reply too short for its location is refused.
  s.fake.push(reply(15, 0, 0, {0, 4}));
  ASSERT_EQ(dba_stack_build_view(0, 2, 7, 2), 0);
  // Two bytes hold only a part number. The reply fails with 21, and its part 4 must not reach the
  // location read earlier.
  EXPECT_EQ(s.complete(2), 21);
  EXPECT_EQ(where->part, 3);
}

struct Details {
  uint32_t count = 9, word_count = 9;
  tk_details_record **records = nullptr;
  uint32_t *words = nullptr;
};

TEST(TkStack, DetailsDecodedOnceAndOnlyFromTheirOwnReply) {
  Session s;
  s.open();
  uint32_t held = 9;
  ASSERT_EQ(dbs_stack_details_intk(0, &held), 0);
  EXPECT_EQ(held, 0u);
  // Another request's held reply is not stack details: kept for its owner.
  s.fake.push(details_reply(216, 8, {{4, "General"}}, {4}));
  ASSERT_EQ(dbd_registers_details_get(0, 1), 0);
  ASSERT_EQ(s.complete(1), 0);
  Details d;
  // The held reply has code 216, from the registers request, so the stack reader answers 99 and
  // resets the count to 0. It must leave the reply in place, or the registers sync below would
  // have nothing to decode.
  EXPECT_EQ(dbs_stack_details_sync(0, &d.count, &d.records, &d.word_count, &d.words), 99);
  EXPECT_EQ(d.count, 0u);
  ASSERT_EQ(dbs_registers_details_sync(0, &d.count, &d.records, &d.word_count, &d.words), 0);
  ASSERT_EQ(d.count, 1u);
  EXPECT_EQ(d.records[0]->id, 4u);
  EXPECT_STREQ(d.records[0]->title, "General");
  ASSERT_EQ(d.word_count, 1u);
  EXPECT_EQ(d.words[0], 4u);
  ASSERT_EQ(dbs_registers_details_intk(0, &held), 0);
  EXPECT_EQ(held, 1u);

  s.fake.push(details_reply(218, 16, {{1, "Name"}, {2, "Location"}}, {1, 2, 3}));
  ASSERT_EQ(dbd_stack_details_get(0, 2), 0);
  ASSERT_EQ(s.complete(2), 0);
  // Completing the request only stores the reply. The details count as held once sync has decoded
  // them.
  ASSERT_EQ(dbs_stack_details_intk(0, &held), 0);
  EXPECT_EQ(held, 0u);
  ASSERT_EQ(dbs_stack_details_sync(0, &d.count, &d.records, &d.word_count, &d.words), 0);
  ASSERT_EQ(d.count, 2u);
  EXPECT_EQ(d.records[1]->id, 2u);
  EXPECT_STREQ(d.records[1]->title, "Location");
  EXPECT_EQ(d.records[1]->byte1, 0x01);
  EXPECT_EQ(d.records[1]->byte2, 0x08);
  EXPECT_EQ(d.word_count, 3u);
  ASSERT_EQ(dbs_stack_details_intk(0, &held), 0);
  EXPECT_EQ(held, 1u);
  // A second reply is not decoded.
  s.fake.push(details_reply(218, 16, {{9, "Other"}}, {}));
  ASSERT_EQ(dbd_stack_details_get(0, 3), 0);
  ASSERT_EQ(s.complete(3), 0);
  // Sync answers from the details it already holds, so the record with id 9 is ignored and the two
  // old ones come back.
  ASSERT_EQ(dbs_stack_details_sync(0, &d.count, &d.records, &d.word_count, &d.words), 0);
  ASSERT_EQ(d.count, 2u);
  EXPECT_STREQ(d.records[0]->title, "Name");
}

struct Next_Register {
  uint32_t number, group, flags;
  bool operator==(const Next_Register &) const = default;
};

// Expects return code 0 on each call, also for an unknown thread or after a damaged packet. The
// end of a walk is shown by number 0, not by the return code.
Next_Register next_register(uint32_t thread, uint32_t after) {
  Next_Register r{9, 9, 9};
  EXPECT_EQ(dbs_registers_get_next_changed(0, thread, after, &r.number, &r.group, &r.flags), 0);
  return r;
}

// Starts from 0, so the first step purges registers already reported gone and decodes queued
// packets before anything is listed. Some tests ignore the list and call it just for that.
std::vector<uint32_t> changed_registers(uint32_t thread) {
  std::vector<uint32_t> out;
  for (Next_Register r = next_register(thread, 0); r.number != 0;
       r = next_register(thread, r.number))
    out.push_back(r.number);
  return out;
}

TEST(TkRegisters, ItemsReplaceAndGoneRegistersArePurged) {
  Session s;
  s.open();
  // EAX comes twice. The later item wins, giving value 0000000A and word 5, yet the register is
  // listed once.
  ASSERT_EQ(deliver(s, 1, registers_bit,
                    {register_packet({{7, 1, 1, "EAX", "00000001", 0x40000000, 4},
                                      {7, 1, 2, "EBX", "00000002", 0x40000000, 4},
                                      {7, 1, 1, "EAX", "0000000A", 0x10000000, 5}})}),
            0);
  EXPECT_EQ(changed_registers(7), (std::vector<uint32_t>{1, 2}));
  const char *name = nullptr, *value = nullptr;
  uint32_t word = 0;
  ASSERT_EQ(dbs_registers_query_data(0, 7, 0, 1, &name, &word, &value), 0);
  EXPECT_STREQ(name, "EAX");
  EXPECT_STREQ(value, "0000000A");
  EXPECT_EQ(word, 5u);
  EXPECT_EQ(dbs_registers_query_data(0, 8, 0, 1, &name, &word, &value), 203);
  EXPECT_EQ(dbs_registers_query_data(0, 7, 0, 3, &name, &word, &value), 218);

  ASSERT_EQ(deliver(s, 2, registers_bit, {register_packet({{7, 1, 2, "EBX", "", 0x80000000, 4}})}),
            0);
  // A walk from a register other than 0 neither purges nor decodes.
  EXPECT_EQ(next_register(7, 1), (Next_Register{2, 1, 0x40000000})) << "the new packet is queued";
  // The packet is decoded now and EBX is reported gone. EAX, changed by the first packet only, is
  // no longer listed.
  EXPECT_EQ(next_register(7, 0), (Next_Register{2, 1, 0x80000000}));
  EXPECT_EQ(next_register(7, 2), (Next_Register{0, 0, 0}));
  ASSERT_EQ(deliver(s, 3, registers_bit, {register_packet({{7, 1, 3, "ECX", "3", 0x40000000, 4}})}),
            0);
  // A register marked gone lasts for one walk and is purged when the next one starts. EBX then
  // gives 218, while the unchanged EAX can still be read.
  EXPECT_EQ(changed_registers(7), (std::vector<uint32_t>{3}));
  EXPECT_EQ(dbs_registers_query_data(0, 7, 0, 2, &name, &word, &value), 218);
  EXPECT_EQ(dbs_registers_query_data(0, 7, 0, 1, &name, &word, &value), 0);
  EXPECT_EQ(next_register(99, 0), (Next_Register{0, 0, 0}));
}

// Returns the packet with one word overwritten. b is taken by value, so the caller's good packet
// stays intact for the next case. Register and details packets are damaged through it too.
Bytes stack_with_u32(Bytes b, size_t at, uint32_t v) {
  Packet p;
  p.bytes = std::move(b);
  p.set_u32(at, v);
  return p.bytes;
}

TEST(TkStackRegisters, CountsAndOffsetsPastThePacketAreRefused) {
  Session s;
  s.open();
  ASSERT_EQ(deliver(s, 1, stacks_bit, {stack_packet({{5, 1, 1, 2, {stack_entry(1, "a")}}})}), 0);
  next_stack();
  ASSERT_EQ(deliver(s, 2, registers_bit, {register_packet({{7, 1, 1, "EAX", "1", 0x40000000, 4}})}),
            0);
  changed_registers(7);
  // The patch offsets below hold only for this shape. The item is four words, 20 to 36; two
  // entries need 8 bytes of table, so entry 1 starts at 44. After 2 bytes come ten text offsets,
  // 46 to 86, and then the id.
  const Bytes stack =
      stack_packet({{5, 2, 1, 2, {stack_entry(8, "x", {{1, 1, 1, 0}}), stack_entry(9, "y")}}});
  // Item at 20; its offset table at 36; entry 1 at 44: texts from 46, id 86,
  // location count 90, location offset 94.
  const Bytes bad_stacks[] = {
      stack_with_u32(stack, 36, 0xFFFFFF00),                     // offset table entry
      stack_with_u32(stack, 44 + 46, 0x7FFFFFFF),                // location count
      stack_with_u32(stack, 44 + 50, 0xFFFFFFF0),                // location array offset
      stack_with_u32(stack, 44 + 2, uint32_t(stack.size() - 1)), // text offset at the end
      stack_with_u32(stack, 20 + 4, 0x40000000), // entry count: an offset table past the end
  };
  for (const Bytes &bad : bad_stacks) {
    ASSERT_EQ(deliver(s, 3, stacks_bit, {bad}), 0);
    uint16_t rc = 0;
    // deliver succeeds even with a damaged packet, as it is only queued there. The bounds are
    // checked when this walk decodes it.
    next_stack(0, &rc);
    EXPECT_EQ(rc, 21);
    EXPECT_EQ(entry_ids(5), (std::vector<uint32_t>{1})) << "what was decoded stays";
  }
  const Bytes regs = register_packet({{7, 1, 1, "EAX", "2", 0x10000000, 4}});
  // One word of the item is damaged per turn. The sent value "2" must not replace the held "1",
  // and the walk still returns 0, unlike the stack walk with its 21.
  for (size_t at : {size_t(20 + 12), size_t(20 + 16)}) {
    ASSERT_EQ(deliver(s, 4, registers_bit, {stack_with_u32(regs, at, 0xFFFFFFF0)}), 0);
    changed_registers(7);
    const char *name = nullptr, *value = nullptr;
    uint32_t word = 0;
    ASSERT_EQ(dbs_registers_query_data(0, 7, 0, 1, &name, &word, &value), 0);
    EXPECT_STREQ(value, "1");
  }
  // Details: a record count and a word count past the reply.
  const Bytes details = details_reply(218, 16, {{1, "Name"}}, {1});
  for (size_t at : {size_t(24), size_t(28), size_t(32)}) {
    s.fake.push(stack_with_u32(details, at, 0x10000000));
    ASSERT_EQ(dbd_stack_details_get(0, 5), 0);
    ASSERT_EQ(s.complete(5), 0);
    Details d;
    // A failed decode leaves nothing held. Otherwise the next turn would be answered from old
    // details instead of decoding its own reply and returning 21.
    EXPECT_EQ(dbs_stack_details_sync(0, &d.count, &d.records, &d.word_count, &d.words), 21);
    EXPECT_EQ(d.count, 0u);
  }
}

TEST(TkStackRegisters, SeededMutationsRunClean) {
  Session s;
  s.open();
  // The index in this array picks the path below: 0 is walked as stacks, 1 as registers, 2 goes
  // through the details request. Keep the order when adding packets.
  const Bytes packets[] = {
      stack_packet(
          {{5,
            3,
            1,
            0,
            {stack_entry(1, "a", {{1, 1, 3, 0}}), stack_entry(2, "b"), stack_entry(3, "c")}},
           {6, 1, 1, 2, {stack_entry(4, "d")}}}),
      register_packet({{7, 1, 1, "EAX", "1", 0x40000000, 4}, {7, 1, 2, "EBX", "2", 0, 4}}),
      details_reply(218, 16, {{1, "Name"}, {2, "Where"}}, {1, 2}),
  };
  // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
  std::mt19937 random(20261219);
  uint16_t token = 1;
  for (int round = 0; round < 10000; ++round) {
    const size_t which = random() % std::size(packets);
    Bytes packet = packets[which];
    // One to four bytes get random values, and about one packet in eight is then cut to a length
    // from 0 to one byte short of whole. What the readers make of it is not compared with
    // anything; they only have to get through.
    const int flips = 1 + int(random() % 4);
    for (int i = 0; i < flips; ++i)
      packet[random() % packet.size()] = uint8_t(random());
    if (random() % 8 == 0)
      packet.resize(random() % packet.size());
    s.fake.clear_queue();
    if (which == 2) {
      s.fake.push(packet);
      ASSERT_EQ(dbd_stack_details_get(0, token), 0);
      s.complete(token++);
      Details d;
      dbs_stack_details_sync(0, &d.count, &d.records, &d.word_count, &d.words);
      tk_connection *context = nullptr;
      dbp *data = nullptr;
      ASSERT_EQ(dbpcheck(0, &context, &data), 0);
      // Without this, the first details decoded would stay held and later rounds would never reach
      // the decoder.
      stkdetails_free(data);
      continue;
    }
    // A change packet has to follow a reply whose bit announces it, so a module request serves as
    // the carrier.
    s.fake.push(reply(53, 0, which == 0 ? stacks_bit : registers_bit));
    s.fake.push(packet);
    ASSERT_EQ(dba_module_remove(0, token, 1), 0);
    WPARAM w = 0;
    ASSERT_TRUE(wait_message(debug_message, &w)) << round;
    ++token;
    if (which == 0) {
      Entry e;
      // Uncut second texts end at 250 characters, so a length of 253 marks a shortened copy, which
      // the test has to free.
      for (StackChange c = next_stack(); c.thread != 0; c = next_stack(c.thread))
        for (uint32_t n = 1; get_entry(c.thread, n, e) == 0; ++n)
          if (e.texts[1] != nullptr && std::strlen(e.texts[1]) == 253)
            std::free(e.texts[1]);
    } else {
      changed_registers(7);
    }
    clear_changed_info(tk_context(), 17);
  }
}

} // namespace
