// Named events, locks and shared memory.
#include <gtest/gtest.h>

#include "child_support.h"
#include "iphexcpt.hpp"
#include "iphsem.hpp"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Checks the named event, lock and shared memory classes from two sides: several objects with one
// name inside the process, and a second thread, a child process or raw Win32 handles beside them.
// The event tests turn on whether a wait takes the post back; the memory tests follow a use count
// that objects of the same name share. Names reach beyond a single object, so the tests use
// different ones. The helper here casts constness away to give the constructors the char * they
// are called with.
char *name(const char *text) { return const_cast<char *>(text); }

// Turns the outcome into a number: 0 when the wait succeeds, else the error id, which is 258
// (WAIT_TIMEOUT) when the time runs out. Exceptions other than IAccessError pass through.
unsigned long waitError(IPHUtilEventSem &event, IPHUtilEventSem::MaxWait how, IPH_ULONG ms) {
  try {
    event.wait(how, ms);
  } catch (const IAccessError &e) {
    return e.errorId();
  }
  return 0;
}

TEST(EventSem, WaitsResetTheEvent) {
  IPHUtilEventSem event(0, name("ev.wait"), 0, 1);
  EXPECT_EQ(waitError(event, IPHUtilEventSem::noWait, 0), 258u);
  EXPECT_EQ(waitError(event, IPHUtilEventSem::waitTimed, 20), 258u);
  event.post();
  EXPECT_TRUE(event.isPosted());
  EXPECT_TRUE(event.isPosted()); // still posted
  EXPECT_EQ(waitError(event, IPHUtilEventSem::noWait, 0), 0u);
  EXPECT_FALSE(event.isPosted()); // the wait took the post
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    event.post();
  });
  // Holds whether the post comes before or after the wait begins, because a post stays until
  // something takes it back.
  EXPECT_EQ(waitError(event, IPHUtilEventSem::waitForever, 0), 0u);
  poster.join();
  EXPECT_FALSE(event.isPosted());
  // The plain wait leaves the post in place.
  event.post();
  event.wait(IPH_ULONG(10));
  EXPECT_TRUE(event.isPosted());
  // The event is posted when reset stores its count, yet the result is 0; starting at 77 shows
  // that a store took place.
  IPH_ULONG count = 77;
  event.reset(&count);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(event.isPosted());
  try {
    event.wait(IPH_ULONG(0));
    FAIL();
  } catch (const IAccessError &e) {
    EXPECT_EQ(e.errorId(), 258u);
    ASSERT_EQ(e.locationCount(), 1u);
    EXPECT_STREQ(e.locationAtIndex(0)->fileName(), "utilevnt");
    EXPECT_EQ(e.locationAtIndex(0)->lineNumber(), 291u);
  }
}

TEST(EventSem, NamesAreSharedAndStatesKept) {
  IPHUtilEventSem first(0, name("ev.shared"), 1, 1);
  IPHUtilEventSem second(1, name("ev.shared"), 0, 1); // opened: stays posted
  EXPECT_TRUE(second.isPosted());
  // The cast picks the integer overload; a bare 0 could also be taken as a null count pointer.
  second.reset(IPH_ULONG(0));
  EXPECT_FALSE(first.isPosted());
  // The system name carries the prefix.
  HANDLE raw = OpenEventA(EVENT_ALL_ACCESS, FALSE, "/SEM32/ev.shared");
  ASSERT_NE(raw, nullptr);
  SetEvent(raw);
  CloseHandle(raw);
  EXPECT_TRUE(first.isPosted());
}

TEST(EventSem, WithoutCreateThereIsNoHandleUntilOpen) {
  IPHUtilEventSem owner(0, name("ev.late"), 0, 1);
  // With 0 as the last argument the constructor leaves the object without a handle although the
  // name exists. It does not throw; the first use fails instead.
  IPHUtilEventSem later(0, name("ev.late"), 0, 0);
  try {
    later.post();
    FAIL();
  } catch (const IAccessError &e) {
    EXPECT_EQ(e.errorId(), static_cast<unsigned long>(ERROR_INVALID_HANDLE));
  }
  EXPECT_THROW(later.open("ev.none"), IAccessError);
  later.open("ev.late");
  later.post();
  EXPECT_TRUE(owner.isPosted());
}

TEST(MutexSem, NamedLockExcludesOtherThreads) {
  IPHUtilMutexSem lock("WRITE/m.pxp");
  lock.request(-1);
  // 1 means the rival got the lock, 2 that it timed out, and 3 that a later thread got it after
  // the release.
  std::atomic<int> outcome{0};
  std::thread other([&] {
    IPHUtilMutexSem same("WRITE/m.pxp");
    try {
      same.request(30);
      outcome = 1;
      same.release();
    } catch (const IPHSemaphoreTimeout &) {
      outcome = 2;
    }
  });
  other.join();
  EXPECT_EQ(outcome.load(), 2);
  lock.release();
  std::thread after([&] {
    IPHUtilMutexSem same("WRITE/m.pxp");
    same.request(-1);
    same.release();
    outcome = 3;
  });
  after.join();
  EXPECT_EQ(outcome.load(), 3);
  IPHUtilMutexSem local;
  local.request(0);
  local.release();
}

TEST(SharedMemory, UseCountsOfTheOwnerProcess) {
  // unique_ptr lets the test destroy the two objects at chosen points and look at the count after
  // each.
  auto first = std::make_unique<IPHUtilSharedMemory>(100, name("/SHAREMEM/T1"));
  char *data = static_cast<char *>(first->allocate(IPHUtilSharedMemory::Access_All));
  EXPECT_EQ(first->allocate(IPHUtilSharedMemory::Access_All), data); // counts once
  EXPECT_EQ(first->useCount(), 1u);
  data[0] = 'Q';
  EXPECT_NE(first->mappingHandle(), nullptr);
  {
    // Allocating a name that exists fails, and the failed object leaves the count alone: the get
    // that follows brings it to 2, not 3.
    IPHUtilSharedMemory taken(100, name("/SHAREMEM/T1"));
    EXPECT_THROW(taken.allocate(IPHUtilSharedMemory::Access_All), IPHAlreadyExists);
  }
  auto second = std::make_unique<IPHUtilSharedMemory>(100, name("/SHAREMEM/T1"));
  char *other = static_cast<char *>(second->get(IPHUtilSharedMemory::Access_All));
  EXPECT_EQ(other[0], 'Q');
  EXPECT_EQ(first->useCount(), 2u);
  // Another process attaches and lets go without counting.
  Child child({"memory", "/SHAREMEM/T1"});
  EXPECT_EQ(child.line(), "2 Q");
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(first->useCount(), 2u);
  second.reset();
  EXPECT_EQ(first->useCount(), 1u);
  EXPECT_EQ(data[0], 'Q');
  first.reset();
  // The second object kept its view when the count did not reach 0, so the
  // mapping lives on until the process ends.
  HANDLE kept = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "/SHAREMEM/T1");
  EXPECT_NE(kept, nullptr);
  CloseHandle(kept);
}

TEST(SharedMemory, SizeZeroAndUnnamedMemory) {
  IPHUtilSharedMemory empty(0, name("/SHAREMEM/T0"));
  try {
    empty.allocate(IPHUtilSharedMemory::Access_All);
    FAIL();
  } catch (const IPHInvalidSize &e) {
    EXPECT_STREQ(e.text(), "Memory size is zero.");
  }
  // The refused allocation leaves the object usable: with a size set, the same object can
  // allocate.
  empty.setSize(8);
  EXPECT_NE(empty.allocate(IPHUtilSharedMemory::Access_All), nullptr);
  IPHUtilSharedMemory unnamed(32, nullptr);
  char *data = static_cast<char *>(unnamed.allocate(IPHUtilSharedMemory::Access_All));
  data[31] = 'z';
  IPHUtilSharedMemory byHandle(unnamed.mappingHandle());
  EXPECT_EQ(static_cast<char *>(byHandle.get(IPHUtilSharedMemory::Access_Read))[31], 'z');
  EXPECT_EQ(unnamed.useCount(), 1u); // a read-only view is not counted
  // The three values equal FILE_MAP_ALL_ACCESS, FILE_MAP_READ and FILE_MAP_WRITE of Win32.
  EXPECT_EQ(IPHUtilSharedMemory::Access_All, 0xF001Fu);
  EXPECT_EQ(IPHUtilSharedMemory::Access_Read, 4u);
  EXPECT_EQ(IPHUtilSharedMemory::Access_Write, 2u);
}

} // namespace
