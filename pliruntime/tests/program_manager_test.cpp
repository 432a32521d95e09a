// Program-manager levels: a nested level's storage goes at its TERM, fetched
// libraries only with the outermost one; JOK2OPTX.
#include "fakes/jokfxita.h"
#include "orxws20.h"
#include "pli_child.h"
#include "pli_file_builder.h"
#include "pli_files.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(ProgramManager, NestedLevelsFreeTheirStorageAndTheOutermostTheLibraries) {
  int host = 0;
  // This code belongs to the time before the outer level: INIT hides it behind a 0, and the
  // outermost TERM brings the 7 back.
  ORXPBRCS(7);
  _ORX_PPM_INIT(&host);
  EXPECT_EQ(ORXPPTCA[0] & 0x01, 0x01);
  EXPECT_EQ(ORXPBRCG(), 0);
  void *outer = nullptr;
  // The pointer's own address is registered as an anchor, which lets TERM set the variable to null
  // when its storage goes.
  ORXPPAFC(&outer, 8);
  // The system blocks of each level's program heap: one 64 KB block here.
  auto system_blocks = [] { return orxTestSystemBlocks(nullptr, 0); };
  const int32_t outer_blocks = system_blocks();
  EXPECT_GE(outer_blocks, 1);

  _ORX_PPM_INIT(&host);
  EXPECT_EQ(pliProgramManagerNesting(), 2);
  EXPECT_EQ(pliProgramManagerBlock()->host_word, &host);
  void *inner_heap = nullptr;
  void *inner_tracked = nullptr;
  ORXPPAFC(&inner_heap, 16);
  ORXPPAFM(&inner_tracked, 16);
  ORXPPAFM(&inner_tracked, 24);
  // The block's start is computed while the pointer is still set, because TERM nulls inner_tracked
  // and a check after it needs the address.
  void *tracked_block = static_cast<uint8_t *>(inner_tracked) - 16;
  PLI_FETCH_CONTROL pair{};
  const auto desc = plitest::stringDesc(PLI_FORM_CHAR, 16);
  // The library is fetched inside the nested level on purpose: it must outlive that level and go
  // with the outer one. The descriptor's 16 is the length of the whole name, slash included.
  ORXPFRF(&pair, "FETCHLIB1/ENTRYA", &desc);
  ASSERT_NE(pair.entry, nullptr);
  void *inner_big = ORXPPGDC(100000); // the inner heap grows
  ASSERT_NE(inner_big, nullptr);
  // One block came with the inner level and one for the 100000 bytes, which do not fit in a 64 KB
  // block.
  EXPECT_EQ(system_blocks(), outer_blocks + 2);

  _ORX_PPM_TERM();
  EXPECT_EQ(system_blocks(), outer_blocks); // the inner level's heap went back
  EXPECT_EQ(pliProgramManagerNesting(), 1);
  EXPECT_EQ(inner_heap, nullptr);
  EXPECT_EQ(inner_tracked, nullptr);
  EXPECT_EQ(pliAnchorRegistered(&inner_heap), 0);
  EXPECT_EQ(pliAnchorRegistered(&inner_tracked), 0);
  EXPECT_EQ(ORXPPGDZ(tracked_block), 1);
  // The outer level's allocation is untouched: the pointer is set, its anchor is registered and
  // its storage is still allocated.
  EXPECT_NE(outer, nullptr);
  EXPECT_EQ(pliAnchorRegistered(&outer), 1);
  EXPECT_EQ(ORXPBALC(outer), 1);
  EXPECT_TRUE(plitest::fixtureLoaded("FETCHLIB1.so"));
  EXPECT_NE(JOK2EXSB[4] & 0x80, 0);

  _ORX_PPM_TERM();
  EXPECT_EQ(system_blocks(), 0);
  EXPECT_EQ(pliProgramManagerNesting(), 0);
  EXPECT_EQ(outer, nullptr);
  EXPECT_FALSE(plitest::fixtureLoaded("FETCHLIB1.so"));
  EXPECT_EQ(pliFetchChain(), nullptr);
  EXPECT_EQ(ORXPPTCA[0] & 0x01, 0);
  EXPECT_EQ(ORXPBRCG(), 7);
  ORXPBRCS(0);
  // The level's end leaves this bit on, so it is cleared for the tests that follow.
  JOK2EXSB[4] &= 0x7F;
}

TEST(ProgramManager, OptionQueryAndSet) {
  JOKOPTCB.pm_options[0] = 5;
  JOKOPTCB.pm_options[1] = 0;
  JOKOPTCB.pm_options[2] = 2;
  // In a set request 98 keeps the stored value, here 5, and 99 stores the default, here 1 in place
  // of 0. Another value such as 7 is stored as given. The request comes back with the values now
  // in force.
  PLI_OPTION_REQUEST set{2, 0, {98, 99, 7}};
  JOK2OPTX(&set);
  EXPECT_EQ(set.values[0], 5);
  EXPECT_EQ(set.values[1], 1);
  EXPECT_EQ(set.values[2], 7);
  PLI_OPTION_REQUEST query{1, 0, {0, 0, 0}};
  JOK2OPTX(&query);
  EXPECT_EQ(query.values[0], 5);
  EXPECT_EQ(query.values[1], 1);
  EXPECT_EQ(query.values[2], 7);
  // With a nonzero second word the request is refused, and neither the stored option nor the
  // request's value changes.
  PLI_OPTION_REQUEST refused{2, 1, {3, 3, 3}};
  JOK2OPTX(&refused);
  EXPECT_EQ(JOKOPTCB.pm_options[0], 5);
  EXPECT_EQ(refused.values[0], 3);
}

} // namespace

namespace {

// The host is called through a plain function pointer, which can capture nothing, so the requests
// are collected in a global.
std::vector<std::string> g_requests;
void fakeHost(const char code[4], const char *text, int32_t length, int32_t *result) {
  // The code's four characters have no terminating null and the text comes with a length, so both
  // strings are built with explicit sizes. The suffix records the state of the bit at the time of
  // the call.
  g_requests.push_back(std::string(code, 4) + ":" + std::string(text, length) +
                       ((JOK2EXSB[4] & 0x80) ? " (outside)" : ""));
  *result = 0;
}

// DISPLAY under a program manager goes to the host, not to standard output.
TEST(ProgramManager, DisplayReachesTheHost) {
  ::setenv("ORX.DISPLAY", "STD", 1);
  _ORX_PPM_INIT(reinterpret_cast<void *>(&fakeHost));
  const PLI_DESCRIPTOR d = plitest::stringDesc(PLI_FORM_CHAR, 5);
  const std::string written =
      plitest::captureStdout([&] { ORXPJDSA("HELLO", &d, nullptr, nullptr); });
  _ORX_PPM_TERM();
  JOK2EXSB[4] &= 0x7F;
  EXPECT_EQ(written, "");
  EXPECT_EQ(g_requests, (std::vector<std::string>{"CPLI: HELLO (outside)"}));
}

} // namespace

namespace {

// Stream output and messages under a program manager go to the host.
TEST(ProgramManager, StreamLinesAndMessagesReachTheHost) {
  // Requests of the previous test are still in the global and would break the exact comparison.
  g_requests.clear();
  _ORX_PPM_INIT(reinterpret_cast<void *>(&fakeHost));
  PLI_FILE_BLOCK *cell = &ORXBOFC1;
  const plitest::Bytes name = plitest::varying("SYSPRINT");
  PLI_FILE_DCL sysprint{&cell,   PLI_ATTR_STREAM | PLI_ATTR_OUTPUT | PLI_ATTR_PRINT_DECLARED,
                        0,       name.data(),
                        nullptr, 0};
  const std::string written = plitest::captureStdout([&] {
    std::string a = "A";
    plitest::putList(&sysprint, {plitest::characterItem(a)}, PLI_STREAM_SKIP, 1);
    PLI_OPEN_REQUEST close{nullptr, &sysprint, nullptr};
    pliCloseList(&close);
    // The 8 bytes are two lines with CRLF ends. The host gets one request for each, without the
    // line end, and only the first has a leading blank.
    pliPmWriteText(8, "L1\r\nL2\r\n");
  });
  _ORX_PPM_TERM();
  EXPECT_EQ(written, "");
  // SYSPRINT is the terminal: without LRMSKIP its first SKIP ends the (empty)
  // first line.
  EXPECT_EQ(g_requests, (std::vector<std::string>{"CPLI:1 (outside)", "CPLI: A  (outside)",
                                                  "CPLD: L1 (outside)", "CPLD:L2 (outside)"}));
}

} // namespace

namespace {

// FINISH under a program manager records its reason for the host.
TEST(ProgramManager, FinishRecordsItsReason) {
  _ORX_PPM_INIT(reinterpret_cast<void *>(&fakeHost));
  PLI_PM_BLOCK *block = pliProgramManagerBlock();
  ASSERT_NE(block, nullptr);
  {
    plitest::PliTestFrame frame;
    // The goTo out of the FINISH unit keeps the program from ending, so the recorded reason can be
    // read while the level still exists.
    frame.on(PLI_FINISH, [&] { frame.goTo(5); });
    EXPECT_EQ(frame.run([] { ORXPESTP(); }), 5);
    EXPECT_EQ(block->finish_reason, 24);
  }
  {
    plitest::PliTestFrame frame;
    frame.on(PLI_FINISH, [&] { frame.goTo(6); });
    frame.on(PLI_ZERODIVIDE, [] { ORXPEXIT(); });
    EXPECT_EQ(frame.run([] { ORXPERZD(); }), 6);
    EXPECT_EQ(block->finish_reason, 8); // EXIT inside another ON-unit
  }
  _ORX_PPM_TERM();
  JOK2EXSB[4] &= 0x7F;
}

} // namespace

namespace {

using plitest::PliTestFrame;

// ---- ORXMCPPN with the user exit stand-in
int g_main_calls = 0;
// Counts statements reached after a call that must not return; it has to stay 0.
int g_after_jump = 0;
// Starts at -1 so that the 0 the callback is given can be told from no call at all.
int32_t g_abend_work = -1;
int32_t g_abend_function = 0;

void main_stops(void *, void *) {
  ++g_main_calls;
  ORXPBRCS(3);
  ORXPESTP();
  ++g_after_jump;
}

void main_stops_in_onunit(void *, void *) {
  ++g_main_calls;
  PliTestFrame frame;
  frame.on(PLI_ZERODIVIDE, [] { ORXPESTP(); });
  frame.run([] { ORXPERZD(); });
  ++g_after_jump;
}

void main_returns(void *, void *) {
  ++g_main_calls;
  ORXPBRCS(5);
}

void main_goes_back(void *, void *) {
  ++g_main_calls;
  _ORX_PPM_BACK();
  ++g_after_jump;
}

intptr_t g_finish_label = 0;
void main_finishes_through_target(void *, void *) {
  ++g_main_calls;
  PliTestFrame frame;
  g_finish_label = frame.run([&] {
    // The second word is the label and the third the frame to go to, so a jump through this target
    // makes frame.run return 5.
    const uintptr_t target[3] = {1, 5, reinterpret_cast<uintptr_t>(frame.record())};
    // The bit is set beforehand so that the check below proves JOK2RFIN cleared it.
    JOK2EXSB[4] |= 0x80;
    JOK2RFIN(target);
    EXPECT_EQ(JOK2EXSB[4] & 0x80, 0);
    JOK2GFIN();
    ++g_after_jump;
  });
}

void abend_callback(PLI_PM_EXIT_BLOCK *exit_block, int32_t *work_word) {
  g_abend_function = exit_block->function;
  g_abend_work = *work_word;
}

// Runs a main program under ORXMCPPN and keeps what the user exit saw in trace. The counters are
// reset on each run because the main programs share them.
struct DriverRun {
  PmExitTrace trace;
  int second = 0;
  void run(PLI_PM_MAIN main_entry) {
    g_main_calls = g_after_jump = 0;
    g_abend_function = 0;
    int host = 0;
    ORXMCPPN(&trace, &second, main_entry, abend_callback, &host);
  }
};

TEST(ProgramManagerDriver, StopRecordsReason24AndTheLevelEnds) {
  ORXPBRCS(9);
  DriverRun d;
  d.run(main_stops);
  EXPECT_EQ(g_main_calls, 1);
  EXPECT_EQ(g_after_jump, 0);
  // The exit is called twice, with function 1 at the start and 2 at termination. At the second
  // call the level still exists and the return code is still the 3 of main_stops; the caller's 9
  // is back only after the driver returns.
  EXPECT_EQ(d.trace.calls, 2);
  EXPECT_EQ(d.trace.functions[0], 1);
  EXPECT_EQ(d.trace.functions[1], 2);
  EXPECT_EQ(d.trace.finish_reason, 24);
  EXPECT_EQ(d.trace.retv_at_end, 3);
  EXPECT_EQ(d.trace.nesting_at_end, 1);
  EXPECT_EQ(pliProgramManagerNesting(), 0);
  EXPECT_EQ(ORXPPTCA[0] & 0x01, 0);
  EXPECT_EQ(ORXPBRCG(), 9); // the code kept at entry
  EXPECT_EQ(JOK2EXSB[4] & 0x80, 0x80);
  EXPECT_FALSE(plitest::fixtureLoaded("JOKFXITA.so"));
  ORXPBRCS(0);
}

// STOP records 4 when it runs inside an ON-unit other than FINISH, against 24 from the program
// itself.
TEST(ProgramManagerDriver, StopInsideAnotherOnUnitRecordsReason4) {
  DriverRun d;
  d.run(main_stops_in_onunit);
  EXPECT_EQ(g_after_jump, 0);
  EXPECT_EQ(d.trace.finish_reason, 4);
}

TEST(ProgramManagerDriver, NormalEndResetsTheOptionsAndReportsPliretv) {
  // The options start at 7, a value different from all three defaults, so that the reset to 0, 1,
  // 1 shows.
  JOKOPTCB.pm_options[0] = 7;
  JOKOPTCB.pm_options[1] = 7;
  JOKOPTCB.pm_options[2] = 7;
  DriverRun d;
  d.run(main_returns);
  EXPECT_EQ(g_main_calls, 1);
  EXPECT_EQ(d.trace.retv_at_end, 5);
  EXPECT_EQ(d.trace.finish_reason, 0);
  EXPECT_EQ(JOKOPTCB.pm_options[0], 0);
  EXPECT_EQ(JOKOPTCB.pm_options[1], 1);
  EXPECT_EQ(JOKOPTCB.pm_options[2], 1);
  EXPECT_EQ(g_abend_function, 0);
  ORXPBRCS(0);
}

TEST(ProgramManagerDriver, ExitRefusingTheStartCallsTheAbendCallbackInstead) {
  DriverRun d;
  // An answer of 8 to the first call refuses the start: the main program never runs, and the abend
  // callback gets function 1 with a work word of 0.
  d.trace.answer_first = 8;
  d.run(main_returns);
  EXPECT_EQ(g_main_calls, 0);
  EXPECT_EQ(g_abend_function, 1);
  EXPECT_EQ(g_abend_work, 0);
  EXPECT_EQ(d.trace.calls, 2); // termination still calls the exit
}

TEST(ProgramManagerDriver, BackLeavesTheMainProgramForTheTermination) {
  DriverRun d;
  d.run(main_goes_back);
  EXPECT_EQ(g_main_calls, 1);
  EXPECT_EQ(g_after_jump, 0);
  EXPECT_EQ(d.trace.calls, 2);
  EXPECT_EQ(pliProgramManagerNesting(), 0);
}

TEST(ProgramManagerDriver, FinishTargetOfJok2rfinIsWhereJok2gfinGoes) {
  DriverRun d;
  d.run(main_finishes_through_target);
  EXPECT_EQ(g_finish_label, 5);
  EXPECT_EQ(g_after_jump, 0);
  // Without a level there is no target: nothing happens.
  _ORX_PPM_EXIT();
  _ORX_PPM_BACK();
}

} // namespace
