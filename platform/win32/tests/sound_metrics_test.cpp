// Beeps and the system metrics.
#include <gtest/gtest.h>

#include <windows.h>

// Checks that accepted beeps can be read back in order and that the system metrics have fixed
// values. The count may already include earlier beeps, so indexes start from the count taken
// first.
TEST(SoundAndMetrics, BeepsAreRecordedInOrder) {
  const DWORD before = OrxBeepCount();
  EXPECT_TRUE(Beep(500, 200));
  EXPECT_TRUE(Beep(1000, 50));
  // Beep accepts frequencies from 37 Hz up, so 10 is refused and adds no entry to the record.
  EXPECT_FALSE(Beep(10, 50));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_EQ(OrxBeepCount(), before + 2);
  DWORD f = 0, d = 0;
  ASSERT_TRUE(OrxGetBeep(before, &f, &d));
  EXPECT_EQ(f, 500u);
  EXPECT_EQ(d, 200u);
  ASSERT_TRUE(OrxGetBeep(before + 1, &f, &d));
  EXPECT_EQ(f, 1000u);
  EXPECT_FALSE(OrxGetBeep(before + 2, &f, &d));
}

TEST(SoundAndMetrics, ScreenAndDoubleByteMetrics) {
  EXPECT_EQ(GetSystemMetrics(SM_DBCSENABLED), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}
