// Creating and ending threads, stacks and exit codes.
#include "win32/process.h"
#include "win32/sync.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// The stack size a thread gets when none is asked for, read from the process's default attributes.
// It is the least that any thread in the stack test may have.
size_t default_stack_size() {
  pthread_attr_t attr;
  size_t size = 0;
  pthread_getattr_default_np(&attr);
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  return size;
}

// Filled in by the new thread and read by its creator only after the wait for that thread has
// succeeded, so it needs no lock.
struct StackReport {
  size_t size = 0;
  DWORD id = 0;
  unsigned char checksum = 0;
};

// Uses far more than 4096 bytes of stack.
unsigned char touch_stack(int depth) {
  // Volatile, so that the reads from the block are really made. At 16384 bytes a level, a depth of
  // 8 makes nine frames and touches 147456 bytes.
  volatile unsigned char block[16384];
  std::memset(const_cast<unsigned char *>(block), depth, sizeof block);
  if (depth == 0)
    return block[100];
  // Each level adds its own depth, since its block is filled with it: a depth of 8 gives 8 + 7 +
  // ... + 0 = 36, which fits the byte.
  return static_cast<unsigned char>(block[200] + touch_stack(depth - 1));
}

DWORD WINAPI report_stack(LPVOID raw) {
  auto *report = static_cast<StackReport *>(raw);
  pthread_attr_t attr;
  // Asks about the running thread, so the size is that of the stack it really has and not the one
  // requested.
  pthread_getattr_np(pthread_self(), &attr);
  pthread_attr_getstacksize(&attr, &report->size);
  pthread_attr_destroy(&attr);
  report->id = GetCurrentThreadId();
  report->checksum = touch_stack(8);
  return 17;
}

TEST(ThreadCreate, SmallStackRequestsGetAUsableStack) {
  // One small page, 0 for the default, a middling size, and 16 MiB.
  for (SIZE_T requested :
       {SIZE_T{4096}, SIZE_T{0}, SIZE_T{512000}, SIZE_T{16} << 20}) {
    SCOPED_TRACE(requested);
    StackReport report;
    DWORD id = 0;
    HANDLE thread =
        CreateThread(nullptr, requested, report_stack, &report, 0, &id);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(report.id, id);
    EXPECT_NE(id, GetCurrentThreadId());
    // The request counts only when it is above the default. With a default of 8 MiB, a request for
    // 4096 bytes must still give 8 MiB, and one for 16 MiB must give 16.
    EXPECT_GE(report.size, std::max<size_t>(requested, default_stack_size()));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 17u);
    EXPECT_TRUE(CloseHandle(thread));
  }
}

TEST(ThreadCreate, ExitCodeIsStillActiveWhileRunning) {
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The thread returns the result of its wait as its exit code, so the code also tells whether it
  // was let go or timed out.
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID event) -> DWORD { return WaitForSingleObject(event, 20000); },
      go, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  // The thread cannot have ended yet, because it waits for an event that is set further down.
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  // WAIT_OBJECT_0 is 0, so the earlier STILL_ACTIVE must have been replaced by the thread's own
  // result.
  EXPECT_EQ(code, WAIT_OBJECT_0);
  CloseHandle(thread);
  CloseHandle(go);
}

TEST(ThreadCreate, NullRoutineIsRefused) {
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// What the thread leaves behind: whether its stack was unwound, and whether code after ExitThread
// ran. The creator reads both after the thread has ended.
struct ExitProbe {
  std::atomic<bool> unwound{false};
  std::atomic<bool> went_on{false};
};

struct Guard {
  ExitProbe *probe;
  // Runs only if leaving the thread unwinds its frames; ending it without unwinding would leave
  // the flag false.
  ~Guard() { probe->unwound = true; }
};

void leave_from_deep_inside(ExitProbe *probe) {
  // Lives in a frame below the thread routine, so the unwinding has to pass through more than the
  // outermost call.
  Guard guard{probe};
  ExitThread(42);
}

TEST(ThreadExit, EndsTheThreadAndSignalsItsHandle) {
  ExitProbe probe;
  HANDLE thread = CreateThread(
      nullptr, 4096,
      [](LPVOID raw) -> DWORD {
        auto *p = static_cast<ExitProbe *>(raw);
        leave_from_deep_inside(p);
        // Reached only if ExitThread came back. The exit code would then be 1 instead of 42.
        p->went_on = true;
        return 1;
      },
      &probe, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(probe.unwound);
  EXPECT_FALSE(probe.went_on);
  CloseHandle(thread);
}

// Takes a pointer to the event that lets it go. The two return values tell a thread that was let
// go (7) from one whose wait did not succeed (1000).
DWORD WINAPI wait_then_return(LPVOID raw) {
  auto *args = static_cast<HANDLE *>(raw);
  if (WaitForSingleObject(args[0], 20000) != WAIT_OBJECT_0)
    return 1000;
  return 7;
}

TEST(ThreadWait, WaitForMultipleObjectsOverThreadsAndEvents) {
  // Thread i gets the address of go[i], so the array must stay in place until the threads have
  // read it.
  HANDLE go[3];
  HANDLE threads[3];
  for (int i = 0; i < 3; ++i) {
    go[i] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    threads[i] =
        CreateThread(nullptr, 4096, wait_then_return, &go[i], 0, nullptr);
    ASSERT_NE(threads[i], nullptr);
  }
  HANDLE named = CreateEventA(nullptr, TRUE, FALSE, "stop");
  ASSERT_NE(named, nullptr);

  EXPECT_EQ(WaitForMultipleObjects(3, threads, FALSE, 50), WAIT_TIMEOUT);
  // Only thread 1 can end now, which fixes the answer at index 1. An ended thread stays signalled,
  // so later waits find it again.
  SetEvent(go[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, threads, FALSE, 20000),
            WAIT_OBJECT_0 + 1);
  // Threads 0 and 2 still run, so a wait for all has to time out.
  EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, 50), WAIT_TIMEOUT);

  // A thread and a named event together: the event wins while the thread runs.
  HANDLE mixed[] = {threads[0], named};
  SetEvent(named);
  EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 20000), WAIT_OBJECT_0 + 1);
  // Cleared before thread 0 is let go: a named event still set could answer with index 1 while the
  // thread is on its way out.
  ResetEvent(named);
  SetEvent(go[0]);
  EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 20000), WAIT_OBJECT_0);

  SetEvent(go[2]);
  EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, 20000), WAIT_OBJECT_0);
  // Ended threads and manual-reset events both stay signalled after a wait, so all six are ready
  // with no time limit.
  HANDLE all[] = {threads[0], threads[1], threads[2], go[0], go[1], go[2]};
  EXPECT_EQ(WaitForMultipleObjects(6, all, TRUE, 0), WAIT_OBJECT_0);
  for (HANDLE thread : threads) {
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);
  }
  for (HANDLE event : go)
    CloseHandle(event);
  CloseHandle(named);
}

TEST(ThreadCurrent, PseudoHandlesAndIds) {
  // These are fixed values that mean the caller's own thread or process, not handles that were
  // opened, so nothing is closed here.
  EXPECT_EQ(GetCurrentThread(), reinterpret_cast<HANDLE>(intptr_t{-2}));
  EXPECT_EQ(GetCurrentProcess(), reinterpret_cast<HANDLE>(intptr_t{-1}));
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
  // The kernel's thread id, not the pthread_t, is what counts as the Win32 id.
  EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(::gettid()));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 0), WAIT_TIMEOUT);
}

} // namespace
