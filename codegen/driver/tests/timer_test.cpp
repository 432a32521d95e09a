// Phase timing on the driven clock, and the trace during inlining.
#include "cgtest/support.h"

#include "driver/timer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Binary mode keeps the CR LF line ends that the trace is compared with. A file that cannot be
// opened gives an empty string, which is why the expected text is checked for emptiness before it
// is used.
std::string timer_read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The timer writes timer.dmp and trace.dmp to the current directory, so each test first moves to
// its own.
class TimerTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = cgtest::temp_dir() + "/timer";
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::chdir(dir.c_str()), 0);
  }
  std::string dir;
};

TEST_F(TimerTest, ReportMatchesTheExpectedFile) {
  // From here the clock moves only by OrxClockAdvance, which makes the times exact; it has to be
  // handed back with FALSE at the end.
  OrxClockDrive(TRUE);
  PhaseTimer t;
  timer_construct(&t);
  t.timing_on = true;
  timer_setup(&t);
  // The steps inside PHASE_MAIN add up to 1000, so 100 is a share of 10%. Of these, 500 pass
  // within PHASE_TRANSLATE, 150 of them in two separate runs of PHASE_TRAVERSE_TREES.
  timer_phase_begin(&t, PHASE_MAIN);
  OrxClockAdvance(300);
  timer_phase_begin(&t, PHASE_INITIALIZATION);
  OrxClockAdvance(100);
  timer_phase_end(&t, PHASE_INITIALIZATION);
  timer_phase_begin(&t, PHASE_TRANSLATE);
  timer_phase_begin(&t, PHASE_BUILD_PROCEDURE);
  OrxClockAdvance(250);
  timer_phase_end(&t, PHASE_BUILD_PROCEDURE);
  timer_phase_begin(&t, PHASE_TRAVERSE_TREES);
  OrxClockAdvance(100);
  timer_phase_end(&t, PHASE_TRAVERSE_TREES);
  timer_phase_begin(&t, PHASE_TRAVERSE_TREES);
  OrxClockAdvance(50);
  timer_phase_end(&t, PHASE_TRAVERSE_TREES);
  OrxClockAdvance(100);
  timer_phase_end(&t, PHASE_TRANSLATE);
  timer_phase_begin(&t, PHASE_TERMINATION);
  OrxClockAdvance(100);
  timer_phase_end(&t, PHASE_TERMINATION);
  timer_phase_end(&t, PHASE_MAIN);
  timer_report(&t);
  timer_destroy(&t);
  OrxClockDrive(FALSE);
  std::string expected = timer_read_file(std::string(std::getenv("ORX_SOURCE_DIR")) +
                                         "/codegen/driver/tests/data/timer_expected.dmp");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(timer_read_file(dir + "/timer.dmp"), expected);
}

TEST_F(TimerTest, ZeroMainTotalPrintsZeroShares) {
  PhaseTimer t;
  timer_construct(&t);
  t.timing_on = true;
  timer_setup(&t);
  // No phase has run, so the main total is 0 and a plain division for the shares would print
  // "nan".
  timer_report(&t);
  timer_destroy(&t);
  std::string report = timer_read_file(dir + "/timer.dmp");
  EXPECT_NE(report.find("  0.0s                      0.0%"), std::string::npos) << report;
  EXPECT_EQ(report.find("nan"), std::string::npos);
}

TEST_F(TimerTest, InliningCountsOptimizerPhasesWithoutTiming) {
  OrxClockDrive(TRUE);
  PhaseTimer t;
  timer_construct(&t);
  t.timing_on = t.tracing_on = true;
  timer_setup(&t);
  // While this is set, an optimizer phase is counted but gets no time: its total stays 0 although
  // the clock moves on by 40. PHASE_INLINING still receives its 10.
  t.inside_inlining = true;
  timer_phase_begin(&t, PHASE_OPTIMIZER);
  OrxClockAdvance(40);
  timer_phase_end(&t, PHASE_OPTIMIZER);
  timer_phase_begin(&t, PHASE_INLINING); // not an optimizer phase: timed
  OrxClockAdvance(10);
  timer_phase_end(&t, PHASE_INLINING);
  t.inside_inlining = false;
  EXPECT_EQ(t.count[PHASE_OPTIMIZER], 1);
  EXPECT_EQ(t.total[PHASE_OPTIMIZER], 0.0);
  EXPECT_EQ(t.total[PHASE_INLINING], 10.0);
  timer_destroy(&t);
  OrxClockDrive(FALSE);
  // The trace has one line for each of the two phases, ended by CR LF, and marks both with
  // "(Inlining)" because the flag was set while they ran.
  EXPECT_EQ(timer_read_file(dir + "/trace.dmp"), "  Optimizer           (Inlining)        1\r\n"
                                                 "    Inlining          (Inlining)        1\r\n");
}

} // namespace
