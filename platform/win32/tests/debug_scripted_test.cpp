// The debug interface over the scripted back end: Win32 calls and the
// script API only.
#include "file_test_support.h"
#include "win32/debug_attach.h"
#include "win32/debug_script.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

namespace script = win32::script;

namespace {

// What SuspendThread and ResumeThread return on failure; 0 is a valid previous count and cannot
// serve.
constexpr DWORD kFailed = static_cast<DWORD>(-1);
// These ids lie above 4,194,304, the highest pid Linux gives out, so none of them can be a real
// process.
constexpr DWORD kPid = 4'700'001;
constexpr DWORD kMain = 4'700'011;
constexpr DWORD kSecond = 4'700'012;
// Not among the threads of basic_script(); tests bring it in through a CREATE_THREAD event or add
// it themselves.
constexpr DWORD kThird = 4'700'013;

// Scripts, queued failures and the call log are shared by the whole process, so they are cleared
// on both sides of each test.
class DebugScripted : public ::testing::Test {
protected:
  void SetUp() override { script::reset(); }
  void TearDown() override { script::reset(); }
};

// Runs BODY as the debugger on a thread of its own, so its debuggees end
// with it whatever the body leaves behind.
void as_debugger(const std::function<void()> &body) { std::thread(body).join(); }

// Builds an event without a process id; the back end fills in that of the script it belongs to. An
// event with an empty gate is due as soon as its turn comes, one with a name waits for
// script::release() of that name.
script::Event event_of(DWORD code, DWORD tid, std::string gate = {}) {
  script::Event e;
  e.event.dwDebugEventCode = code;
  e.event.dwThreadId = tid;
  e.gate = std::move(gate);
  return e;
}

// Marked as a first chance exception, which is how a debugger sees it before the program's own
// handlers do.
script::Event exception_of(DWORD code, DWORD tid, uint32_t address, std::string gate = {}) {
  script::Event e = event_of(EXCEPTION_DEBUG_EVENT, tid, std::move(gate));
  e.event.u.Exception.ExceptionRecord.ExceptionCode = code;
  e.event.u.Exception.ExceptionRecord.ExceptionAddress = address;
  e.event.u.Exception.dwFirstChance = 1;
  return e;
}

// TID is the thread that reports the exit, which in these scripts is the process's first thread.
script::Event exit_process_of(DWORD tid, DWORD code) {
  script::Event e = event_of(EXIT_PROCESS_DEBUG_EVENT, tid);
  e.event.u.ExitProcess.dwExitCode = code;
  return e;
}

script::Thread thread_of(DWORD tid) {
  script::Thread t;
  t.tid = tid;
  return t;
}

// The first thread in the list is the main one: it is the id in PROCESS_INFORMATION and in the
// CREATE_PROCESS event. That event is not listed in EVENTS, since the start itself produces it.
script::Script basic_script(std::vector<script::Event> events) {
  script::Script s;
  s.program = "prog.exe";
  s.pid = kPid;
  s.threads = {thread_of(kMain), thread_of(kSecond)};
  s.events = std::move(events);
  return s;
}

// A debugged start of "prog" with the installed script.
PROCESS_INFORMATION start(const char *command = "prog a b") {
  // CreateProcessA takes a writable command line, so the constant is copied first.
  std::string line = command;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                             DEBUG_PROCESS | DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &si, &pi))
      << GetLastError();
  return pi;
}

// Waits without a limit. Call it only where an event is due; for the opposite there is
// nothing_waiting().
DEBUG_EVENT next_event() {
  DEBUG_EVENT event{};
  EXPECT_TRUE(WaitForDebugEvent(&event, INFINITE)) << GetLastError();
  return event;
}

// Takes the CREATE_PROCESS event and closes its handles.
void take_create_process() {
  // The event is taken but not continued, so on return the process is held. Tests rely on that to
  // use contexts and memory at once, and must continue with kPid and kMain to get further.
  DEBUG_EVENT event = next_event();
  EXPECT_EQ(event.dwDebugEventCode, static_cast<DWORD>(CREATE_PROCESS_DEBUG_EVENT));
  for (HANDLE h : {event.u.CreateProcessInfo.hFile, event.u.CreateProcessInfo.hProcess,
                   event.u.CreateProcessInfo.hThread})
    if (h)
      CloseHandle(h);
}

// Polls with no timeout. The error is checked as well, because a thread that debugs nothing also
// gets FALSE, but with ERROR_INVALID_HANDLE; only the timeout proves that there is a debuggee and
// that it is silent.
bool nothing_waiting() {
  DEBUG_EVENT event{};
  return !WaitForDebugEvent(&event, 0) && GetLastError() == ERROR_SEM_TIMEOUT;
}

void close_information(const PROCESS_INFORMATION &pi) {
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

// Walks through a full life of one process. One event is outstanding at a time, the next is given
// after a continue that names exactly its process and thread, and only the thread that made the
// process takes part.
TEST_F(DebugScripted, EventsComeInOrderOnlyAfterEachContinueAndOnlyToTheCreator) {
  std::string dir = file_test::fresh_dir();
  // The two letters at the start are read back below through the event's file handle.
  file_test::write_text(dir + "/prog.exe", "MZ image");
  script::Script s = basic_script({
      exception_of(EXCEPTION_BREAKPOINT, kMain, 0x401000),
      event_of(CREATE_THREAD_DEBUG_EVENT, kThird),
      exception_of(EXCEPTION_ACCESS_VIOLATION, kThird, 0x401234),
      event_of(EXIT_THREAD_DEBUG_EVENT, kThird),
      exit_process_of(kMain, 7),
  });
  s.image_file = dir + "/prog.exe";
  s.process_info.lpBaseOfImage = 0x400000;
  s.process_info.lpStartAddress = 0x401000;
  script::install(s);
  as_debugger([] {
    // The script says "prog.exe"; the quoted path, the capitals and the lack of an extension must
    // not prevent the match.
    PROCESS_INFORMATION pi = start("\"C:\\Some Folder\\PROG\" a b");
    EXPECT_EQ(pi.dwProcessId, kPid);
    EXPECT_EQ(pi.dwThreadId, kMain);

    DEBUG_EVENT created = next_event();
    ASSERT_EQ(created.dwDebugEventCode, static_cast<DWORD>(CREATE_PROCESS_DEBUG_EVENT));
    EXPECT_EQ(created.dwProcessId, kPid);
    EXPECT_EQ(created.dwThreadId, kMain);
    EXPECT_EQ(created.u.CreateProcessInfo.lpBaseOfImage, 0x400000u);
    EXPECT_EQ(created.u.CreateProcessInfo.lpStartAddress, 0x401000u);
    // A reference into the created event, which is not reused, so the handles are still there to
    // be closed at the end.
    const auto &info = created.u.CreateProcessInfo;
    ASSERT_NE(info.hFile, nullptr);
    ASSERT_NE(info.hProcess, nullptr);
    ASSERT_NE(info.hThread, nullptr);
    EXPECT_NE(info.hProcess, pi.hProcess); // the receiver's own handles
    // Three zeroed bytes for a two-byte read, so the text stays terminated for the comparison.
    char head[3] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(info.hFile, head, 2, &got, nullptr));
    EXPECT_STREQ(head, "MZ");
    EXPECT_FALSE(WriteFile(info.hFile, "x", 1, &got, nullptr)); // read-only

    // Nothing more until the continue, and nothing for another thread.
    EXPECT_TRUE(nothing_waiting());
    // Debugging belongs to a thread and not to the process: another thread gets errors here even
    // though a debuggee exists. Were the wait to block, join() would hang.
    std::thread([&] {
      DEBUG_EVENT event{};
      EXPECT_FALSE(WaitForDebugEvent(&event, INFINITE)); // debugs nothing: at once
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
      EXPECT_FALSE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }).join();

    struct Expected {
      DWORD code;
      DWORD tid;
      uint32_t detail; // exception code, exit code
    };
    const Expected expected[] = {
        {EXCEPTION_DEBUG_EVENT, kMain, EXCEPTION_BREAKPOINT},
        {CREATE_THREAD_DEBUG_EVENT, kThird, 0},
        {EXCEPTION_DEBUG_EVENT, kThird, EXCEPTION_ACCESS_VIOLATION},
        {EXIT_THREAD_DEBUG_EVENT, kThird, 0},
        {EXIT_PROCESS_DEBUG_EVENT, kMain, 7},
    };
    // The CREATE_PROCESS event came from the main thread, so the first continue must name that
    // one.
    DWORD last_tid = kMain;
    for (const auto &want : expected) {
      // Only the last event's pid and tid continue it.
      EXPECT_FALSE(ContinueDebugEvent(kPid, last_tid + 100, DBG_CONTINUE));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      EXPECT_FALSE(ContinueDebugEvent(kPid + 1, last_tid, DBG_CONTINUE));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      // Follows two refused attempts, which shows that a continue with wrong ids does not use up
      // the held event.
      ASSERT_TRUE(ContinueDebugEvent(kPid, last_tid, DBG_CONTINUE)) << GetLastError();
      EXPECT_FALSE(ContinueDebugEvent(kPid, last_tid, DBG_CONTINUE)); // once only
      DEBUG_EVENT event = next_event();
      EXPECT_EQ(event.dwDebugEventCode, want.code);
      EXPECT_EQ(event.dwProcessId, kPid);
      EXPECT_EQ(event.dwThreadId, want.tid);
      if (want.code == EXCEPTION_DEBUG_EVENT) {
        EXPECT_EQ(event.u.Exception.ExceptionRecord.ExceptionCode, want.detail);
      }
      if (want.code == EXIT_PROCESS_DEBUG_EVENT) {
        EXPECT_EQ(event.u.ExitProcess.dwExitCode, want.detail);
      }
      if (want.code == CREATE_THREAD_DEBUG_EVENT) {
        ASSERT_NE(event.u.CreateThread.hThread, nullptr);
        // Both calls return the count before the change: 0 on suspending, then 1 on resuming. The
        // handle from the event must therefore be usable on the new thread.
        EXPECT_EQ(SuspendThread(event.u.CreateThread.hThread), 0u);
        EXPECT_EQ(ResumeThread(event.u.CreateThread.hThread), 1u);
        CloseHandle(event.u.CreateThread.hThread);
      }
      // The next round has to continue this event, so it needs this thread's id.
      last_tid = event.dwThreadId;
    }
    // The process is gone: waiting fails at once instead of blocking.
    DEBUG_EVENT none{};
    // The exit event was received but not continued, and the wait must still not block, as no
    // process is left to report.
    EXPECT_FALSE(WaitForDebugEvent(&none, INFINITE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    for (HANDLE h : {info.hFile, info.hProcess, info.hThread})
      CloseHandle(h);
    close_information(pi);
  });
}

// Two things can hold an event back, its gate and the suspension of its thread, and both must be
// cleared. A release is remembered, so it may come before the event's turn.
TEST_F(DebugScripted, GatedEventsWaitForTheirReleaseAndForASuspendedThread) {
  script::install(basic_script({
      exception_of(EXCEPTION_BREAKPOINT, kMain, 0x401000, "first"),
      exception_of(EXCEPTION_BREAKPOINT, kSecond, 0x401010, "second"),
  }));
  script::release("second"); // released before it is reached: it passes
  as_debugger([] {
    PROCESS_INFORMATION pi = start();
    take_create_process();
    ASSERT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    // The first event is next in line, but its gate is closed.
    EXPECT_TRUE(nothing_waiting());
    // The process runs: a suspended thread stops raising its event.
    EXPECT_EQ(SuspendThread(pi.hThread), 0u);
    script::release("first");
    // The gate is open now, but the main thread is suspended and cannot raise anything.
    EXPECT_TRUE(nothing_waiting());
    EXPECT_EQ(ResumeThread(pi.hThread), 1u);
    DEBUG_EVENT event = next_event();
    EXPECT_EQ(event.dwThreadId, kMain);
    EXPECT_EQ(event.u.Exception.ExceptionRecord.ExceptionAddress, 0x401000u);
    ASSERT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    // Arrives without another release, thanks to the early one at the top.
    event = next_event();
    EXPECT_EQ(event.dwThreadId, kSecond);
    EXPECT_EQ(event.u.Exception.ExceptionRecord.ExceptionAddress, 0x401010u);
    close_information(pi);
  });
}

// The debugger thread ends up with two debuggees. They are held and continued independently: the
// parent's exit can be received while the child's first event is still outstanding.
TEST_F(DebugScripted, AChildStartedByTheDebuggeeReportsToTheSameDebugger) {
  static constexpr DWORD kChild = 4'700'101;
  static constexpr DWORD kChildMain = 4'700'111;
  auto child = std::make_shared<script::Script>();
  child->pid = kChild;
  child->threads = {thread_of(kChildMain)};
  // The gate keeps the child quiet after its first continue until the test has looked at both
  // processes.
  child->events = {exception_of(EXCEPTION_BREAKPOINT, kChildMain, 0x402000, "child"),
                   exit_process_of(kChildMain, 4)};
  // An event that has a child and no event code: it starts the child and is then used up, without
  // being reported for the parent.
  script::Event spawn;
  spawn.child = child;
  spawn.gate = "spawn";
  script::install(basic_script({spawn, exit_process_of(kMain, 3)}));
  // Only the installed script is taken by a start: the child is the parent's.
  as_debugger([] {
    PROCESS_INFORMATION pi = start();
    take_create_process();
    ASSERT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    EXPECT_TRUE(nothing_waiting());
    script::release("spawn");
    // The child's start comes first: the spawn is no event of the parent.
    DEBUG_EVENT event = next_event();
    EXPECT_EQ(event.dwDebugEventCode, static_cast<DWORD>(CREATE_PROCESS_DEBUG_EVENT));
    EXPECT_EQ(event.dwProcessId, kChild);
    EXPECT_EQ(event.dwThreadId, kChildMain);
    CloseHandle(event.u.CreateProcessInfo.hProcess);
    CloseHandle(event.u.CreateProcessInfo.hThread);
    // Each process holds one event of its own at a time.
    DEBUG_EVENT parent_exit = next_event();
    EXPECT_EQ(parent_exit.dwProcessId, kPid);
    EXPECT_EQ(parent_exit.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
    EXPECT_EQ(parent_exit.u.ExitProcess.dwExitCode, 3u);
    // Both processes are held, so nothing may come. This also shows that the thread still counts
    // as debugging.
    EXPECT_TRUE(nothing_waiting());
    // Continues the child while the parent stays held at its exit; the pid decides which of the
    // two goes on.
    ASSERT_TRUE(ContinueDebugEvent(kChild, kChildMain, DBG_CONTINUE));
    script::release("child");
    event = next_event();
    EXPECT_EQ(event.dwProcessId, kChild);
    EXPECT_EQ(event.u.Exception.ExceptionRecord.ExceptionAddress, 0x402000u);
    ASSERT_TRUE(ContinueDebugEvent(kChild, kChildMain, DBG_CONTINUE));
    event = next_event();
    EXPECT_EQ(event.dwProcessId, kChild);
    EXPECT_EQ(event.u.ExitProcess.dwExitCode, 4u);
    ASSERT_TRUE(ContinueDebugEvent(kChild, kChildMain, DBG_CONTINUE));
    // The parent's exit is continued last, though it was received before the child's. The order of
    // continues across processes is free.
    ASSERT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    // Both gone: the thread debugs nothing any more.
    EXPECT_FALSE(WaitForDebugEvent(&event, INFINITE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    close_information(pi);
  });
}

// The calls return the count from before, so the answers are compared with the count the back end
// holds afterwards. Resuming at 0 answers 0 and leaves 0; the count never wraps below it.
TEST_F(DebugScripted, SuspendAndResumeAnswerThePreviousCount) {
  script::install(basic_script({}));
  as_debugger([] {
    PROCESS_INFORMATION pi = start();
    take_create_process();
    struct Step {
      // Both calls have the same signature, so a step can name either.
      DWORD (*call)(HANDLE);
      DWORD answer;
      DWORD count_after;
    };
    const Step steps[] = {
        {SuspendThread, 0, 1}, {SuspendThread, 1, 2}, {ResumeThread, 2, 1},
        {ResumeThread, 1, 0},  {ResumeThread, 0, 0},
    };
    for (const auto &step : steps) {
      EXPECT_EQ(step.call(pi.hThread), step.answer);
      EXPECT_EQ(script::suspend_count(kPid, kMain), step.count_after);
    }
    // Also while the process runs.
    ASSERT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    EXPECT_EQ(SuspendThread(pi.hThread), 0u);
    EXPECT_EQ(ResumeThread(pi.hThread), 1u);
    close_information(pi);
    // After closing, the same value is no longer a handle, and the failure must say so instead of
    // reaching the thread.
    EXPECT_EQ(SuspendThread(pi.hThread), kFailed); // closed
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(ResumeThread(pi.hThread), kFailed);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  });
}

// Every byte of a context from a pattern.
CONTEXT patterned(uint8_t seed) {
  // Byte i is SEED + 7 * i, so contexts made from different seeds differ in every byte and an area
  // that was not copied cannot match by chance. ContextFlags is filled with the pattern too: set
  // it before passing the context to a call.
  CONTEXT c;
  auto *bytes = reinterpret_cast<uint8_t *>(&c);
  for (size_t i = 0; i < sizeof c; ++i)
    bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return c;
}

// The bytes after ContextFlags up to the extended area (CONTEXT_ALL's groups).
bool same_registers(const CONTEXT &a, const CONTEXT &b) {
  // ContextFlags stands before Dr0 and is left out, since the two contexts may have been used with
  // different flags.
  return std::memcmp(&a.Dr0, &b.Dr0,
                     offsetof(CONTEXT, ExtendedRegisters) - offsetof(CONTEXT, Dr0)) == 0;
}

// Checks that a set changes just the groups named in ContextFlags and that a get leaves the
// caller's other groups alone. ALL and FULL are successive states of the same thread: what the
// FULL write must not touch still has to hold the values of ALL.
TEST_F(DebugScripted, ContextGroupsAreHonoured) {
  script::install(basic_script({}));
  as_debugger([] {
    PROCESS_INFORMATION pi = start();
    take_create_process(); // held
    CONTEXT all = patterned(1);
    all.ContextFlags = CONTEXT_ALL;
    ASSERT_EQ(CONTEXT_ALL, 0x1001Fu);
    ASSERT_TRUE(SetThreadContext(pi.hThread, &all)) << GetLastError();
    // Another seed than the one written, so equality below can come only from the call.
    CONTEXT back = patterned(99);
    back.ContextFlags = CONTEXT_ALL;
    ASSERT_TRUE(GetThreadContext(pi.hThread, &back));
    EXPECT_TRUE(same_registers(back, all));
    // CONTEXT_ALL does not include the extended area, so neither the set nor the get may have
    // carried it over.
    EXPECT_NE(std::memcmp(back.ExtendedRegisters, all.ExtendedRegisters, 512), 0)
        << "the extended area is a group of its own";
    all.ContextFlags = CONTEXT_ALL | CONTEXT_EXTENDED_REGISTERS;
    ASSERT_TRUE(SetThreadContext(pi.hThread, &all)) << GetLastError();
    back = patterned(98);
    back.ContextFlags = CONTEXT_ALL | CONTEXT_EXTENDED_REGISTERS;
    ASSERT_TRUE(GetThreadContext(pi.hThread, &back));
    EXPECT_TRUE(same_registers(back, all));
    EXPECT_EQ(std::memcmp(back.ExtendedRegisters, all.ExtendedRegisters, 512), 0);

    // 0x10007 writes control, integer and segments only...
    CONTEXT full = patterned(50);
    full.ContextFlags = CONTEXT_FULL;
    ASSERT_EQ(CONTEXT_FULL, 0x10007u);
    ASSERT_TRUE(SetThreadContext(pi.hThread, &full));
    // Looks at the stored context through the script API, without the filter that GetThreadContext
    // applies. Groups the write should have left alone can be seen this way.
    auto kept = script::thread_context(kPid, kMain);
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::memcmp(&kept->FloatSave, &all.FloatSave, sizeof all.FloatSave), 0);
    // Six words: Dr0 to Dr3, Dr6 and Dr7.
    EXPECT_EQ(std::memcmp(&kept->Dr0, &all.Dr0, 6 * sizeof(DWORD)), 0);
    // From SegGs up to the extended area lie segments, integer and control registers, which are
    // exactly what CONTEXT_FULL covers.
    EXPECT_EQ(std::memcmp(&kept->SegGs, &full.SegGs,
                          offsetof(CONTEXT, ExtendedRegisters) - offsetof(CONTEXT, SegGs)),
              0);
    EXPECT_EQ(std::memcmp(kept->ExtendedRegisters, all.ExtendedRegisters, 512), 0);
    // ...and reads them only, leaving the caller's FloatSave and Dr* alone.
    CONTEXT partial = patterned(200);
    // Copied before the flags are set, to keep the caller's bytes as they were.
    CONTEXT before = partial;
    partial.ContextFlags = CONTEXT_FULL;
    ASSERT_TRUE(GetThreadContext(pi.hThread, &partial));
    EXPECT_EQ(std::memcmp(&partial.FloatSave, &before.FloatSave, sizeof before.FloatSave), 0);
    EXPECT_EQ(std::memcmp(&partial.Dr0, &before.Dr0, 6 * sizeof(DWORD)), 0);
    EXPECT_EQ(partial.Eip, full.Eip);
    EXPECT_EQ(partial.SegGs, full.SegGs);
    EXPECT_EQ(partial.Eax, full.Eax);

    // Running and not suspended: refused at once.
    ASSERT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    EXPECT_FALSE(GetThreadContext(pi.hThread, &back));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(SetThreadContext(pi.hThread, &all));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Suspended: allowed again.
    EXPECT_EQ(SuspendThread(pi.hThread), 0u);
    EXPECT_TRUE(GetThreadContext(pi.hThread, &back));
    EXPECT_EQ(ResumeThread(pi.hThread), 1u);
    close_information(pi);
  });
}

// One page of 4096 equal bytes. Access is given apart from presence, so a test can have a page
// that exists but cannot be read.
script::Page page_at(uint32_t address, uint8_t fill, bool readable, bool writable) {
  script::Page p;
  p.address = address;
  p.bytes.assign(4096, fill);
  p.readable = readable;
  p.writable = writable;
  return p;
}

// A range that is not accessible from end to end transfers nothing and reports 0 bytes, even if
// its first part is fine. The pages leave a hole at 0x4000, have an unreadable page at 0x2000 and
// a read-only one at 0x5000.
TEST_F(DebugScripted, MemoryIsReadAndWrittenWholeOrNotAtAll) {
  script::Script s = basic_script({});
  s.pages = {page_at(0x1000, 0x11, true, true), page_at(0x2000, 0x22, false, false),
             page_at(0x3000, 0x33, true, true), page_at(0x5000, 0x55, true, false)};
  script::install(s);
  as_debugger([] {
    PROCESS_INFORMATION pi = start();
    take_create_process();
    struct Read {
      uint32_t address;
      SIZE_T size;
      bool ok;
      uint8_t first;
    };
    // 0x1FF0 with 32 bytes has 16 of them in a good page and 16 in the next, so it fails as a
    // whole. At 0xFFFFFFF0 the end wraps past 32 bits and must not be taken for a low address. A
    // size of 0 succeeds.
    const Read reads[] = {
        {0x1000, 4096, true, 0x11},  {0x3000, 4096, true, 0x33},
        {0x1FF0, 32, false, 0}, // runs into the unreadable page
        {0x3FF0, 32, false, 0}, // runs into a missing page
        {0x2000, 1, false, 0},       {0x5FFF, 1, true, 0x55},
        {0xFFFFFFF0u, 32, false, 0}, // beyond the address space
        {0x1800, 0, true, 0},
    };
    for (const auto &r : reads) {
      // One byte more than is asked for, as a guard that must still be 0xEE afterwards.
      std::vector<uint8_t> buffer(r.size + 1, 0xEE);
      // A value no case expects, so the call must have written the count itself, on failure as
      // well.
      SIZE_T done = 99;
      BOOL ok = ReadProcessMemory(pi.hProcess, r.address, buffer.data(), r.size, &done);
      EXPECT_EQ(ok != FALSE, r.ok) << std::hex << r.address;
      if (!r.ok) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PARTIAL_COPY));
        EXPECT_EQ(done, 0u);
        continue;
      }
      EXPECT_EQ(done, r.size);
      // For a size of 0 the buffer consists of the guard alone, and there is no first byte to
      // compare.
      if (r.size) {
        EXPECT_EQ(buffer.front(), r.first);
      }
      EXPECT_EQ(buffer.back(), 0xEE); // nothing beyond the range
    }

    struct Write {
      uint32_t address;
      SIZE_T size;
      DWORD error; // 0: success
    };
    // A present page that may not be written gives ERROR_NOACCESS, while a range reaching an
    // unreadable page gives ERROR_PARTIAL_COPY.
    const Write writes[] = {
        {0x1FFE, 4, ERROR_PARTIAL_COPY}, // half into the unreadable page
        {0x5000, 2, ERROR_NOACCESS},     // read-only page
        {0x1FFE, 2, 0},
    };
    const uint8_t bytes[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    for (const auto &w : writes) {
      SIZE_T done = 99;
      BOOL ok = WriteProcessMemory(pi.hProcess, w.address, bytes, w.size, &done);
      EXPECT_EQ(ok != FALSE, w.error == 0) << std::hex << w.address;
      if (w.error) {
        EXPECT_EQ(GetLastError(), w.error);
      }
      EXPECT_EQ(done, w.error ? 0u : w.size);
    }
    // Two old bytes, then the two written at 0x1FFE by the last case.
    EXPECT_EQ(script::memory(kPid, 0x1FFC, 4), (std::vector<uint8_t>{0x11, 0x11, 0xA1, 0xA2}));
    EXPECT_EQ(script::memory(kPid, 0x5000, 2), (std::vector<uint8_t>{0x55, 0x55}));

    // Running with no thread suspended: refused; one suspended thread suffices.
    ASSERT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    uint8_t byte = 0;
    EXPECT_FALSE(ReadProcessMemory(pi.hProcess, 0x1000, &byte, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(WriteProcessMemory(pi.hProcess, 0x1000, &byte, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The suspended thread opens the memory of the whole process, although the second thread is
    // still running.
    EXPECT_EQ(SuspendThread(pi.hThread), 0u);
    EXPECT_TRUE(ReadProcessMemory(pi.hProcess, 0x1000, &byte, 1, nullptr));
    EXPECT_EQ(byte, 0x11);
    EXPECT_TRUE(FlushInstructionCache(pi.hProcess, 0x1000, 1));
    close_information(pi);
  });
}

// Ending a held process takes effect in two steps: access stops at once, but the exit events are
// given only after the outstanding event is continued.
TEST_F(DebugScripted, TerminateGivesTheExitEventsAfterTheContinue) {
  script::Script s = basic_script({exception_of(EXCEPTION_BREAKPOINT, kMain, 0x401000)});
  s.threads.push_back(thread_of(kThird));
  s.pages = {page_at(0x1000, 0, true, true)};
  script::install(s);
  as_debugger([] {
    PROCESS_INFORMATION pi = start();
    take_create_process();
    ASSERT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    DEBUG_EVENT event = next_event();
    ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXCEPTION_DEBUG_EVENT));
    // The breakpoint event is still outstanding here, which is what delays the exit events.
    ASSERT_TRUE(TerminateProcess(pi.hProcess, 2));
    EXPECT_TRUE(nothing_waiting()); // held: the exit events wait for the continue
    uint8_t byte = 0;
    // The same read would be allowed in a process that is merely held.
    EXPECT_FALSE(ReadProcessMemory(pi.hProcess, 0x1000, &byte, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    struct Expected {
      DWORD code;
      DWORD tid;
    };
    // The other threads leave first, in script order. The main thread gets no EXIT_THREAD of its
    // own, as its end is the EXIT_PROCESS event.
    const Expected expected[] = {{EXIT_THREAD_DEBUG_EVENT, kSecond},
                                 {EXIT_THREAD_DEBUG_EVENT, kThird},
                                 {EXIT_PROCESS_DEBUG_EVENT, kMain}};
    for (const auto &want : expected) {
      event = next_event();
      EXPECT_EQ(event.dwDebugEventCode, want.code);
      EXPECT_EQ(event.dwThreadId, want.tid);
      if (want.code == EXIT_PROCESS_DEBUG_EVENT) {
        EXPECT_EQ(event.u.ExitProcess.dwExitCode, 2u);
      } else {
        // Continued here so that the next round has an event; the process's exit is continued
        // after the loop.
        EXPECT_TRUE(ContinueDebugEvent(kPid, event.dwThreadId, DBG_CONTINUE));
      }
    }
    EXPECT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    // The handle is still open, so the answer is ERROR_ACCESS_DENIED and not ERROR_INVALID_HANDLE.
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 3)); // ended
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    EXPECT_FALSE(GetThreadContext(pi.hThread, &context));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    close_information(pi);
  });
}

// Counterpart of the test above: nothing is outstanding, so the exit events are due without a
// continue. The given code appears in the thread's exit as well as in the process's.
TEST_F(DebugScripted, TerminateOfARunningProcessEndsItAtOnce) {
  // The gate stays closed until after the end, so the breakpoint can never be the event that is
  // received.
  script::install(basic_script({exception_of(EXCEPTION_BREAKPOINT, kMain, 0x401000, "never")}));
  as_debugger([] {
    PROCESS_INFORMATION pi = start();
    take_create_process();
    ASSERT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    EXPECT_TRUE(nothing_waiting());
    ASSERT_TRUE(TerminateProcess(pi.hProcess, 0xC000013A));
    DEBUG_EVENT event = next_event();
    EXPECT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_THREAD_DEBUG_EVENT));
    EXPECT_EQ(event.dwThreadId, kSecond);
    EXPECT_EQ(event.u.ExitThread.dwExitCode, 0xC000013Au);
    ASSERT_TRUE(ContinueDebugEvent(kPid, kSecond, DBG_CONTINUE));
    event = next_event();
    EXPECT_EQ(event.dwDebugEventCode, static_cast<DWORD>(EXIT_PROCESS_DEBUG_EVENT));
    EXPECT_EQ(event.u.ExitProcess.dwExitCode, 0xC000013Au);
    // Opening the gate of a process that has ended must not bring its event back.
    script::release("never"); // the dropped event stays dropped
    EXPECT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    EXPECT_FALSE(WaitForDebugEvent(&event, 0));
    close_information(pi);
  });
}

// Every case runs the same call twice, first with one failure queued and then without. The first
// must return the call's own failure value and the scripted error; the second must succeed, which
// proves that the failure was used up.
TEST_F(DebugScripted, InjectedFailuresAnswerTheScriptedError) {
  // Each call, made once while a failure for it is queued and once after.
  struct Case {
    script::Call call;
    // Each maker returns straight after a failed call, so that no further call can replace the
    // last error.
    std::function<DWORD(const PROCESS_INFORMATION &)> make; // the call's answer
    // Differs between calls: FALSE for most, but -1 for SuspendThread, where 0 is a success.
    DWORD failed;
  };
  // Installs a script of its own, because the one from the case's setup has already been taken by
  // start().
  auto start_other = [](const PROCESS_INFORMATION &) -> DWORD {
    script::Script other = basic_script({});
    other.program = "other";
    other.pid = kPid + 40;
    script::install(other);
    std::string line = "other";
    STARTUPINFOA si{};
    PROCESS_INFORMATION pi{};
    BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, DEBUG_PROCESS, nullptr,
                             nullptr, &si, &pi);
    if (ok)
      close_information(pi);
    return ok;
  };
  // Likewise needs a fresh script, under a pid that DebugActiveProcess can ask for.
  auto attach = [](const PROCESS_INFORMATION &) -> DWORD {
    script::Script s = basic_script({});
    s.pid = kPid + 50;
    script::install(s);
    return DebugActiveProcess(kPid + 50);
  };
  // An ordinary thread of this process and not of the debuggee; it is waited for before its handle
  // is closed.
  auto thread = [](const PROCESS_INFORMATION &) -> DWORD {
    HANDLE h = CreateThread(
        nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
    if (!h)
      return FALSE;
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    return TRUE;
  };
  auto get = [](const PROCESS_INFORMATION &pi) -> DWORD {
    CONTEXT c{};
    c.ContextFlags = CONTEXT_FULL;
    return GetThreadContext(pi.hThread, &c);
  };
  auto set = [](const PROCESS_INFORMATION &pi) -> DWORD {
    CONTEXT c{};
    c.ContextFlags = CONTEXT_INTEGER;
    return SetThreadContext(pi.hThread, &c);
  };
  auto suspend = [](const PROCESS_INFORMATION &pi) -> DWORD {
    DWORD previous = SuspendThread(pi.hThread);
    // Undone at once, so that the count is back to what it was.
    if (previous != kFailed)
      ResumeThread(pi.hThread);
    return previous;
  };
  auto read = [](const PROCESS_INFORMATION &pi) -> DWORD {
    uint8_t bytes[16];
    return ReadProcessMemory(pi.hProcess, 0x1000, bytes, sizeof bytes, nullptr);
  };
  auto write = [](const PROCESS_INFORMATION &pi) -> DWORD {
    uint8_t bytes[16] = {};
    return WriteProcessMemory(pi.hProcess, 0x1000, bytes, sizeof bytes, nullptr);
  };
  // Can succeed once per process, which is enough: the injected failure must leave the process
  // alive for the second call.
  auto terminate = [](const PROCESS_INFORMATION &pi) -> DWORD {
    return TerminateProcess(pi.hProcess, 2);
  };
  const Case cases[] = {
      {script::Call::CreateProcessA, start_other, FALSE},
      {script::Call::DebugActiveProcess, attach, FALSE},
      {script::Call::CreateThread, thread, FALSE},
      {script::Call::GetThreadContext, get, FALSE},
      {script::Call::SetThreadContext, set, FALSE},
      {script::Call::SuspendThread, suspend, kFailed},
      {script::Call::ReadProcessMemory, read, FALSE},
      {script::Call::WriteProcessMemory, write, FALSE},
      {script::Call::TerminateProcess, terminate, FALSE},
  };
  // Raised for every case, 1001 for the first and 1009 for the last, so an error left over from an
  // earlier case cannot pass for the expected one.
  DWORD error = 1000;
  for (const auto &c : cases) {
    script::reset();
    script::Script s = basic_script({});
    // The page that the read and write cases use.
    s.pages = {page_at(0x1000, 0, true, true)};
    script::install(s);
    as_debugger([&] {
      PROCESS_INFORMATION pi = start();
      take_create_process(); // held: every call may succeed
      // One failure, for any thread. It is queued after start(), since a failure for
      // CreateProcessA would otherwise hit the setup and not the call under test.
      script::fail({c.call, ++error, 1, std::nullopt});
      SetLastError(0);
      EXPECT_EQ(c.make(pi), c.failed) << static_cast<int>(c.call);
      EXPECT_EQ(GetLastError(), error) << static_cast<int>(c.call);
      EXPECT_NE(c.make(pi), c.failed) << static_cast<int>(c.call) << " fails only once";
      close_information(pi);
    });
  }
}

// A count of -1 keeps a failure in force for every call, and a thread id limits it to that thread.
TEST_F(DebugScripted, FailuresCanAimAtOneThreadAndRepeat) {
  script::install(basic_script({event_of(CREATE_THREAD_DEBUG_EVENT, kThird)}));
  // Queued before the third thread exists, so the id is matched when the call is made.
  script::fail({script::Call::GetThreadContext, ERROR_INVALID_HANDLE, -1, kThird});
  as_debugger([] {
    PROCESS_INFORMATION pi = start();
    take_create_process();
    ASSERT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_CONTINUE));
    DEBUG_EVENT event = next_event();
    ASSERT_EQ(event.dwDebugEventCode, static_cast<DWORD>(CREATE_THREAD_DEBUG_EVENT));
    CONTEXT c{};
    c.ContextFlags = CONTEXT_CONTROL;
    // Alternates between the two threads: the main one must go on succeeding while the other fails
    // each time.
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(GetThreadContext(pi.hThread, &c));
      EXPECT_FALSE(GetThreadContext(event.u.CreateThread.hThread, &c));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    CloseHandle(event.u.CreateThread.hThread);
    close_information(pi);
  });
}

// Attaching looks a script up by its pid, not by its program name. The debugger then sees a
// CREATE_PROCESS event as after a start, with the main thread's id.
TEST_F(DebugScripted, AttachServesTheScriptOfThatPid) {
  script::Script s = basic_script({exception_of(EXCEPTION_BREAKPOINT, kSecond, 0x77000000)});
  s.pid = kPid + 7;
  script::install(s);
  as_debugger([] {
    // A pid without a script is refused and does not fall back to a script for another one.
    EXPECT_FALSE(DebugActiveProcess(kPid + 8));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_FALSE(DebugActiveProcess(GetCurrentProcessId())); // nothing real attaches
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    ASSERT_TRUE(DebugActiveProcess(kPid + 7));
    DEBUG_EVENT event = next_event();
    EXPECT_EQ(event.dwDebugEventCode, static_cast<DWORD>(CREATE_PROCESS_DEBUG_EVENT));
    EXPECT_EQ(event.dwProcessId, kPid + 7);
    EXPECT_EQ(event.dwThreadId, kMain);
    // Kept aside because the event variable is overwritten by the next wait.
    HANDLE process = event.u.CreateProcessInfo.hProcess;
    EXPECT_EQ(event.u.CreateProcessInfo.hFile, nullptr); // no image file named
    ASSERT_TRUE(ContinueDebugEvent(kPid + 7, kMain, DBG_CONTINUE));
    event = next_event();
    EXPECT_EQ(event.dwThreadId, kSecond);
    EXPECT_EQ(event.u.Exception.ExceptionRecord.ExceptionAddress, 0x77000000u);
    // Works through the handle that came with the event, as an attach returns no
    // PROCESS_INFORMATION.
    EXPECT_TRUE(TerminateProcess(process, 1));
    CloseHandle(process);
    CloseHandle(event.u.CreateProcessInfo.hThread);
  });
}

// Asked before a debugger lets go of its program: an attach can succeed
// only while a debuggee waits for one, and asking takes nothing.
TEST_F(DebugScripted, CanAttachOnlyWhileAnAttachIsWaitedFor) {
  // Cleared first, so the error read below comes from the call.
  SetLastError(0);
  EXPECT_FALSE(OrxDebugCanAttach());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  script::Script start = basic_script({});
  // Such a script has no pid an attach could name, so it must not turn the answer to yes.
  start.pid = 0; // the back end chooses it: a start's alone
  script::install(start);
  EXPECT_FALSE(OrxDebugCanAttach());
  script::Script s = basic_script({});
  s.pid = kPid + 9;
  script::install(s);
  EXPECT_TRUE(OrxDebugCanAttach());
  // The earlier refusals left an error behind; a yes has to reset it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Asked twice on purpose: the first question must not have used the script up.
  EXPECT_TRUE(OrxDebugCanAttach());
  as_debugger([] {
    ASSERT_TRUE(DebugActiveProcess(kPid + 9));
    EXPECT_FALSE(OrxDebugCanAttach()); // taken by the attach
    DEBUG_EVENT event = next_event();
    EXPECT_TRUE(TerminateProcess(event.u.CreateProcessInfo.hProcess, 1));
    CloseHandle(event.u.CreateProcessInfo.hProcess);
    CloseHandle(event.u.CreateProcessInfo.hThread);
  });
}

// A selector's descriptor is given back byte for byte from the script's table, and a selector that
// is not in the table makes the call fail.
TEST_F(DebugScripted, SelectorsComeFromTheTable) {
  script::Script s = basic_script({});
  LDT_ENTRY flat{};
  flat.LimitLow = 0xFFFF;
  flat.HighWord.Bytes.Flags1 = 0xFB;
  flat.HighWord.Bytes.Flags2 = 0xCF;
  s.selectors = {{0x23, flat}};
  script::install(s);
  as_debugger([&] {
    PROCESS_INFORMATION pi = start();
    take_create_process();
    LDT_ENTRY entry{};
    ASSERT_TRUE(GetThreadSelectorEntry(pi.hThread, 0x23, &entry));
    EXPECT_EQ(std::memcmp(&entry, &flat, sizeof entry), 0);
    EXPECT_FALSE(GetThreadSelectorEntry(pi.hThread, 0x2B, &entry));
    close_information(pi);
  });
}

// The debuggee is held at its first event when its debugger's thread returns, and nobody
// terminates or continues it. It must be over by the time the thread has been joined.
TEST_F(DebugScripted, ADebuggerThreadThatEndsTakesItsDebuggeesWithIt) {
  script::install(basic_script({exception_of(EXCEPTION_BREAKPOINT, kMain, 1)}));
  // Outside the lambda, because the handles are used after the debugger's thread is gone. They
  // outlive both it and the debuggee.
  PROCESS_INFORMATION pi{};
  as_debugger([&] {
    pi = start();
    take_create_process();
  });
  EXPECT_FALSE(TerminateProcess(pi.hProcess, 1)); // already ended
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(SuspendThread(pi.hThread), kFailed);
  close_information(pi);
}

// Three kinds of handle that are no debuggee: a real process or thread gives ERROR_NOT_SUPPORTED,
// while null and a value that is not an open handle give ERROR_INVALID_HANDLE.
TEST_F(DebugScripted, OrdinaryHandlesAreNotDebuggees) {
  uint8_t byte = 0;
  EXPECT_FALSE(ReadProcessMemory(GetCurrentProcess(), 0x1000, &byte, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(SuspendThread(GetCurrentThread()), kFailed);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(ResumeThread(nullptr), kFailed);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CONTEXT c{};
  EXPECT_FALSE(GetThreadContext(reinterpret_cast<HANDLE>(0x7FFC), &c));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Folder, quotes, arguments, case and a ".exe" on either side are ignored. The rest must be equal:
// "program" does not match by its beginning, and ".com" is not dropped as ".exe" is. An empty
// program name matches any command.
TEST_F(DebugScripted, ScriptsMatchTheProgramsBaseNameWithoutCase) {
  struct Case {
    const char *program;
    const char *command;
    bool served;
  };
  const Case cases[] = {
      {"prog.exe", "PROG", true},
      {"Prog", "c:\\bin\\prog.EXE x", true},
      {"prog.exe", "\"/opt/my dir/prog\" x", true},
      {"", "anything", true},
      {"prog.exe", "program", false},
      {"prog", "prog.com", false},
  };
  for (const auto &c : cases) {
    // Removes the script of the case before, which would still be waiting if that case was not
    // served.
    script::reset();
    script::Script s = basic_script({});
    s.program = c.program;
    script::install(s);
    as_debugger([&] {
      std::string line = c.command;
      STARTUPINFOA si{};
      PROCESS_INFORMATION pi{};
      BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                               DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &si, &pi);
      // With no script to serve it the call has to fail; no real program is started in its place.
      EXPECT_EQ(ok != FALSE, c.served) << c.program << " / " << c.command;
      if (ok) {
        EXPECT_EQ(pi.dwProcessId, kPid);
        close_information(pi);
      }
    });
  }
}

// A script that names neither a pid nor threads leaves both to the back end. The ids must be out
// of the range of real ones and differ from each other, and the first event must carry the same
// two.
TEST_F(DebugScripted, ChosenIdsAreNoHostIds) {
  script::Script s;
  s.program = "x";
  script::install(s);
  as_debugger([] {
    std::string line = "x";
    STARTUPINFOA si{};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, DEBUG_PROCESS,
                               nullptr, nullptr, &si, &pi));
    EXPECT_GT(pi.dwProcessId, 4'194'304u); // the highest pid Linux hands out
    EXPECT_GT(pi.dwThreadId, 4'194'304u);
    EXPECT_NE(pi.dwThreadId, pi.dwProcessId);
    DEBUG_EVENT event = next_event();
    EXPECT_EQ(event.dwProcessId, pi.dwProcessId);
    EXPECT_EQ(event.dwThreadId, pi.dwThreadId);
    CloseHandle(event.u.CreateProcessInfo.hProcess);
    CloseHandle(event.u.CreateProcessInfo.hThread);
    close_information(pi);
  });
}

// Runs a fixed series of calls on the debugger's thread and then compares the whole log, in order,
// with the expected entries. Failed calls are logged like successful ones, with their error.
TEST_F(DebugScripted, CallsAreLoggedWithArgumentsResultAndThread) {
  script::Script s = basic_script({});
  s.pages = {page_at(0x1000, 0, true, true)};
  script::install(s);
  // Set by the debugger's own thread and compared with each entry's thread, so entries must name
  // the caller and not the thread that reads the log.
  DWORD debugger = 0;
  as_debugger([&] {
    debugger = GetCurrentThreadId();
    std::string line = "prog \"a b\" c";
    // An environment block: each string ends with a NUL and a further NUL ends the block. The NULs
    // are added one by one because a plain literal would be cut at the first. The log shows the
    // strings joined by newlines.
    std::string block = std::string("A=1") + '\0' + "VRQ4ZOLT=on" + '\0' + '\0';
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0x12, block.data(),
                               nullptr, &si, &pi));
    take_create_process();
    uint8_t byte = 0;
    // One byte in the only page and one beyond it, so the log gets an entry with result 0 and
    // ERROR_PARTIAL_COPY.
    EXPECT_FALSE(ReadProcessMemory(pi.hProcess, 0x1FFF, &byte, 2, nullptr));
    CONTEXT c{};
    c.ContextFlags = CONTEXT_ALL;
    EXPECT_TRUE(GetThreadContext(pi.hThread, &c));
    EXPECT_TRUE(ContinueDebugEvent(kPid, kMain, DBG_EXCEPTION_NOT_HANDLED));
    EXPECT_TRUE(TerminateProcess(pi.hProcess, 2));
    close_information(pi);
  });
  using Arguments = std::vector<std::pair<std::string, std::string>>;
  struct Expected {
    std::string call;
    Arguments arguments;
    uint64_t result;
    DWORD error;
  };
  // Ids and sizes are logged in decimal; flags, addresses, statuses and the code given to
  // TerminateProcess in hex. For WaitForDebugEvent the arguments describe the event that was
  // received. Closing handles leaves no entry, although handles are closed during the run.
  const Expected expected[] = {
      {"CreateProcessA",
       {{"application", ""},
        {"command_line", "prog \"a b\" c"},
        {"flags", "0x12"},
        {"cb", std::to_string(sizeof(STARTUPINFOA))},
        {"environment", "A=1\nVRQ4ZOLT=on"},
        {"current_directory", ""}},
       1,
       0},
      {"WaitForDebugEvent", {{"code", "3"}, {"pid", "4700001"}, {"tid", "4700011"}}, 1, 0},
      {"ReadProcessMemory", {{"address", "0x1FFF"}, {"size", "2"}}, 0, ERROR_PARTIAL_COPY},
      {"GetThreadContext", {{"tid", "4700011"}, {"flags", "0x1001F"}}, 1, 0},
      {"ContinueDebugEvent",
       {{"pid", "4700001"}, {"tid", "4700011"}, {"status", "0x80010001"}},
       1,
       0},
      {"TerminateProcess", {{"pid", "4700001"}, {"code", "0x2"}}, 1, 0},
  };
  auto log = script::log();
  // Fatal, because the loop below uses the log's length to index the expected entries.
  ASSERT_EQ(log.size(), std::size(expected));
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].call, expected[i].call);
    EXPECT_EQ(log[i].arguments, expected[i].arguments) << log[i].call;
    EXPECT_EQ(log[i].result, expected[i].result) << log[i].call;
    EXPECT_EQ(log[i].error, expected[i].error) << log[i].call;
    EXPECT_EQ(log[i].thread, debugger) << log[i].call;
  }
  EXPECT_EQ(log[0].argument("flags"), "0x12");
  // An unknown name gives an empty text, the same as an argument that was logged empty, such as
  // "application".
  EXPECT_EQ(log[0].argument("missing"), "");
  script::reset();
  EXPECT_TRUE(script::log().empty());
}

} // namespace
