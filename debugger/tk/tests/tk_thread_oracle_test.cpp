// The requests of the stack, register, storage, process, thread, status,
// command-log and pass-through commands, dumped and judged by the EPDC
// checker written apart from the toolkit.
#include "codec/epdc_return_codes.hpp"
#include "tk_private.hpp"
#include "tk_stack_fixtures.hpp"

#include <cstdlib>

using namespace tk_test;

namespace {

// The table below holds one call per request form. Each call goes through the toolkit to the fake
// engine of the session and leaves its request in the dump file. The external checker then reads
// that file twice: as written, which must pass, and with one byte altered, which must fail, so a
// checker that accepts everything cannot make this test pass.
TEST(TkThreadRequestOracle, DumpedRequestsPassTheChecker) {
  const std::string dir = std::getenv("ORX_TEST_TMPDIR");
  ::setenv("SUIDUMP", (dir + "/requests").c_str(), 1);
  // The dump name has to be in the environment before this call, and the call has to come before
  // the first request, or the file read below would lack records.
  suiOpenDumpFile();
  Session s;
  s.open();
  const tk_location at{2, 9, 1, 0};
  // Static storage lets the lambda without a capture name this array.
  static const char style_text[] = "pos";
  // Each entry takes the token as its argument, so the loop can hand out a fresh one per call. The
  // entries that need the location capture it by value.
  const std::vector<std::function<uint16_t(uint16_t)>> calls = {
      [](uint16_t t) { return dba_stack_open(0, t, 7); },
      [](uint16_t t) { return dba_stack_close(0, t, 7); },
      [](uint16_t t) { return dba_stack_set_enablement(0, t, 7, 0); },
      [](uint16_t t) { return dba_stack_open_storage(0, t, 7, 1); },
      [](uint16_t t) { return dba_stack_set_breakpoint(0, t, 7, 1); },
      [](uint16_t t) { return dbd_stack_details_get(0, t); },
      [](uint16_t t) { return dba_registers_open(0, t, 7, 0); },
      [](uint16_t t) { return dba_registers_close(0, t, 7); },
      [](uint16_t t) { return dba_registers_open2(0, t, 7, 2, 0); },
      [](uint16_t t) { return dba_registers_close2(0, t, 7, 2); },
      [](uint16_t t) { return dba_registers_set_enablement(0, t, 7, 1); },
      [](uint16_t t) { return dba_registers_set_value(0, t, 7, 2, 5, ""); },
      [](uint16_t t) { return dba_registers_set_value(0, t, 7, 2, 5, "1F"); },
      [](uint16_t t) { return dbd_registers_details_get(0, t); },
      [at](uint16_t t) {
        // The first number of the pair is negative, so a signed value goes into the dumped request
        // as well.
        return dba_storage_open2(0, t, {-3, 5}, 1, 2, 16, 1, 1, "p", at, 4, 5, 6);
      },
      [at](uint16_t t) { return dba_storage_set_range(0, t, 7, 1, 2, 0, 1, "", at, 4, 5, 6); },
      [](uint16_t t) { return dba_storage_set_enablement(0, t, 7, 0, 0); },
      [](uint16_t t) { return dba_storage_close(0, t, 7); },
      [](uint16_t t) { return dba_storage_set_style2(0, t, 7, 1, 2, 3, style_text, 4, 5); },
      [](uint16_t t) { return dba_storage_update(0, t, 7, "B", 1, 2, "AA", 3, 4); },
      [](uint16_t t) { return dbd_storage_set_usage_check(0, t, 0); },
      [](uint16_t t) {
        return dba_storage_open(0, t, {-3, 5}, 1, 16, 2, 0);
      },
      [](uint16_t t) { return dba_storage_set_address_style(0, t, 7, 3); },
      [](uint16_t t) { return dba_storage_set_enable(0, t, 7, 1); },
      [](uint16_t t) { return dba_storage_request(0, t, 7, "x", 1, 2, 3, 4); },
      [](uint16_t t) { return dba_storage_set_style(0, t, 7, 9, 1, "", 2, 3, 4, 5); },
      [](uint16_t t) { return dba_process_attach2(0, t, 9, "abcde"); },
      [](uint16_t t) { return dba_process_attach(0, t, 9, 5, "P"); },
      [](uint16_t t) { return dba_process_detach(0, t, 9, 1); },
      [](uint16_t t) { return dbd_process_list_get(0, t); },
      [](uint16_t t) { return dbd_process_details_get(0, t); },
      [](uint16_t t) { return dbd_process_activelist_get(0, t); },
      [](uint16_t t) { return dba_thrd_set_enablement(0, t, 7, 1); },
      [](uint16_t t) { return dba_thrd_set_enablement(0, t, 7, 0); },
      [](uint16_t t) { return dba_thrd_where_part(0, t, 7); },
      [](uint16_t t) { return dba_status_info(0, t, 3); },
      [](uint16_t t) { return dba_passthru_open(0, t, 1); },
      [](uint16_t t) { return dba_passthru_set_enablement(0, t, 1, 0); },
      [](uint16_t t) { return dba_passthru_send_command(0, t, ""); },
      [](uint16_t t) { return dba_passthru_send_command(0, t, "go"); },
      [](uint16_t t) { return dba_passthru_close(0, t); },
      [](uint16_t t) { return dbd_passthru_details_get(0, t); },
      [](uint16_t t) { return dbd_command_log_open(0, t); },
      [](uint16_t t) { return dbd_command_log_get_text(0, t, 1, 2); },
      [](uint16_t t) { return dbd_command_log_search(0, t, "ab", 1, 2, 3, 4); },
      [](uint16_t t) { return dbd_command_log_close(0, t); },
      [](uint16_t t) {
        return dba_command_execute(0, t, 1, {2, 9, 1, 0}, 3, "x");
      },
  };
  uint16_t token = 1;
  for (const auto &call : calls) {
    // An error answer: every builder takes it without a body.
    s.fake.push(reply(0, EPDC_RC_NO_PART, 0));
    // Zero here means that the request was built and sent. The engine's error code comes out of
    // the completion on the next line, whose result is left unread because this test judges the
    // requests alone.
    ASSERT_EQ(call(token), 0) << token;
    s.complete(token++);
  }
  // The dump file is the name given in SUIDUMP with ".hex" added.
  const std::string dump = dir + "/requests.hex";
  EXPECT_EQ(run_checker(dump, "--requests"), 0);

  // The attach2 request's length word, one byte changed.
  Bytes bytes = read_bytes(dump);
  // A dump record is a kind word, a length word and that many body bytes, so the next record
  // starts 8 plus the length further on. Kind 0 is a request, and the first body word, at offset
  // 8, is its request code.
  size_t record = 0;
  while (record + 16 <= bytes.size() &&
         !(get_u32(bytes, record) == 0 && get_u32(bytes, record + 8) == 49))
    record += 8 + get_u32(bytes, record + 4);
  // The search loop also ends when no record matches, with the position too near the end for
  // another header and two words. This stops the test before it would alter a byte outside the
  // buffer.
  ASSERT_LT(record + 16, bytes.size());
  // The body starts at offset 8 and its second word, at body offsets 4 to 7, is the request's own
  // length, high byte first. Flipping the lowest bit moves that length by exactly one, as 0x18
  // would become 0x19, while the record's length word in the dump stays right. The checker can
  // still find every record and has to notice the request itself.
  bytes[record + 8 + 7] ^= 0x01;
  write_bytes(dir + "/changed.hex", bytes);
  EXPECT_NE(run_checker(dir + "/changed.hex", "--requests"), 0);
}

} // namespace
