// The clipboard with global memory, and the configurable system metrics.
#include "windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// Checks that text survives a trip through the clipboard, that one holder at a time may have it
// open, and that system metrics can be set and reset. text_block makes the movable global blocks
// that the clipboard test hands over, with the ending NUL copied too. The clipboard and the
// metrics outlast a single call, so each test puts them into a known state before relying on them.
HGLOBAL text_block(const char *text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  EXPECT_NE(block, nullptr);
  std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
  GlobalUnlock(block);
  return block;
}

TEST(Clipboard, TextRoundTripAndOneHolderAtATime) {
  HGLOBAL refused = text_block("x");
  EXPECT_EQ(SetClipboardData(CF_TEXT, refused), nullptr); // not open: still the caller's
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  GlobalFree(refused);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // A second open fails, from this thread or another, while it is held.
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  bool otherOpened = true;
  // The flag starts true, so the check below passes only if the thread ran and was refused; join
  // comes before it is read.
  std::thread([&] { otherOpened = OpenClipboard(nullptr) != FALSE; }).join();
  EXPECT_FALSE(otherOpened);
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL block = text_block("MOVE 1 TO X");
  // Eleven characters and the NUL make 12.
  EXPECT_EQ(GlobalSize(block), 12u);
  // Once this succeeds the block belongs to the clipboard, so unlike the refused one it is not
  // freed here.
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
  HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(static_cast<const char *>(GlobalLock(got)), "MOVE 1 TO X");
  GlobalUnlock(got);
  EXPECT_EQ(GetClipboardData(2), nullptr);
  ASSERT_TRUE(CloseClipboard());
  // The first close gave up the hold, so there is nothing left to close.
  EXPECT_FALSE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));

  // Another thread reads it after the close.
  std::string read;
  std::thread([&] {
    ASSERT_TRUE(OpenClipboard(nullptr));
    read = static_cast<const char *>(GetClipboardData(CF_TEXT));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
  }).join();
  EXPECT_EQ(read, "MOVE 1 TO X");
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST(SystemMetrics, DefaultsAndTestSettings) {
  OrxResetSystemMetrics();
  struct Case {
    int index;
    int value;
  };
  // The last two rows are indexes with no metric, which answer 0 and not an error.
  const Case defaults[] = {{SM_CXSCREEN, 1024},
                           {SM_CYSCREEN, 768},
                           {SM_CYCAPTION, 19},
                           {SM_CXVSCROLL, 16},
                           {SM_CYVSCROLL, 16},
                           {SM_CXDLGFRAME, 3},
                           {SM_CYDLGFRAME, 3},
                           {SM_DBCSENABLED, 0},
                           {-1, 0},
                           {1000, 0}};
  for (const auto &c : defaults)
    EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
  ASSERT_TRUE(OrxSetSystemMetric(SM_CYCAPTION, 23));
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
  // Neither a metric that is not configurable nor an unknown index can be set.
  EXPECT_FALSE(OrxSetSystemMetric(SM_DBCSENABLED, 1));
  EXPECT_FALSE(OrxSetSystemMetric(5000, 1));
  // Takes the 23 back to 19 and leaves the defaults for tests that run later in this process.
  OrxResetSystemMetrics();
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
}

} // namespace
