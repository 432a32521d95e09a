// The shared memory of a process that was killed (SIGKILL: nothing of it ran at its end): the
// named mapping it held, the table of named objects and the window core's segments of its
// namespace go with the next process of that namespace that starts and ends.
#include "process_child_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using kernel_test::child_variable;
using kernel_test::finish_child;
using kernel_test::start_child;

namespace {

// The /dev/shm files of namespace NS.
std::vector<std::string> segmentsOf(const std::string &ns) {
  const std::string prefix = "orx-" + std::to_string(::getuid()) + "-" + ns;
  std::vector<std::string> found;
  for (const auto &item : std::filesystem::directory_iterator("/dev/shm")) {
    const std::string name = item.path().filename().string();
    if (name == prefix || name.rfind(prefix + "-", 0) == 0)
      found.push_back(name);
  }
  return found;
}

HWND makeWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "OrxKilledSegments";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "OrxKilledSegments", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                         nullptr);
}

// Child role: a named mapping held and a window made; then the file ORX_CHILD_READY written,
// and the child waits to be killed.
TEST(ChildRole, HoldMemoryAndAWindowUntilKilled) {
  const char *ready = child_variable("ORX_CHILD_READY");
  if (ready == nullptr)
    return;
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096,
                                      "held-by-the-killed");
  ASSERT_NE(mapping, nullptr);
  ASSERT_NE(makeWindow(), nullptr);
  std::ofstream(ready) << "ready";
  for (;;)
    ::pause();
}

// Child role: a window made, and a normal end.
TEST(ChildRole, MakeAWindowAndEnd) {
  if (child_variable("ORX_CHILD_WINDOW") == nullptr)
    return;
  ASSERT_NE(makeWindow(), nullptr);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "after-the-killed");
  ASSERT_NE(event, nullptr);
  CloseHandle(event);
}

TEST(KilledProcess, ItsSegmentsGoWithTheNextProcessOfItsNamespace) {
  // A namespace of this test's own: only its children use it.
  const std::string ns =
      std::string(std::getenv("ORX_OBJECT_NAMESPACE")) + "-killed-" + std::to_string(::getpid());
  const std::string ready =
      std::filesystem::temp_directory_path() / ("orx-killed-ready-" + std::to_string(::getpid()));
  std::filesystem::remove(ready);
  PROCESS_INFORMATION killed = start_child(
      "ChildRole.HoldMemoryAndAWindowUntilKilled",
      {{"ORX_OBJECT_NAMESPACE", ns}, {"ORX_CHILD_READY", ready}, {"QT_QPA_PLATFORM", "offscreen"}});
  while (!std::filesystem::exists(ready)) {
    DWORD code = STILL_ACTIVE;
    ASSERT_TRUE(GetExitCodeProcess(killed.hProcess, &code) && code == STILL_ACTIVE)
        << "the child ended before it was ready";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::filesystem::remove(ready);
  ASSERT_EQ(::kill(static_cast<pid_t>(killed.dwProcessId), SIGKILL), 0);
  finish_child(killed);
  const std::vector<std::string> left = segmentsOf(ns);
  // The table, the mapping's memory and the window core's segments.
  EXPECT_GE(left.size(), 4u) << ::testing::PrintToString(left);

  PROCESS_INFORMATION next = start_child(
      "ChildRole.MakeAWindowAndEnd",
      {{"ORX_OBJECT_NAMESPACE", ns}, {"ORX_CHILD_WINDOW", "1"}, {"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_EQ(finish_child(next), 0u);
  EXPECT_TRUE(segmentsOf(ns).empty()) << ::testing::PrintToString(segmentsOf(ns));
}

} // namespace
