// The requests of breakpoints, monitors, classes, types, the environment and
// the search path, dumped and judged by the EPDC checker.
#include "tk_cache_fixtures.hpp"
#include "tk_private.hpp"

#include <cstdlib>
#include <functional>

using namespace tk_test;

namespace {

// Issues one request per table row against a fake engine with the toolkit's dump switched on, then
// lets the checker judge the dump file. The answers are there to let each command finish; the
// result under test is the bytes sent. A second run on a copy with one byte altered must fail,
// which shows that the checker really looks into the breakpoint's expression record. The dump is
// opened before the session starts, and the part and the language entry are put in place before
// the calls that refer to them.
TEST(TkDebugRequestOracle, DumpedRequestsPassTheChecker) {
  const std::string dir = std::getenv("ORX_TEST_TMPDIR");
  ::setenv("SUIDUMP", (dir + "/requests").c_str(), 1);
  suiOpenDumpFile();
  Session s;
  s.open();
  s.initialize({"Source", "Listing"});
  take_one_part(s, 2);
  tk_connection *context = nullptr;
  dbp *data = nullptr;
  ASSERT_EQ(dbpcheck(0, &context, &data), 0);
  ASSERT_EQ(append_language_entry(data, 5, "C"), 0);
  const uint32_t node = 9;
  const uint32_t ids[] = {4};
  const char *texts[] = {"A=1", "", "B=2"};
  char text3[] = "main", text5[] = "0x401000", expression[] = "i>2", text7[] = "seven";
  bkpt_attributes line{};
  line.text3 = text3;
  line.text7 = text7;
  line.expression = expression;
  line.enabled = 1;
  // A copy, so text3, text7 and enabled carry over; only the type, the address text and the
  // dropped expression differ.
  bkpt_attributes address = line;
  address.type = 1;
  address.text5 = text5;
  address.expression = nullptr;
  bkpt_attributes load = address;
  load.type = 5;
  struct Call {
    Bytes answer;
    std::function<uint16_t(uint16_t)> call;
  };
  // Each reply starts with the request's code, and one function can have two: dba_bkpt_set_enable
  // is 33 with 1 and 34 with 0, and dba_bkpt_set is 35 for type 5.
  const std::vector<Call> calls = {
      {reply(1, 0, 0, Bytes(4, 0)),
       [&](uint16_t t) {
         return dba_bkpt_set(0, t, 0, tk_location{2, 4, 1, 0}, line);
       }},
      {reply(1, 0, 0, Bytes(4, 0)),
       [&](uint16_t t) { return dba_bkpt_replace(0, t, 3, 0, tk_location{}, address); }},
      {reply(35, 0, 0, Bytes(4, 0)),
       [&](uint16_t t) { return dba_bkpt_set(0, t, 0, tk_location{}, load); }},
      {reply(32, 0, 0), [&](uint16_t t) { return dba_bkpt_clear(0, t, 1, ids); }},
      {reply(33, 0, 0), [&](uint16_t t) { return dba_bkpt_set_enable(0, t, 1, ids, 1); }},
      {reply(34, 0, 0), [&](uint16_t t) { return dba_bkpt_set_enable(0, t, 1, ids, 0); }},
      {reply(51, 0, 0), [](uint16_t t) { return dba_bkpt_set_date(0, t, 0); }},
      {reply(6, 0, 0), [](uint16_t t) { return dba_mon_close(0, t, 3); }},
      {reply(5, 0, 0), [](uint16_t t) { return dba_mon_set_enable(0, t, 3, 0); }},
      {reply(4, 0, 0), [](uint16_t t) { return dba_mon_set_enable(0, t, 3, 1); }},
      {reply(7, 0, 0), [&](uint16_t t) { return dba_mon_set_value(0, t, 3, &node, 0, "17"); }},
      {reply(7, 0, 0), [&](uint16_t t) { return dba_mon_set_value(0, t, 3, &node, 0, ""); }},
      {reply(9, 0, 0), [](uint16_t t) { return dba_mon_deref(0, t, 3, 9, "x", 1); }},
      {reply(37, 0, 0), [](uint16_t t) { return dba_mon_get_subtree_items(0, t, 3, 9, 1, 5); }},
      {reply(38, 0, 0), [](uint16_t t) { return dba_mon_delete_subtree_items(0, t, 3, 9, 1, 5); }},
      {reply(39, 0, 0), [](uint16_t t) { return dba_mon_set_node_rep_type(0, t, 3, 9, 2); }},
      {reply(40, 0, 0), [](uint16_t t) { return dba_mon_open_local_var(0, t, 7, 2); }},
      {reply(41, 0, 0), [](uint16_t t) { return dba_mon_close_local_var(0, t, 7, 2); }},
      {reply(3, 0, 0),
       [](uint16_t t) {
         // The null between two texts puts the case of an absent middle text in the dump.
         return dba_mon_open(0, t, "a+b", 0, 2, 4, 1, 0, 0, 0, 1, 0, "one", nullptr, "three");
       }},
      {reply(203, 0, 0, Bytes(4, 0)),
       [](uint16_t t) {
         uint32_t *classes = nullptr;
         return dbd_class_get_part_classes(0, t, 2, &classes);
       }},
      {reply(201, 0, 0, Bytes(4, 0)),
       [](uint16_t t) { return dbd_class_get_class_details(0, t, 7); }},
      {reply(202, 0, 0), [](uint16_t t) { return dbd_class_free_class_details(0, t, 7); }},
      {reply(209, 0, 0, Bytes(4, 0)),
       [](uint16_t t) {
         uint32_t count = 0;
         uint32_t *indices = nullptr;
         return dbd_mon_get_types_and_reps(0, t, 5, &count, &indices);
       }},
      {reply(210, 0, 0), [](uint16_t t) { return dbd_mon_set_rep_for_type(0, t, 5, 1, 2); }},
      {reply(222, 0, 0, Bytes(8, 0)), [](uint16_t t) { return dbd_environment_details_get(0, t); }},
      {reply(223, 0, 0, Bytes(12, 0)),
       [&](uint16_t t) { return dbd_environment_set(0, t, 3, texts); }},
      {reply(224, 0, 0, Bytes(12, 0)),
       [&](uint16_t t) { return dbd_filepath_set(0, t, 3, texts); }},
  };
  uint16_t token = 20;
  for (const Call &c : calls) {
    s.fake.push(c.answer);
    ASSERT_EQ(c.call(token), 0) << token;
    // Waiting for each completion keeps the dump in table order; the completion code is not
    // checked.
    s.complete(token++);
  }
  const std::string dump = dir + "/requests.hex";
  EXPECT_EQ(run_checker(dump, "--requests"), 0);

  // The breakpoint set's expression record, one length byte changed.
  Bytes bytes = read_bytes(dump);
  // Each dump record is a kind word, a length word and that many bytes; the first one of kind 0
  // with code 1 is the first table row, the only breakpoint with an expression.
  size_t at = 0;
  while (at + 16 <= bytes.size() && !(get_u32(bytes, at) == 0 && get_u32(bytes, at + 8) == 1))
    at += 8 + get_u32(bytes, at + 4);
  // If the search ran off the end, at + 16 exceeds the size, so this fails before the reads below.
  ASSERT_LT(at + 8 + 74, bytes.size());
  // The word at byte 42 of the request is the record's offset from the request's start; 0 would
  // mean there is no record to change.
  const uint32_t record = get_u32(bytes, at + 8 + 42);
  ASSERT_NE(record, 0u);
  bytes[at + 8 + record + 28 + 1] += 1;
  write_bytes(dir + "/changed.hex", bytes);
  EXPECT_NE(run_checker(dir + "/changed.hex", "--requests"), 0);
}

} // namespace
