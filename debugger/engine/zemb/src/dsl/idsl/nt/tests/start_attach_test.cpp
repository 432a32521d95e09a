// Starting and attaching: the debug-event thread, what it hands Windows and
// what the listeners hear, over the scripted back end.
#include "debuggee_test_support.hpp"

#include "idsl/process_description.hpp"
#include "nt/debug_event_items.hpp"
#include "nt/nt_debug_thread.hpp"

#include <gtest/gtest.h>
#include <win32/environment.h>
#include <win32/process.h>
#include <win32/sync.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <strings.h>

namespace {

using win32::script::Call;
using win32::script::LogEntry;

win32::script::Script script_for(const std::string &program, DWORD pid = 0) {
  win32::script::Script script;
  script.program = program;
  script.pid = pid;
  script.threads.push_back(win32::script::Thread{301});
  return script;
}

// getline takes a last line without its line end and adds no empty one after a closing line end,
// so the result can be compared entry by entry.
std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

DWORD exit_code_of(HANDLE thread) {
  // The wait comes first because a running thread has no final exit code yet. It also makes sure
  // the thread can log or post nothing more, which callers rely on for the checks that follow.
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  return code;
}

Process_Description description(const std::string &pid, const std::string &program) {
  return Process_Description(nullptr, IString(pid), IString("0"), IString(program), IString(),
                             IString());
}

class Start : public ::testing::Test {
protected:
  // The variable belongs to the whole test process. A null value deletes it, so the next test does
  // not inherit this one's setting.
  void TearDown() override { SetEnvironmentVariableA("VRQ4ZOLT", nullptr); }
};

TEST_F(Start, CreatesTheProcessOnItsOwnThreadWithTheMarkedEnvironment) {
  // The marker is put in, or replaces the engine's own value, in the block
  // only.
  for (const char *engine_value : {static_cast<const char *>(nullptr), "off"}) {
    SCOPED_TRACE(engine_value == nullptr ? "unset" : engine_value);
    SetEnvironmentVariableA("VRQ4ZOLT", engine_value);
    Scripted_Services s;
    win32::script::install(script_for("PROG.EXE"));
    std::vector<std::string> expected;
    // What the new process should get is the engine's environment without its own marker, plus the
    // marker set to on. The comparison ignores case and includes the equals sign, so a longer name
    // with the same beginning stays in. Both sides are sorted since the order is not under test.
    for (const std::string &entry : environment_entries())
      if (strncasecmp(entry.c_str(), "VRQ4ZOLT=", 9) != 0)
        expected.push_back(entry);
    expected.push_back("VRQ4ZOLT=on");
    std::sort(expected.begin(), expected.end());

    s.os().start(77, IString("PROG.EXE"), IString(), 0, 1);
    EXPECT_EQ(s.os().start_mode(), 1);
    // The order of the two items matters: the start report is posted before the creation event.
    std::unique_ptr<Queue_Work_Item> report = s.queue().take();
    std::unique_ptr<Queue_Work_Item> created = s.queue().take();
    auto *item = dynamic_cast<Create_Process_Item *>(created.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(dynamic_cast<Debug_Event_Item *>(report.get()), nullptr);
    EXPECT_EQ(item->program_name().str(), "PROG.EXE");

    std::vector<LogEntry> creates = logged("CreateProcessA");
    ASSERT_EQ(creates.size(), 1u);
    const LogEntry &call = creates[0];
    // Windows gives a debuggee's events only to the thread that created or attached to it, so the
    // call has to come from the debug thread and not from the caller of start().
    EXPECT_NE(call.thread, GetCurrentThreadId());
    EXPECT_EQ(call.argument("application"), "");
    // The blank after the name is there even when there are no arguments.
    EXPECT_EQ(call.argument("command_line"), "PROG.EXE ");
    EXPECT_EQ(call.argument("flags"), "0x12");
    EXPECT_EQ(call.argument("cb"), "68");
    std::vector<std::string> block = split_lines(call.argument("environment"));
    std::sort(block.begin(), block.end());
    EXPECT_EQ(block, expected);
    const char *engine_now = std::getenv("VRQ4ZOLT");
    if (engine_value == nullptr)
      EXPECT_EQ(engine_now, nullptr);
    else
      EXPECT_STREQ(engine_now, engine_value);

    // Reports run on the queue thread, the start report first.
    EXPECT_TRUE(s.listener().calls.empty());
    report->execute();
    ASSERT_EQ(s.listener().calls.size(), 1u);
    EXPECT_EQ(s.listener().calls[0].text, "started 77");
    EXPECT_EQ(s.listener().calls[0].thread, GetCurrentThreadId());
    // The creation event completes the start. The process can then be found by its id and the
    // start mode returns from 1 to 0.
    created->execute();
    ASSERT_EQ(s.listener().calls.size(), 2u);
    EXPECT_EQ(s.listener().calls[1].text, "added 1 0");
    EXPECT_EQ(s.os().start_mode(), 0);
    EXPECT_NE(s.os().find_process(item->process_id()), nullptr);
  }
}

TEST_F(Start, ArgumentsFollowOneBlankAndANameWithABlankIsQuoted) {
  struct Case {
    const char *program;
    const char *arguments;
    const char *line;
  };
  // A tab counts as a blank for the quoting, as the third case shows. Quotes inside the arguments
  // are passed on as they are, and empty arguments still leave the blank at the end.
  for (Case c : {Case{"PROG.EXE", "a \"b c\" d", "PROG.EXE a \"b c\" d"},
                 Case{"C:\\my progs\\PROG.EXE", "x", "\"C:\\my progs\\PROG.EXE\" x"},
                 Case{"dir\tname/PROG.EXE", "", "\"dir\tname/PROG.EXE\" "}}) {
    SCOPED_TRACE(c.program);
    Scripted_Services s(true, {c.program});
    win32::script::install(script_for("PROG.EXE"));
    s.os().start(1, IString(c.program), IString(c.arguments), 0, 1);
    // Both items are dropped without being executed. The second one stems from the created
    // process, so once it is taken the call is in the log.
    s.queue().take();
    s.queue().take();
    std::vector<LogEntry> creates = logged("CreateProcessA");
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].argument("command_line"), c.line);
  }
}

// The name is looked up before a debug thread is started, so the failure is reported directly from
// start(), with nothing posted to the queue. An empty name takes the same way.
TEST_F(Start, ANameTheLoaderDoesNotKnowReports34OnTheCallingThread) {
  for (const char *program : {"NOPE.EXE", ""}) {
    SCOPED_TRACE(program);
    Scripted_Services s;
    win32::script::install(script_for("NOPE.EXE"));
    size_t tasks = task_count();
    s.os().start(5, IString(program), IString(), 0, 1);
    ASSERT_EQ(s.listener().calls.size(), 1u);
    EXPECT_EQ(s.listener().calls[0].text, "failed 5 1 " + s.message(34));
    EXPECT_EQ(s.listener().calls[0].thread, GetCurrentThreadId());
    EXPECT_TRUE(logged("CreateThread").empty());
    EXPECT_TRUE(logged("CreateProcessA").empty());
    EXPECT_EQ(task_count(), tasks);
    EXPECT_EQ(s.queue().posted(), 0u);
    // The debug thread object is in the list even though no system thread was made for it, so its
    // handle is null and must be checked by those who walk the list.
    ASSERT_EQ(s.os().debug_threads().count(), 1u);
    EXPECT_EQ(s.os().debug_threads().at(0)->thread_handle(), nullptr);
    EXPECT_EQ(s.os().start_mode(), 1);
  }
}

TEST_F(Start, ARefusedCreateProcessReports30AndEndsTheThreadWithCode1) {
  Scripted_Services s;
  // Here the thread runs and fails inside it, so the report goes through the queue and is not
  // heard until it is executed.
  win32::script::fail({Call::CreateProcessA, ERROR_FILE_NOT_FOUND});
  s.os().start(9, IString("PROG.EXE"), IString("x"), 0, 1);
  std::unique_ptr<Queue_Work_Item> report = s.queue().take();
  EXPECT_TRUE(s.listener().calls.empty());
  report->execute();
  ASSERT_EQ(s.listener().calls.size(), 1u);
  EXPECT_EQ(s.listener().calls[0].text, "failed 9 1 " + s.message(30));
  EXPECT_EQ(s.listener().calls[0].thread, GetCurrentThreadId());
  // Waiting for the thread's end makes the count below final: the failure report is the single
  // item, and no creation event follows it.
  EXPECT_EQ(exit_code_of(s.os().debug_threads().at(0)->thread_handle()), 1u);
  EXPECT_EQ(s.queue().posted(), 1u);
  // A failed start does not reset the mode; it stays at 1, where a successful one ends at 0.
  EXPECT_EQ(s.os().start_mode(), 1);
}

// No thread exists that could post a report, so the caller hears of the failure before start()
// returns, as with an unknown name.
TEST_F(Start, ARefusedCreateThreadReports32) {
  Scripted_Services s;
  win32::script::fail({Call::CreateThread, ERROR_NOT_ENOUGH_MEMORY});
  s.os().start(4, IString("PROG.EXE"), IString(), 0, 1);
  ASSERT_EQ(s.listener().calls.size(), 1u);
  EXPECT_EQ(s.listener().calls[0].text, "failed 4 1 " + s.message(32));
  EXPECT_EQ(s.queue().posted(), 0u);
  EXPECT_EQ(s.os().start_mode(), 1);
  EXPECT_EQ(s.os().debug_threads().at(0)->thread_handle(), nullptr);
}

TEST(Attach, ToTheEnginesOwnProcessReports35WithoutAskingWindows) {
  Scripted_Services s;
  win32::script::install(script_for("PROG.EXE", GetCurrentProcessId()));
  // The 0 returned says nothing about success: the refusal comes later, through the queue. The
  // mode is 2 for an attach, against 1 for a start, and stays there after the failure.
  EXPECT_EQ(s.os().attach(description(std::to_string(GetCurrentProcessId()), "PROG"), 0), 0);
  EXPECT_EQ(s.os().start_mode(), 2);
  std::unique_ptr<Queue_Work_Item> report = s.queue().take();
  report->execute();
  ASSERT_EQ(s.listener().calls.size(), 1u);
  EXPECT_EQ(s.listener().calls[0].text, "failed 1 1 " + s.message(35));
  // The thread has ended before the log is searched, so a late DebugActiveProcess call could not
  // slip past the next check.
  EXPECT_EQ(exit_code_of(s.os().debug_threads().at(0)->thread_handle()), 1u);
  EXPECT_TRUE(logged("DebugActiveProcess").empty());
  EXPECT_EQ(s.os().start_mode(), 2);
}

TEST(Attach, ARefusedAttachReports35) {
  Scripted_Services s;
  win32::script::fail({Call::DebugActiveProcess, ERROR_ACCESS_DENIED});
  s.os().attach(description("4000123", "PROG"), 0);
  // The item lives until the end of this full expression, which is long enough to execute it.
  s.queue().take()->execute();
  ASSERT_EQ(s.listener().calls.size(), 1u);
  EXPECT_EQ(s.listener().calls[0].text, "failed 1 1 " + s.message(35));
  std::vector<LogEntry> attaches = logged("DebugActiveProcess");
  ASSERT_EQ(attaches.size(), 1u);
  EXPECT_EQ(attaches[0].argument("pid"), "4000123");
}

// A running program the platform cannot attach to (it debugs the programs it
// starts under qemu-i386) is told with its own message, not as a refusal.
TEST(Attach, AnAttachThePlatformDoesNotSupportReports270) {
  // Unlike in the other attach tests, neither a script nor a failure is set up, so the answer to
  // the attach is the back end's own.
  Scripted_Services s;
  s.os().attach(description("4000124", "PROG"), 0);
  s.queue().take()->execute();
  ASSERT_EQ(s.listener().calls.size(), 1u);
  EXPECT_EQ(s.listener().calls[0].text, "failed 1 1 " + s.message(270));
  // The message must tell the user which emulator is meant, so its text is checked and not just
  // its number.
  EXPECT_NE(s.message(270).find("qemu-i386"), std::string::npos);
}

TEST(Attach, TheIdIsTheLeadingDigitsAndTheNameIsLookedUp) {
  // The description says 12ab and PROG. The attach uses 12, the digits up to the first other
  // character, and the item names PROG.EXE, so its name is not the description's text.
  Scripted_Services s;
  win32::script::install(script_for("", 12));
  s.os().attach(description("12ab", "PROG"), 0);
  std::unique_ptr<Queue_Work_Item> report = s.queue().take();
  std::unique_ptr<Queue_Work_Item> created = s.queue().take();
  std::vector<LogEntry> attaches = logged("DebugActiveProcess");
  ASSERT_EQ(attaches.size(), 1u);
  EXPECT_EQ(attaches[0].argument("pid"), "12");
  EXPECT_NE(attaches[0].thread, GetCurrentThreadId());
  auto *item = dynamic_cast<Create_Process_Item *>(created.get());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->process_id(), 12u);
  EXPECT_EQ(item->program_name().str(), "PROG.EXE");
  report->execute();
  created->execute();
  ASSERT_EQ(s.listener().calls.size(), 2u);
  EXPECT_EQ(s.listener().calls[0].text, "started 1");
  // An attached process was not started by the engine.
  EXPECT_EQ(s.listener().calls[1].text, "added 0 0");
  EXPECT_EQ(s.os().start_mode(), 0);
}

TEST(Attach, ByIdKeepsTheEventAndAttachesWithCookie1) {
  Scripted_Services s;
  win32::script::install(script_for("", 4000077));
  // The second argument is the event as text: "7" is kept as the number 7. The listener cookie is
  // not passed in; an attach uses 1, which is why the report reads as it does.
  EXPECT_EQ(s.os().attach_by_id(description("4000077", "PROG"), IString("7"), 0), 0);
  EXPECT_EQ(s.os().attach_event(), 7u);
  EXPECT_EQ(s.os().start_mode(), 2);
  s.queue().take()->execute();
  ASSERT_EQ(s.listener().calls.size(), 1u);
  EXPECT_EQ(s.listener().calls[0].text, "started 1");
  EXPECT_EQ(s.os().debug_threads().at(0)->listener_cookie(), 1u);
  std::vector<LogEntry> attaches = logged("DebugActiveProcess");
  ASSERT_EQ(attaches.size(), 1u);
  EXPECT_EQ(attaches[0].argument("pid"), "4000077");
}

} // namespace
