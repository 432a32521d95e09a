// Capture of another program's messages: msgsource runs as its own process
// and this test is the monitor.
#include "orxdqmq1.h"

#include "win32/message_capture.h"

#include "msgsource_process.hpp"
#include "test_namespace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

LRESULT WINAPI display_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

class Capture : public ::testing::Test {
protected:
  void SetUp() override {
    // One namespace for the program: the capture table is mapped once a process, so every
    // test, and each msgsource it starts, uses the same one.
    std::string space = "qmq-" + std::to_string(getpid());
    setenv("ORX_OBJECT_NAMESPACE", space.c_str(), 0);
    WNDCLASSA c{};
    c.lpfnWndProc = display_procedure;
    c.lpszClassName = "QueueDisplay";
    RegisterClassA(&c);
    display_ = CreateWindowExA(0, "QueueDisplay", "display", 0, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override { DestroyWindow(display_); }

  // The six set-up calls in the queue window's order.
  int open_for(DWORD pid) {
    int h = VjdVjdbgInitialize();
    EXPECT_NE(h, -1);
    VjdVjdbgRegisterPID(h, pid);
    VjdVjdbgSetMsgDspHwnd(h, display_);
    VjdVjdbgSetMonitorMsgToApp(h, 1);
    VjdVjdbgSetMonitorMsgFromApp(h, 1);
    VjdVjdbgSetMonitorSendMsg(h, 1);
    VjdVjdbgSetMonitorPostMsg(h, 1);
    EXPECT_NE(VjdVjdbgSetMonitorMsg(h, 1), 0);
    return h;
  }

  // Waits for the indicator, then drains until COUNT records came or the
  // queue stays empty after an indicator.
  std::vector<MsgQueRecord> drain(int h, size_t count) {
    std::vector<MsgQueRecord> records;
    SetTimer(display_, 1, 10000, nullptr); // a guard, never reached when all is well
    MSG message;
    while (records.size() < count && GetMessageA(&message, nullptr, 0, 0) > 0) {
      if (message.message == WM_TIMER)
        break;
      if (message.message != MSGQUE_INDICATOR || message.hwnd != display_)
        continue;
      MsgQueRecord record;
      while (VjdVjdbgRemoveMsg(h, &record))
        records.push_back(record);
    }
    KillTimer(display_, 1);
    return records;
  }

  HWND display_ = nullptr;
};

} // namespace

TEST_F(Capture, PostedAndSentMessagesArriveInOrder) {
  Source source;
  ASSERT_NE(source.pid(), 0u);
  int h = open_for(source.pid());
  source.run("post main 0x400 1 2\nsend child 0x401 3 4\npost other 0x402 0xFFFFFFFF 5");
  std::vector<MsgQueRecord> records = drain(h, 3);
  ASSERT_EQ(records.size(), 3u);

  const MsgQueRecord &posted = records[0];
  EXPECT_NE(msgque_word(posted, MSGQUE_KIND), 0u);
  EXPECT_EQ(msgque_word(posted, 4), source.window("main"));
  EXPECT_EQ(msgque_word(posted, 8), 0x400u);
  EXPECT_EQ(msgque_word(posted, 12), 1u);
  EXPECT_EQ(msgque_word(posted, 16), 2u);
  EXPECT_EQ(msgque_word(posted, MSGQUE_DEC1), source.pid());

  const MsgQueRecord &sent = records[1];
  EXPECT_EQ(msgque_word(sent, MSGQUE_KIND), 0u);
  EXPECT_EQ(msgque_word(sent, 36), 4u); // lParam
  EXPECT_EQ(msgque_word(sent, 40), 3u); // wParam
  EXPECT_EQ(msgque_word(sent, 44), 0x401u);
  EXPECT_EQ(msgque_word(sent, 48), source.window("child"));
  EXPECT_EQ(msgque_word(sent, MSGQUE_SENT_HEX), 7u); // msgsource answers wParam + lParam

  EXPECT_EQ(msgque_word(records[2], 4), source.window("other"));
  EXPECT_EQ(msgque_word(records[2], 12), 0xFFFFFFFFu);

  MsgQueRecord none;
  EXPECT_EQ(VjdVjdbgRemoveMsg(h, &none), 0);
  VjdVjdbgMsgClose(h);
}

TEST_F(Capture, ClassFlagsAndSuspendSelectWhatIsRecorded) {
  Source source;
  int h = open_for(source.pid());
  VjdVjdbgSetMonitorPostMsg(h, 0);
  source.run("post main 0x410 0 0\nsend main 0x411 0 0");
  std::vector<MsgQueRecord> records = drain(h, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(msgque_word(records[0], MSGQUE_KIND), 0u);
  EXPECT_EQ(msgque_word(records[0], 44), 0x411u);

  VjdVjdbgSetMonitorPostMsg(h, 1);
  EXPECT_NE(VjdVjdbgSetMonitorMsg(h, 0), 0);
  source.run("post main 0x412 0 0\nsend main 0x413 0 0");
  MsgQueRecord record;
  EXPECT_EQ(VjdVjdbgRemoveMsg(h, &record), 0);

  EXPECT_NE(VjdVjdbgSetMonitorMsg(h, 1), 0);
  source.run("post main 0x414 0 0");
  records = drain(h, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(msgque_word(records[0], 8), 0x414u);

  VjdVjdbgMsgClose(h);
  source.run("post main 0x415 0 0\nsend main 0x416 0 0");
  EXPECT_EQ(VjdVjdbgRemoveMsg(h, &record), 0);
  EXPECT_EQ(VjdVjdbgMsgClose(h), 0); // the second close finds nothing
}

TEST_F(Capture, MessagesOfOtherProcessesAreNotRecorded) {
  Source watched, other;
  int h = open_for(watched.pid());
  other.run("post main 0x420 0 0\nsend main 0x421 0 0");
  watched.run("post main 0x422 0 0");
  std::vector<MsgQueRecord> records = drain(h, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(msgque_word(records[0], 8), 0x422u);
  MsgQueRecord record;
  EXPECT_EQ(VjdVjdbgRemoveMsg(h, &record), 0);
  VjdVjdbgMsgClose(h);
}

// This process sends to msgsource's main window while msgsource waits for a
// posted message: the send is recorded as sent to the program, not from it,
// handled by the window's thread.
TEST_F(Capture, AMessageAnotherProcessSendsIsSentToTheProgram) {
  Source source;
  int h = open_for(source.pid());
  HWND main = reinterpret_cast<HWND>(static_cast<uintptr_t>(source.window("main")));
  auto sendThenPost = [&](UINT message) {
    LRESULT answer = 0;
    std::thread sender([&] {
      answer = SendMessageA(main, message, 5, 6);
      PostMessageA(main, message + 1, 0, 0);
    });
    source.run("wait");
    sender.join();
    return answer;
  };
  EXPECT_EQ(sendThenPost(0x430), 11);
  std::vector<MsgQueRecord> records = drain(h, 2);
  ASSERT_EQ(records.size(), 2u);
  const MsgQueRecord &sent = records[0];
  EXPECT_EQ(msgque_word(sent, MSGQUE_KIND), 0u);
  EXPECT_EQ(msgque_word(sent, 36), 6u);
  EXPECT_EQ(msgque_word(sent, 40), 5u);
  EXPECT_EQ(msgque_word(sent, 44), 0x430u);
  EXPECT_EQ(msgque_word(sent, 48), source.window("main"));
  EXPECT_EQ(msgque_word(sent, MSGQUE_SENT_HEX), 11u);
  EXPECT_EQ(msgque_word(sent, MSGQUE_SENT_DEC1), source.pid());
  EXPECT_EQ(msgque_word(sent, MSGQUE_DEC1), source.pid());
  EXPECT_EQ(msgque_word(sent, MSGQUE_DEC2), source.thread("main"));
  EXPECT_EQ(msgque_word(sent, MSGQUE_FLAG1), 1u); // to the program
  EXPECT_EQ(msgque_word(sent, MSGQUE_FLAG2), 0u); // not from it
  EXPECT_NE(msgque_word(records[1], MSGQUE_KIND), 0u);
  EXPECT_EQ(msgque_word(records[1], 8), 0x431u);

  // Messages from the program alone: neither is one.
  VjdVjdbgSetMonitorMsgToApp(h, 0);
  EXPECT_EQ(sendThenPost(0x432), 11);
  MsgQueRecord record;
  EXPECT_EQ(VjdVjdbgRemoveMsg(h, &record), 0);
  VjdVjdbgMsgClose(h);
}

TEST_F(Capture, HundredThousandMessagesWithoutLossOrDuplicate) {
  Source source;
  int h = open_for(source.pid());
  VjdVjdbgSetMonitorSendMsg(h, 0);
  source.run("flood 100000 0x430");
  std::vector<MsgQueRecord> records = drain(h, 100000);
  ASSERT_EQ(records.size(), 100000u);
  for (uint32_t i = 0; i < records.size(); ++i)
    ASSERT_EQ(msgque_word(records[i], 12), i);
  EXPECT_EQ(OrxCaptureDropped(h), 0u);
  VjdVjdbgMsgClose(h);
}

TEST_F(Capture, FullQueueDropsAndNeverBlocksTheSource) {
  Source source;
  int h = open_for(source.pid());
  // No indicator is taken while the source runs: the ring fills up.
  source.run("flood 140000 0x440");
  uint64_t dropped = OrxCaptureDropped(h);
  EXPECT_GT(dropped, 0u);
  std::vector<MsgQueRecord> records;
  MsgQueRecord record;
  while (VjdVjdbgRemoveMsg(h, &record))
    records.push_back(record);
  EXPECT_EQ(records.size() + dropped, 140000u);
  for (uint32_t i = 0; i < records.size(); ++i)
    ASSERT_EQ(msgque_word(records[i], 12), i);
  VjdVjdbgMsgClose(h);
}

// A segment of another layout under the table's name. The table is mapped once a process:
// this runs in a process of its own, under a namespace of its own.
void initializeOverJunk() {
  std::string space = ownNamespace("qmq-junk");
  setenv("ORX_OBJECT_NAMESPACE", space.c_str(), 1);
  std::string name = "/dev/shm/orx-" + std::to_string(getuid()) + "-" + space + "-msgcapture";
  {
    std::ofstream junk(name, std::ios::binary);
    junk << std::string(4096, 'x');
  }
  int handle = VjdVjdbgInitialize();
  std::remove(name.c_str());
  std::_Exit(handle == -1 ? 0 : 1);
}

TEST_F(Capture, InitializeFailsWhenTheTableCannotBeMade) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(initializeOverJunk(), ::testing::ExitedWithCode(0), "");
}

TEST(SpyWriteit, WritesOneLine) {
  ::testing::internal::CaptureStderr();
  VjdSpyWriteit("VJDebugRegisterPID - routine entered");
  VjdSpyWriteit(std::string(300, 'a').c_str());
  std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "VJDebugRegisterPID - routine entered\n" + std::string(255, 'a') + "\n");
}
