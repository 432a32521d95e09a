// Waits as the host runs them (several words slept on at once) and as
// qemu-i386 does (one word alone): a change made while a waiter goes to sleep
// still wakes it, a wait ends when its time is up, and a mutex whose owner
// lives is not taken for abandoned.
#include "threads/sync_wait.h"
#include "win32/process.h"
#include "win32/sync.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace {

// Owners are told apart by the process's start time: every thread must read
// the same.
TEST(SyncWake, ThreadsOfTheProcessAgreeOnItsStart) {
  const uint64_t here = win32::process_start_time(getpid());
  uint64_t there = 0;
  std::thread([&] { there = win32::process_start_time(getpid()); }).join();
  EXPECT_NE(here, 0u);
  EXPECT_EQ(there, here);
}

// On objects of their own, on a mutex another thread holds (its word and the
// domain's), on several objects: each wait ends when its time is up.
TEST(SyncWake, TimedWaitsEnd) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE other = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    WaitForSingleObject(mutex, INFINITE);
    SetEvent(held);
    WaitForSingleObject(done, INFINITE);
    ReleaseMutex(mutex);
  });
  ASSERT_EQ(WaitForSingleObject(held, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
  HANDLE both[] = {event, other};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 50), WAIT_TIMEOUT);
  HANDLE event_and_mutex[] = {event, mutex};
  EXPECT_EQ(WaitForMultipleObjects(2, event_and_mutex, TRUE, 50), WAIT_TIMEOUT);
  SetEvent(done);
  holder.join();
  for (HANDLE handle : {event, other, mutex, held, done})
    CloseHandle(handle);
}

// A wait that sleeps on its domain's word (where several words cannot be
// slept on) marks it under the lock: a change made after its look and before
// its sleep moves the word, which a change otherwise moves only while it is
// marked.
TEST(SyncWake, TheDomainsWordWatchedUnderTheLockMovesAtTheNextChange) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
  const std::pair<const char *, std::function<BOOL()>> changes[] = {
      {"SetEvent", [&] { return SetEvent(event); }},
      {"ReleaseMutex", [&] { return ReleaseMutex(mutex); }},
      {"ReleaseSemaphore", [&] { return ReleaseSemaphore(semaphore, 1, nullptr); }},
  };
  win32::Domain &domain = win32::local_domain();
  const win32::WakeWord word = domain.word();
  for (const auto &[name, change] : changes) {
    domain.lock();
    const uint32_t seen = win32::watch(word);
    domain.unlock();
    ASSERT_TRUE(change()) << name;
    ASSERT_NE(win32::wake_count(word), seen) << name;
    // So the sleep that follows ends at once.
    EXPECT_TRUE(win32::sleep_on(&word, &seen, 1, INFINITE)) << name;
  }
  for (HANDLE handle : {event, mutex, semaphore})
    CloseHandle(handle);
}

// Each round releases the mutex the moment the other thread is counted asleep
// on it, which is just before it sleeps: a release lost there leaves the other
// thread asleep on a free mutex.
TEST(SyncWake, AReleaseAsTheWaiterGoesToSleepWakesIt) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  HANDLE taken = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE again = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  constexpr int kRounds = 300;
  std::atomic<bool> stop{false};
  std::thread waiter([&] {
    while (!stop) {
      if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0)
        return;
      ReleaseMutex(mutex);
      SetEvent(taken);
      WaitForSingleObject(again, INFINITE);
    }
  });
  int rounds = 0;
  for (; rounds < kRounds; ++rounds) {
    while (OrxWaitingThreads(mutex) == 0)
      std::this_thread::yield();
    ReleaseMutex(mutex);
    // Bounded so that a lost wake-up fails the test instead of hanging it.
    if (WaitForSingleObject(taken, 60000) != WAIT_OBJECT_0)
      break;
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // back for the next round
    if (rounds + 1 == kRounds)
      stop = true;
    SetEvent(again);
  }
  EXPECT_EQ(rounds, kRounds);
  if (rounds < kRounds) {
    stop = true;
    SetEvent(again); // a change in the domain: wakes a waiter that missed one
  } else {
    ReleaseMutex(mutex);
  }
  waiter.join();
  for (HANDLE handle : {mutex, taken, again})
    CloseHandle(handle);
}

} // namespace
