// Hostile replies and change packets of the module, part, view, execution
// and entry caches: every count and offset past the bytes received is
// refused with 21, and seeded mutations run clean.
#include "tk_cache_fixtures.hpp"
#include "tk_private.hpp"

#include <cstdlib>
#include <functional>
#include <random>

using namespace tk_test;

namespace {

// The packet is taken by value, so a good packet can be reused for the next case.
Bytes with_u32(Bytes b, size_t at, uint32_t v) {
  Packet p;
  p.bytes = std::move(b);
  p.set_u32(at, v);
  return p.bytes;
}

Bytes with_u16(Bytes b, size_t at, uint16_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
  return b;
}

// Hands back the code that ended the walk. Items are decoded as the walk reaches them, so a bad
// one shows up here as 21 and not in the command that brought the packet.
uint16_t walk_parts() {
  uint16_t id = 0, rc = 0;
  uint8_t flags = 0;
  uint32_t debug = 0;
  do {
    rc = dbs_part_get_next_changed(0, id, &id, &flags, &debug);
  } while (rc == 0 && id != 0);
  return rc;
}

uint16_t walk_modules() {
  uint32_t id = 0, bit = 0;
  uint8_t flags = 0;
  uint16_t rc = 0;
  do {
    rc = dbs_mod_get_next_changed(0, id, &id, &flags, &bit);
  } while (rc == 0 && id != 0);
  return rc;
}

// The scenario packets: a good one of each kind.
struct Scenario {
  // The item count is at 16 and the item offsets start at 20, so the second item's offset is at
  // 24.
  Bytes modules = item_packet(12, 2,
                              {module_item(10, 0x40, "A.DLL", "C:\\A", {1, 2}),
                               module_item(11, 0x40, "B.DLL", "C:\\B", {3})});
  Bytes parts = item_packet(1, 2,
                            {part_item(1, 0x02, "main.c", "main.c", "C:\\SRC", 10, two_views()),
                             part_item(2, 0x00, "util.c", "util.c", "C:\\SRC", 10, two_views())});
  Bytes lines = lines_reply(numbered(1, 3));
  // The body starts at 24, which puts the stop text's offset at 30 and the breakpoint count at 34.
  // Each breakpoint takes 8 bytes.
  Bytes step = [] {
    Item body;
    body.fixed.u32(1).u16(2);
    body.text("stop");
    body.fixed.u32(2).u32(5).u32(0).u32(6).u32(0);
    return item_reply(2, 0, 0, body);
  }();
  // Two 28-byte items at 36 and 64, after a 28-byte head and two offsets. Both point to the one
  // name at 92.
  Bytes entries = [] {
    Packet p;
    p.u32(10).u32(0).u32(0).u32(0).u32(0).u32(0).u32(2).u32(36).u32(64);
    for (uint32_t id : {7u, 8u})
      p.u32(id).u32(92).u32(92).u32(0).u16(1).u16(1).u32(5).u32(0);
    p.text("main");
    p.set_u32(20, p.size());
    return p.bytes;
  }();
  Bytes line_numbers = [] {
    Packet p;
    p.u32(43).u32(0).u32(0).u32(0).u32(0).u32(0).u32(2);
    p.u16(1).u16(1).u32(3).u32(0).u16(1).u16(2).u32(4).u32(0);
    p.set_u32(20, p.size());
    return p.bytes;
  }();
  // The ids are reached through an offset: 32 at position 28, with ids 7 and 8 filling the reply
  // to its end at 40.
  Bytes ambiguous = [] {
    Packet p;
    p.u32(211).u32(0).u32(0).u32(0).u32(0).u32(40).u32(2).u32(32).u32(7).u32(8);
    return p.bytes;
  }();
  // The 36 is the offset of the location, which follows the count, this offset and the text's
  // offset.
  Bytes from_addr = [] {
    Item body;
    body.fixed.u32(1).u32(36);
    body.text("main.c");
    body.fixed.u16(1).u16(1).u32(3).u32(0);
    return item_reply(212, 0, 0, body);
  }();
  // A count of 2 and the part ids 1 and 2, two bytes each.
  Bytes part_open = reply(17, 0, 0, {0, 2, 0, 1, 0, 2});
  Bytes prepare = [] {
    Item body;
    for (uint16_t h = 1; h <= 6; ++h)
      body.fixed.u16(h);
    body.text("M").text("P");
    body.fixed.u32(4);
    body.text("F");
    return item_reply(30, 0, 0, body);
  }();
};

class TkCacheHostile : public ::testing::Test {
protected:
  void SetUp() override {
    s.open();
    // Part items carry no view count, so the two names here have to agree with the two records of
    // two_views().
    s.initialize({"Source", "Listing"});
  }
  // A mutated reply can carry the engine's 126, whose 277 sticks for the
  // process: the tests after these must not inherit it.
  void TearDown() override { tk_trace_reset(); }
  // Sends PACKETS after a reply announcing CHANGED, then walks.
  uint16_t parts_walk(const Bytes &packet) {
    // The command has to succeed even for a bad item; the walk after it gives the code the tests
    // compare.
    EXPECT_EQ(deliver(s, token++, 0x80000000, {packet}), 0);
    return walk_parts();
  }
  uint16_t modules_walk(const Bytes &packet) {
    EXPECT_EQ(deliver(s, token++, 0x00100000, {packet}), 0);
    return walk_modules();
  }
  uint16_t command(const Bytes &answer, const std::function<uint16_t(uint16_t)> &call) {
    s.fake.push(answer);
    // The call has to accept and queue the request, so a refusal seen by the tests comes from
    // decoding the reply.
    EXPECT_EQ(call(token), 0);
    return s.complete(token++);
  }
  uint16_t conduit() {
    uint16_t c = 0;
    EXPECT_EQ(dbs_view_open_conduit(0, 1, 0, 1, &c), 0);
    return c;
  }

public:
  Session s;
  Scenario good;
  uint16_t token = 10;
};

TEST_F(TkCacheHostile, CountsAndOffsetsPastTheEndAreRefused) {
  // Module items: the first item's part count, then the second's name offset.
  Bytes modules = good.modules;
  const uint32_t second = get_u32(modules, 24);
  // The part count follows one flag byte, the 4-byte id and two 4-byte text offsets: 1 + 4 + 8 =
  // 13.
  EXPECT_EQ(modules_walk(with_u16(modules, second + 13, 0xFFFF)), 21);
  uint32_t id = 0, bit = 0;
  ASSERT_EQ(dbs_mod_get_next_module(0, 0, &id, &bit), 0);
  EXPECT_EQ(id, 10u) << "what was decoded before stays";
  // An offset equal to the packet's size is the first one out of range.
  EXPECT_EQ(modules_walk(with_u32(good.modules, second + 5, uint32_t(modules.size()))), 21);
  // An item count past the packet is refused by the command that fetched it.
  EXPECT_EQ(deliver(s, token++, 0x00100000, {with_u32(good.modules, 16, 0x40000000)}), 21);

  // Part items: a view's file count, a file-name offset, the second item's offset.
  const uint32_t part2 = get_u32(good.parts, 24);
  // A part's fixed fields take 8 bytes, its three text offsets 12 and the module 4, so the first
  // view starts at 24 with its file count.
  EXPECT_EQ(parts_walk(with_u16(good.parts, part2 + 24, 0xFFFF)), 21);
  uint32_t word = 0;
  EXPECT_EQ(dbs_part_query_debug(0, 1, &word), 0) << "the first part was taken in";
  // Past the 6-byte view head and the file's three 4-byte numbers comes the offset of its name.
  EXPECT_EQ(parts_walk(with_u32(good.parts, part2 + 24 + 6 + 12, 0xFFFFFF00)), 21);
  EXPECT_EQ(parts_walk(with_u32(good.parts, 24, uint32_t(good.parts.size()))), 21);

  // Lines: the count, a text offset.
  const uint16_t c = conduit();
  const auto fetch = [&](uint16_t t) { return dba_view_get_text(0, t, c, 1, 3); };
  EXPECT_EQ(command(with_u32(good.lines, 24, 0xFFFFFFFF), fetch), 21);
  // 28 bytes of head, three 4-byte offsets, two 5-byte lines and one attribute byte lead to the
  // third line's text offset.
  EXPECT_EQ(command(with_u32(good.lines, 28 + 12 + 10 + 1, 0xFFFF0000), fetch), 21);
  // The accepted lines are taken in here, before they are read.
  ASSERT_EQ(dbs_view_get_changed(0, c), 0);
  uint8_t attribute = 0;
  const char *text = nullptr;
  EXPECT_EQ(dbs_view_get_line(0, c, 1, &attribute, &text), 0) << "lines before the bad one stay";
  EXPECT_EQ(dbs_view_get_line(0, c, 2, &attribute, &text), 0);
  EXPECT_EQ(dbs_view_get_line(0, c, 3, &attribute, &text), 206);

  // Step: the breakpoint count and the stop text.
  const auto step = [](uint16_t t) { return dba_step(0, t, 1, 1, 1, 0); };
  // 0x20000000 breakpoints of 8 bytes are again exactly 2^32 bytes.
  EXPECT_EQ(command(with_u32(good.step, 34, 0x20000000), step), 21);
  EXPECT_EQ(command(with_u32(good.step, 30, 0xFFFFFFF0), step), 21);

  // Entries: the count, an item offset, a name offset.
  const auto entries = [](uint16_t t) { return dba_entry_search_for_entry(0, t, 1, "m", 0); };
  EXPECT_EQ(command(with_u32(good.entries, 24, 0x10000000), entries), 21);
  EXPECT_EQ(command(with_u32(good.entries, 32, 0xFFFFFF00), entries), 21);
  // Changes the second of the two text offsets in entry 8, leaving entry 7 intact.
  EXPECT_EQ(command(with_u32(good.entries, 64 + 8, 0xFFFFFF00), entries), 21);
  const char *name = nullptr;
  EXPECT_EQ(dbs_entry_get_name(0, 7, &name), 0) << "the first entry was filed";
  EXPECT_EQ(dbs_entry_get_name(0, 8, &name), 228);

  // Line locations.
  const auto lines = [](uint16_t t) { return dba_entry_get_line_number(0, t, 7); };
  // Needs entry 7 from the search above. A count of 3 is one location too many for the 24 bytes
  // present; 0x40000000 times 12 wraps to 0 in 32 bits.
  EXPECT_EQ(command(with_u32(good.line_numbers, 24, 3), lines), 21);
  EXPECT_EQ(command(with_u32(good.line_numbers, 24, 0x40000000), lines), 21);

  // Part open.
  const auto open = [](uint16_t t) { return dba_part_open(0, t, 0, "m"); };
  EXPECT_EQ(command(with_u16(good.part_open, 24, 3), open), 21);

  // Prepare: a name offset.
  const auto prepare = [](uint16_t t) {
    return dba_prepare_program(0, t, "P", "", "", "", "", "", "", 0, 0);
  };
  EXPECT_EQ(command(with_u32(good.prepare, 40, 0xFFFFFF00), prepare), 21);

  // Held replies: the id count and the location offset.
  uint32_t count = 0;
  uint32_t *ids = nullptr;
  // The dbd_ form keeps the reply undecoded, so the command completes with 0 and the bad count is
  // found by the info call.
  ASSERT_EQ(command(with_u32(good.ambiguous, 24, 3),
                    [](uint16_t t) { return dbd_context_ambiguous(0, t, 1, 1, 1, 0, 0, 0); }),
            0);
  EXPECT_EQ(dbs_context_ambiguous_info(0, 0, 1, 1, 1, 0, &count, &ids), 21);
  EXPECT_EQ(ids, nullptr);
  // Leaves 4 bytes after the offset, where a location needs 12.
  ASSERT_EQ(command(with_u32(good.from_addr, 28, uint32_t(good.from_addr.size() - 4)),
                    [](uint16_t t) { return dbd_entry_get_context_from_addr(0, t, 1, 0, 0, 0); }),
            0);
  tk_location *where = nullptr;
  char *texts = nullptr;
  EXPECT_EQ(dbs_entry_get_context_from_addr_info(0, 0, 0, &count, &where, &texts), 21);
  EXPECT_EQ(where, nullptr);
}

TEST_F(TkCacheHostile, SeededMutationsRunClean) {
  const uint16_t c = conduit();
  struct Run {
    const Bytes *packet;
    std::function<void(TkCacheHostile &, const Bytes &)> run;
  };
  // Waits for the message itself instead of using complete(), as a mutated reply may give any
  // code. Just the token is checked.
  const auto queued = [&](const std::function<uint16_t(uint16_t)> &call) {
    return [call](TkCacheHostile &t, const Bytes &b) {
      t.s.fake.push(b);
      ASSERT_EQ(call(t.token), 0);
      WPARAM w = 0;
      ASSERT_TRUE(wait_message(debug_message, &w));
      ASSERT_EQ(w & 0xFFFF, t.token);
      ++t.token;
    };
  };
  uint32_t count = 0;
  uint32_t *ids = nullptr;
  tk_location *where = nullptr;
  char *text = nullptr;
  const Run runs[] = {
      {&good.modules,
       [](TkCacheHostile &t, const Bytes &b) {
         // Only the change packet is mutated. The reply before it stays good, or the packet might
         // not be fetched at all.
         t.s.fake.push(reply(53, 0, 0x00100000));
         t.s.fake.push(b);
         ASSERT_EQ(dba_module_remove(0, t.token, 1), 0);
         WPARAM w = 0;
         ASSERT_TRUE(wait_message(debug_message, &w));
         ++t.token;
         walk_modules();
       }},
      {&good.parts,
       [](TkCacheHostile &t, const Bytes &b) {
         t.s.fake.push(reply(53, 0, 0x80000000));
         t.s.fake.push(b);
         ASSERT_EQ(dba_module_remove(0, t.token, 1), 0);
         WPARAM w = 0;
         ASSERT_TRUE(wait_message(debug_message, &w));
         ++t.token;
         walk_parts();
       }},
      {&good.lines, queued([c](uint16_t t) { return dba_view_get_text(0, t, c, 1, 3); })},
      {&good.step, queued([](uint16_t t) { return dba_step(0, t, 1, 1, 1, 0); })},
      {&good.entries,
       queued([](uint16_t t) { return dba_entry_search_for_entry(0, t, 1, "m", 0); })},
      {&good.line_numbers, queued([](uint16_t t) { return dba_entry_get_line_number(0, t, 7); })},
      {&good.part_open, queued([](uint16_t t) { return dba_part_open(0, t, 0, "m"); })},
      {&good.prepare, queued([](uint16_t t) {
         return dba_prepare_program(0, t, "P", "", "", "", "", "", "", 0, 0);
       })},
      {&good.ambiguous,
       queued([](uint16_t t) { return dbd_context_ambiguous(0, t, 1, 1, 1, 0, 0, 0); })},
      {&good.from_addr,
       queued([](uint16_t t) { return dbd_entry_get_context_from_addr(0, t, 1, 0, 0, 0); })},
  };
  // Entry 7 must exist for the line-number request to be queued.
  s.fake.push(good.entries);
  ASSERT_EQ(dba_entry_search_for_entry(0, token, 1, "m", 0), 0);
  ASSERT_EQ(s.complete(token++), 0);
  // A fixed seed makes a failing round, whose number is printed, repeatable.
  std::mt19937 random(20261219);
  for (int round = 0; round < 10000; ++round) {
    const Run &run = runs[random() % std::size(runs)];
    Bytes packet = *run.packet;
    const int flips = 1 + int(random() % 4);
    for (int i = 0; i < flips; ++i)
      packet[random() % packet.size()] = uint8_t(random());
    // One packet in eight is also cut short, possibly to nothing, which tests lengths that no byte
    // change can produce.
    if (random() % 8 == 0)
      packet.resize(random() % packet.size());
    // An earlier round may have left packets unread, and they would be taken for this round's
    // answer.
    s.fake.clear_queue();
    run.run(*this, packet);
    // A failed ASSERT inside a run leaves only that lambda, so the loop has to check for it.
    if (HasFatalFailure())
      FAIL() << "round " << round;
    // On success the array belongs to the caller, so it is freed here; the same goes for the two
    // below.
    if (dbs_context_ambiguous_info(0, 0, 1, 1, 1, 0, &count, &ids) == 0)
      std::free(ids);
    if (dbs_entry_get_context_from_addr_info(0, 0, 0, &count, &where, &text) == 0) {
      std::free(where);
      std::free(text);
    }
    // Takes in and then drops what the round left behind, so that changes do not build up over
    // 10000 rounds.
    dbs_view_get_changed(0, c);
    clear_changed_info(tk_context(), 17);
  }
}

} // namespace
