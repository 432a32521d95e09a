// Change packets: filing by kind, continuations, and hostile replies.
#include "codec/epdc_return_codes.hpp"
#include "tk_private.hpp"
#include "tk_test_support.hpp"

#include <random>

using namespace tk_test;

namespace {

// Drives the toolkit through a fake connection that hands back queued byte packets, and checks
// what it files or refuses. A test queues a reply whose changed word announces change packets,
// queues those packets behind it, sends a command and waits for the completion code. Accepted
// packets then show up in the lists headed by change_head, while malformed input completes with
// 21. Queue order is receive order, so the reply has to be pushed first. Later tests bend single
// fields of a sound reply, then random bytes, and the last one calls send_and_receive and
// handle_standard_reply directly.
Bytes item(size_t size, uint8_t fill) { return Bytes(size, fill); }

// An item is eight bytes of one value, fill + i cut to a byte: items(2, 1) gives eight 1s and then
// eight 2s, so a lost or swapped item shows up when packets are compared.
std::vector<Bytes> items(size_t count, uint8_t fill) {
  std::vector<Bytes> out;
  for (size_t i = 0; i < count; ++i)
    out.push_back(item(8, uint8_t(fill + i)));
  return out;
}

// Runs one exception-status command whose reply carries CHANGED and is
// followed by the queued packets; answers the completion code.
uint16_t run_with_changes(Session &s, uint32_t changed, const std::vector<Bytes> &packets,
                          uint16_t token) {
  s.fake.push(reply(29, 0, changed));
  for (const Bytes &p : packets)
    s.fake.push(p);
  EXPECT_EQ(dba_initialize_debug_engine(0, token, "", "", 3), 0);
  return s.complete(token);
}

// Counts by walking the live list, so call it after the command has completed; an empty list has a
// null head and gives 0.
size_t list_length(int kind) {
  size_t n = 0;
  for (const tk_change_node *node = tk_context()->change_head[kind]; node; node = node->next)
    ++n;
  return n;
}

TEST(TkChange, PacketsAreFiledByTheirOwnKind) {
  Session s;
  s.open();
  // The changed word 0xC0000000 sets the top two bits, for kinds 1 and 2. The kind 2 packet is
  // queued first, so filing by bit order rather than by the packet's own kind word would put both
  // in the wrong list.
  const Bytes breakpoints = change_packet(2, 1, items(1, 0x20));
  const Bytes parts = change_packet(1, 1, items(1, 0x10));
  const int before = s.fake.receives();
  EXPECT_EQ(run_with_changes(s, 0xC0000000, {breakpoints, parts}, 1), 0);
  EXPECT_EQ(s.fake.receives() - before, 3); // the reply and exactly two more
  ASSERT_EQ(list_length(2), 1u);
  ASSERT_EQ(list_length(1), 1u);
  const tk_change_node *node = tk_context()->change_head[2];
  EXPECT_EQ(Bytes(node->packet, node->packet + node->length), breakpoints);
  node = tk_context()->change_head[1];
  EXPECT_EQ(Bytes(node->packet, node->packet + node->length), parts);
}

TEST(TkChange, ContinuationsAreOwnedCopiesInOrder) {
  Session s;
  s.open();
  // One list of 120 items split over three packets that all state the total of 120. Fetching ends
  // when 50 + 50 + 20 reaches it, which with the reply makes 4 receives.
  const std::vector<Bytes> packets = {change_packet(1, 120, items(50, 1)),
                                      change_packet(1, 120, items(50, 60)),
                                      change_packet(1, 120, items(20, 120))};
  const int before = s.fake.receives();
  EXPECT_EQ(run_with_changes(s, 0x80000000, packets, 1), 0);
  EXPECT_EQ(s.fake.receives() - before, 4);
  ASSERT_EQ(list_length(1), 3u);
  const tk_change_node *node = tk_context()->change_head[1];
  for (const Bytes &p : packets) {
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Bytes(node->packet, node->packet + node->length), p);
    node = node->next;
  }
}

// One refused input: the changed word of the reply and the packets that follow it. With failure_at
// at 0 or above, a receive fails or yields null at that place instead.
struct Hostile {
  const char *name;
  uint32_t changed;
  std::vector<Bytes> packets;
  int failure_at = -1; // queue a failing / null receive at this place
  bool null_packet = false;
};

// Takes the packet by value, so the caller's sound original stays unchanged and can serve several
// rows.
Bytes with_word(Bytes b, size_t at, uint32_t value) {
  Packet p;
  p.bytes = std::move(b);
  p.set_u32(at, value);
  return p.bytes;
}

std::vector<Hostile> hostile_packets() {
  const Bytes good = change_packet(1, 1, items(1, 5));
  // In a change packet the word at 4 is the kind, at 8 the length and at 16 the count of items it
  // carries. A packet with no items out of a total of 10 must be refused, since it brings the list
  // no nearer its end. The last row has a 36-byte item where fct_packet is built from ten words,
  // 40 bytes.
  return {
      {"kind18", 0x80000000, {with_word(good, 4, 18)}},
      {"kind_all_ones", 0x80000000, {with_word(good, 4, 0xFFFFFFFF)}},
      {"count0_total10", 0x80000000, {change_packet(1, 10, {})}},
      {"receive_fails_mid_list", 0x80000000, {change_packet(1, 2, items(1, 1))}, 1, false},
      {"null_mid_list", 0x80000000, {change_packet(1, 2, items(1, 1))}, 1, true},
      {"receive_fails_for_bit", 0x80000000, {}, 0, false},
      {"length_past_received", 0x80000000, {with_word(good, 8, uint32_t(good.size() + 1))}},
      {"count_past_received", 0x80000000, {with_word(change_packet(1, 900, items(2, 1)), 16, 900)}},
      {"short_header", 0x80000000, {Bytes{0, 0, 0, 0, 0, 0, 0, 1}}},
      {"fct_under_60", 0x00008000, {change_packet(17, 1, {item(36, 1)})}},
  };
}

class TkHostile : public ::testing::TestWithParam<Hostile> {};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on failure rather
// than its raw bytes.
void PrintTo(const Hostile &h, std::ostream *os) { *os << h.name; }

TEST_P(TkHostile, RefusedWith21) {
  const Hostile &h = GetParam();
  Session s;
  s.open();
  s.fake.push(reply(29, 0, h.changed));
  // Runs one step past the last packet so that a failure can be queued behind it: with one packet
  // and failure_at 1, step 0 pushes the packet and step 1 the failure.
  for (size_t i = 0; i <= h.packets.size(); ++i) {
    if (int(i) == h.failure_at) {
      if (h.null_packet)
        s.fake.queue_null();
      else
        s.fake.queue_failure();
    }
    if (i < h.packets.size())
      s.fake.push(h.packets[i]);
  }
  // A sound packet after a refused one must stay unfetched.
  const Bytes spare = change_packet(1, 1, items(1, 7));
  if (h.failure_at < 0)
    s.fake.push(spare);
  ASSERT_EQ(dba_initialize_debug_engine(0, 3, "", "", 3), 0);
  EXPECT_EQ(s.complete(3), 21);
  if (h.failure_at < 0) {
    // The spare packet alone may remain. A count of 0 would mean that the toolkit went on
    // receiving after the refusal.
    EXPECT_EQ(s.fake.queued(), 1u) << "fetched past a refused packet";
    for (int kind = 0; kind < TK_LIST_KINDS; ++kind)
      EXPECT_EQ(list_length(kind), 0u) << "a refused packet was filed under " << kind;
  }
}

// The row names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Packets, TkHostile, ::testing::ValuesIn(hostile_packets()),
                         [](const auto &info) { return std::string(info.param.name); });

Bytes version_reply(uint32_t level) {
  Packet p;
  p.u32(66).u32(20).u32(0).u32(level).u32(0);
  return p.bytes;
}

TEST(TkHostileReply, ShortOrOverlongRepliesAreRefused) {
  Session s;
  s.open();
  uint16_t token = 1;
  // A version reply under 20 bytes.
  Bytes shortv = version_reply(305);
  shortv.resize(19);
  s.fake.push(shortv);
  ASSERT_EQ(dba_determine_EPDC_level(0, token), 0);
  EXPECT_EQ(s.complete(token++), 21);
  // A version message past the bytes received.
  Bytes message = version_reply(306);
  // Numbers go high byte first, so these set the word at 8 to 1 and the word at 16 to 18. An
  // offset of 18 leaves two of the 20 bytes, and read as a text length those two give 18 more
  // bytes than exist.
  message[11] = 1;
  message[19] = 18;
  s.fake.push(message);
  ASSERT_EQ(dba_determine_EPDC_level(0, token), 0);
  EXPECT_EQ(s.complete(token++), 21);
  // A reply without texts is 24 bytes, so a length of 25 is one too many and a message at 23 has
  // no room for its two length bytes. In the third row the message starts at 24 and claims 0x00FF,
  // 255 bytes, where three follow.
  const Bytes rows[] = {
      with_word(reply(213, 0, 0), 20, 25), // reply-length word above the bytes
      with_word(reply(213, 0, 0), 12, 23), // message offset past the end
      with_word(reply(213, 0, 0, {}, "abc"), 24,
                0x00FF0000), // counted length past the end
      Bytes(23, 0),          // shorter than the header
  };
  const uint32_t actions[] = {1};
  for (const Bytes &r : rows) {
    s.fake.push(r);
    ASSERT_EQ(dbd_change_exception_status(0, token, 1, actions), 0);
    EXPECT_EQ(s.complete(token++), 21);
  }
}

// A valid initialize reply's fields, each pointed past the end in turn.
TEST(TkHostileReply, InitializeOffsetsPastTheEnd) {
  Session s;
  s.open();
  Packet base;
  base.u32(29).u32(0).u32(0x00008000).u32(0).u32(0).u32(0).u32(0);
  base.u16(4).u16(6).u32(0).u32(0).u32(0).u32(0).u32(0);
  base.u16(1).u16(1).u32(1).u32(1).u32(1).u32(1);
  for (int i = 0; i < 8; ++i)
    base.u32(0);
  // The fixed part ends here at byte 104: the eight zero words just written fill 72 to 103 and
  // receive their offsets below, once the texts and tables have a place.
  const uint32_t texts = base.size();
  base.text("x");
  const uint32_t table = base.size();
  base.u32(1).u32(texts);
  base.u16(0).u16(1).u32(texts).u8(0).u8(0);
  for (size_t field : {76, 88, 92, 96, 100})
    base.set_u32(field, texts);
  base.set_u32(72, table + 8);
  base.set_u32(80, table);
  base.set_u32(84, table);
  // The length word goes in last, because the texts and tables added above count towards it.
  base.set_u32(20, base.size());
  const uint32_t fct_words[10] = {};
  uint16_t token = 1;
  // The unchanged reply has to pass first; otherwise a refusal in the loop could come from the
  // base and not from the bent field. Its changed word 0x00008000 announces kind 17, hence the
  // packet behind it.
  s.fake.push(base.bytes);
  s.fake.push(fct_packet(fct_words));
  ASSERT_EQ(dba_initialize_debug_engine(0, token, "", "", 3), 0);
  ASSERT_EQ(s.complete(token++), 0) << "the base reply is sound";
  for (size_t field : {72, 76, 80, 84, 88, 92, 96, 100, 54, 56, 60, 64, 68}) {
    Packet bad = base;
    // The count is two bytes, so changing the high one turns 1 into 0xFF01, or 65281. Fields 56 to
    // 68 get a huge number, and the remaining ones an offset that leaves a single byte, too few
    // for a length or a count.
    if (field == 54)
      bad.bytes[54] = 0xFF; // representation count far past the texts
    else if (field >= 56 && field <= 68)
      bad.set_u32(field, 0x7FFFFFFF);
    else
      bad.set_u32(field, bad.size() - 1);
    s.fake.push(bad.bytes);
    s.fake.push(fct_packet(fct_words));
    ASSERT_EQ(dba_initialize_debug_engine(0, token, "", "", 3), 0);
    EXPECT_EQ(s.complete(token++), 21) << "field " << field;
  }
}

TEST(TkHostileReply, SeededMutationsNeverEscapeTheBuffers) {
  Session s;
  s.open();
  Packet init;
  init.u32(29).u32(0).u32(0x80008000).u32(0).u32(0).u32(0).u32(0);
  init.u16(4).u16(6).u32(0x40000000).u32(1).u32(2).u32(3).u32(0);
  init.u16(1).u16(2).u32(1).u32(1).u32(1).u32(1);
  for (int i = 0; i < 8; ++i)
    init.u32(0);
  const uint32_t texts = init.size();
  init.text("Hex").text("Dec");
  const uint32_t table = init.size();
  init.u32(3).u32(texts).u16(0).u16(1).u32(texts).u8(0x80).u8(0);
  for (size_t field : {76, 88, 92, 96, 100})
    init.set_u32(field, texts);
  init.set_u32(72, table + 8);
  init.set_u32(80, table);
  init.set_u32(84, table);
  init.set_u32(20, init.size());
  const uint32_t words[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::vector<Bytes> originals = {init.bytes, change_packet(1, 3, items(2, 1)),
                                        change_packet(1, 3, items(1, 9)), fct_packet(words)};
  // A fixed seed repeats the same sequence on each run, so the round number in a failure message
  // is enough to reproduce it.
  std::mt19937 random(20261216);
  for (int round = 0; round < 10000; ++round) {
    std::vector<Bytes> packets = originals;
    Bytes &target = packets[random() % packets.size()];
    const int flips = 1 + int(random() % 4);
    for (int i = 0; i < flips; ++i)
      target[random() % target.size()] = uint8_t(random());
    // Cuts to anything from 0 to one byte under full size. The target is a fresh copy of a
    // non-empty original each round, so the remainder is never taken by zero.
    if (random() % 8 == 0)
      target.resize(random() % target.size());
    // A refused packet leaves the ones behind it unfetched, and they would otherwise be received
    // in this round.
    s.fake.clear_queue();
    for (const Bytes &p : packets)
      s.fake.push(p);
    const uint16_t token = uint16_t(round + 1);
    ASSERT_EQ(dba_initialize_debug_engine(0, token, "", "", 3), 0);
    WPARAM w = 0;
    // A mutated packet may be accepted or refused, so the completion code is left unchecked; what
    // counts is that one message arrives and its low 16 bits are this round's token.
    ASSERT_TRUE(wait_message(debug_message, &w)) << "round " << round;
    ASSERT_EQ(w & 0xFFFF, token);
    clear_changed_info(tk_context(), 17);
  }
}

} // namespace

namespace {

TEST(TkChange, StandardReplyKeepsHeaderAndFetchesPackets) {
  Session s;
  s.open();
  // A reply with nothing request-specific, taken on the command thread's
  // behalf here (no command is pending).
  const Bytes request = {0, 0, 0, 44, 0, 0, 0, 8};
  // The reply carries a failing return code and a changed bit together: the code must come back as
  // 263, yet the message, the status byte and the announced kind 2 packet are still taken in.
  Bytes answer = reply(44, EPDC_RC_BAD_DISPLAY_STYLE, 0x40000000, {}, "note");
  answer[19] = 0x12; // status word's low byte
  s.fake.push(answer);
  s.fake.push(change_packet(2, 1, items(1, 3)));
  tk_connection *context = tk_context();
  ASSERT_EQ(send_and_receive(request.data(), uint32_t(request.size()), context), 0);
  EXPECT_EQ(handle_standard_reply(context), 263);
  dbp *data;
  ASSERT_EQ(dbpcheck(0, &context, &data), 0);
  EXPECT_EQ(data->changed_info, 0x40000000u);
  EXPECT_EQ(data->changed_info_work, 0x40000000u);
  EXPECT_EQ(data->status_byte, 0x12);
  EXPECT_STREQ(data->message_text, "note");
  EXPECT_EQ(list_length(2), 1u);
}

} // namespace
