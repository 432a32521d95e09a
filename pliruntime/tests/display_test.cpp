// DISPLAY, REPLY, DELAY and the event-handler table; the program's end with
// fetched libraries.
#include "orxws20.h"
#include "pli_child.h"
#include "pli_test_support.h"
#include "win32/sync.h"
#include "win32/time.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using plitest::pliRunPath;
using plitest::runChild;

const std::vector<std::string> kStd = {"ORX.DISPLAY=STD"};

TEST(Display, ALongMessageIsCutTo126Characters) {
  const auto r = runChild({pliRunPath(), "display", std::string(200, 'x')}, kStd);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(126, 'x') + "\n");
}

TEST(Display, ReplyFillsTheTarget) {
  auto r = runChild({pliRunPath(), "reply", "NAME?", "10"}, {"ORX.DISPLAY=std"}, "abc\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "NAME?\n[abc       ]\n");
  // At most 72 characters of a longer line.
  r = runChild({pliRunPath(), "reply", "Q", "100"}, kStd, std::string(80, 'y') + "\n");
  EXPECT_EQ(r.out, "Q\n[" + std::string(72, 'y') + std::string(28, ' ') + "]\n");
}

TEST(Display, ReplyToAnEmptyMessageRaisesError14) {
  plitest::PliTestFrame frame;
  int16_t oncode = 0;
  frame.on(PLI_ERROR, [&] {
    oncode = ORXPEOCD();
    frame.goTo(1);
  });
  char target[10];
  const PLI_DESCRIPTOR message = plitest::stringDesc(PLI_FORM_CHAR, 0);
  const PLI_DESCRIPTOR reply = plitest::stringDesc(PLI_FORM_CHAR, 10);
  EXPECT_EQ(frame.run([&] { ORXPJDSA("", &message, target, &reply); }), 1);
  EXPECT_EQ(oncode, 14);
}

TEST(Display, VaryingTargetsGetTheirLength) {
  // In process, with the reply read from a pipe as standard input.
  ::setenv("ORX.DISPLAY", "STD", 1);
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  (void)!::write(in[1], "hello\n", 6);
  ::close(in[1]);
  const int saved_in = ::dup(0);
  ::dup2(in[0], 0);
  ::close(in[0]);
  uint8_t target[2 + 20] = {};
  const PLI_DESCRIPTOR message = plitest::stringDesc(PLI_FORM_CHAR, 1);
  const PLI_DESCRIPTOR reply =
      plitest::stringDesc(PLI_FORM_CHAR_VARYING, 20, PLI_STR_BIG_ENDIAN_PREFIX);
  ORXPJDSA("?", &message, target, &reply);
  std::clearerr(stdin);
  ::dup2(saved_in, 0);
  ::close(saved_in);
  EXPECT_EQ(target[0], 0);
  EXPECT_EQ(target[1], 5);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(target + 2), 5), "hello");
}

TEST(Display, ConsoleWritesToTheTerminalAndNotToStandardOutput) {
  const auto r =
      runChild({pliRunPath(), "display", "TO THE OPERATOR"}, {"ORX.DISPLAY=CON"}, "", true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // The terminal's output processing may add its own CR before the LF.
  EXPECT_NE(r.terminal.find("TO THE OPERATOR\r"), std::string::npos) << r.terminal;
}

TEST(Display, OtherLengthsOfTheVariableWriteNothing) {
  const auto r = runChild({pliRunPath(), "display", "GONE"}, {"ORX.DISPLAY=NOWHERE"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST(Delay, WaitsOnTheDrivenClockAndAtMost23Hours59Minutes) {
  OrxClockDrive(TRUE);
  OrxClockSleepAdvances(TRUE);
  const DWORD start = GetTickCount();
  ORXPJDLY(0);
  ORXPJDLY(-5);
  EXPECT_EQ(GetTickCount() - start, 0u);
  ORXPJDLY(10);
  EXPECT_EQ(GetTickCount() - start, 10u);
  ORXPJDLY(1000000000);
  EXPECT_EQ(GetTickCount() - start, 10u + 86340000u);
  OrxClockSleepAdvances(FALSE);
  OrxClockDrive(FALSE);
}

int g_calls = 0;
PLI_EVENT_BLOCK *g_block = nullptr;
void displayHandler(PLI_EVENT_BLOCK *block, void *, void **) {
  ++g_calls;
  g_block = block;
  auto *data = static_cast<PLI_DISPLAY_EVENT *>(block->data);
  if (block->event == 4) {
    std::memcpy(data->reply, "ok", 2);
    block->reply_length = 2;
  }
}

TEST(Events, TableSlotsAndTheDisplayEvent) {
  void *handler = nullptr;
  EXPECT_STREQ(static_cast<const char *>(ORXPEVHQ(3, &handler)), "display");
  EXPECT_EQ(handler, ORXPEVHQ(3, nullptr));
  EXPECT_EQ(ORXPEVHQ(0, nullptr), nullptr);
  EXPECT_EQ(ORXPEVHQ(32, &handler), nullptr);
  EXPECT_EQ(ORXPEVHQ(-1, nullptr), nullptr);
  ORXPEVHR(9, reinterpret_cast<void *>(&displayHandler));
  EXPECT_EQ(ORXPEVHQ(9, nullptr), nullptr);

  // No handler yet: nothing is called and the reply length is 0.
  const PLI_DESCRIPTOR message = plitest::stringDesc(PLI_FORM_CHAR, 5);
  int32_t status = -1;
  ORXPEDSA("HELLO", &message, nullptr, nullptr, &status);
  EXPECT_EQ(status, 0);
  PLI_EVENT_BLOCK outside{};
  outside.event = 40;
  ORXPEVHC(&outside, nullptr);

  ORXPEVHR(3, reinterpret_cast<void *>(&displayHandler));
  ORXPEVHR(4, reinterpret_cast<void *>(&displayHandler));
  ORXPEDSA("HELLO", &message, nullptr, nullptr, &status);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(status, 0);
  char target[8];
  const PLI_DESCRIPTOR reply = plitest::stringDesc(PLI_FORM_CHAR, 8);
  ORXPEDSA("HELLO", &message, target, &reply, &status);
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(std::string(target, 8), "ok      ");
  ORXPEVHR(3, const_cast<char *>("display"));
  ORXPEVHR(4, const_cast<char *>("displayr"));
}

// STOP after PLIRETC(3) with two libraries fetched: the return code reaches
// the exit seam and the exit status, and each library is unloaded once.
TEST(ProgramEnd, StopReleasesFetchedLibraries) {
  const auto r = runChild({pliRunPath(), "fetch-stop"}, kStd);
  EXPECT_EQ(r.status, 1003 & 0xFF);
  EXPECT_EQ(r.out, "fetched 1 3\nFETCHLIB2 unloaded\nFETCHLIB1 unloaded\nexit seam 1003\n");
}

// ZERODIVIDE in a fetched procedure reaches main's ON-unit, whose GO TO leaves
// the procedure; RELEASE unloads the library at once; a later ZERODIVIDE in
// main reaches the same ON-unit; the normal end gives return code 0.
TEST(ProgramEnd, ConditionsAcrossAFetchedProcedure) {
  const auto r = runChild({pliRunPath(), "fetch-condition"}, kStd);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "label 4\nFETCHLIB3 unloaded\nreleased\nlabel 4\nMAIN conversion unit\n"
                   "oncode 320\noncode 320\nexit seam 0\n");
}

} // namespace
