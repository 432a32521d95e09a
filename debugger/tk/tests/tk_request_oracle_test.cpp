// The requests of the cache commands, dumped and judged by the EPDC
// checker written apart from the toolkit.
#include "tk_cache_fixtures.hpp"
#include "tk_private.hpp"

#include <cstdlib>

using namespace tk_test;

namespace {

// Sends one request after another with the dump switched on, then has the external checker judge
// the dumped file. Setup comes first: dump file, session, part 2 and a conduit on it, because
// several calls refer to that part and conduit. A table pairs each call with a canned answer, so
// the requests can complete; an expression command is sent by hand after it. Finally one byte of
// the dump is changed and the checker must object, which shows that its first verdict means
// something.
TEST(TkRequestOracle, DumpedRequestsPassTheChecker) {
  // ORX_TEST_TMPDIR must be set, because a std::string cannot be built from a null pointer. The
  // dump and its changed copy are written to this directory.
  const std::string dir = std::getenv("ORX_TEST_TMPDIR");
  ::setenv("SUIDUMP", (dir + "/requests").c_str(), 1);
  // Has to follow the setenv, which names the dump, and to precede the session, so that the
  // session's own requests are dumped too.
  suiOpenDumpFile();
  Session s;
  s.open();
  s.initialize({"Source", "Listing"}, 4);
  take_one_part(s, 2);
  uint16_t conduit = 0;
  ASSERT_EQ(dbs_view_open_conduit(0, 2, 0, 1, &conduit), 0);
  tk_search_record record{1, 1, 10, "abc", 0, 0, 0};
  // Eight words, laid out by hand: code 24 first and at offset 20 the total length, 8 * 4 = 32.
  Packet found;
  found.u32(24).u32(0).u32(0).u32(0).u32(0).u32(32).u32(0).u32(0);
  struct Call {
    Bytes answer;
    std::function<uint16_t(uint16_t)> call;
  };
  // The answers need the right code and enough bytes to be read; their contents hardly matter,
  // since the requests are what is judged.
  const std::vector<Call> calls = {
      {reply(52, 0, 0), [](uint16_t t) { return dba_module_add(0, t, "A.DLL", 1); }},
      {reply(52, 0, 0), [](uint16_t t) { return dba_module_add(0, t, "", 0); }},
      {reply(17, 0, 0, {0, 0}), [](uint16_t t) { return dba_part_open(0, t, 5, "main.c"); }},
      {lines_reply(numbered(1, 2)),
       [conduit](uint16_t t) { return dba_view_get_text(0, t, conduit, 1, 2); }},
      {found.bytes,
       [&](uint16_t t) { return dba_view_search_via_conduit(0, t, conduit, &record, 5, 10); }},
      {reply(28, 0, 0), [](uint16_t t) { return dba_view_get_info(0, t, 2, 0, 0); }},
      {reply(36, 0, 0), [](uint16_t t) { return dba_view_set_filename(0, t, 2, 0, 1, "x.c"); }},
      {reply(30, 0, 0, Bytes(28, 0)),
       [](uint16_t t) {
         return dba_prepare_program(0, t, "PROG", "ARGS", "", "", "", "", "X", 7, 9);
       }},
      {reply(45, 0, 0, Bytes(24, 0)), [](uint16_t t) { return dba_prepare_child(0, t, "P"); }},
      {reply(31, 0, 0, Bytes(10, 0)), [](uint16_t t) { return dba_start_program(0, t); }},
      {reply(2, 0, 0, Bytes(14, 0)), [](uint16_t t) { return dba_step(0, t, 3, 2, 5, 9); }},
      {reply(2, 0, 0, Bytes(14, 0)),
       [](uint16_t t) { return dba_run_to_loc(0, t, 3, 2, 41, 1, 77, 0); }},
      {reply(217, 0, 0), [](uint16_t t) { return dbd_vjdebugging_set_mode(0, t, 1, 2, 3); }},
      {reply(10, 0, 0, Bytes(4, 0)),
       [](uint16_t t) { return dba_entry_search_for_entry(0, t, 2, "main", 1); }},
      {reply(10, 0, 0, Bytes(4, 0)),
       [](uint16_t t) {
         int fetched = 0;
         return dba_entry_get_part_entrys(0, t, 2, &fetched);
       }},
      {reply(50, 0, 0, Bytes(12, 0)),
       [](uint16_t t) { return dba_context_convert(0, t, 2, 4, 1, 9, 2); }},
      {reply(211, 0, 0, Bytes(8, 0)),
       [](uint16_t t) { return dbd_context_ambiguous(0, t, 2, 4, 1, 9, 0, 0); }},
      {reply(212, 0, 0, Bytes(12, 0)),
       [](uint16_t t) { return dbd_entry_get_context_from_addr(0, t, 0x401000, 0, 0, 0); }},
      {reply(25, 0, 0), [](uint16_t t) { return dba_stop(0, t); }},
  };
  uint16_t token = 20;
  for (const Call &c : calls) {
    s.fake.push(c.answer);
    ASSERT_EQ(c.call(token), 0) << token;
    s.complete(token++);
  }
  // The two extra bytes hold the expression "x" and its terminator, which calloc has already
  // zeroed. The pointer leads into the same allocation, so a single free releases both.
  auto *block = static_cast<tk_evalexpr_block *>(std::calloc(1, sizeof(tk_evalexpr_block) + 2));
  reinterpret_cast<char *>(block + 1)[0] = 'x';
  block->expression = reinterpret_cast<char *>(block + 1);
  s.fake.push(reply(3, 0, 0));
  ASSERT_EQ(SendCommand(debug_message, TKC_EVALEXPR, token, tk_context(), block), 0);
  s.complete(token++);

  const std::string dump = dir + "/requests.hex";
  EXPECT_EQ(run_checker(dump, "--requests"), 0);

  // The module add's name offset, one byte changed.
  Bytes bytes = read_bytes(dump);
  size_t at = 0;
  // A dump record is two words, the second being the payload length, followed by the payload. The
  // walk steps by 8 plus that length until it finds a record with first word 0 and request code
  // 52.
  while (at + 16 <= bytes.size() && !(get_u32(bytes, at) == 0 && get_u32(bytes, at + 8) == 52))
    at += 8 + get_u32(bytes, at + 4);
  // Fails when the walk ran off the end without finding a module add.
  ASSERT_LT(at + 20, bytes.size());
  // Payload byte 11 is the low byte of the word at 8, after the code and the length.
  bytes[at + 8 + 11] = 0x11;
  write_bytes(dir + "/changed.hex", bytes);
  EXPECT_NE(run_checker(dir + "/changed.hex", "--requests"), 0);
}

} // namespace
