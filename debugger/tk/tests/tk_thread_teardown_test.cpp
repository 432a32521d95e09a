// A toolkit stop with every stack, register, storage, process, thread,
// command-log and pass-through cache filled frees them all (the sanitizer
// build checks for leaks).
#include "tk_private.hpp"
#include "tk_stack_fixtures.hpp"

using namespace tk_test;

namespace {

// Each cache is filled by a delivery or a reply, most are then read through their reader, and a
// restart has to release the lot. The test frees none of the tables and records it is given, so
// whatever the stop misses stays allocated.
TEST(TkThreadTeardown, StopFreesEveryCache) {
  Session s;
  s.open();
  s.initialize({"Source", "Listing"});
  // One counter serves deliveries and commands alike, so no token is used twice in the session.
  uint16_t token = 1;
  // Stacks with old entries, registers, storage lines, threads and processes.
  ASSERT_EQ(
      deliver(s, token++, 0x00400000,
              {stack_packet(
                  {{5, 2, 1, 2, {stack_entry(1, "a", {{1, 1, 2, 0}}), stack_entry(2, "b")}}})}),
      0);
  // Taking up the first delivery before the second one for the same thread arrives is what gives
  // the stack old entries beside the new ones.
  uint32_t thread = 0, count = 0, first = 0, flags = 0;
  ASSERT_EQ(dbs_stack_entry_change(0, &thread, &count, &first, &flags), 0);
  ASSERT_EQ(deliver(s, token++, 0x00400000, {stack_packet({{5, 2, 2, 2, {stack_entry(3, "c")}}})}),
            0);
  // The thread is passed by address and the first call may have moved it on, so it goes back to 0
  // for the walk to start from the beginning.
  thread = 0;
  ASSERT_EQ(dbs_stack_entry_change(0, &thread, &count, &first, &flags), 0);
  Storage_Item storage = storage_item(1, 0, 3);
  // The expression and the line text give the storage item strings of its own to be released.
  storage.expression = "&x";
  storage.lines = {{0, "00401000 00401000 01 ."}};
  const Bytes packets[] = {
      register_packet({{5, 1, 1, "EAX", "1", 0x40000000, 4}}),
      storage_packet({storage}),
      item_packet(3, 1, {thread_item(5, 1, 2, {{1, 3, 0}, {2, 4, 0}})}),
      item_packet(16, 1, {process_item(3, "a.exe", 1, false)}),
      passthru_packet({{1, {"answer"}}}),
  };
  // These bits run parallel to the packets above: the bit at index i announces the packet at index
  // i, for example 0x00800000 the storage packet. A packet added or moved needs the same change
  // here.
  const uint32_t bits[] = {0x00040000, 0x00800000, 0x20000000, 0x00010000, 0x00020000};
  for (size_t i = 0; i < std::size(packets); ++i)
    ASSERT_EQ(deliver(s, token++, bits[i], {packets[i]}), 0);
  uint32_t next = 0, group = 0;
  uint16_t id16 = 0, flags16 = 0;
  uint8_t change = 0;
  tk_passthru_line **lines = nullptr;
  // These four calls are made to take the delivered changes through their readers. Their results
  // do not matter here, unlike the pass-through lines, which are checked.
  dbs_registers_get_next_changed(0, 5, 0, &next, &group, &flags);
  dbs_storage_get_next_changed(0, 0, &id16, &flags16);
  dbs_thrd_get_next_changed(0, 0, &next, &change);
  dbs_process_get_next_changed(0, 0, &next, &change);
  ASSERT_EQ(dbs_passthru_get_changed(0, &first, &count, &lines), 0);
  ASSERT_EQ(count, 1u);
  // Held tables of each kind, and the log trie.
  s.fake.push(process_list_reply({{"1", "x"}, {"2", "y"}}, 2));
  ASSERT_EQ(dbd_process_list_get(0, token), 0);
  ASSERT_EQ(s.complete(token++), 0);
  uint32_t rows = 0, columns = 0;
  char **table = nullptr;
  ASSERT_EQ(dbs_process_list_sync(0, &rows, &columns, &table), 0);
  s.fake.push(active_list_reply({{7, "a", 0}}));
  ASSERT_EQ(dbd_process_activelist_get(0, token), 0);
  ASSERT_EQ(s.complete(token++), 0);
  uint32_t *ids = nullptr;
  ASSERT_EQ(dbs_process_activelist_sync(0, &count, &ids), 0);
  tk_details_record **records = nullptr;
  uint32_t *words = nullptr;
  // The code selects three things that must agree: the prepared reply, the request that receives
  // it and the sync that reads it. Code 216 takes 8 where the other two take 16 in its reply, and
  // the process sync has no outputs for the extra words.
  for (uint32_t code : {218u, 216u, 219u}) {
    s.fake.push(details_reply(code, code == 216 ? 8 : 16, {{1, "T"}}, {1}));
    ASSERT_EQ(code == 218   ? dbd_stack_details_get(0, token)
              : code == 216 ? dbd_registers_details_get(0, token)
                            : dbd_process_details_get(0, token),
              0);
    ASSERT_EQ(s.complete(token++), 0);
    ASSERT_EQ(code == 218   ? dbs_stack_details_sync(0, &count, &records, &first, &words)
              : code == 216 ? dbs_registers_details_sync(0, &count, &records, &first, &words)
                            : dbs_process_details_sync(0, &count, &records),
              0);
    ASSERT_EQ(count, 1u);
  }
  s.fake.push(reply(205, 0, 0, Bytes(12, 0)));
  ASSERT_EQ(dbd_command_log_open(0, token), 0);
  ASSERT_EQ(s.complete(token++), 0);
  // The log has to be opened before its line is delivered, and the update has to run before the
  // range shows it. With the single line numbered 1, the last line is then 1.
  ASSERT_EQ(deliver(s, token++, 0x00080000, {item_packet(13, 1, {log_line(1, "one")})}), 0);
  ASSERT_EQ(dbs_command_log_update(0), 0);
  uint32_t last = 0;
  ASSERT_EQ(dbs_command_log_get_range(0, &first, &last), 0);
  ASSERT_EQ(last, 1u);
  // A pass-through details reply left held.
  s.fake.push(details_reply(220, 16, {}, {}));
  ASSERT_EQ(dbd_passthru_details_get(0, token), 0);
  // No sync follows this completion, in contrast to the loop above, so the stop meets a reply that
  // nobody has collected.
  ASSERT_EQ(s.complete(token++), 0);

  // A restart stops the toolkit: every cache goes, a fresh data block follows.
  ASSERT_EQ(dbs_start(0), 0);
  // The data block is looked up after the restart because a pointer taken before it would refer to
  // the block that was released.
  tk_connection *context = nullptr;
  dbp *data = nullptr;
  ASSERT_EQ(dbpcheck(0, &context, &data), 0);
  EXPECT_EQ(data->stack_head, nullptr);
  EXPECT_EQ(data->log_table, nullptr);
  // The start value 9 makes sure that the zero checked below was written by the call.
  uint32_t size = 9;
  ASSERT_EQ(dbs_command_log_get_range(0, &first, &size), 0);
  EXPECT_EQ(size, 0u);
}

} // namespace
