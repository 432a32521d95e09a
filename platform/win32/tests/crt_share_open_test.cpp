// The run time's shared opens against CreateFileA's sharing modes.
#include "file_test_support.h"

#include <win32/crt.h>
#include <windows.h>

#include <cerrno>
#include <unistd.h>

using file_test::fresh_dir;
using file_test::write_text;

namespace {

// Checks that files opened with _sopen and with CreateFileA respect each other's sharing modes,
// whichever comes first. A second open succeeds only if each side's access is allowed by the other
// side's sharing, so the table rows give flags and sharing for both. Each test works in a fresh
// directory and closes what it opened, as a descriptor left open would go on refusing later opens.
struct Case {
  int first_flags, first_share, second_flags, second_share;
  bool second_opens;
};

TEST(CrtShareOpen, SharingModesDecideTheSecondOpen) {
  const std::string dir = fresh_dir();
  const std::string file = dir + "/f.pxp";
  write_text(file, "data");
  const Case cases[] = {
      {O_RDONLY, _SH_DENYWR, O_RDONLY, _SH_DENYWR, true},  // readers share
      {O_RDONLY, _SH_DENYWR, O_RDWR, _SH_DENYWR, false},   // a reader keeps writers out
      {O_RDWR, _SH_DENYWR, O_RDONLY, _SH_DENYWR, false},   // a writer keeps deny-write opens out
      {O_RDONLY, _SH_DENYRW, O_RDONLY, _SH_DENYNO, false}, // exclusive read
      {O_RDONLY, _SH_DENYNO, O_RDWR, _SH_DENYNO, true},
      {O_RDWR, _SH_DENYNO, O_RDONLY, _SH_DENYRD, false}, // the writer reads too
      {O_WRONLY, _SH_DENYNO, O_RDONLY, _SH_DENYRD, true},
      {O_RDONLY, _SH_DENYNO, O_RDONLY, _SH_DENYRD, false},
  };
  for (const Case &c : cases) {
    const int a = _sopen(file.c_str(), c.first_flags | O_BINARY, c.first_share);
    ASSERT_GE(a, 0);
    errno = 0;
    const int b = _sopen(file.c_str(), c.second_flags, c.second_share);
    if (c.second_opens) {
      EXPECT_GE(b, 0) << c.first_share << " " << c.second_share;
    } else {
      // The refusal shows as EACCES, which tells a sharing conflict from a missing file.
      EXPECT_EQ(b, -1) << c.first_share << " " << c.second_share;
      EXPECT_EQ(errno, EACCES);
    }
    // Closed even when the open should have failed, so that the next row starts with no one
    // holding the file.
    if (b >= 0)
      ::close(b);
    ::close(a);
  }
}

TEST(CrtShareOpen, CreateFileHonoursTheRunTimeOpenAndBack) {
  const std::string dir = fresh_dir();
  const std::string file = dir + "/g.slx";
  write_text(file, "x");
  // The drive prefix must lead to the same file that CreateFileA opens without it, or there would
  // be no conflict to see.
  const int fd = _sopen(("C:" + file).c_str(), O_RDONLY, _SH_DENYWR);
  ASSERT_GE(fd, 0);
  // Refused on two counts: the descriptor denies writers, and sharing 0 tolerates no reader that
  // is already there.
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  ::close(fd);
  h = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Now the handle came first; it shares nothing, so even a reader that denies nothing is refused.
  EXPECT_EQ(_sopen(file.c_str(), O_RDONLY, _SH_DENYNO), -1);
  EXPECT_EQ(errno, EACCES);
  CloseHandle(h);
}

TEST(CrtShareOpen, MissingFileAndCreation) {
  const std::string dir = fresh_dir();
  errno = 0;
  // Without O_CREAT a missing file is an error and is not made.
  EXPECT_EQ(_sopen((dir + "/none.pxp").c_str(), O_RDWR, _SH_DENYWR), -1);
  EXPECT_EQ(errno, ENOENT);
  const int fd = _sopen((dir + "/new.txt").c_str(), O_RDWR | O_CREAT | O_TRUNC, _SH_DENYRW, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, "abc", 3), 3);
  // A refused truncating open leaves the content alone.
  EXPECT_EQ(_sopen((dir + "/new.txt").c_str(), O_RDWR | O_TRUNC, _SH_DENYNO), -1);
  ::close(fd);
  EXPECT_EQ(file_test::read_text(dir + "/new.txt"), "abc");
}

} // namespace
