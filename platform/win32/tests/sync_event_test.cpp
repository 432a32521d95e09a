// Events: manual and automatic reset, and calls on other handles.
#include "process_child_support.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <thread>
#include <vector>

using kernel_test::child_variable;
using kernel_test::finish_child;
using kernel_test::start_child;

namespace {

// Checks events mostly through waits with a zero timeout, which report the state without blocking,
// first inside one process and then by name across processes. For the latter, a test starts a
// child process that runs one ChildRole test, with its parameters passed as environment variables.
// A role whose variable is not set returns at once, so it does nothing in an ordinary run. Parent
// and child keep in step through named events and through the exit code that finish_child returns.
TEST(SyncEvent, ManualResetStaysSignalledUntilReset) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(event));
}

// A wait that succeeds is itself what clears the event, so the next one times out without a call
// to ResetEvent.
TEST(SyncEvent, AutoResetReleasesOneWaitAtATime) {
  HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(event));
  EXPECT_TRUE(SetEvent(event)); // setting twice still releases one wait
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

// A set releases every thread waiting at that moment, even when the event is
// reset again before the waiter runs (a writer that sets and at once resets a
// readers' event in a loop must not starve them).
TEST(SyncEvent, ManualResetSetAndResetAtOnceReleasesTheWaiters) {
  // Run once without a name and once with one, so that both kinds of event are held to the same
  // rule.
  for (const char *name : {static_cast<const char *>(nullptr), "pulsed"}) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name);
    ASSERT_NE(event, nullptr);
    // The starting value differs from the expected one, so a thread that stored nothing would show
    // up in the checks below.
    DWORD results[2] = {WAIT_FAILED, WAIT_FAILED};
    std::vector<std::thread> waiters;
    // Each thread writes only to its own array element through the captured reference, and the
    // results are read after the joins, so no lock is needed.
    for (DWORD &result : results)
      waiters.emplace_back([&result, event] { result = WaitForSingleObject(event, 60000); });
    // Both threads must be waiting before the set. One that arrived after the reset would find the
    // event clear and sit out its 60 seconds.
    while (OrxWaitingThreads(event) < 2)
      std::this_thread::yield();
    EXPECT_TRUE(SetEvent(event));
    EXPECT_TRUE(ResetEvent(event));
    for (std::thread &waiter : waiters)
      waiter.join();
    EXPECT_EQ(results[0], WAIT_OBJECT_0) << (name ? name : "unnamed");
    EXPECT_EQ(results[1], WAIT_OBJECT_0) << (name ? name : "unnamed");
    // The set is spent: a later wait sees the reset event.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
  }
}

TEST(SyncEvent, CallsOnOtherHandlesFailWithInvalidHandle) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_NE(mutex, nullptr);
  // The mutex is a live handle of the wrong kind, while the other two values stand for no object;
  // the same error is expected in each case.
  for (HANDLE handle :
       {mutex, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    SetLastError(0);
    EXPECT_FALSE(SetEvent(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(ResetEvent(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  // Once closed, the value no longer names an object, so the wait must report failure and not a
  // timeout.
  CloseHandle(mutex);
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(NamedEvent, SecondCreateOpensWithStateKept) {
  // Set to the very error that a repeated create reports, to show that creating a new name resets
  // the last error to 0.
  SetLastError(ERROR_ALREADY_EXISTS);
  HANDLE first = CreateEventA(nullptr, TRUE, TRUE, "kept");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  // Auto-reset and not signalled are ignored for an existing event.
  HANDLE second = CreateEventA(nullptr, FALSE, FALSE, "kept");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The handle values differ but stand for one object, which is why the reset through first is
  // later seen through second.
  EXPECT_NE(second, first);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(second, 0),
            WAIT_OBJECT_0); // still manual reset
  EXPECT_TRUE(ResetEvent(first));
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
  CloseHandle(first);
  CloseHandle(second);
}

TEST(NamedEvent, OpenFailsForMissingNamesAndOtherKinds) {
  SetLastError(0);
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "never-made"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // Events and mutexes share one set of names. A name held by a mutex therefore makes both opening
  // and creating an event fail with ERROR_INVALID_HANDLE, and not with the error for a missing
  // name.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "a-mutex");
  ASSERT_NE(mutex, nullptr);
  SetLastError(0);
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "a-mutex"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "a-mutex"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(mutex);

  // MAX_PATH is 260, so this name has 261 characters and is over the limit.
  std::string long_name(MAX_PATH + 1, 'x');
  SetLastError(0);
  EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, long_name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

TEST(NamedEvent, GoneWithItsLastHandle) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, "short-lived");
  ASSERT_NE(event, nullptr);
  HANDLE opened = OpenEventA(EVENT_ALL_ACCESS, FALSE, "short-lived");
  ASSERT_NE(opened, nullptr);
  CloseHandle(event);
  EXPECT_EQ(WaitForSingleObject(opened, 0),
            WAIT_OBJECT_0); // one handle keeps it
  // This was the last handle, so the name disappears with it.
  CloseHandle(opened);
  SetLastError(0);
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "short-lived"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The earlier event was signalled and this one is asked for clear, so the timeout below proves
  // that no old state was carried over.
  HANDLE fresh = CreateEventA(nullptr, TRUE, FALSE, "short-lived");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT); // created anew
  CloseHandle(fresh);
}

// Child role: opens the event named ORX_CHILD_EVENT, checks that its state is
// ORX_CHILD_EXPECT ("set"/"clear"), then does ORX_CHILD_ACTION ("set"/"reset").
TEST(ChildRole, NamedEventPeer) {
  const char *name = child_variable("ORX_CHILD_EVENT");
  // Without the variable this is not a child started for the role, and the test passes without
  // doing anything.
  if (!name)
    return;
  HANDLE event = OpenEventA(EVENT_ALL_ACCESS, FALSE, name);
  ASSERT_NE(event, nullptr) << GetLastError();
  // The parent has to pass this variable and ORX_CHILD_ACTION along with the name, since a
  // std::string cannot be made from a null pointer.
  std::string expect = child_variable("ORX_CHILD_EXPECT");
  EXPECT_EQ(WaitForSingleObject(event, 0),
            expect == "set" ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
  std::string action = child_variable("ORX_CHILD_ACTION");
  EXPECT_TRUE(action == "set" ? SetEvent(event) : ResetEvent(event));
  // A create of the existing name reports it and keeps its state.
  HANDLE again = CreateEventA(nullptr, FALSE, action != "set", name);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(again, 0),
            action == "set" ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
}

// Child role: checks that no event ORX_CHILD_ABSENT exists.
TEST(ChildRole, NamedEventAbsent) {
  const char *name = child_variable("ORX_CHILD_ABSENT");
  if (!name)
    return;
  SetLastError(0);
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, name), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(NamedEvent, SetAndResetFromAnotherProcess) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "cross-process");
  ASSERT_NE(event, nullptr);

  // The event was created clear, so the first child expects "clear" and sets it. The second finds
  // that state and resets it, which shows the change passing in both directions.
  auto child = start_child("ChildRole.NamedEventPeer",
                           {{"ORX_CHILD_EVENT", "cross-process"},
                            {"ORX_CHILD_EXPECT", "clear"},
                            {"ORX_CHILD_ACTION", "set"}});
  // Waits for the child's set itself, before its exit is collected, so the signal has to cross
  // while this process is blocked or about to block.
  EXPECT_EQ(WaitForSingleObject(event, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(finish_child(child), 0u);
  EXPECT_EQ(WaitForSingleObject(event, 0),
            WAIT_OBJECT_0); // manual reset: still set

  child = start_child("ChildRole.NamedEventPeer",
                      {{"ORX_CHILD_EVENT", "cross-process"},
                       {"ORX_CHILD_EXPECT", "set"},
                       {"ORX_CHILD_ACTION", "reset"}});
  EXPECT_EQ(finish_child(child), 0u);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

  // Both children have ended, so closing the parent's handle removes the last holder, and a third
  // child must no longer find the name.
  CloseHandle(event);
  child = start_child("ChildRole.NamedEventAbsent",
                      {{"ORX_CHILD_ABSENT", "cross-process"}});
  EXPECT_EQ(finish_child(child), 0u);
}

TEST(NamedEvent, NamespacesDoNotMeet) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "private");
  ASSERT_NE(event, nullptr);
  // The child runs with a different ORX_OBJECT_NAMESPACE and must not find the event although the
  // parent still holds it open. The variable has to be set for this process too, because its value
  // goes straight into a string.
  std::string other =
      std::string(std::getenv("ORX_OBJECT_NAMESPACE")) + "-other";
  auto child = start_child(
      "ChildRole.NamedEventAbsent",
      {{"ORX_CHILD_ABSENT", "private"}, {"ORX_OBJECT_NAMESPACE", other}});
  EXPECT_EQ(finish_child(child), 0u);
  CloseHandle(event);
}

} // namespace

namespace {

// Child role: creates the named event ORX_CHILD_HOLD_EVENT signalled, sets the
// named event ORX_CHILD_READY and sleeps until it is killed.
TEST(ChildRole, HoldEventUntilKilled) {
  const char *name = child_variable("ORX_CHILD_HOLD_EVENT");
  if (!name)
    return;
  // Created signalled, so that the parent can later tell this event from a new one that starts
  // clear.
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, name);
  ASSERT_NE(event, nullptr);
  HANDLE ready =
      OpenEventA(EVENT_ALL_ACCESS, FALSE, child_variable("ORX_CHILD_READY"));
  ASSERT_NE(ready, nullptr);
  // Set only after the named event exists, so a parent woken by it can open that event at once.
  SetEvent(ready);
  // Long enough for the parent to send the kill, yet limited, so a child that is never killed
  // still ends with a failure.
  Sleep(60000);
  FAIL() << "not killed";
}

// SIGKILL gives the child no chance to close its handle, so the event has to vanish because its
// holder died and not because the holder tidied up.
TEST(NamedEvent, KilledLastHolderTakesTheEventWithIt) {
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "event-holder-ready");
  auto child = start_child("ChildRole.HoldEventUntilKilled",
                           {{"ORX_CHILD_HOLD_EVENT", "orphan"},
                            {"ORX_CHILD_READY", "event-holder-ready"}});
  ASSERT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);
  HANDLE seen = OpenEventA(EVENT_ALL_ACCESS, FALSE, "orphan");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(WaitForSingleObject(seen, 0), WAIT_OBJECT_0);
  // The parent's own handle must go before the kill, or it would keep the event alive and the name
  // would still be found.
  CloseHandle(seen);
  ::kill(static_cast<pid_t>(child.dwProcessId), SIGKILL);
  // A death by signal is reported as 128 plus the signal number, here 128 + 9 = 137. Collecting
  // the exit first also makes sure the holder is gone before the name is looked up.
  EXPECT_EQ(finish_child(child), 128u + SIGKILL);
  SetLastError(0);
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "orphan"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The child's event was signalled, so an error of 0 and a timeout together show that this is a
  // new object.
  HANDLE fresh = CreateEventA(nullptr, TRUE, FALSE, "orphan");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
  CloseHandle(fresh);
  CloseHandle(ready);
}

} // namespace
