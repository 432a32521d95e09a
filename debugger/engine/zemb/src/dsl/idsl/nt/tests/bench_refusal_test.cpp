// The run-control benchmarks end with a message and a non-zero status when the debuggee they
// time is not there, instead of waiting for it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Result {
  int status = -1;
  std::string text; // standard error
};

// Runs COMMAND with a time limit; status 124 means it did not end in time.
Result run(const std::string &command) {
  Result r;
  const std::string full = "timeout 20 " + command + " 2>&1 >/dev/null";
  FILE *pipe = popen(full.c_str(), "r");
  if (pipe == nullptr)
    return r;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    r.text += buffer;
  const int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(Bench_Refusal, StepBenchWithoutItsProgram) {
  const Result r = run(std::string(DEBUG_STEP_BENCH) + " 10 /nonexistent/dbg_loop.exe");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.text.find("no program /nonexistent/dbg_loop.exe"), std::string::npos) << r.text;
}

#ifdef RUN_CONTROL_BENCH
TEST(Bench_Refusal, RunControlBenchWithoutItsDebuggees) {
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("bench_refusal_" + std::to_string(getpid()));
  std::filesystem::create_directories(empty);
  const Result r = run("env ORX_BIN_DIR=" + empty.string() + " " + RUN_CONTROL_BENCH);
  std::filesystem::remove_all(empty);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.text.find("no debuggee"), std::string::npos) << r.text;
}
#endif

} // namespace
