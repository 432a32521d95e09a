// The end of a program: unhandled conditions, STOP and the normal end.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace plitest;

namespace {

// A process status keeps just the low byte of an exit code, so 2005 would arrive as 213. Writing
// the full number to descriptor 2, whose output the death tests match, lets them check all of it.
void report_exit(int32_t code) {
  char text[64];
  int n = std::snprintf(text, sizeof text, "exit seam %d\n", code);
  if (::write(2, text, static_cast<size_t>(n)) < 0)
    return;
}

// The return code 5 set before the condition is added to the 2000 of an unhandled condition, which
// gives the 2005 the test expects.
void unhandled_zerodivide() {
  setExitSeam(report_exit);
  PliTestFrame frame("MAINPROC");
  ORXPBRCS(5);
  frame.run([] { ORXPERZD(); });
}

TEST(TerminationDeathTest, UnhandledZeroDivideEndsWith2005) {
  EXPECT_EXIT(unhandled_zerodivide(), ::testing::ExitedWithCode(2005 & 0xFF),
              "ORX0301I The ZERODIVIDE condition was raised. ONCODE=0320\n"
              ".*At offset \\+\\?\\?\\?\\?\\?\\?\\?\\? in procedure MAINPROC.*"
              "exit seam 2005");
}

void stop_after_retcode() {
  setExitSeam(report_exit);
  PliTestFrame frame("MAINPROC");
  ORXPBRCS(5);
  frame.run([] { ORXPESTP(); });
}

TEST(TerminationDeathTest, StopEndsWith1005) {
  EXPECT_EXIT(stop_after_retcode(), ::testing::ExitedWithCode(1005 & 0xFF), "exit seam 1005");
}

// The FINISH unit returns normally and the program still ends. No return code is set here, so the
// exit code is the bare 1000.
void finish_unit_then_stop() {
  setExitSeam(report_exit);
  PliTestFrame frame("MAINPROC");
  frame.on(PLI_FINISH, [] { ::write(2, "finish unit\n", 12); });
  frame.run([] { ORXPEXIT(); });
}

TEST(TerminationDeathTest, ExitRunsFinishUnitsFirst) {
  EXPECT_EXIT(finish_unit_then_stop(), ::testing::ExitedWithCode(1000 & 0xFF),
              "finish unit\nexit seam 1000");
}

void unhandled_without_frames() {
  setExitSeam(report_exit);
  ORXPERSI();
}

TEST(TerminationDeathTest, ConditionWithoutAnyFrameEndsTheProgram) {
  EXPECT_EXIT(unhandled_without_frames(), ::testing::ExitedWithCode(2000 & 0xFF),
              "ORX0342I.*exit seam 2000");
}

TEST(Termination, NormalEndWithoutFinishUnitReturns) {
  PliTestFrame frame("MAINPROC");
  int32_t result = -1;
  EXPECT_EQ(frame.run([&] { result = ORXPEFSH(); }), 0);
  EXPECT_EQ(result, 0);
  ORXPBRCS(7);
  EXPECT_EQ(ORXPBRCG(), 7);
  // After the save, one read hands out the saved 7 ahead of the newer 9, and the read after it
  // gives 9.
  pliSaveReturnCode();
  ORXPBRCS(9);
  EXPECT_EQ(ORXPBRCG(), 7);
  EXPECT_EQ(ORXPBRCG(), 9);
  // This test runs in the test process itself, so the return code is put back to 0 for whatever
  // runs next.
  ORXPBRCS(0);
}

} // namespace
