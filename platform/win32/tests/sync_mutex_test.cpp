// Mutexes: ownership, release, abandonment and named ones.
#include "named_objects/named_table.h"
#include "process_child_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

using kernel_test::child_variable;
using kernel_test::finish_child;
using kernel_test::start_child;

namespace {

TEST(SyncMutex, OwnerMayEnterAgainAndMustReleaseAsOften) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  DWORD other = 0;
  auto try_from_other_thread = [&] {
    std::thread([&] { other = WaitForSingleObject(mutex, 0); }).join();
    return other;
  };
  EXPECT_EQ(try_from_other_thread(), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(try_from_other_thread(), WAIT_TIMEOUT); // still held once
  EXPECT_TRUE(ReleaseMutex(mutex));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(mutex);
}

TEST(SyncMutex, ReleaseByAnotherThreadFailsAndChangesNothing) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_NE(mutex, nullptr);
  ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  BOOL released = TRUE;
  DWORD error = 0;
  std::thread([&] {
    released = ReleaseMutex(mutex);
    error = GetLastError();
  }).join();
  EXPECT_FALSE(released);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_TRUE(ReleaseMutex(mutex)); // the owner still holds it once
  CloseHandle(mutex);
}

TEST(SyncMutex, ThreadEndingWhileOwningAbandonsIt) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_NE(mutex, nullptr);
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
  EXPECT_EQ(WaitForSingleObject(mutex, 60000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));                        // the abandoned result gives ownership
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // reported once
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(NamedMutex, InitialOwnerIsIgnoredForAnExistingMutex) {
  HANDLE first = CreateMutexA(nullptr, FALSE, "shared-lock");
  ASSERT_NE(first, nullptr);
  HANDLE second = nullptr;
  std::thread([&] { second = CreateMutexA(nullptr, TRUE, "shared-lock"); }).join();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(WaitForSingleObject(first, 0),
            WAIT_OBJECT_0);          // not owned by that thread
  EXPECT_TRUE(ReleaseMutex(second)); // one object, any handle
  HANDLE opened = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "shared-lock");
  EXPECT_NE(opened, nullptr);
  for (HANDLE h : {first, second, opened})
    CloseHandle(h);
}

// Child role: takes the named mutex ORX_CHILD_MUTEX, sets the named event
// ORX_CHILD_READY and sleeps until it is killed.
TEST(ChildRole, HoldMutexUntilKilled) {
  const char *name = child_variable("ORX_CHILD_MUTEX");
  if (!name)
    return;
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
  ASSERT_NE(mutex, nullptr);
  ASSERT_EQ(GetLastError(), 0u);
  HANDLE ready = OpenEventA(EVENT_ALL_ACCESS, FALSE, child_variable("ORX_CHILD_READY"));
  ASSERT_NE(ready, nullptr);
  SetEvent(ready);
  Sleep(60000);
  FAIL() << "not killed";
}

TEST(NamedMutex, HolderKilledGivesAbandonedToTheWaiter) {
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "holder-ready");
  ASSERT_NE(ready, nullptr);
  auto child = start_child("ChildRole.HoldMutexUntilKilled", {{"ORX_CHILD_MUTEX", "killed-lock"},
                                                              {"ORX_CHILD_READY", "holder-ready"}});
  ASSERT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);
  HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "killed-lock");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);

  // The kill comes while this thread waits without a limit.
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(static_cast<pid_t>(child.dwProcessId), SIGKILL);
  });
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_ABANDONED);
  killer.join();
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(finish_child(child), 128u + SIGKILL);
  CloseHandle(mutex);
  CloseHandle(ready);
}

TEST(NamedMutex, KilledHoldersHandleGoesWithIt) {
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "holder-ready");
  ASSERT_NE(ready, nullptr);
  auto child = start_child("ChildRole.HoldMutexUntilKilled", {{"ORX_CHILD_MUTEX", "orphan-lock"},
                                                              {"ORX_CHILD_READY", "holder-ready"}});
  ASSERT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);
  EXPECT_TRUE(TerminateProcess(child.hProcess, 7));
  EXPECT_EQ(finish_child(child), 7u);
  // Only the killed child held it: the name is free and a new mutex is made.
  SetLastError(0);
  EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "orphan-lock"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE fresh = CreateMutexA(nullptr, FALSE, "orphan-lock");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(fresh));
  CloseHandle(fresh);
  CloseHandle(ready);
}

// Child role: opens the named event ORX_CHILD_EVENT and ends, closing it.
TEST(ChildRole, UseANamedObjectAndEnd) {
  const char *name = child_variable("ORX_CHILD_EVENT");
  if (!name)
    return;
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name);
  ASSERT_NE(event, nullptr);
  CloseHandle(event);
}

// Child role: finds the named mutex ORX_CHILD_OWNED held by its parent.
TEST(ChildRole, FindTheParentsMutex) {
  const char *name = child_variable("ORX_CHILD_OWNED");
  if (!name)
    return;
  HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
  ASSERT_NE(mutex, nullptr) << "error " << GetLastError();
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(mutex);
}

// The last other user of the shared table ends while this process has mapped it
// but holds nothing in it yet: the table is removed, and the next object made
// here must go into the table other processes see.
TEST(NamedMutex, AnObjectMadeAfterTheTableWasRemovedElsewhereIsSeenByOthers) {
  const std::string space = std::string(std::getenv("ORX_OBJECT_NAMESPACE")) + "-removed";
  const std::string saved = std::getenv("ORX_OBJECT_NAMESPACE");
  ::setenv("ORX_OBJECT_NAMESPACE", space.c_str(), 1);
  {
    auto mapped = win32::NamedTable::attach();
    ASSERT_NE(mapped, nullptr);
    auto user =
        start_child("ChildRole.UseANamedObjectAndEnd", {{"ORX_CHILD_EVENT", "passing-user"}});
    EXPECT_EQ(finish_child(user), 0u);
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "made-after-removal");
    ASSERT_NE(mutex, nullptr);
    auto finder =
        start_child("ChildRole.FindTheParentsMutex", {{"ORX_CHILD_OWNED", "made-after-removal"}});
    EXPECT_EQ(finish_child(finder), 0u);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
  }
  ::setenv("ORX_OBJECT_NAMESPACE", saved.c_str(), 1);
}

// A table of another layout left in the namespace's segment (by an older
// build): replaced when no process has it mapped, refused while one has.
TEST(NamedMutex, ATableOfAnotherLayoutIsReplacedOnlyWhenNobodyMapsIt) {
  const std::string saved = std::getenv("ORX_OBJECT_NAMESPACE");
  const std::string space = saved + "-layout";
  ::setenv("ORX_OBJECT_NAMESPACE", space.c_str(), 1);
  const std::string segment = "/orx-" + std::to_string(::getuid()) + "-" + space;
  auto leave_old_table = [&] {
    int fd = ::shm_open(segment.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 16 << 20), 0);   // larger than any table: nobody waits
    const uint32_t head[2] = {0x4F52584Eu, 1}; // the magic, a layout of long ago
    ASSERT_EQ(::write(fd, head, sizeof head), static_cast<ssize_t>(sizeof head));
    ::close(fd);
  };
  leave_old_table();
  pid_t user = ::fork();
  if (user == 0) {
    int fd = ::shm_open(segment.c_str(), O_RDWR, 0600);
    if (fd < 0 || ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0) == MAP_FAILED)
      ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(user, 0);
  // The child has it mapped once it shows in its maps.
  for (int i = 0; i < 500; ++i) {
    std::ifstream maps("/proc/" + std::to_string(user) + "/maps");
    std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    if (text.find("/dev/shm" + segment) != std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  SetLastError(0);
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, "while-in-use"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ::kill(user, SIGKILL);
  ::waitpid(user, nullptr, 0);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "after-its-users");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
  ::setenv("ORX_OBJECT_NAMESPACE", saved.c_str(), 1);
}

} // namespace
