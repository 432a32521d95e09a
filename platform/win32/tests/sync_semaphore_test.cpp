// Semaphores: counts, release past the maximum, named ones across processes.
#include "process_child_support.h"

#include <gtest/gtest.h>

using kernel_test::child_variable;
using kernel_test::finish_child;
using kernel_test::start_child;

namespace {

// How many waits with no time limit a semaphore grants now.
int available(HANDLE semaphore) {
  // A semaphore's count is found by taking from it: waits with no time limit succeed until the
  // count is 0, and what was taken is put back in one release. Nobody else may use the semaphore
  // meanwhile, or the answer is off.
  int taken = 0;
  while (WaitForSingleObject(semaphore, 0) == WAIT_OBJECT_0)
    ++taken;
  // A release of 0 is an error (the table below has that row), so nothing is given back when
  // nothing was taken.
  if (taken > 0)
    ReleaseSemaphore(semaphore, taken, nullptr);
  return taken;
}

TEST(SyncSemaphore, ReleaseTable) {
  struct Case {
    LONG initial, maximum, release;
    BOOL result;
    DWORD error;
    // The count expected after the release. -1 skips the check: with a count of 0x7FFFFFFF,
    // available() would need that many waits.
    int count_after;
  };
  const Case cases[] = {
      {0, 1, 1, TRUE, 0, 1},
      {0, 3, 2, TRUE, 0, 2},
      {1, 1, 1, FALSE, ERROR_TOO_MANY_POSTS, 1},
      {2, 3, 2, FALSE, ERROR_TOO_MANY_POSTS, 2},
      {0, 0x7FFFFFFF, 0x7FFFFFFF, TRUE, 0, -1},
      {1, 0x7FFFFFFF, 0x7FFFFFFF, FALSE, ERROR_TOO_MANY_POSTS, 1},
      {1, 3, 0, FALSE, ERROR_INVALID_PARAMETER, 1},
      {1, 3, -1, FALSE, ERROR_INVALID_PARAMETER, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.initial << "/" << c.maximum << " +" << c.release);
    HANDLE semaphore = CreateSemaphoreA(nullptr, c.initial, c.maximum, nullptr);
    ASSERT_NE(semaphore, nullptr);
    // No count is negative, so a previous count that was not written cannot pass for the initial
    // one.
    LONG previous = -5;
    SetLastError(0);
    // A refused release adds nothing at all: with 2 of 3 and a release of 2, the count stays 2 and
    // does not stop at 3.
    EXPECT_EQ(ReleaseSemaphore(semaphore, c.release, &previous), c.result);
    EXPECT_EQ(GetLastError(), c.error);
    if (c.result) {
      EXPECT_EQ(previous, c.initial);
    }
    if (c.count_after >= 0) {
      EXPECT_EQ(available(semaphore), c.count_after);
    }
    CloseHandle(semaphore);
  }
}

TEST(SyncSemaphore, CreateRefusesBadCounts) {
  // Pairs of initial and maximum count: a maximum of 0, a negative initial count, an initial count
  // above the maximum, a negative maximum.
  const LONG cases[][2] = {{0, 0}, {-1, 1}, {2, 1}, {0, -3}};
  for (const auto &c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreA(nullptr, c[0], c[1], nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

// Child role: opens semaphore ORX_CHILD_SEMAPHORE, releases one (allowed),
// then one more (past the maximum of 1).
TEST(ChildRole, SemaphorePastMaximum) {
  const char *name = child_variable("ORX_CHILD_SEMAPHORE");
  // Without the variable this is an ordinary run of the suite, not a child, and the test passes
  // with nothing done.
  if (!name)
    return;
  HANDLE semaphore = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, name);
  ASSERT_NE(semaphore, nullptr);
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(previous, 0);
  SetLastError(0);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
}

TEST(NamedSemaphore, RefusesReleasePastMaximumAcrossProcesses) {
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, "queue");
  ASSERT_NE(semaphore, nullptr);
  // The name exists already, so this opens the first semaphore and its own counts of 1 and 5 are
  // ignored.
  HANDLE again = CreateSemaphoreA(nullptr, 1, 5, "queue");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT); // count 0 kept

  auto child = start_child("ChildRole.SemaphorePastMaximum",
                           {{"ORX_CHILD_SEMAPHORE", "queue"}});
  EXPECT_EQ(finish_child(child), 0u);
  // The child's one allowed release is there, and only that one.
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
  SetLastError(0);
  // Both handles reach one object: the release through one fills it to 1, and the release through
  // the other is refused. Had the maximum of 5 been taken over, both would succeed.
  EXPECT_TRUE(ReleaseSemaphore(again, 1, nullptr));
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  CloseHandle(semaphore);
  CloseHandle(again);
}

} // namespace
