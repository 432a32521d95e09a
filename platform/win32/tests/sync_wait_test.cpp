// Waits: time-outs, waiting threads and which object a wait answers.
#include "threads/sync_wait.h"
#include "win32/process.h"
#include "win32/sync.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds: 299.9 ms reads as 299, so a wait that ends even slightly
// early fails a check for 300.
long elapsed_ms(Clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Waits run on real time, so only the lower bound of a time-out is checked: a
// loaded machine may answer late, never early.
TEST(SyncWait, TimeOutIsNeverAnsweredEarly) {
  HANDLE unnamed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE named = CreateEventA(nullptr, TRUE, FALSE, "never-set");
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, "empty");
  for (HANDLE handle : {unnamed, named, semaphore}) {
    ASSERT_NE(handle, nullptr);
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(handle, 300), WAIT_TIMEOUT);
    EXPECT_GE(elapsed_ms(start), 300);
  }
  HANDLE both[] = {unnamed, named};
  // Wait for any and wait for all must both keep to the time limit.
  for (BOOL all : {FALSE, TRUE}) {
    auto start = Clock::now();
    EXPECT_EQ(WaitForMultipleObjects(2, both, all, 250), WAIT_TIMEOUT);
    EXPECT_GE(elapsed_ms(start), 250);
  }
  EXPECT_EQ(WaitForSingleObject(named, 0), WAIT_TIMEOUT);
  for (HANDLE handle : {unnamed, named, semaphore})
    CloseHandle(handle);
}

// Until COUNT threads are asleep in a wait on HANDLE.
void await_sleepers(HANDLE handle, LONG count) {
  // There is no time limit here: if fewer than COUNT threads ever wait, the loop does not end.
  // Tests call it before they signal an object, so that the wait has to be woken and does not just
  // find the object set.
  while (OrxWaitingThreads(handle) < count)
    std::this_thread::yield();
}

TEST(SyncWait, WaitingThreadsAreCountedWhileAsleep) {
  // Manual reset, so that one SetEvent lets both threads go.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "counted");
  HANDLE other = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(OrxWaitingThreads(event), 0);
  std::thread single([&] { EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0); });
  std::thread twice([&] {
    // The event stands at indexes 1 and 2; the lower one is answered, hence WAIT_OBJECT_0 + 1.
    HANDLE handles[] = {other, event, event};
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
  });
  // One sleeper from each thread. Setting the event sooner could let a wait return without
  // sleeping, and the count for the other event would then not be 1.
  await_sleepers(event, 2);
  EXPECT_EQ(OrxWaitingThreads(other), 1);
  SetEvent(event);
  single.join();
  twice.join();
  EXPECT_EQ(OrxWaitingThreads(event), 0);
  EXPECT_EQ(OrxWaitingThreads(other), 0);
  // A handle that names no object has no waiters; the question is answered with 0 and does not
  // fail.
  EXPECT_EQ(OrxWaitingThreads(reinterpret_cast<HANDLE>(uintptr_t{0x7777770})), 0);
  CloseHandle(event);
  CloseHandle(other);
}

TEST(SyncWait, WaitEndsWhenAnotherThreadSets) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, "wake-me");
  ASSERT_NE(event, nullptr);
  std::thread setter([&] {
    // The main thread must be waiting first, or its wait would find the event set and no wake-up
    // would be tested.
    await_sleepers(event, 1);
    SetEvent(event);
  });
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  setter.join();
  // An auto-reset event woke one waiter and is clear again.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(SyncWait, WaitAnyAnswersTheLowestSignalledIndex) {
  HANDLE events[3];
  for (auto &event : events)
    event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // Set in descending order, so that an answer by time of setting would give index 2 first and
  // fail.
  SetEvent(events[2]);
  SetEvent(events[1]);
  // Each wait takes just the one auto-reset event it answers: index 1 goes first, index 2 is left
  // for the next wait, and the third finds nothing.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
  for (auto event : events)
    CloseHandle(event);
}

TEST(SyncWait, WaitAllTakesNothingUntilAllAreSignalled) {
  HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 1, nullptr);
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, "half");
  HANDLE both[] = {semaphore, event};
  // The semaphore has its count of 1 but the event is clear, so the wait for both cannot be met.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  // The semaphore was not taken by the failed wait.
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  // Back to a count of 1, so that the event alone holds up the wait for both below.
  ReleaseSemaphore(semaphore, 1, nullptr);
  std::thread setter([&] {
    // A wait for all counts as a sleeper on the event too, though the semaphore beside it is free.
    await_sleepers(event, 1);
    // The waiter holds nothing while it sleeps.
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    // The waiter needs both objects at once, so the semaphore has to be given back as well as the
    // event set.
    ReleaseSemaphore(semaphore, 1, nullptr);
    SetEvent(event);
  });
  // A wait for all that succeeds names no single object; it answers WAIT_OBJECT_0.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT); // both taken
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(semaphore);
  CloseHandle(event);
}

TEST(SyncWait, AbandonedMutexReportsItsIndex) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  // The thread takes the mutex and ends without releasing it, which abandons the mutex. The join
  // makes sure that this has happened before the wait below.
  std::thread([&] { WaitForSingleObject(mutex, 0); }).join();
  HANDLE handles[] = {event, mutex};
  // The event is not set, so the mutex at index 1 answers, and the code is counted from
  // WAIT_ABANDONED_0 instead of WAIT_OBJECT_0.
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 1000), WAIT_ABANDONED_0 + 1);
  // An abandoned mutex still passes to the waiter, and only an owner can release it: success here
  // shows that this thread owns it.
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(event);
  CloseHandle(mutex);
}

// The process's identity is remembered; a forked child must not take its
// parent's, or it would own what the parent holds.
TEST(SyncWait, AForkedChildIsNotItsParent) {
  // Created as owned, so the parent holds the mutex across the fork.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "held-by-the-parent");
  ASSERT_NE(mutex, nullptr);
  // Asked before the fork, so that a remembered id is there for the child to inherit.
  ASSERT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child tells its result by its exit status, since a failed expectation in its copy of the
  // test framework would not reach the parent. It leaves by _exit, which skips the exit handlers
  // copied from the parent.
  if (child == 0) {
    bool own_id = GetCurrentProcessId() == static_cast<DWORD>(::getpid());
    // A mutex lets its owner in again, so a child taken for its parent would get WAIT_OBJECT_0
    // here and not a time-out.
    bool refused = WaitForSingleObject(mutex, 0) == WAIT_TIMEOUT;
    ::_exit(own_id && refused ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(SyncWait, BadArgumentsFail) {
  // Set and manual reset, so a wait with good arguments would succeed at once: the failures below
  // come from the arguments alone.
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  // One more than a single wait may name, for the case that goes past the limit.
  HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
  for (auto &h : many)
    h = event;
  struct Case {
    DWORD count;
    const HANDLE *handles;
    BOOL all;
    DWORD error;
  };
  // The good handle comes first and is already set, yet the bad one after it must still fail the
  // wait.
  HANDLE with_bad[] = {event, reinterpret_cast<HANDLE>(uintptr_t{0x7777770})};
  const Case cases[] = {
      {0, many, FALSE, ERROR_INVALID_PARAMETER},
      {MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, ERROR_INVALID_PARAMETER},
      {2, many, TRUE, ERROR_INVALID_PARAMETER}, // one object twice in a wait for all
      {2, with_bad, FALSE, ERROR_INVALID_HANDLE},
      {1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
  };
  for (const auto &c : cases) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Waiting for any of one object named twice is fine.
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many, FALSE, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

TEST(SyncCriticalSection, RecursiveAndExclusive) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  // The owner may enter again. Every entry needs a leave of its own, hence two leaves below before
  // another thread gets in.
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  BOOL other = TRUE;
  std::thread([&] { other = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(other);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  // The thread that entered has to be the one that leaves, so the lambda does both.
  std::thread([&] {
    other = TryEnterCriticalSection(&section);
    if (other)
      LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(other);

  // A plain long on purpose: the section alone keeps two threads from reading the same value and
  // losing an increment. Four threads of 10000 rounds must give exactly 40000.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&section);
        counter = counter + 1;
        LeaveCriticalSection(&section);
      }
    });
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(counter, 40000);
  DeleteCriticalSection(&section);
}

TEST(SyncInterlocked, AnswersTheWin32Values) {
  LONG value = 5;
  // Increment and decrement answer the new value, the exchanges the old one. The value goes 5, 6,
  // 5, 9, 12.
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 9);
  EXPECT_EQ(value, 12);
  // The new value comes before the one compared with: 1 would be stored only if the value were 7.
  // The answer is the old value either way, so a caller detects success by comparing it with the
  // last argument.
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 7),
            12); // no match: unchanged
  EXPECT_EQ(value, 12);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 12), 12);
  EXPECT_EQ(value, 1);

  LONG shared = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i)
        InterlockedIncrement(&shared);
    });
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(shared, 40000);
}

TEST(SyncSleep, SleepsAtLeastItsTime) {
  auto start = Clock::now();
  Sleep(0);
  // As with waits, only the lower bound is checked, since a sleep may last longer on a busy
  // machine.
  Sleep(120);
  EXPECT_GE(elapsed_ms(start), 120);
}

// The call a thread asks for before its next sleep: not made by a wait answered at once, made
// by the wait that goes to sleep before it sleeps (a change the call makes is seen), and once.
TEST(SyncWait, TheCallBeforeTheNextSleepIsMadeOnceBeforeTheWaitSleeps) {
  HANDLE set = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  // Auto reset: the wait that the call satisfies also clears the event, so the last wait has
  // nothing to find and must sleep.
  HANDLE unset = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(set, nullptr);
  ASSERT_NE(unset, nullptr);
  int calls = 0;
  // The call sets the very event the second wait is about to sleep on. That wait has no time
  // limit, so it would hang if it missed the change. The lambda refers to locals of this test and
  // must have run before they go.
  win32::call_before_next_sleep([&] {
    ++calls;
    SetEvent(unset);
  });
  EXPECT_EQ(WaitForSingleObject(set, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(WaitForSingleObject(unset, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(calls, 1);
  // This wait sleeps too, and the count stays at 1: the call was dropped once made.
  EXPECT_EQ(WaitForSingleObject(unset, 20), WAIT_TIMEOUT);
  EXPECT_EQ(calls, 1);
  CloseHandle(set);
  CloseHandle(unset);
}

} // namespace
