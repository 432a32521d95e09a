// Processes, threads and status: the requests, the process and thread
// change packets, the held tables and the readers.
#include "codec/epdc_return_codes.hpp"
#include "tk_private.hpp"
#include "tk_stack_fixtures.hpp"

#include <random>

using namespace tk_test;

namespace {

// Feeds hand-built replies and change packets to the toolkit and checks what its process, thread
// and status readers return. A typical test queues an answer on the session's fake engine, issues
// a dba or dbd call under a token, waits for it with complete, then calls the dbs readers. Process
// lists, active lists and change packets are merely held on arrival and decoded by the reader, so
// a malformed one shows in the reader's return code, not at completion. State carries over between
// deliveries within a test, so their order matters.
constexpr uint32_t threads_bit = 0x20000000;
// The mask of packet kind k is 1 << (32 - k): kind 3 gives bit 29, kind 8 bit 24 and kind 16 bit
// 16. The literals used further down for stacks (kind 10, 0x00400000) and registers (kind 14,
// 0x00040000) follow the same pattern.
constexpr uint32_t threads_too_bit = 0x01000000;
constexpr uint32_t processes_bit = 0x00010000;

// Walks the changed threads from id 0, feeding the returned id back in, until the reader fails or
// hands back 0. The pairs are (id, change), with 2 for a new thread and 1 for a gone one. The
// first step also decodes a held packet, so some callers drop the result. A failure just ends the
// list; a caller that must tell it from a plain end passes rc_out, which receives the code of the
// last call.
std::vector<std::pair<uint32_t, uint8_t>> changed_threads(uint16_t *rc_out = nullptr) {
  std::vector<std::pair<uint32_t, uint8_t>> out;
  uint32_t id = 0;
  uint8_t change = 0;
  for (;;) {
    const uint16_t rc = dbs_thrd_get_next_changed(0, id, &id, &change);
    if (rc_out != nullptr)
      *rc_out = rc;
    if (rc != 0 || id == 0)
      break;
    out.emplace_back(id, change);
  }
  return out;
}

// The same walk over the processes, with no way to see why it stopped: an error and the end of the
// list both return the pairs collected so far. Besides 2 for new and 1 for gone, a known process
// that is sent again comes out with change 4.
std::vector<std::pair<uint32_t, uint8_t>> changed_processes() {
  std::vector<std::pair<uint32_t, uint8_t>> out;
  uint32_t id = 0;
  uint8_t change = 0;
  while (dbs_process_get_next_changed(0, id, &id, &change) == 0 && id != 0)
    out.emplace_back(id, change);
  return out;
}

using ProcessChanges = std::vector<std::pair<uint32_t, uint8_t>>;

// Compares whole requests byte by byte: code, total length, then the arguments, high byte first.
// Freeze and thaw come from one call and differ in the code alone, 0x1A for a last argument of 1
// and 0x1B for 0.
TEST(TkProcesses, RequestsOnTheWire) {
  Session s;
  s.open();
  const uint32_t window = uint32_t(reinterpret_cast<uintptr_t>(s.window));
  // The second word is the total length, and a text takes two length bytes plus its characters. In
  // attach2 the name sits at 20 and takes 2 + 5 bytes, so the closing block of three words starts
  // at 27 and ends at 39. The plain attach writes its empty text as offset 0 and has one word
  // more, so its block starts at 24 and ends at 36.
  Packet attach2;
  attach2.u32(49).u32(39).u32(9).u32(20).u32(27).text("abcde").u32(1297).u32(window).u32(1);
  Packet attach;
  attach.u32(46).u32(36).u32(9).u32(0).u32(24).u32(5).u32(1297).u32(window).u32(1);
  const std::vector<Request_Row> rows = {
      {"freeze",
       [](uint16_t t) { return dba_thrd_set_enablement(0, t, 7, 1); },
       {0, 0, 0, 0x1A, 0, 0, 0, 0x0C, 0, 0, 0, 7}},
      {"thaw",
       [](uint16_t t) { return dba_thrd_set_enablement(0, t, 7, 0); },
       {0, 0, 0, 0x1B, 0, 0, 0, 0x0C, 0, 0, 0, 7}},
      {"where",
       [](uint16_t t) { return dba_thrd_where_part(0, t, 7); },
       {0, 0, 0, 0x41, 0, 0, 0, 0x0C, 0, 0, 0, 7}},
      {"status",
       [](uint16_t t) { return dba_status_info(0, t, 3); },
       {0, 0, 0, 0xE4, 0, 0, 0, 0x0A, 0, 3}},
      {"detach",
       [](uint16_t t) { return dba_process_detach(0, t, 9, 2); },
       {0, 0, 0, 0x2F, 0, 0, 0, 0x10, 0, 0, 0, 9, 0, 0, 0, 2}},
      {"list",
       [](uint16_t t) { return dbd_process_list_get(0, t); },
       {0, 0, 0, 0x30, 0, 0, 0, 0x08}},
      {"details",
       [](uint16_t t) { return dbd_process_details_get(0, t); },
       {0, 0, 0, 0xDB, 0, 0, 0, 0x08}},
      {"active",
       [](uint16_t t) { return dbd_process_activelist_get(0, t); },
       {0, 0, 0, 0xE1, 0, 0, 0, 0x08}},
      {"attach2", [](uint16_t t) { return dba_process_attach2(0, t, 9, "abcde"); }, attach2.bytes},
      {"attach", [](uint16_t t) { return dba_process_attach(0, t, 9, 5, ""); }, attach.bytes},
  };
  uint16_t token = 1;
  // One zero-filled body serves the replies of all ten rows. The token is passed by reference and
  // comes back as 11, free for the call below.
  expect_requests(s, rows, token, Bytes(40, 0));
  const uint32_t sent = s.fake.request_count();
  // The value 2 is neither freeze nor thaw. The call itself still returns 0; the refusal arrives
  // as completion code 217, and the unchanged request count proves that nothing was sent.
  ASSERT_EQ(dba_thrd_set_enablement(0, token, 7, 2), 0);
  EXPECT_EQ(s.complete(token), 217);
  EXPECT_EQ(s.fake.request_count(), sent);
}

TEST(TkProcesses, AttachReplyFillsTheProgramFields) {
  Session s;
  s.open();
  Item body;
  // Six halfwords holding 1 to 6 make each position recognisable. The reader joins them in pairs,
  // last pair first: 5 and 6 become stamp[0] = 0x00050006, 1 and 2 become stamp[2] = 0x00010002.
  for (uint16_t h = 1; h <= 6; ++h)
    body.fixed.u16(h);
  body.text("C:\\PROG.EXE");
  // The process id, the why word and the reason follow the name. The reason is sent as a halfword
  // but read back as a byte, so 0x0105 comes out as 5.
  body.fixed.u32(4711).u32(0x1234).u16(0x0105);
  body.text("stopped here").text("PROG.PRF");
  s.fake.push(item_reply(49, 0, 0, body));
  ASSERT_EQ(dba_process_attach2(0, 1, 4711, "PROG"), 0);
  ASSERT_EQ(s.complete(1), 0);
  uint32_t stamp[3] = {};
  ASSERT_EQ(dbs_get_program_timestamp(0, stamp), 0);
  EXPECT_EQ(stamp[0], 0x00050006u);
  EXPECT_EQ(stamp[1], 0x00030004u);
  EXPECT_EQ(stamp[2], 0x00010002u);
  const char *text = nullptr;
  ASSERT_EQ(dbs_get_program_name(0, &text), 0);
  EXPECT_STREQ(text, "C:\\PROG.EXE");
  uint32_t pid = 0, why = 0;
  uint8_t reason = 0;
  ASSERT_EQ(dbs_get_process_id(0, &pid), 0);
  EXPECT_EQ(pid, 4711u);
  ASSERT_EQ(dbs_why(0, &why, &reason), 0);
  EXPECT_EQ(why, 0x1234u);
  EXPECT_EQ(reason, 5);
  ASSERT_EQ(dbs_get_exception_msg(0, &text), 0);
  EXPECT_STREQ(text, "stopped here");
  // The detach takes the reason and the stop text.
  Item detach;
  detach.fixed.u16(9);
  detach.text("detached");
  s.fake.push(item_reply(47, 0, 0, detach));
  ASSERT_EQ(dba_process_detach(0, 2, 4711, 0), 0);
  ASSERT_EQ(s.complete(2), 0);
  ASSERT_EQ(dbs_why(0, &why, &reason), 0);
  EXPECT_EQ(reason, 9);
  ASSERT_EQ(dbs_get_exception_msg(0, &text), 0);
  EXPECT_STREQ(text, "detached");
}

// Follows two processes through three deliveries. A gone process is still reported by the walk
// after its packet, with change 1, and the lookup fails with 239 once the following packet has
// been walked.
TEST(TkProcesses, GoneProcessReportedOnceThenRemoved) {
  Session s;
  s.open();
  ASSERT_EQ(deliver(s, 1, processes_bit,
                    {item_packet(16, 2,
                                 {process_item(3, "a.exe", 1, false),
                                  process_item(4, "b.exe", 0x102, false)})}),
            0);
  EXPECT_EQ(changed_processes(), (ProcessChanges{{3, 2}, {4, 2}}));
  const char *name = nullptr;
  uint8_t state = 0;
  uint32_t word = 0;
  ASSERT_EQ(dbs_process_get_info(0, 4, &name, &state, &word), 0);
  EXPECT_STREQ(name, "b.exe");
  // The state keeps the low byte of the word sent, so 0x102 reads as 2. The 0x44 below is the
  // constant that process_item writes after the id.
  EXPECT_EQ(state, 2);
  EXPECT_EQ(word, 0x44u);
  ASSERT_EQ(deliver(s, 2, processes_bit, {item_packet(16, 1, {process_item(3, "a.exe", 1, true)})}),
            0);
  EXPECT_EQ(changed_processes(), (ProcessChanges{{3, 1}}));
  ASSERT_EQ(
      deliver(s, 3, processes_bit, {item_packet(16, 1, {process_item(4, "c.exe", 1, false)})}), 0);
  // Process 4 was already held, so its new name makes it changed (4) and not new (2). Process 3 no
  // longer appears.
  EXPECT_EQ(changed_processes(), (ProcessChanges{{4, 4}}));
  EXPECT_EQ(dbs_process_get_info(0, 3, &name, &state, &word), 239);
  uint32_t id = 0;
  uint8_t change = 0;
  EXPECT_EQ(dbs_process_get_next_changed(0, 77, &id, &change), 239);
}

// Four items cover the cases of the view entries: normal ones, a thread that is gone before it was
// known, part 0, and a view number beyond the session's two views. The state in an item and the
// change reported use different numbers: state 2 on the wire means gone, while change 2 means new.
TEST(TkThreads, ThreadItemsFillTheListAndTheirViews) {
  Session s;
  s.open();
  s.initialize({"Source", "Listing"});
  ASSERT_EQ(deliver(s, 1, threads_bit,
                    {item_packet(3, 4,
                                 {thread_item(1, 1, 2, {{1, 5, 0}, {2, 0, 3}}),
                                  thread_item(2, 2, 2, {}), thread_item(3, 1, 0, {{1, 9, 9}}),
                                  thread_item(4, 1, 2, {{3, 9, 9}, {2, 7, 1}})})}),
            0);
  EXPECT_EQ(changed_threads(), (ProcessChanges{{1, 2}, {3, 2}, {4, 2}})) << "gone unknown thread 2";
  uint32_t line = 9, file = 9;
  // Lines stay the engine's, from 1; its source files count from 1, the
  // view entries' from 0.
  ASSERT_EQ(dbs_thrd_where_line(0, 1, 1, &line, &file), 0);
  EXPECT_EQ(line, 5u);
  EXPECT_EQ(file, 0u) << "0 stays 0";
  ASSERT_EQ(dbs_thrd_where_line(0, 1, 2, &line, &file), 0);
  EXPECT_EQ(line, 0u);
  EXPECT_EQ(file, 2u);
  // A view outside the session's kinds gives 205, an unknown thread 203.
  EXPECT_EQ(dbs_thrd_where_line(0, 1, 3, &line, &file), 205);
  EXPECT_EQ(dbs_thrd_where_line(0, 9, 1, &line, &file), 203);
  ASSERT_EQ(dbs_thrd_where_line(0, 3, 1, &line, &file), 0);
  EXPECT_EQ(line, 0u) << "part 0 leaves the views zero";
  EXPECT_EQ(file, 0u);
  ASSERT_EQ(dbs_thrd_where_line(0, 4, 2, &line, &file), 0);
  EXPECT_EQ(line, 7u) << "view number 3 of two views has no slot";
  EXPECT_EQ(file, 0u);
  uint16_t part = 9;
  ASSERT_EQ(dbs_thrd_where_part(0, 1, &part), 0);
  EXPECT_EQ(part, 2);
  // Unlike the line reader, the part reader accepts an unknown thread: it returns 0 and stores
  // part 0. The preset 9 shows that the value really is written.
  ASSERT_EQ(dbs_thrd_where_part(0, 9, &part), 0);
  EXPECT_EQ(part, 0);
  uint8_t state = 0, second = 0;
  uint32_t word = 0, word2 = 0;
  // These are the constants of thread_item. The two words come back in the opposite order to the
  // wire, where 0x22 precedes 0x88.
  ASSERT_EQ(dbs_thrd_get_info(0, 1, &state, &second, &word, &word2), 0);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(second, 7);
  EXPECT_EQ(word, 0x88u);
  EXPECT_EQ(word2, 0x22u);

  // Thread 1 goes: the head stays the first thread, a known id skips it.
  ASSERT_EQ(deliver(s, 2, threads_bit, {item_packet(3, 1, {thread_item(1, 2, 0, {})})}), 0);
  EXPECT_EQ(changed_threads(), (ProcessChanges{{1, 1}}));
  uint32_t next = 0;
  // Id 0 asks for the head, which is still thread 1 because a gone thread stays in the list until
  // the next thread decode. The end of the list is id 0 with code 0, while an unknown id gives
  // 203.
  ASSERT_EQ(dbs_thrd_get_next_thread(0, 0, &next), 0);
  EXPECT_EQ(next, 1u);
  ASSERT_EQ(dbs_thrd_get_next_thread(0, 3, &next), 0);
  EXPECT_EQ(next, 4u);
  ASSERT_EQ(dbs_thrd_get_next_thread(0, 4, &next), 0);
  EXPECT_EQ(next, 0u);
  EXPECT_EQ(dbs_thrd_get_next_thread(0, 8, &next), 203);
}

// Gives thread 5 a stack and a register, lets it go, and checks that both outlive the packet that
// says so and disappear with the next thread decode. The items are built for one view, matching
// the single kind passed to initialize.
TEST(TkThreads, GoneThreadTakesItsStackAndRegisters) {
  Session s;
  s.open();
  s.initialize({"Source"});
  ASSERT_EQ(deliver(s, 1, threads_bit, {item_packet(3, 1, {thread_item(5, 1, 0, {}, 1)})}), 0);
  // Called for its effect: the walk takes thread 5 into the list before its stack and register
  // packets arrive.
  changed_threads();
  ASSERT_EQ(deliver(s, 2, 0x00400000, {stack_packet({{5, 1, 1, 2, {stack_entry(1, "main")}}})}), 0);
  uint32_t thread = 0, count = 0, first = 0, flags = 0;
  // Reading the change decodes the stack packet. Without this step the final 203 would not show
  // that a stored stack had been dropped.
  ASSERT_EQ(dbs_stack_entry_change(0, &thread, &count, &first, &flags), 0);
  ASSERT_EQ(thread, 5u);
  ASSERT_EQ(deliver(s, 3, 0x00040000, {register_packet({{5, 1, 1, "EAX", "1", 0x40000000, 4}})}),
            0);
  uint32_t reg = 0, group = 0;
  ASSERT_EQ(dbs_registers_get_next_changed(0, 5, 0, &reg, &group, &flags), 0);
  ASSERT_EQ(reg, 1u);
  ASSERT_EQ(deliver(s, 4, threads_bit, {item_packet(3, 1, {thread_item(5, 2, 0, {}, 1)})}), 0);
  EXPECT_EQ(changed_threads(), (ProcessChanges{{5, 1}}));
  // Present until the next thread decode.
  const char *name = nullptr, *value = nullptr;
  uint32_t word = 0;
  EXPECT_EQ(dbs_registers_query_data(0, 5, 0, 1, &name, &word, &value), 0);
  ASSERT_EQ(deliver(s, 5, threads_bit, {item_packet(3, 1, {thread_item(6, 1, 0, {}, 1)})}), 0);
  EXPECT_EQ(changed_threads(), (ProcessChanges{{6, 2}}));
  // The same query succeeded just before thread 6 was decoded, so this 203 comes from the removal
  // of thread 5. The stack reader below answers alike.
  EXPECT_EQ(dbs_registers_query_data(0, 5, 0, 1, &name, &word, &value), 203);
  uint32_t id = 0;
  uint8_t kind = 0;
  char *texts[10] = {};
  tk_location *locations = nullptr;
  EXPECT_EQ(dbs_stack_entry_get(0, 5, 1, &id, &kind, texts, &count, &locations), 203);
}

// When both bits are set, the kind 3 list wins: thread 5 is reported, thread 6 is not, and the
// kind 8 queue ends up empty, so the second list cannot surface in a later walk.
TEST(TkThreads, BothThreadBitsDropTheSecondListUnread) {
  Session s;
  s.open();
  s.initialize({"Source"});
  ASSERT_EQ(deliver(s, 1, threads_bit | threads_too_bit,
                    {item_packet(3, 1, {thread_item(5, 1, 0, {}, 1)}),
                     item_packet(8, 1, {thread_item(6, 1, 0, {}, 1)})}),
            0);
  EXPECT_EQ(changed_threads(), (ProcessChanges{{5, 2}}));
  EXPECT_EQ(tk_context()->change_head[8], nullptr);
  // Only bit 24: the kind-8 list is read.
  ASSERT_EQ(deliver(s, 2, threads_too_bit, {item_packet(8, 1, {thread_item(6, 1, 0, {}, 1)})}), 0);
  EXPECT_EQ(changed_threads(), (ProcessChanges{{6, 2}}));
  uint32_t id = 0;
  uint8_t change = 0;
  // A delivery without bits or packets leaves the list as it was. Thread 6 is still held, so the
  // unknown id gives 203 and not the 300 of an empty list.
  ASSERT_EQ(deliver(s, 3, 0, {}), 0);
  tk_context();
  EXPECT_EQ(dbs_thrd_get_next_changed(0, 99, &id, &change), 203);
}

// Code 300 means that there is no list at all. An unknown id in a list that has entries gives 203
// for threads and 239 for processes.
TEST(TkThreads, EmptyListsGive300) {
  Session s;
  s.open();
  uint32_t id = 0;
  uint8_t change = 0;
  EXPECT_EQ(dbs_thrd_get_next_changed(0, 0, &id, &change), 300);
  EXPECT_EQ(dbs_thrd_get_next_thread(0, 0, &id), 300);
  EXPECT_EQ(dbs_process_get_next_changed(0, 0, &id, &change), 300);
}

// Runs the process list, the active list and the details through replies of one and of several
// records. The two lists carry an offset table from two records on, so one and many take different
// paths through the decoder.
TEST(TkProcesses, HeldTablesDecodeOneAndManyRows) {
  Session s;
  s.open();
  uint32_t rows = 0, columns = 0;
  char **table = nullptr;
  ASSERT_EQ(dbs_process_list_sync(0, &rows, &columns, &table), 0);
  EXPECT_EQ(rows, 0u);
  uint16_t token = 1;
  // Queues the answer first, because the request consumes it, then sends the request and waits.
  // The token counts on, so later requests in this test keep using fresh ones.
  const auto fetch_list = [&](const Bytes &answer) {
    s.fake.push(answer);
    EXPECT_EQ(dbd_process_list_get(0, token), 0);
    EXPECT_EQ(s.complete(token++), 0);
  };
  fetch_list(process_list_reply({{"12", "a.exe"}}, 2));
  ASSERT_EQ(dbs_process_list_sync(0, &rows, &columns, &table), 0);
  ASSERT_EQ(rows, 1u);
  ASSERT_EQ(columns, 2u);
  EXPECT_STREQ(table[0], "12");
  EXPECT_STREQ(table[1], "a.exe");
  // A row has ten slots whatever the column count, and slots without a text are null.
  EXPECT_EQ(table[2], nullptr);
  fetch_list(process_list_reply({{"1", "x"}, {"2", "y"}, {"3", "z"}}, 2));
  ASSERT_EQ(dbs_process_list_sync(0, &rows, &columns, &table), 0);
  ASSERT_EQ(rows, 3u);
  // Row r, column c is table[10 * r + c], so the third row starts at 20 even though the list has
  // two columns.
  EXPECT_STREQ(table[20], "3");
  EXPECT_STREQ(table[21], "z");
  // No held reply: the table already held.
  ASSERT_EQ(dbs_process_list_sync(0, &rows, &columns, &table), 0);
  EXPECT_EQ(rows, 3u);
  std::vector<std::string> wide;
  for (int i = 0; i < 12; ++i)
    wide.push_back("c" + std::to_string(i));
  fetch_list(process_list_reply({wide}, 12));
  ASSERT_EQ(dbs_process_list_sync(0, &rows, &columns, &table), 0);
  // Twelve columns were sent; the count is cut to the ten slots of a row, and c9 is the last text
  // kept.
  EXPECT_EQ(columns, 10u);
  EXPECT_STREQ(table[9], "c9");
  // A failing list reply is not kept.
  s.fake.push(reply(48, EPDC_RC_NO_PART, 0));
  ASSERT_EQ(dbd_process_list_get(0, token), 0);
  EXPECT_NE(s.complete(token++), 0);
  ASSERT_EQ(dbs_process_list_sync(0, &rows, &columns, &table), 0);
  // The ten columns of the wide list show that the failed request left the earlier table in place.
  EXPECT_EQ(columns, 10u);

  uint32_t count = 0;
  uint32_t *ids = nullptr;
  // The second pass sends seven again together with eight, so the lookups below run on a list of
  // two.
  for (const auto &records :
       {std::vector<std::tuple<uint32_t, std::string, uint32_t>>{{7, "seven", 0x101}},
        std::vector<std::tuple<uint32_t, std::string, uint32_t>>{{7, "seven", 0x101},
                                                                 {8, "eight", 2}}}) {
    s.fake.push(active_list_reply(records));
    ASSERT_EQ(dbd_process_activelist_get(0, token), 0);
    ASSERT_EQ(s.complete(token++), 0);
    ASSERT_EQ(dbs_process_activelist_sync(0, &count, &ids), 0);
    ASSERT_EQ(count, records.size());
    EXPECT_EQ(ids[count - 1], std::get<0>(records.back()));
  }
  uint32_t word = 0;
  const char *text = nullptr;
  uint8_t state = 0;
  ASSERT_EQ(dbs_process_activelist_info(0, 8, &word, &text, &state), 0);
  // The fixture writes twice the id as this word, hence 16 for id 8.
  EXPECT_EQ(word, 16u);
  EXPECT_STREQ(text, "eight");
  EXPECT_EQ(state, 2);
  // Id 0 selects the first record. Its state was sent as 0x101, of which the low byte 1 is kept.
  ASSERT_EQ(dbs_process_activelist_info(0, 0, &word, &text, &state), 0);
  EXPECT_STREQ(text, "seven");
  EXPECT_EQ(state, 1);
  EXPECT_EQ(dbs_process_activelist_info(0, 9, &word, &text, &state), 239);

  tk_details_record **records = nullptr;
  s.fake.push(details_reply(219, 16, {{1, "Id"}, {2, "Name"}}, {}));
  ASSERT_EQ(dbd_process_details_get(0, token), 0);
  ASSERT_EQ(s.complete(token++), 0);
  ASSERT_EQ(dbs_process_details_sync(0, &count, &records), 0);
  ASSERT_EQ(count, 2u);
  EXPECT_STREQ(records[1]->title, "Name");
  s.fake.push(details_reply(219, 16, {{3, "State"}}, {}));
  ASSERT_EQ(dbd_process_details_get(0, token), 0);
  ASSERT_EQ(s.complete(token++), 0);
  ASSERT_EQ(dbs_process_details_sync(0, &count, &records), 0);
  ASSERT_EQ(count, 1u) << "process details are decoded from every reply";
  EXPECT_STREQ(records[0]->title, "State");
}

// Covers a status reply with a text and one without, whose text offset is 0 and which must read as
// an empty string, not as the text of the reply before.
TEST(TkProcesses, StatusWordAndText) {
  Session s;
  s.open();
  Packet body;
  body.u16(0).u32(0x1234).u32(0);
  Bytes status = reply(228, 0, 0, body.bytes);
  Packet p;
  p.bytes = status;
  // Reply header and body make 34 bytes: 24, then a halfword, the status word at 26 and the text
  // offset at 30. The offset has to be set before the text is appended, so that it gets 34, and
  // the total length at 20 afterwards, so that it counts the text.
  p.set_u32(30, p.size());
  p.text("Running");
  p.set_u32(20, p.size());
  s.fake.push(p.bytes);
  ASSERT_EQ(dba_status_info(0, 1, 3), 0);
  ASSERT_EQ(s.complete(1), 0);
  uint32_t word = 0;
  const char *text = nullptr;
  ASSERT_EQ(dbs_status_info(0, &word, &text), 0);
  EXPECT_EQ(word, 0x1234u);
  EXPECT_STREQ(text, "Running");
  s.fake.push(reply(228, 0, 0, Packet().u16(0).u32(5).u32(0).bytes));
  ASSERT_EQ(dba_status_info(0, 2, 3), 0);
  ASSERT_EQ(s.complete(2), 0);
  ASSERT_EQ(dbs_status_info(0, &word, &text), 0);
  EXPECT_EQ(word, 5u);
  EXPECT_STREQ(text, "") << "34 bytes leave no room for a text";
}

// Overwrites one word of a finished packet and leaves its size and length word alone, so exactly
// one count or offset is wrong.
Bytes process_with_u32(Bytes b, size_t at, uint32_t v) {
  Packet p;
  p.bytes = std::move(b);
  p.set_u32(at, v);
  return p.bytes;
}

// Damaged counts and offsets must make the readers return 21. For the two lists the count reads 0
// afterwards; for threads the values decoded earlier remain.
TEST(TkThreads, CountsAndOffsetsPastThePacketAreRefused) {
  Session s;
  s.open();
  s.initialize({"Source", "Listing"});
  ASSERT_EQ(deliver(s, 1, threads_bit, {item_packet(3, 1, {thread_item(1, 1, 2, {{1, 5, 0}})})}),
            0);
  changed_threads();
  // View entries cut off by the packet's end.
  Bytes cut = item_packet(3, 1, {thread_item(1, 1, 2, {{1, 9, 0}})});
  // The item ends in two 12-byte view entries, so dropping 8 bytes leaves 4 of the second one. The
  // length word at 8 is set to the new size below, which leaves the entry count as the one thing
  // that disagrees with the packet.
  cut.resize(cut.size() - 8);
  Packet fixed;
  fixed.bytes = cut;
  fixed.set_u32(8, fixed.size());
  ASSERT_EQ(deliver(s, 2, threads_bit, {fixed.bytes}), 0);
  uint16_t rc = 0;
  changed_threads(&rc);
  EXPECT_EQ(rc, 21);
  uint32_t line = 0, file = 0;
  ASSERT_EQ(dbs_thrd_where_line(0, 1, 1, &line, &file), 0);
  EXPECT_EQ(line, 5u);
  // Process rows and active records past the reply.
  uint32_t rows = 0, columns = 0, count = 0;
  char **table = nullptr;
  uint32_t *ids = nullptr;
  // In turn: a row count at 24 far beyond the reply, an offset at 36 that sends the second row
  // outside it, and a column count of 3 at 28 for a row that has two texts. The requests still
  // complete with 0, since the decoding waits for the sync call.
  for (const Bytes &bad :
       {process_with_u32(process_list_reply({{"1", "x"}, {"2", "y"}}, 2), 24, 1u << 28),
        process_with_u32(process_list_reply({{"1", "x"}, {"2", "y"}}, 2), 36, 1u << 30),
        process_with_u32(process_list_reply({{"1", "x"}}, 2), 28, 3)}) {
    s.fake.push(bad);
    ASSERT_EQ(dbd_process_list_get(0, 3), 0);
    ASSERT_EQ(s.complete(3), 0);
    EXPECT_EQ(dbs_process_list_sync(0, &rows, &columns, &table), 21);
    EXPECT_EQ(rows, 0u);
  }
  // First the record count at 24, then the text offset of a single record: the record starts at 28
  // and its offset word is at 36. The value 0xFFFFFFF0 lies so high that adding 16 wraps a 32-bit
  // sum to 0.
  for (const Bytes &bad :
       {process_with_u32(active_list_reply({{7, "a", 0}, {8, "b", 0}}), 24, 1u << 28),
        process_with_u32(active_list_reply({{7, "a", 0}}), 36, 0xFFFFFFF0)}) {
    s.fake.push(bad);
    ASSERT_EQ(dbd_process_activelist_get(0, 4), 0);
    ASSERT_EQ(s.complete(4), 0);
    EXPECT_EQ(dbs_process_activelist_sync(0, &count, &ids), 21);
    EXPECT_EQ(count, 0u);
  }
}

// Sends damaged packets through the full round trip and reads everything back. The return codes of
// the readers are ignored, since a damaged packet may decode or be refused; what counts is that
// the readers come back.
TEST(TkThreads, SeededMutationsRunClean) {
  Session s;
  s.open();
  s.initialize({"Source", "Listing"});
  const Bytes packets[] = {
      item_packet(3, 2, {thread_item(1, 1, 2, {{1, 5, 0}, {2, 3, 1}}), thread_item(2, 1, 0, {})}),
      item_packet(16, 2, {process_item(3, "a.exe", 1, false), process_item(4, "b", 2, true)}),
      process_list_reply({{"1", "x"}, {"2", "y"}}, 2),
      active_list_reply({{7, "a", 0}, {8, "b", 0}}),
  };
  // The fixed seed makes every run produce the same sequence, so the round number printed on a
  // failure is enough to find the packet again.
  std::mt19937 random(20261219);
  for (int round = 0; round < 10000; ++round) {
    const size_t which = random() % std::size(packets);
    Bytes bad = packets[which];
    const int flips = 1 + int(random() % 4);
    for (int i = 0; i < flips; ++i)
      bad[random() % bad.size()] = uint8_t(random());
    // About one round in eight also cuts the packet, to anything from empty to one byte short.
    if (random() % 8 == 0)
      bad.resize(random() % bad.size());
    // Removes answers that an earlier round left unread, which would otherwise be taken for this
    // round's.
    s.fake.clear_queue();
    const uint16_t token = uint16_t(round + 1);
    // The last two packets are replies and answer their own request. The first two are change
    // packets, which need a reply in front whose change mask announces them; a module removal
    // carries it.
    if (which >= 2) {
      s.fake.push(bad);
      ASSERT_EQ(which == 2 ? dbd_process_list_get(0, token) : dbd_process_activelist_get(0, token),
                0);
    } else {
      s.fake.push(reply(53, 0, which == 0 ? threads_bit : processes_bit));
      s.fake.push(bad);
      ASSERT_EQ(dba_module_remove(0, token, 1), 0);
    }
    // The completion merely has to arrive. Its value is not checked.
    WPARAM w = 0;
    ASSERT_TRUE(wait_message(debug_message, &w)) << round;
    uint32_t rows = 0, columns = 0, count = 0, line = 0, file = 0;
    char **table = nullptr;
    uint32_t *ids = nullptr;
    dbs_process_list_sync(0, &rows, &columns, &table);
    dbs_process_activelist_sync(0, &count, &ids);
    for (const auto &[id, change] : changed_threads())
      dbs_thrd_where_line(0, id, 2, &line, &file);
    changed_processes();
    clear_changed_info(tk_context(), 17);
  }
}

} // namespace
