// The handle table: closing, bogus handles and the per-thread last error.
#include "processes/handle_table.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Adds one to the caller's counter when it is destroyed, so a test can see the moment the table
// lets go. Only the counter's address is kept, so the counter must outlive the object.
struct Probe : win32::KernelObject {
  explicit Probe(int *destroyed) : destroyed(destroyed) {}
  ~Probe() override { ++*destroyed; }
  win32::ObjectKind kind() const override { return win32::ObjectKind::Other; }
  int *destroyed;
};

TEST(HandleTable, CloseDestroysObjectAndInvalidatesHandle) {
  int destroyed = 0;
  // The test keeps no shared_ptr of its own, so a count of 1 after CloseHandle shows that the
  // table's reference was the last.
  HANDLE h = win32::insert_handle(std::make_shared<Probe>(&destroyed));
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_NE(win32::lookup_handle(h), nullptr);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(destroyed, 1);
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(HandleTable, BogusHandlesAreRejected) {
  for (HANDLE h : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE,
                   reinterpret_cast<HANDLE>(uintptr_t{3}),
                   reinterpret_cast<HANDLE>(uintptr_t{0x7FFFFF00})}) {
    SetLastError(0);
    EXPECT_EQ(win32::lookup_handle(h), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}

TEST(HandleTable, LastErrorIsPerThread) {
  SetLastError(5);
  // 99 is neither the 5 set here nor the expected 0, so the check also shows that the thread
  // stored its own value.
  DWORD seen = 99;
  std::thread([&] { seen = GetLastError(); }).join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(GetLastError(), 5u);
}

} // namespace
