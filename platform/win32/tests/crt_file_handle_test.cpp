// C run-time streams over Win32 file handles.
#include "file_test_support.h"

#include <win32/crt.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

using file_test::fresh_dir;
using file_test::write_text;

namespace {

// Checks that _open_osfhandle turns a file handle into a descriptor that outlives it, and that
// handles which are no file are refused with EBADF.
TEST(CrtFileHandle, AStreamOverAFileHandleReadsOnAfterTheHandleCloses) {
  const std::string file = fresh_dir() + "/image.dll";
  write_text(file, "MZ-image");
  HANDLE handle =
      CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD got = 0;
  char first[2];
  ASSERT_TRUE(ReadFile(handle, first, 2, &got, nullptr));
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::FILE *stream = _fdopen(fd, "rb");
  ASSERT_NE(stream, nullptr);
  // The handle stays the caller's; the stream has a descriptor of its own.
  EXPECT_TRUE(CloseHandle(handle));
  // Two bytes were already read through the handle, so the stream goes back to the start to see
  // all eight.
  ASSERT_EQ(std::fseek(stream, 0, SEEK_SET), 0);
  // The ninth byte stays zero and ends the string.
  char text[9] = {};
  EXPECT_EQ(std::fread(text, 1, 8, stream), 8u);
  EXPECT_STREQ(text, "MZ-image");
  EXPECT_EQ(std::fclose(stream), 0);
}

TEST(CrtFileHandle, NoFileNoDescriptor) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // An event, a null handle and a number that no open handle is expected to have.
  for (HANDLE handle : {event, static_cast<HANDLE>(nullptr), reinterpret_cast<HANDLE>(0x7777)}) {
    // Cleared each time, so that EBADF must come from this call.
    errno = 0;
    EXPECT_EQ(_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0), -1);
    EXPECT_EQ(errno, EBADF);
  }
  CloseHandle(event);
}

} // namespace
