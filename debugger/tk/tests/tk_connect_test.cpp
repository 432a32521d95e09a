// Connection, close, failures of cma_open and the one-slot mailbox.
#include "codec/epdc_return_codes.hpp"
#include "tk_private.hpp"
#include "tk_test_support.hpp"

#include <atomic>
#include <filesystem>
#include <thread>

using namespace tk_test;

namespace {

// Runs cma_open, cma_close and the command path against a fake engine and reads the outcome from
// window messages, request bytes and return codes. A test pushes the replies it needs before the
// call that uses them, since a command thread does the sending and reports later in a message that
// carries the token. The session is state of the whole process, so one test checks that nothing of
// it survives a close. Refused opens must return their code at once and leave neither a thread nor
// a message behind.
size_t thread_count() {
  size_t n = 0;
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++n;
  }
  return n;
}

Bytes version_reply(uint32_t code, uint32_t refused, uint32_t level,
                    std::string_view message = {}) {
  Packet p;
  // The five words fill 20 bytes; a message goes right behind them, so the last word, at byte 16,
  // becomes 20, and it stays 0 when there is no message.
  p.u32(code).u32(20).u32(refused).u32(level).u32(0);
  if (!message.empty()) {
    p.set_u32(16, p.size());
    p.text(message);
  }
  return p.bytes;
}

TEST(TkConnect, OpenConnectsAndCloseDisconnects) {
  Fake fake{};
  load_fake(fake);
  HWND window = make_window();
  cms_msgnum(connect_message);
  dbs_msgnum(debug_message);
  cma_connect_info info = connect_info(8, "TKFAKE", 2, "8000", "host");
  int16_t handle = 5;
  ASSERT_EQ(cma_open(&handle, 7, &info, 1, window), 0);
  EXPECT_EQ(handle, 0);
  WPARAM w = 0;
  LPARAM l = 1;
  ASSERT_TRUE(wait_message(connect_message, &w, &l));
  EXPECT_EQ(w, 7u);
  EXPECT_EQ(l, 0);
  const char *text1;
  const char *text2;
  uint32_t mode;
  void **address;
  fake.connect_args(&text1, &text2, &mode, &address);
  EXPECT_STREQ(text1, "8000");
  EXPECT_STREQ(text2, "host");
  EXPECT_EQ(mode, 2u);
  EXPECT_EQ(address, &tk_context()->transport_handle);

  // Taken while the command thread still runs, so the end of that thread must lower the count by
  // exactly one.
  const size_t threads = thread_count();
  fake.push(reply(42, 0, 0));
  ASSERT_EQ(cma_close(0, 9), 0);
  ASSERT_TRUE(wait_message(connect_message, &w));
  EXPECT_EQ(w, 9u);
  // Two big-endian words: the command 42 (0x2A) and the request's own size of 8 bytes.
  EXPECT_EQ(fake.last_request(), (Bytes{0, 0, 0, 0x2A, 0, 0, 0, 8}));
  EXPECT_EQ(fake.disconnects(), 1);
  EXPECT_EQ(cma_close(0, 10), 127) << "the session is over";
  // The command thread ends after the close.
  while (thread_count() >= threads)
    Sleep(0);
  EXPECT_EQ(thread_count(), threads - 1);
}

// A session closed and a new one opened in the same process: the new one
// starts as in a fresh process, while an open session refuses a second open.
TEST(TkConnect, ASessionAfterACloseStartsAfresh) {
  Session first;
  first.open();
  int16_t handle = 5;
  cma_connect_info info = connect_info(8, "TKFAKE");
  EXPECT_EQ(cma_open(&handle, 8, &info, 1, first.window), 7) << "one session at a time";
  EXPECT_EQ(handle, -1);
  first.fake.push(reply(53, 0, 0x20000000));
  // Nothing in this test reads this packet, so it is still on the context's list 2 when the
  // session closes.
  first.fake.push(change_packet(2, 1, {Bytes(8, 1)}));
  ASSERT_EQ(dba_module_remove(0, 1, 1), 0);
  EXPECT_EQ(first.complete(1), 0);
  EXPECT_NE(tk_context()->change_head[2], nullptr) << "a packet left filed";
  const uint32_t actions[] = {1};
  // The reply's code 126 becomes 277, and a status query for token 77, which no request here uses,
  // then returns 277 as well.
  first.fake.push(reply(213, 126, 0));
  ASSERT_EQ(dbd_change_exception_status(0, 2, 1, actions), 0);
  EXPECT_EQ(first.complete(2), 277);
  EXPECT_EQ(dbs_get_status(0, 77, nullptr, nullptr), 277) << "sticky";

  first.fake.push(reply(42, 0, 0));
  ASSERT_EQ(cma_close(0, 9), 0);
  WPARAM w = 0;
  ASSERT_TRUE(wait_message(connect_message, &w));
  EXPECT_EQ(w, 9u);
  tk_connection *context = nullptr;
  EXPECT_EQ(getvbep(0, &context), 127) << "the session is over";

  Session second;
  second.open(false);
  dbp *data = nullptr;
  EXPECT_EQ(dbpcheck(0, &context, &data), 241) << "the debug toolkit is not started";
  ASSERT_EQ(dbs_start(0), 0);
  ASSERT_EQ(dbpcheck(0, &context, &data), 0);
  EXPECT_EQ(context->change_head[2], nullptr) << "the old session's packets are gone";
  EXPECT_EQ(context->saved_settings, nullptr);
  EXPECT_EQ(dbs_get_status(0, 77, nullptr, nullptr), 201) << "277 was the old engine's";
  second.fake.push(reply(213, EPDC_RC_NO_PART, 0));
  ASSERT_EQ(dbd_change_exception_status(0, 4, 1, actions), 0);
  EXPECT_EQ(second.complete(4), 257);
}

// A cma_open that fails leaves no session behind.
TEST(TkConnect, AFailedOpenLeavesNoSession) {
  cms_msgnum(connect_message);
  HWND window = make_window();
  int16_t handle = 0;
  cma_connect_info info = connect_info(8, "NOSUCHLIB");
  EXPECT_EQ(cma_open(&handle, 7, &info, 1, window), 90);
  EXPECT_EQ(cma_close(0, 1), 127);
  // Had the failed open left a session, this open would be refused with 7.
  Session s;
  s.open();
  EXPECT_EQ(s.fake.connects(), 1);
}

// The parameter is the mode in the connect info; 2 reaches the engine as 2 in the first test,
// while 0 and 5 must arrive as 1.
class TkConnectMode : public ::testing::TestWithParam<uint8_t> {};

TEST_P(TkConnectMode, AnyModeButTwoPassesOne) {
  Session s;
  s.open(false, GetParam());
  const char *text1;
  const char *text2;
  uint32_t mode;
  void **address;
  s.fake.connect_args(&text1, &text2, &mode, &address);
  EXPECT_EQ(mode, 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, TkConnectMode, ::testing::Values(uint8_t(0), uint8_t(5)));

TEST(TkConnect, ConnectFailureCompletesWithItsCode) {
  Fake fake{};
  load_fake(fake);
  fake.set_results(7, 0);
  HWND window = make_window();
  cms_msgnum(connect_message);
  cma_connect_info info = connect_info(8, "TKFAKE");
  int16_t handle = -1;
  // The open itself succeeds because the connect runs on the command thread; its failure is
  // reported by the message.
  ASSERT_EQ(cma_open(&handle, 7, &info, 1, window), 0);
  WPARAM w = 0;
  ASSERT_TRUE(wait_message(connect_message, &w));
  // Result in the high half, token in the low: here both are 7, giving 0x70007, while a good
  // connect with token 7 gives plain 7.
  EXPECT_EQ(w, (7u << 16) | 7u);
  EXPECT_EQ(tk_rc_from_last_cma_or_dba(), 7);
}

TEST(TkConnect, ModeZeroPostsNothingButKeepsTheCode) {
  Fake fake{};
  load_fake(fake);
  fake.set_results(7, 0);
  make_window();
  cms_msgnum(connect_message);
  cma_connect_info info = connect_info(8, "TKFAKE");
  int16_t handle = -1;
  int caller_value = 0;
  ASSERT_EQ(cma_open(&handle, 7, &info, 0, &caller_value), 0);
  EXPECT_EQ(tk_context()->caller_value, &caller_value);
  // The command thread keeps the connect's code.
  while (tk_rc_from_last_cma_or_dba() != 7)
    Sleep(0);
  WPARAM w;
  EXPECT_FALSE(wait_message(connect_message, &w, nullptr, 200));
}

// One refused call; mode is the fourth argument of cma_open, not the mode inside the connect info,
// and a row with action 1 ignores type, engine and mode.
struct Failure_Case {
  const char *name;
  int action; // 0 cma_open, 1 cma_close first, 2 version before dbs_start
  uint32_t type;
  const char *engine;
  uint8_t mode;
  uint16_t expected;
};

void PrintTo(const Failure_Case &c, std::ostream *os) { *os << c.name; }

class TkFailure : public ::testing::TestWithParam<Failure_Case> {};

TEST_P(TkFailure, RefusedWithItsCode) {
  const Failure_Case &c = GetParam();
  cms_msgnum(connect_message);
  dbs_msgnum(debug_message);
  HWND window = make_window();
  const size_t threads = thread_count();
  if (c.action == 1) {
    EXPECT_EQ(cma_close(0, 1), c.expected);
    return;
  }
  int16_t handle = 3;
  cma_connect_info info = connect_info(c.type, c.engine);
  const uint16_t rc = cma_open(&handle, 7, &info, c.mode, window);
  // Here the open must succeed and its message be taken first; the 241 then comes from the call
  // itself, so no completion is awaited.
  if (c.action == 2) {
    ASSERT_EQ(rc, 0);
    WPARAM w;
    ASSERT_TRUE(wait_message(connect_message, &w));
    EXPECT_EQ(dba_determine_EPDC_level(0, 1), c.expected);
    return;
  }
  EXPECT_EQ(rc, c.expected);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(thread_count(), threads);
  WPARAM w;
  EXPECT_FALSE(wait_message(connect_message, &w, nullptr, 200));
}

INSTANTIATE_TEST_SUITE_P(Table, TkFailure,
                         ::testing::Values(Failure_Case{"mode2", 0, 8, "TKFAKE", 2, 10},
                                           Failure_Case{"missing", 0, 8, "NOSUCHLIB", 1, 90},
                                           Failure_Case{"vmq", 0, 8, "vmq", 1, 90},
                                           Failure_Case{"norecv", 0, 8, "TKNORECV", 1, 93},
                                           Failure_Case{"type5", 0, 5, "TKFAKE", 1, 90},
                                           Failure_Case{"close_first", 1, 8, "", 1, 127},
                                           Failure_Case{"before_start", 2, 8, "TKFAKE", 1, 241}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TkMailbox, DepositWaitsForTheSlotNotForTheCommand) {
  Session s;
  s.open();
  s.fake.push(version_reply(66, 0, 305));
  s.fake.push(version_reply(66, 0, 305));
  // Level 304 completes with 243 where 305 gives 0, so the three results show that the replies
  // reached the commands in order.
  s.fake.push(version_reply(66, 0, 304));
  s.fake.gate(1);
  ASSERT_EQ(dba_determine_EPDC_level(0, 1), 0);
  // B may be deposited only after A has left the slot, or B would itself be the one that waits.
  ASSERT_EQ(s.fake.wait_held(), 1);
  // A is held inside remote_send; B finds the slot free.
  ASSERT_EQ(dba_determine_EPDC_level(0, 2), 0);
  // C must wait for the slot: A is released only once C's deposit sleeps on the slot event (or
  // has wrongly returned).
  std::atomic<bool> released{false}, returned{false};
  std::thread releaser([&] {
    while (!returned && OrxWaitingThreads(tk_mailbox_slot_event()) == 0)
      Sleep(0);
    // Set before the gate opens, so a deposit that truly waited for A finds it true on return.
    released = true;
    s.fake.gate(0);
  });
  EXPECT_EQ(dba_determine_EPDC_level(0, 3), 0);
  // Read before returned is set: that flag also ends the releaser's loop and would let released
  // become true even for a deposit that did not wait.
  const bool waited = released.load();
  returned = true;
  releaser.join();
  EXPECT_TRUE(waited) << "C was deposited while A still ran";
  EXPECT_EQ(s.complete(1), 0);
  EXPECT_EQ(s.complete(2), 0);
  EXPECT_EQ(s.complete(3), 243);
  EXPECT_EQ(tk_rc_from_last_cma_or_dba(), 243);
}

TEST(TkMailbox, UnusedCommandsCompleteWith99) {
  Session s;
  s.open();
  for (uint32_t command : {30u, 58u}) {
    // The command code doubles as the token; 99 must come back without any request reaching the
    // engine.
    ASSERT_EQ(SendCommand(debug_message, command, uint16_t(command), tk_context(), nullptr), 0);
    EXPECT_EQ(s.complete(uint16_t(command)), 99);
  }
  EXPECT_EQ(s.fake.request_count(), 0u);
}

} // namespace
