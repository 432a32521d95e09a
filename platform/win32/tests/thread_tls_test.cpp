// Thread-local storage slots.
#include "win32/process.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

TEST(ThreadTls, ValuesArePerThreadAndStartAtZero) {
  DWORD index = TlsAlloc();
  ASSERT_NE(index, TLS_OUT_OF_INDEXES);
  // A leftover error is planted, so that the check below sees the successful read clear it.
  SetLastError(99);
  EXPECT_EQ(TlsGetValue(index), nullptr);
  EXPECT_EQ(GetLastError(),
            0u); // a stored 0 is told from a failure by the error
  int here = 1, there = 2;
  EXPECT_TRUE(TlsSetValue(index, &here));
  // Starts as non-null, so the null expected later can only come from TlsGetValue.
  void *seen_before = reinterpret_cast<void *>(1);
  void *seen_after = nullptr;
  // The slot is shared but its value is not: what this thread stores must neither see nor replace
  // the pointer stored above.
  std::thread([&] {
    seen_before = TlsGetValue(index);
    TlsSetValue(index, &there);
    seen_after = TlsGetValue(index);
  }).join();
  EXPECT_EQ(seen_before, nullptr);
  EXPECT_EQ(seen_after, &there);
  EXPECT_EQ(TlsGetValue(index), &here);
  EXPECT_TRUE(TlsFree(index));
}

TEST(ThreadTls, FreedSlotsComeBackEmpty) {
  DWORD index = TlsAlloc();
  int value = 3;
  TlsSetValue(index, &value);
  EXPECT_TRUE(TlsFree(index));
  SetLastError(0);
  // The slot is free already, so a second free is refused and not passed over.
  EXPECT_FALSE(TlsFree(index));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD again = TlsAlloc();
  EXPECT_EQ(again, index); // the lowest free slot is reused
  // The pointer stored before the free must not show up for the slot's next user.
  EXPECT_EQ(TlsGetValue(again), nullptr);
  TlsFree(again);
}

TEST(ThreadTls, BadIndexesAndExhaustion) {
  for (DWORD bad : {DWORD{1088}, DWORD{5000}, TLS_OUT_OF_INDEXES}) {
    SetLastError(0);
    EXPECT_EQ(TlsGetValue(bad), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(TlsSetValue(bad, nullptr));
    EXPECT_FALSE(TlsFree(bad));
  }
  std::set<DWORD> taken;
  // Takes slots until none is left; the insert fails the test if an index is handed out twice.
  for (;;) {
    DWORD index = TlsAlloc();
    if (index == TLS_OUT_OF_INDEXES)
      break;
    EXPECT_TRUE(taken.insert(index).second);
  }
  EXPECT_GE(taken.size(), 64u); // Win32 guarantees at least 64
  // Given back because slots belong to the whole process, and later tests could not allocate any.
  for (DWORD index : taken)
    EXPECT_TRUE(TlsFree(index));
}

} // namespace
