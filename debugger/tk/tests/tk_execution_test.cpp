// Program preparation, execution control and the interrupt.
#include "codec/epdc_return_codes.hpp"
#include "tk_cache_fixtures.hpp"
#include "tk_private.hpp"

#include <cstdlib>
#include <thread>

using namespace tk_test;

namespace {

// The body holds the halfwords 1 to 6, then machine, program, process id and profile, in that
// order. The distinct halfwords show how the time stamp is decoded: dbs_get_program_timestamp
// returns 0x00050006, 0x00030004 and 0x00010002, so the last pair comes first. An absent text
// reads back as a null pointer.
Bytes prepare_reply(uint32_t rc, uint32_t changed, const std::optional<std::string> &machine,
                    const std::optional<std::string> &program, uint32_t process_id,
                    const std::optional<std::string> &profile) {
  Item body;
  for (uint16_t h = 1; h <= 6; ++h)
    body.fixed.u16(h);
  body.text(machine).text(program);
  body.fixed.u32(process_id);
  body.text(profile);
  return item_reply(30, rc, changed, body);
}

// Builds request 30 by hand so that its offsets can be checked. Twelve words make 48 bytes; "PROG"
// with its two-byte count fills 48 to 53, "ARGS" 54 to 59, and three notification words 60 to 71,
// which gives 72. Platform 4 adds six bytes at 72, hence 78.
Bytes expected_prepare(uint32_t window, bool local, bool platform4) {
  Packet p;
  p.u32(30).u32(platform4 ? 78 : 72).u32(48).u32(54);
  for (int i = 0; i < 5; ++i)
    p.u32(0);
  // For a remote connection the offset of the notification words is 0, but the three words still
  // go out as zeros, so the length does not depend on the local flag. The 9 here and the 7 further
  // down are the last two arguments that prepare() passes.
  p.u32(local ? 60 : 0).u32(9).u32(platform4 ? 72 : 0);
  p.text("PROG").text("ARGS");
  if (local)
    p.u32(1297).u32(window).u32(1);
  else
    p.u32(0).u32(0).u32(0);
  if (platform4)
    p.u16(4).u32(7);
  return p.bytes;
}

uint16_t prepare(uint16_t token) {
  return dba_prepare_program(0, token, "PROG", "ARGS", "", "", "", "", nullptr, 7, 9);
}

TEST(TkPrepare, LocalRequestAndReply) {
  Session s;
  s.open();
  s.initialize({"Source"});
  uint32_t words[10] = {};
  words[2] = 0x12345678;
  // Change bit 0x00008000 makes the client read another packet after this reply, so the capability
  // table must be queued second, and both must be queued before the call.
  s.fake.push(prepare_reply(0, 0x00008000, std::nullopt, "C:\\PROG.EXE", 4711, "PROG.PRF"));
  s.fake.push(fct_packet(words));
  ASSERT_EQ(prepare(1), 0);
  ASSERT_EQ(s.complete(1), 0);
  // The request has only a 32-bit field for the window, so the expected value keeps the low half
  // of the pointer.
  const uint32_t window = uint32_t(reinterpret_cast<uintptr_t>(s.window));
  EXPECT_EQ(hex(s.fake.last_request()), hex(expected_prepare(window, true, false)));
  uint32_t stamp[3] = {};
  ASSERT_EQ(dbs_get_program_timestamp(0, stamp), 0);
  EXPECT_EQ(stamp[0], 0x00050006u);
  EXPECT_EQ(stamp[1], 0x00030004u);
  EXPECT_EQ(stamp[2], 0x00010002u);
  // Starts non-null, so that the null seen below must have been stored by the call.
  const char *text = "x";
  ASSERT_EQ(dbs_get_machine_name(0, &text), 0);
  EXPECT_EQ(text, nullptr);
  ASSERT_EQ(dbs_get_program_name(0, &text), 0);
  EXPECT_STREQ(text, "C:\\PROG.EXE");
  ASSERT_EQ(dbs_get_profileFile_name(0, &text), 0);
  EXPECT_STREQ(text, "PROG.PRF");
  uint32_t pid = 0;
  ASSERT_EQ(dbs_get_process_id(0, &pid), 0);
  EXPECT_EQ(pid, 4711u);
  EXPECT_EQ(cms_fct_file_options(), 0x12345678u) << "bit 15 takes in the capability table";

  // A child whose preparation fails changes nothing.
  s.fake.push(item_reply(45, EPDC_RC_BAD_DISPLAY_STYLE, 0, [] {
    Item b;
    b.fixed.u32(9).u32(9).u32(9);
    b.text("CHILD");
    b.fixed.u32(1);
    b.text(std::nullopt);
    return b;
  }()));
  // The call itself returns 0, because sending succeeds; the engine's refusal arrives with the
  // completion as 263. The reply above carries a full body with other numbers and the name CHILD,
  // so the reads below would show them if a failed reply were stored.
  ASSERT_EQ(dba_prepare_child(0, 2, "P"), 0);
  EXPECT_EQ(s.complete(2), 263);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 2D 00 00 00 0F 00 00 00 0C 00 01 50");
  ASSERT_EQ(dbs_get_program_name(0, &text), 0);
  EXPECT_STREQ(text, "C:\\PROG.EXE");
  ASSERT_EQ(dbs_get_process_id(0, &pid), 0);
  EXPECT_EQ(pid, 4711u);
  ASSERT_EQ(dbs_get_program_timestamp(0, stamp), 0);
  EXPECT_EQ(stamp[0], 0x00050006u);
}

TEST(TkPrepare, PlatformFourCarriesItsRecord) {
  Session s;
  s.open();
  s.initialize({"Source"}, 4);
  s.fake.push(prepare_reply(0, 0, "M", "P", 1, std::nullopt));
  ASSERT_EQ(prepare(1), 0);
  ASSERT_EQ(s.complete(1), 0);
  const uint32_t window = uint32_t(reinterpret_cast<uintptr_t>(s.window));
  EXPECT_EQ(hex(s.fake.last_request()), hex(expected_prepare(window, true, true)));
}

TEST(TkPrepare, ModeZeroCarriesTheCallerValue) {
  Session s;
  s.open();
  s.initialize({"Source"});
  tk_connection *context = tk_context();
  // Both fields are set before prepare() because the notification words are filled from them while
  // the request is built.
  context->notification_mode = 0;
  context->caller_value = reinterpret_cast<void *>(uintptr_t(0x4321));
  s.fake.gate(1);
  s.fake.push(prepare_reply(0, 0, "M", "P", 1, std::nullopt));
  ASSERT_EQ(prepare(1), 0);
  // The mode may go back to 1 only once the request is held at the gate. Changed earlier, the
  // request could be built with the window and a 1 instead of the caller value and a 2.
  ASSERT_EQ(s.fake.wait_held(), 1);
  context->notification_mode = 1;
  s.fake.gate(0);
  ASSERT_EQ(s.complete(1), 0);
  const Bytes request = s.fake.last_request();
  EXPECT_EQ(get_u32(request, 60), 1297u);
  EXPECT_EQ(get_u32(request, 64), 0x4321u);
  EXPECT_EQ(get_u32(request, 68), 2u);
}

TEST(TkPrepare, RemoteConnectionSendsNoNotificationBlock) {
  Session s;
  s.open(true, 2, 6, "ORXDFER1");
  s.initialize({"Source"});
  s.fake.push(prepare_reply(0, 0, "M", "P", 1, std::nullopt));
  ASSERT_EQ(prepare(1), 0);
  ASSERT_EQ(s.complete(1), 0);
  EXPECT_EQ(hex(s.fake.last_request()), hex(expected_prepare(0, false, false)));
}

TEST(TkExecution, StepAndRunToRequests) {
  Session s;
  s.open();
  s.fake.push(step_reply(0, 1, 2, std::nullopt, {}));
  ASSERT_EQ(dba_run_to_loc(0, 1, 3, 2, 41, 1, 77, 0), 0);
  ASSERT_EQ(s.complete(1), 0);
  // Thirty bytes: command 2, the length 0x1E, the 3 of the call, then the kind of run in byte 12
  // and the location. The last argument picks that byte: 0 gives 8 here and 1 gives 7 below, while
  // a step sends its own kind, 5.
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 02 00 00 00 1E 00 00 00 03 08 00 00 02 00 01 00 "
                                        "00 00 2A 00 00 00 4D 00 00 00 63");
  s.fake.push(step_reply(0, 1, 2, std::nullopt, {}));
  ASSERT_EQ(dba_run_to_loc(0, 2, 3, 2, 41, 1, 77, 1), 0);
  ASSERT_EQ(s.complete(2), 0);
  EXPECT_EQ(s.fake.last_request()[12], 0x07);
  const uint32_t sent = s.fake.request_count();
  // A last argument of 2 is refused by the call itself with 238. Nothing is sent and token 3 gets
  // no completion, so no reply is queued for it; a queued one would be taken by the next step.
  EXPECT_EQ(dba_run_to_loc(0, 3, 3, 2, 41, 1, 77, 2), 238);
  s.fake.push(step_reply(0, 1, 2, std::nullopt, {}));
  ASSERT_EQ(dba_step(0, 4, 3, 2, 5, 9), 0);
  ASSERT_EQ(s.complete(4), 0) << "no completion of the refused run-to comes first";
  EXPECT_EQ(s.fake.request_count(), sent + 1);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 02 00 00 00 1E 00 00 00 03 05 00 00 63 00 02 00 "
                                        "00 00 00 00 00 00 63 00 00 00 09");
}

TEST(TkExecution, StepReplies) {
  Session s;
  s.open();
  tk_connection *context;
  dbp *data;
  ASSERT_EQ(dbpcheck(0, &context, &data), 0);
  // The meaning of the text depends on the stop reason. With 7 it is the exception message, with
  // 16 the name of the program now running. The five numbers are the stopped ids.
  s.fake.push(step_reply(0, 0x1234, 7, "Access violation", {1, 2, 3, 4, 5}));
  ASSERT_EQ(dba_step(0, 1, 3, 1, 1, 0), 0);
  ASSERT_EQ(s.complete(1), 0);
  uint32_t why = 0;
  uint8_t reason = 0;
  ASSERT_EQ(dbs_why(0, &why, &reason), 0);
  EXPECT_EQ(why, 0x1234u);
  EXPECT_EQ(reason, 7);
  const char *text = nullptr;
  ASSERT_EQ(dbs_get_exception_msg(0, &text), 0);
  EXPECT_STREQ(text, "Access violation");
  EXPECT_EQ(data->stopped_count, 5u);
  s.fake.push(step_reply(0, 1, 16, "CHILD.EXE", {7, 8, 9}));
  ASSERT_EQ(dba_step(0, 2, 3, 1, 1, 0), 0);
  ASSERT_EQ(s.complete(2), 0);
  // The id array keeps its room for five when only three arrive, so stopped_count alone tells how
  // many entries are valid; those behind it are left over from an earlier stop.
  EXPECT_EQ(data->stopped_capacity, 5u);
  EXPECT_EQ(data->stopped_count, 3u);
  EXPECT_EQ(data->stopped_ids[0], 7u);
  EXPECT_EQ(data->stopped_ids[2], 9u);
  ASSERT_EQ(dbs_get_program_name(0, &text), 0);
  EXPECT_STREQ(text, "CHILD.EXE");
  EXPECT_NE(text, data->stop_text) << "a copy of the stop text";
  // Reason 16 needs a program name. Without one the reply is not accepted and the step completes
  // with 1.
  s.fake.push(step_reply(0, 1, 16, std::nullopt, {}));
  ASSERT_EQ(dba_step(0, 3, 3, 1, 1, 0), 0);
  EXPECT_EQ(s.complete(3), 1);
  // A mapped error still decodes the stop.
  s.fake.push(step_reply(EPDC_RC_FAILED, 0x99, 3, std::nullopt, {}));
  ASSERT_EQ(dba_step(0, 4, 3, 1, 1, 0), 0);
  EXPECT_EQ(s.complete(4), 261);
  ASSERT_EQ(dbs_why(0, &why, &reason), 0);
  EXPECT_EQ(why, 0x99u);
}

TEST(TkExecution, StartTerminateAndMode) {
  Session s;
  s.open();
  s.initialize({"Source"});
  Item start;
  // The reply begins with the why word and the reason, as a stop does, so dbs_why can read both
  // after a start as well.
  start.fixed.u32(5).u16(4);
  start.text("stopped");
  s.fake.push(item_reply(31, 0, 0, start));
  ASSERT_EQ(dba_start_program(0, 1), 0);
  ASSERT_EQ(s.complete(1), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 1F 00 00 00 08");
  uint32_t why = 0;
  uint8_t reason = 0;
  ASSERT_EQ(dbs_why(0, &why, &reason), 0);
  EXPECT_EQ(why, 5u);
  EXPECT_EQ(reason, 4);

  Bytes terminate = reply(25, 0, 0x40000000, {}, "bye");
  // Byte 19 of the reply is the status that dbs_vjdebugging_query_status hands out later. The
  // generic builder takes no value for it, so it is patched in.
  terminate[19] = 0x21;
  s.fake.push(terminate);
  // Change bits normally lead to a further read. After a stop they are recorded but not followed,
  // so this packet must still be queued and only one receive counted.
  s.fake.push(change_packet(2, 1, {Bytes(8, 1)}));
  const int receives = s.fake.receives();
  ASSERT_EQ(dba_stop(0, 2), 0);
  ASSERT_EQ(s.complete(2), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 19 00 00 00 08");
  EXPECT_EQ(s.fake.receives() - receives, 1);
  EXPECT_EQ(s.fake.queued(), 1u) << "no change packet fetched";
  uint16_t flag = 9;
  uint32_t changed = 0;
  ASSERT_EQ(dbs_get_status(0, 2, &flag, &changed), 0);
  EXPECT_EQ(changed, 0x40000000u);
  EXPECT_EQ(flag, 0) << "no message text is stored";
  uint8_t status = 0;
  ASSERT_EQ(dbs_vjdebugging_query_status(0, &status), 0);
  EXPECT_EQ(status, 0x21);
  // The unread change packet has to go, or the next command would take it as its reply.
  s.fake.clear_queue();

  s.fake.push(reply(217, 0, 0));
  ASSERT_EQ(dbd_vjdebugging_set_mode(0, 3, 1, 2, 3), 0);
  ASSERT_EQ(s.complete(3), 0);
  EXPECT_EQ(hex(s.fake.last_request()),
            "00 00 00 D9 00 00 00 14 00 00 00 01 00 00 00 02 00 00 00 03");
  // A refused mode must leave the stored one alone: the query below still gives 1, 2, 3 and not 7,
  // 8, 9.
  s.fake.push(reply(217, EPDC_RC_BAD_DISPLAY_STYLE, 0));
  ASSERT_EQ(dbd_vjdebugging_set_mode(0, 4, 7, 8, 9), 0);
  EXPECT_EQ(s.complete(4), 263);
  uint8_t m[3] = {};
  ASSERT_EQ(dbs_vjdebugging_query_mode(0, &m[0], &m[1], &m[2]), 0);
  EXPECT_EQ(m[0], 1);
  EXPECT_EQ(m[1], 2);
  EXPECT_EQ(m[2], 3);
  ASSERT_EQ(dbs_vjdebugging_query_defaults(0, &m[0], &m[1], &m[2]), 0);
  EXPECT_EQ(m[0], 1) << "the initialize reply's defaults";
}

TEST(TkExecution, EvaluationRequestOfCommand21) {
  Session s;
  s.open();
  // Block and expression share one allocation. The two extra bytes hold "x" and its terminating
  // zero, which calloc has already written.
  auto *block = static_cast<tk_evalexpr_block *>(std::calloc(1, sizeof(tk_evalexpr_block) + 2));
  char *expression = reinterpret_cast<char *>(block + 1);
  expression[0] = 'x';
  block->expression = expression;
  block->word4 = 1;
  block->context = tk_location{2, 10, 1, 0};
  block->word7 = 5;
  block->word9 = 6;
  block->byte8 = 3;
  block->flag10 = 0;
  block->flag11 = 1;
  s.fake.push(reply(3, 0, 0));
  ASSERT_EQ(SendCommand(debug_message, TKC_EVALEXPR, 1, tk_context(), block), 0);
  ASSERT_EQ(s.complete(1), 0);
  // The offsets chain through the packet: word 3 holds 28, where the evaluation block starts; its
  // first word holds 44 for the location and its second 56 for the counted expression. The
  // expression takes three bytes, which gives the length 59 (0x3B).
  EXPECT_EQ(hex(s.fake.last_request()),
            "00 00 00 03 00 00 00 3B C0 00 00 03 00 00 00 1C 00 00 00 00 00 00 00 00 00 00 00 00 "
            "00 00 00 2C 00 00 00 38 00 00 00 01 00 00 00 06 00 02 00 01 00 00 00 0A 00 00 00 05 "
            "00 01 78");
}

TEST(TkInterrupt, LocalHaltRunsOnTheCallersThread) {
  Session s;
  s.open();
  s.fake.gate(1);
  s.fake.push(step_reply(0, 3, 1, std::nullopt, {}));
  ASSERT_EQ(dba_step(0, 1, 3, 1, 1, 0), 0);
  // The step must be in flight before the interrupt is issued; otherwise the halt could come
  // before there is anything to stop.
  ASSERT_EQ(s.fake.wait_held(), 1);
  const uint32_t sent = s.fake.request_count();
  EXPECT_EQ(dbx_interrupt_pgm(0, 0), 0);
  uint32_t value = 99;
  // Index 0 of call kind 0 is the first HaltProgram call. Its thread id proves that the interrupt
  // does not queue behind the step, which still occupies the connection.
  EXPECT_EQ(s.fake.thread_of(0, 0, &value), uint64_t(pthread_self()));
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(s.fake.request_count(), sent) << "nothing else sent";
  s.fake.gate(0);
  ASSERT_EQ(s.complete(1), 0);
}

TEST(TkInterrupt, WithoutHaltProgramTheLastErrorIsTraced) {
  Session s;
  s.open(true, 2, 8, "TKNOHALT");
  // The failure is returned by the call itself; no step is running and no completion is awaited.
  EXPECT_EQ(dbx_interrupt_pgm(0, 0), 127);
}

TEST(TkInterrupt, RemoteHaltIsSentAndTheStepCompletes) {
  Session s;
  s.open(true, 2, 6, "ORXDFER1", 1);
  s.fake.gate(1);
  s.fake.push(step_reply(0, 0x77, 6, std::nullopt, {}));
  ASSERT_EQ(dba_step(0, 1, 3, 1, 1, 0), 0);
  ASSERT_EQ(s.fake.wait_held(), 1);
  const int receives = s.fake.receives();
  EXPECT_EQ(dbx_interrupt_pgm(0, 0), 0);
  const uint32_t halt = s.fake.request_count() - 1;
  EXPECT_EQ(hex(s.fake.request_at(halt)), "00 00 00 CC 00 00 00 08");
  EXPECT_EQ(s.fake.thread_of(1, halt, nullptr), uint64_t(pthread_self()));
  // The interrupt only sends command 204 (0xCC) and reads nothing. The one queued packet belongs
  // to the step, and a read here would take its reply away.
  EXPECT_EQ(s.fake.receives(), receives);
  EXPECT_EQ(s.fake.thread_of(0, 0, nullptr), 0u) << "no HaltProgram call";
  s.fake.gate(0);
  ASSERT_EQ(s.complete(1), 0);
  uint32_t why = 0;
  uint8_t reason = 0;
  ASSERT_EQ(dbs_why(0, &why, &reason), 0);
  EXPECT_EQ(why, 0x77u);
}

} // namespace
