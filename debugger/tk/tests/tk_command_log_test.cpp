// The command log and pass-through: requests, held replies, change packets
// and readers.
#include "codec/epdc_return_codes.hpp"
#include "tk_mutation.hpp"
#include "tk_private.hpp"
#include "tk_stack_fixtures.hpp"

using namespace tk_test;

namespace {

// Covers two features that share one pattern: the command log and pass-through. Requests are
// compared byte by byte with what reaches the fake connection. Replies and change packets are
// first stored and later decoded by a dbs_ reader, so a damaged packet can be delivered with
// success and still be refused when read. Log lines are filed in number order behind the highest
// one held, while pass-through output replaces what was there. The closing test feeds damaged
// packets to the readers and reads the log back after each round.
constexpr uint32_t passthru_bit = 0x00020000;
// Kind k is announced by 0x80000000 shifted right by k - 1: this bit is kind 13, and the one above
// is kind 15.
constexpr uint32_t log_bit = 0x00080000;

TEST(TkCommandLog, RequestsOnTheWire) {
  Session s;
  s.open();
  // Arguments are not sent just as passed: open's 0 becomes 0x80000000 and enable's 1 becomes 0.
  // The search takes 1, 2, 3, 4 but sends 1, the text's offset, 3, 2, 4. Texts follow the fixed
  // words with a two-byte length, so "go" starts at 12 and brings the total to 12 + 2 + 2 = 16.
  const std::vector<Request_Row> rows = {
      {"execute",
       [](uint16_t t) {
         return dba_command_execute(0, t, 1, {2, 9, 1, 0}, 3, "x");
       },
       {0, 0, 0, 0x2C, 0, 0, 0, 0x1F, 0, 0, 0, 1,    0, 2, 0,   1,
        0, 0, 0, 0x0A, 0, 0, 0, 3,    0, 0, 0, 0x1C, 0, 1, 0x78}},
      {"send_empty",
       [](uint16_t t) { return dba_passthru_send_command(0, t, ""); },
       {0, 0, 0, 0x40, 0, 0, 0, 0x0C, 0, 0, 0, 0}},
      {"send",
       [](uint16_t t) { return dba_passthru_send_command(0, t, "go"); },
       {0, 0, 0, 0x40, 0, 0, 0, 0x10, 0, 0, 0, 0x0C, 0, 2, 'g', 'o'}},
      {"open",
       [](uint16_t t) { return dba_passthru_open(0, t, 0); },
       {0, 0, 0, 0x3D, 0, 0, 0, 0x0C, 0x80, 0, 0, 0}},
      {"enable",
       [](uint16_t t) { return dba_passthru_set_enablement(0, t, 4, 1); },
       {0, 0, 0, 0x3E, 0, 0, 0, 0x10, 0, 0, 0, 4, 0, 0, 0, 0}},
      {"close",
       [](uint16_t t) { return dba_passthru_close(0, t); },
       {0, 0, 0, 0x3F, 0, 0, 0, 0x08}},
      {"details",
       [](uint16_t t) { return dbd_passthru_details_get(0, t); },
       {0, 0, 0, 0xDC, 0, 0, 0, 0x08}},
      {"log_open",
       [](uint16_t t) { return dbd_command_log_open(0, t); },
       {0, 0, 0, 0xCD, 0, 0, 0, 0x08}},
      {"log_text",
       [](uint16_t t) { return dbd_command_log_get_text(0, t, 1, 2); },
       {0, 0, 0, 0xCF, 0, 0, 0, 0x10, 0, 0, 0, 1, 0, 0, 0, 2}},
      {"log_search",
       [](uint16_t t) { return dbd_command_log_search(0, t, "ab", 1, 2, 3, 4); },
       {0, 0, 0, 0xD0, 0, 0, 0, 0x20, 0, 0, 0, 1, 0, 0, 0,   0x1C,
        0, 0, 0, 3,    0, 0, 0, 2,    0, 0, 0, 4, 0, 2, 'a', 'b'}},
      {"log_close",
       [](uint16_t t) { return dbd_command_log_close(0, t); },
       {0, 0, 0, 0xCE, 0, 0, 0, 0x08}},
  };
  uint16_t token = 1;
  expect_requests(s, rows, token);
}

TEST(TkCommandLog, LinesFiledInOrderAndTrimmed) {
  Session s;
  s.open();
  // Both start at 9 so that the zeros below are known to be written by the call; 0 to 0 stands for
  // an empty log, as lines count from 1.
  uint32_t first = 9, last = 9;
  ASSERT_EQ(dbs_command_log_get_range(0, &first, &last), 0);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(last, 0u);
  uint8_t kind = 0;
  const char *text = nullptr;
  EXPECT_EQ(dbs_command_log_get_line(0, 1, &kind, &text), 99) << "no log open";
  EXPECT_EQ(dbs_command_log_trim(0, 1, 2), 99);
  EXPECT_EQ(dbs_command_log_update(0), 0) << "nothing queued";

  s.fake.push(reply(205, 0, 0, Packet().u32(5).u32(6).u32(7).bytes));
  ASSERT_EQ(dbd_command_log_open(0, 1), 0);
  ASSERT_EQ(s.complete(1), 0);
  uint32_t size = 0, w2 = 0, w3 = 0;
  ASSERT_EQ(dbs_command_log_open_info(0, 0, &size, &w2, &w3), 0);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(w3, 7u);
  std::vector<Item> lines;
  for (uint32_t n = 1; n <= 5; ++n)
    lines.push_back(log_line(n, "line " + std::to_string(n)));
  s.fake.push(gettext_reply(lines));
  ASSERT_EQ(dbd_command_log_get_text(0, 2, 1, 5), 0);
  ASSERT_EQ(s.complete(2), 0);
  // Completing the command leaves the text held; this call files the lines, and the range is empty
  // until it has run.
  ASSERT_EQ(dbs_command_log_get_text_info(0, 0, 0, 0), 0);
  ASSERT_EQ(dbs_command_log_get_range(0, &first, &last), 0);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(last, 5u);

  // With 5 the highest: 7 is skipped, 6 is filed.
  ASSERT_EQ(
      deliver(s, 3, log_bit, {item_packet(13, 2, {log_line(7, "seven"), log_line(6, "six", 2)})}),
      0);
  ASSERT_EQ(dbs_command_log_update(0), 0);
  ASSERT_EQ(dbs_command_log_get_range(0, &first, &last), 0);
  EXPECT_EQ(last, 6u);
  ASSERT_EQ(dbs_command_log_get_line(0, 6, &kind, &text), 0);
  EXPECT_EQ(kind, 2);
  EXPECT_STREQ(text, "six");
  EXPECT_EQ(dbs_command_log_get_line(0, 7, &kind, &text), 237);
  EXPECT_EQ(dbs_command_log_get_line(0, 0, &kind, &text), 237);
  // The size is not the number of lines filed: it answers 7 while the range ends at 6.
  ASSERT_EQ(dbs_command_log_get_size(0, &size), 0);
  EXPECT_EQ(size, 7u);

  // Lines 1 to 10, trimmed to 3..8.
  for (uint32_t n = 7; n <= 10; ++n) {
    // One line per packet, in step, since a line is filed only when it directly follows the
    // highest. The tokens run from 10 to 13, clear of those used above.
    ASSERT_EQ(deliver(s, uint16_t(3 + n), log_bit, {item_packet(13, 1, {log_line(n, "n")})}), 0);
    ASSERT_EQ(dbs_command_log_update(0), 0);
  }
  ASSERT_EQ(dbs_command_log_get_range(0, &first, &last), 0);
  ASSERT_EQ(first, 1u);
  ASSERT_EQ(last, 10u);
  ASSERT_EQ(dbs_command_log_trim(0, 3, 8), 0);
  ASSERT_EQ(dbs_command_log_get_range(0, &first, &last), 0);
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(last, 8u);
  EXPECT_EQ(dbs_command_log_get_line(0, 2, &kind, &text), 237);
  EXPECT_EQ(dbs_command_log_get_line(0, 9, &kind, &text), 237);
  EXPECT_EQ(dbs_command_log_get_line(0, 3, &kind, &text), 0);
  EXPECT_EQ(dbs_command_log_get_line(0, 8, &kind, &text), 0);
}

TEST(TkCommandLog, SearchNotFoundIsNoFailure) {
  Session s;
  s.open();
  // A search without a hit comes back with a return code of its own, yet it must complete with 0;
  // a caller cannot tell a miss from the completion code.
  s.fake.push(reply(208, EPDC_RC_NOT_SEARCHED, 0, Packet().u32(0).u32(0).bytes));
  ASSERT_EQ(dbd_command_log_search(0, 1, "zz", 0, 0, 0, 0), 0);
  EXPECT_EQ(s.complete(1), 0);
  s.fake.push(reply(208, 0, 0, Packet().u32(12).u32(3).bytes));
  ASSERT_EQ(dbd_command_log_search(0, 2, "ab", 0, 0, 0, 0), 0);
  ASSERT_EQ(s.complete(2), 0);
  uint32_t a = 0, b = 0;
  ASSERT_EQ(dbs_command_log_search_info(0, 0, 0, 0, 0, 0, 0, &a, &b), 0);
  EXPECT_EQ(a, 12u);
  EXPECT_EQ(b, 3u);
}

TEST(TkPassthru, LastItemDefinesTheCacheAndDetailsDecodeOnce) {
  Session s;
  s.open();
  // Two items in one packet: the second wins outright, giving state 2 and one line, with nothing
  // kept from the two lines of the first.
  ASSERT_EQ(
      deliver(s, 1, passthru_bit, {passthru_packet({{1, {"old a", "old b"}}, {2, {"answer"}}})}),
      0);
  uint32_t state = 0, count = 0;
  tk_passthru_line **lines = nullptr;
  ASSERT_EQ(dbs_passthru_get_changed(0, &state, &count, &lines), 0);
  EXPECT_EQ(state, 2u);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(lines[0]->id, 1u);
  EXPECT_STREQ(lines[0]->text, "answer");
  // A bad record offset keeps the lines held.
  Bytes bad = passthru_packet({{3, {"x"}}});
  Packet p;
  p.bytes = bad;
  // The offset lies just under the 32-bit limit, so adding 16 or more wraps to a small number and
  // a check on the sum alone would pass. Delivery succeeds and the reader answers 21.
  p.set_u32(28, 0xFFFFFFF0);
  ASSERT_EQ(deliver(s, 2, passthru_bit, {p.bytes}), 0);
  EXPECT_EQ(dbs_passthru_get_changed(0, &state, &count, &lines), 21);

  Packet details;
  // Eleven words put the record at byte 44, the offset given in the word at 32. Its own four words
  // end at 60, where the title starts.
  details.u32(220).u32(0).u32(0).u32(0).u32(0).u32(0).u32(77).u32(1).u32(44).u32(1).u32(9);
  details.u32(5).u32(60).u32(0x101).u32(0x202).text("Console");
  details.set_u32(20, details.size());
  s.fake.push(details.bytes);
  ASSERT_EQ(dbd_passthru_details_get(0, 3), 0);
  ASSERT_EQ(s.complete(3), 0);
  uint32_t held = 9, first = 0, word_count = 0;
  uint32_t *words = nullptr;
  tk_details_record **records = nullptr;
  // Answers 0 although the reply has arrived: it becomes 1 only once dbs_passthru_details_sync has
  // decoded it.
  ASSERT_EQ(dbs_passthru_details_intk(0, &held), 0);
  EXPECT_EQ(held, 0u);
  ASSERT_EQ(dbs_passthru_details_sync(0, &first, &count, &records, &word_count, &words), 0);
  EXPECT_EQ(first, 77u);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(records[0]->id, 5u);
  EXPECT_STREQ(records[0]->title, "Console");
  EXPECT_EQ(records[0]->byte2, 2);
  ASSERT_EQ(word_count, 1u);
  EXPECT_EQ(words[0], 9u);
  ASSERT_EQ(dbs_passthru_details_intk(0, &held), 0);
  EXPECT_EQ(held, 1u);
  // The second reply differs in its first word, 88 for 77, so reading 77 again proves that the
  // decoded copy is kept and the new reply is not taken in.
  details.set_u32(24, 88);
  s.fake.push(details.bytes);
  ASSERT_EQ(dbd_passthru_details_get(0, 4), 0);
  ASSERT_EQ(s.complete(4), 0);
  ASSERT_EQ(dbs_passthru_details_sync(0, &first, &count, &records, &word_count, &words), 0);
  EXPECT_EQ(first, 77u) << "decoded once";
}

// Seeded mutations of the command log's get-text reply and change packets
// and of the pass-through packets, each taken in by its reader.
TEST(TkCommandLog, SeededMutationsRunClean) {
  Session s;
  s.open();
  // The log has to be open first, since without one the line reader answers 99 and the read-back
  // below would check nothing.
  s.fake.push(reply(205, 0, 0, Packet().u32(5).u32(6).u32(7).bytes));
  ASSERT_EQ(dbd_command_log_open(0, 1), 0);
  ASSERT_EQ(s.complete(1), 0);
  const Bytes text = gettext_reply({log_line(1, "one"), log_line(2, "two", 2), log_line(3, "")});
  const Bytes changes =
      item_packet(13, 2, {log_line(4, "four"), log_line(5, "five and more text", 3)});
  const Bytes passthru = passthru_packet({{1, {"a", "bb"}}, {2, {"ccc", "", "d"}}});
  std::mt19937 random(20261219);
  uint16_t token = 2;
  for (int round = 0; round < 10000; ++round) {
    const int which = int(random() % 3);
    Bytes packet = which == 0 ? text : which == 1 ? changes : passthru;
    const int flips = 1 + int(random() % 4);
    // A third of the changed bytes become 0xFF, which more often yields very large counts and
    // offsets than random values would.
    for (int i = 0; i < flips; ++i)
      packet[random() % packet.size()] = random() % 3 == 0 ? 0xFF : uint8_t(random());
    // Keeps at least the first 20 bytes: the new size runs from 20 to one under full size, so the
    // packet is always shorter than its original.
    if (random() % 8 == 0)
      packet.resize(20 + random() % (packet.size() - 20));
    // The reply goes through a real command and its completion; the change packets are placed
    // straight in the toolkit's state. The token moves on here alone.
    if (which == 0) {
      s.fake.clear_queue();
      s.fake.push(packet);
      ASSERT_EQ(dbd_command_log_get_text(0, token, 1, 3), 0);
      WPARAM w = 0;
      ASSERT_TRUE(wait_message(debug_message, &w)) << "round " << round;
      ASSERT_EQ(w & 0xFFFF, token);
      ++token;
      dbs_command_log_get_text_info(0, 0, 0, 0);
    } else {
      dbp *data = toolkit_data();
      const uint32_t bit = which == 1 ? log_bit : passthru_bit;
      // Both words are set, as they are after a real reply that announces changes; queue_change
      // then supplies the packet for the matching kind.
      data->changed_info = data->changed_info_work = bit;
      queue_change(which == 1 ? 13 : 15, packet);
      if (which == 1) {
        dbs_command_log_update(0);
      } else {
        uint32_t state = 0, count = 0;
        tk_passthru_line **lines = nullptr;
        if (dbs_passthru_get_changed(0, &state, &count, &lines) == 0)
          for (uint32_t i = 0; i < count; ++i)
            ASSERT_NE(lines[i], nullptr);
      }
    }
    uint32_t first = 0, last = 0;
    ASSERT_EQ(dbs_command_log_get_range(0, &first, &last), 0);
    uint8_t kind = 0;
    const char *line = nullptr;
    // Every filed line reads back (an empty line has no text).
    for (uint32_t n = first; n != 0 && n <= last && n < first + 64; ++n)
      if (dbs_command_log_get_line(0, n, &kind, &line) == 0 && line != nullptr)
        ASSERT_LE(std::strlen(line), packet.size());
    // Drops this round's change information so that the next packet is not read together with
    // leftovers.
    clear_changed_info(tk_context(), 16);
  }
}

} // namespace
