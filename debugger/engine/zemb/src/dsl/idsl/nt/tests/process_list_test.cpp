// The services' process list, judged against ps.
#include "debuggee_test_support.hpp"
#include "idsl/process_description.hpp"

#include <win32/debug.h>
#include <win32/process.h>

#include <gtest/gtest.h>
#include <test_processes.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The indices are those of the description's texts: 0 the process id, 1 the parent's id, 2 the
// name. The tests expect 3 and 4 to be empty here.
struct Row {
  std::string texts[Process_Description::text_count];
};

// The list as rows keyed by their first text; each description's owner is
// the services.
std::map<std::string, Row> process_list(NT_Debuggee_OS &os) {
  CUL_Pointer_List<Process_Description> list;
  EXPECT_EQ(&os.process_list(list), &list);
  std::map<std::string, Row> rows;
  for (uint32_t i = 0; i < list.count(); ++i) {
    // The pointer is adopted, so the description is deleted at the end of this pass while the list
    // still holds its address; nothing may go back to the list for it.
    std::unique_ptr<Process_Description> description(list.at(i));
    EXPECT_EQ(description->owner(), &os);
    Row row;
    for (uint32_t t = 0; t < Process_Description::text_count; ++t)
      row.texts[t] = description->text(t).str();
    // emplace refuses a key it already has, so a second description with the same id fails here
    // and the first row is kept.
    EXPECT_TRUE(rows.emplace(row.texts[0], row).second) << "listed twice: " << row.texts[0];
  }
  return rows;
}

using test_processes::Child;

TEST(ProcessList, EveryProcessPsShowsWithItsParentThenItsName) {
  Scripted_Services services;
  // Sleeps well past the three snapshots below, so a child with a known id, parent and name is
  // there in each of them.
  Child sleeper({"sleep", "30"});
  ASSERT_NE(sleeper.pid(), 0u);

  // The list is taken between two ps snapshots. A process that both show with the same parent was
  // there while the list was made, so the list must hold it; the others prove nothing and are
  // skipped.
  const auto before = test_processes::ps_parents();
  const auto rows = process_list(services.os());
  const auto after = test_processes::ps_parents();

  size_t checked = 0;
  for (const auto &[pid, parent] : before) {
    const auto later = after.find(pid);
    if (later == after.end() || later->second != parent)
      continue; // ended or re-parented while we looked
    const auto row = rows.find(std::to_string(pid));
    ASSERT_NE(row, rows.end()) << "pid " << pid;
    EXPECT_EQ(row->second.texts[1], std::to_string(parent)) << "pid " << pid;
    EXPECT_FALSE(row->second.texts[2].empty()) << "pid " << pid;
    EXPECT_EQ(row->second.texts[3], "") << "pid " << pid;
    EXPECT_EQ(row->second.texts[4], "") << "pid " << pid;
    ++checked;
  }
  // This test's own process and the sleeper outlast both snapshots. The bound catches a run in
  // which the loop skipped everything and so judged nothing.
  EXPECT_GE(checked, 2u);

  const auto child = rows.find(std::to_string(sleeper.pid()));
  ASSERT_NE(child, rows.end());
  EXPECT_EQ(child->second.texts[1], std::to_string(::getpid()));
  EXPECT_EQ(child->second.texts[2], "sleep");
}

// Lets a debuggee run out: terminated, every further event continued until
// its exit.
void end_debuggee(PROCESS_INFORMATION &info) {
  // A debuggee's end is complete only when its debugger has continued the exit event, so
  // terminating it is not enough and the loop has to follow.
  EXPECT_TRUE(TerminateProcess(info.hProcess, 2));
  DEBUG_EVENT event{};
  for (;;) {
    ASSERT_TRUE(WaitForDebugEvent(&event, INFINITE)) << GetLastError();
    // The caller has waited for no event before, so the creation event is still queued and comes
    // through here first.
    if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) {
      CloseHandle(event.u.CreateProcessInfo.hFile);
      CloseHandle(event.u.CreateProcessInfo.hProcess);
      CloseHandle(event.u.CreateProcessInfo.hThread);
    } else if (event.dwDebugEventCode == CREATE_THREAD_DEBUG_EVENT) {
      CloseHandle(event.u.CreateThread.hThread);
    }
    // The exit event is continued too, before the loop is left; otherwise the process would stay
    // held by its debugger.
    EXPECT_TRUE(ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE));
    if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT)
      break;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

TEST(ProcessList, EmulatedDebuggeeIsNamedByItsProgram) {
  Scripted_Services services;
  // The quotes keep a directory with blanks in one piece. The line is a std::string because
  // CreateProcessA wants a buffer it may write to.
  std::string line = "\"" + std::string(std::getenv("ORX_BIN_DIR")) + "/debuggees/dbg_loop.exe\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                             DEBUG_PROCESS | DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &startup,
                             &info))
      << GetLastError();
  // The list is made while the debuggee is alive. It is ended before the first assertion on the
  // rows, so a failing one leaves no process behind.
  const auto rows = process_list(services.os());
  end_debuggee(info);

  // The handles are closed by now, but the id in info is a plain number and still serves as the
  // key.
  const auto row = rows.find(std::to_string(info.dwProcessId));
  ASSERT_NE(row, rows.end());
  EXPECT_EQ(row->second.texts[1], std::to_string(::getpid()));
  EXPECT_EQ(row->second.texts[2], "dbg_loop"); // not the emulator's name
}

} // namespace
