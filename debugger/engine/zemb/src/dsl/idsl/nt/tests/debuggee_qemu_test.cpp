// Starts of real i386 debuggees under qemu-i386: a start without debugging,
// a program in a folder whose name holds a blank, and the end of the
// services while a debuggee is held or runs.
#include "debuggee_test_support.hpp"

#include "nt/debug_event_items.hpp"
#include "nt/nt_debug_thread.hpp"

#include <gtest/gtest.h>
#include <win32/environment.h>
#include <win32/process.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using win32::script::LogEntry;

fs::path debuggee(const std::string &name) {
  return fs::path(std::getenv("ORX_BIN_DIR")) / "debuggees" / name;
}

// A file that can't be opened gives an empty string, so callers can poll for a console file that
// doesn't exist yet or read the entry of a process that has just ended.
std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Children of this process that run qemu-i386.
std::vector<pid_t> qemu_children() {
  std::vector<pid_t> found;
  for (const auto &entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    // Names in /proc that aren't all digits belong to no process.
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::string stat = read_file(entry.path() / "stat");
    // The line reads like "812 (qemu-i386) S 640 ...". The search is for the last parenthesis
    // because a program's name may hold one itself; two characters further on come the state "S"
    // and the parent 640.
    size_t close = stat.rfind(')');
    if (close == std::string::npos || stat.find("(qemu-i386)") == std::string::npos)
      continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    // Matching the parent keeps out emulators that other processes started. A child that has ended
    // but hasn't been waited for still has its entry, so it counts too.
    if (parent == getpid())
      found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

class Qemu_Start : public ::testing::Test {
protected:
  void SetUp() override {
    // The folder is named after the running test, so no two tests of this fixture share a console
    // file.
    folder_ = fs::path(std::getenv("ORX_TEST_TMPDIR")) /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder_);
    console_ = folder_ / "console.txt";
    SetEnvironmentVariableA("ORX_CONSOLE_FILE", console_.c_str());
  }
  void TearDown() override { SetEnvironmentVariableA("ORX_CONSOLE_FILE", nullptr); }

  // Runs the started debuggee to its end, letting every event go; answers
  // the exit code.
  static uint32_t run_to_exit(Scripted_Services &s) {
    // Items that aren't debug events, and the creation of a process or thread, are executed so
    // that the services learn of them. Any other debug event is dropped unexecuted, and the
    // debuggee is released through its named event instead.
    for (;;) {
      std::unique_ptr<Queue_Work_Item> item = s.queue().take();
      auto *event = dynamic_cast<Debug_Event_Item *>(item.get());
      if (event == nullptr || dynamic_cast<Create_Process_Item *>(event) != nullptr ||
          dynamic_cast<Create_Thread_Item *>(event) != nullptr) {
        item->execute();
        continue;
      }
      if (auto *exit = dynamic_cast<Exit_Process_Item *>(event)) {
        uint32_t code = exit->exit_code();
        item->execute();
        return code;
      }
      signal_go(event->process_id());
    }
  }

  fs::path folder_;
  fs::path console_;
};

TEST_F(Qemu_Start, ModeThreeRunsTheProgramWithoutDebuggingIt) {
  // No program is known to the image loader here, as the set is empty.
  Scripted_Services s(true, {});
  // Only opens the call log.
  win32::script::install(win32::script::Script{"NOTHING.EXE"});
  s.os().start(4, IString(debuggee("dbg_basic.exe").string()), IString("x"), 0, 3);
  // A start in mode 3 makes no debug thread and leaves the start mode reading 0.
  EXPECT_TRUE(logged("CreateThread").empty());
  EXPECT_EQ(s.os().debug_threads().count(), 0u);
  EXPECT_EQ(s.os().start_mode(), 0);
  std::vector<LogEntry> creates = logged("CreateProcessA");
  ASSERT_EQ(creates.size(), 1u);
  // In Win32 terms this is CREATE_NEW_CONSOLE alone: neither DEBUG_PROCESS (1) nor
  // DEBUG_ONLY_THIS_PROCESS (2) is set.
  EXPECT_EQ(creates[0].argument("flags"), "0x10");
  EXPECT_EQ(creates[0].argument("command_line"), debuggee("dbg_basic.exe").string() + " x");
  EXPECT_EQ(creates[0].result, 1u);
  // The program runs to its end on its own.
  for (;;) {
    // No event tells of the program's progress, so its output is polled. The other texts are
    // checked as soon as the total shows, which needs the program to write them before it.
    std::string text = read_file(console_);
    if (text.find("total 45") != std::string::npos) {
      EXPECT_NE(text.find("argument 1: [x]"), std::string::npos) << text;
      // The engine's own environment, without the debugging marker.
      EXPECT_NE(text.find("VRQ4ZOLT=(unset)"), std::string::npos) << text;
      break;
    }
    std::this_thread::yield();
  }
  EXPECT_TRUE(s.listener().calls.empty());
  EXPECT_EQ(s.queue().posted(), 0u);
}

TEST_F(Qemu_Start, AProgramInAFolderWithABlankStartsItself) {
  // Unquoted, the line "<folder>/a b/dbg_basic.exe c exit=5" could be cut at its first blank and
  // name "<folder>/a", which is why a different program is put there below.
  fs::path spaced = folder_ / "a b";
  fs::create_directories(spaced);
  fs::copy_file(debuggee("dbg_basic.exe"), spaced / "dbg_basic.exe");
  fs::copy_file(debuggee("dbg_basic"), spaced / "dbg_basic");
  // What an unquoted command line would start instead.
  fs::copy_file(debuggee("dbg_fault.exe"), folder_ / "a.exe");
  fs::copy_file(debuggee("dbg_fault"), folder_ / "a");
  std::string program = (spaced / "dbg_basic.exe").string();
  Scripted_Services s(true, {program});
  win32::script::install(win32::script::Script{"NOTHING.EXE"});
  s.os().start(6, IString(program), IString("c exit=5"), 0, 1);
  // The debuggee gets "exit=5" as an argument, so code 5 shows that the right program ran and that
  // its arguments arrived whole.
  EXPECT_EQ(run_to_exit(s), 5u);
  std::vector<LogEntry> creates = logged("CreateProcessA");
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].argument("command_line"), "\"" + program + "\" c exit=5");
  std::string text = read_file(console_);
  EXPECT_NE(text.find("argument 1: [c]"), std::string::npos) << text;
  EXPECT_NE(text.find("VRQ4ZOLT=on"), std::string::npos) << text;
  EXPECT_NE(text.find("total 45"), std::string::npos) << text;
  // The marker reached the debuggee, as its output shows, yet must not stay in the environment of
  // this process.
  EXPECT_EQ(std::getenv("VRQ4ZOLT"), nullptr);
  ASSERT_FALSE(s.listener().calls.empty());
  // The 6 is the cookie given to start, handed back to the listener.
  EXPECT_EQ(s.listener().calls.front().text, "started 6");
  EXPECT_EQ(s.listener().calls.back().text, "removed 1");
}

TEST_F(Qemu_Start, EndingTheServicesEndsTheDebuggeeAndJoinsItsThreads) {
  for (bool held : {true, false}) {
    SCOPED_TRACE(held ? "held in an event" : "running");
    // Taken before the services exist, so that any thread they add counts as foreign in the wait
    // at the end.
    std::set<std::string> tasks = task_ids();
    std::string program = debuggee("dbg_loop.exe").string();
    auto s = std::make_unique<Scripted_Services>(true, std::set<std::string>{program});
    s->os().start(8, IString(program), IString(), 0, 1);
    // The items come in a fixed order: the start's own, the creation of the process, then the
    // first breakpoint. The last one is taken but never executed, so the debuggee stays held in it
    // until it is signalled.
    s->queue().take()->execute();
    std::unique_ptr<Queue_Work_Item> created = s->queue().take();
    ASSERT_NE(dynamic_cast<Create_Process_Item *>(created.get()), nullptr);
    created->execute();
    std::unique_ptr<Queue_Work_Item> first_stop = s->queue().take();
    auto *stop = dynamic_cast<Breakpoint_Item *>(first_stop.get());
    ASSERT_NE(stop, nullptr);
    ASSERT_EQ(qemu_children().size(), 1u);
    if (!held)
      signal_go(stop->process_id());
    // The breakpoint item is still owned by this scope and is destroyed after the services.
    s.reset();
    // An emulator that was killed but not waited for would still be listed, so an empty list shows
    // that it was reaped as well.
    EXPECT_TRUE(qemu_children().empty());
    // A joined thread can stay listed in /proc for a moment, hence a wait and not a single check.
    wait_until_threads_within(tasks);
  }
}

} // namespace
