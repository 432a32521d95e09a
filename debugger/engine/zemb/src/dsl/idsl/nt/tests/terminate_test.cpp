// Ending a debuggee: kill, terminate and the removal of its process.
#include "debuggee_test_support.hpp"

#include "cul/cul_exception.hpp"
#include "nt/debug_event_items.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

#include <gtest/gtest.h>
#include <win32/process.h>

#include <algorithm>

namespace {

using win32::script::Call;
using win32::script::LogEntry;

constexpr DWORD main_tid = 301;
constexpr DWORD second_tid = 302;

// PROG.EXE with a second thread, held at a breakpoint; answers its process.
NT_Process *held_at_breakpoint(Scripted_Services &s) {
  win32::script::Script script;
  script.program = "PROG.EXE";
  script.threads = {{main_tid}, {second_tid}};
  win32::script::Event thread;
  thread.event.dwDebugEventCode = CREATE_THREAD_DEBUG_EVENT;
  thread.event.dwThreadId = second_tid;
  win32::script::Event breakpoint;
  breakpoint.event.dwDebugEventCode = EXCEPTION_DEBUG_EVENT;
  breakpoint.event.dwThreadId = main_tid;
  breakpoint.event.u.Exception.ExceptionRecord.ExceptionCode = EXCEPTION_BREAKPOINT;
  script.events = {thread, breakpoint};
  win32::script::install(script);
  s.os().start(2, IString("PROG.EXE"), IString(), 0, 1);
  s.queue().take()->execute();
  std::unique_ptr<Queue_Work_Item> created = s.queue().take();
  uint32_t pid = dynamic_cast<Debug_Event_Item &>(*created).process_id();
  created->execute();
  s.queue().take()->execute();
  std::unique_ptr<Queue_Work_Item> stop = s.queue().take();
  EXPECT_NE(dynamic_cast<Breakpoint_Item *>(stop.get()), nullptr);
  return s.os().find_process(pid);
}

size_t index_of(const std::vector<LogEntry> &log, const std::string &call, size_t from = 0) {
  for (size_t i = from; i < log.size(); ++i)
    if (log[i].call == call)
      return i;
  return log.size();
}

TEST(Kill, WithoutAProcessAnswers1) {
  Scripted_Services s;
  win32::script::install(win32::script::Script{});
  EXPECT_EQ(s.os().kill(nullptr), 1);
  EXPECT_TRUE(logged("TerminateProcess").empty());
}

TEST(Kill, ThawsTerminatesWithCode2AndLetsTheExitEventsCome) {
  Scripted_Services s;
  NT_Process *process = held_at_breakpoint(s);
  ASSERT_NE(process, nullptr);
  uint32_t pid = process->process_id();
  ASSERT_EQ(process->thread_by_id(second_tid)->freeze(), 0);
  size_t log_start = win32::script::log().size();

  EXPECT_EQ(s.os().kill(process), 0);
  EXPECT_EQ(process->is_terminated(), 1u);
  EXPECT_EQ(process->thread_by_id(second_tid)->is_thawed(), 1);
  // The exit events follow the continue; the exit process removes the
  // process with reason 2.
  std::unique_ptr<Queue_Work_Item> item;
  for (;;) {
    item = s.queue().take();
    if (dynamic_cast<Exit_Process_Item *>(item.get()) != nullptr)
      break;
    EXPECT_NE(dynamic_cast<Exit_Thread_Item *>(item.get()), nullptr);
    signal_go(pid);
  }
  EXPECT_EQ(static_cast<Exit_Process_Item &>(*item).exit_code(), 2u);
  item->execute();
  EXPECT_EQ(s.os().find_process(pid), nullptr);
  ASSERT_FALSE(s.listener().calls.empty());
  EXPECT_EQ(s.listener().calls.back().text, "removed 2");

  std::vector<LogEntry> log = win32::script::log();
  log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log_start));
  size_t resumed = index_of(log, "ResumeThread");
  size_t terminated = index_of(log, "TerminateProcess");
  size_t continued = index_of(log, "ContinueDebugEvent", terminated);
  ASSERT_LT(resumed, log.size());
  EXPECT_EQ(log[resumed].argument("tid"), std::to_string(second_tid));
  ASSERT_LT(terminated, log.size());
  EXPECT_LT(resumed, terminated);
  EXPECT_EQ(log[terminated].argument("code"), "0x2");
  EXPECT_EQ(log[terminated].argument("pid"), std::to_string(pid));
  EXPECT_LT(continued, log.size());
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const LogEntry &e) { return e.call == "ResumeThread"; }),
            1);
}

TEST(Terminate, AProcessTheServicesDoNotHoldThrows) {
  Scripted_Services s;
  Scripted_Services other;
  CREATE_PROCESS_DEBUG_INFO details{};
  NT_Process *stranger = other.os().create_process(4301, 0, 1, details, IString(), nullptr);
  for (Process *process : {static_cast<Process *>(stranger), static_cast<Process *>(nullptr)}) {
    try {
      s.os().terminate(process);
      ADD_FAILURE() << "nothing thrown";
    } catch (const CUL_Exception &e) {
      EXPECT_EQ(e.code(), 999);
      EXPECT_EQ(e.file(), "zemb/src/dsl/idsl/nt/idtos");
      EXPECT_EQ(e.line(), 479u);
    }
  }
  EXPECT_EQ(other.os().find_process(4301), stranger);
}

TEST(Terminate, ARefusedTerminationRemovesTheProcessAtOnce) {
  Scripted_Services s;
  NT_Process *process = held_at_breakpoint(s);
  ASSERT_NE(process, nullptr);
  uint32_t pid = process->process_id();
  size_t heard = s.listener().calls.size();
  win32::script::fail({Call::TerminateProcess, ERROR_ACCESS_DENIED});
  EXPECT_EQ(s.os().kill(process), 0);
  EXPECT_EQ(s.os().find_process(pid), nullptr);
  ASSERT_EQ(s.listener().calls.size(), heard + 1);
  EXPECT_EQ(s.listener().calls.back().text, "removed 2");
  std::vector<LogEntry> terminations = logged("TerminateProcess");
  ASSERT_EQ(terminations.size(), 1u);
  EXPECT_EQ(terminations[0].result, 0u);
}

TEST(Teardown, DestroyingTheServicesEndsTheDebuggeeAndJoinsItsThread) {
  for (bool held : {true, false}) {
    SCOPED_TRACE(held ? "held in an event" : "running");
    auto s = std::make_unique<Scripted_Services>();
    std::set<std::string> tasks = task_ids();
    NT_Process *process = held_at_breakpoint(*s);
    ASSERT_NE(process, nullptr);
    uint32_t pid = process->process_id();
    if (!held) {
      // The breakpoint is continued; the script has no further event.
      process->go();
      wait_for_log([&](const LogEntry &) { return logged("ContinueDebugEvent").size() == 3; });
    }
    size_t posted = s->queue().posted();
    s->destroy();
    // No thread of the start is left (a joined thread's last clean-up may
    // still be under way).
    wait_until_threads_within(tasks);
    std::vector<LogEntry> terminations = logged("TerminateProcess");
    ASSERT_EQ(terminations.size(), 1u);
    EXPECT_EQ(terminations[0].argument("pid"), std::to_string(pid));
    EXPECT_EQ(terminations[0].argument("code"), "0x2");
    // The thread posted nothing more while the debuggee went.
    EXPECT_EQ(s->queue().posted(), posted);
  }
}

} // namespace
