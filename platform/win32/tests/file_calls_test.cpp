// The file calls: dispositions, sharing, reading, writing, seeking and standard handles.
#include "file_test_support.h"

#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using file_test::fresh_dir;
using file_test::read_text;
using file_test::write_text;

namespace {

// Inside this namespace the name hides the POSIX open, which therefore has to be written ::open
// below.
HANDLE open(const std::string &name, DWORD access, DWORD share,
            DWORD disposition, DWORD flags = 0) {
  return CreateFileA(name.c_str(), access, share, nullptr, disposition, flags,
                     nullptr);
}

TEST(FileCalls, CreationDispositions) {
  const std::string dir = fresh_dir();
  const std::string existing = dir + "/existing.txt";
  const std::string absent = dir + "/absent.txt";
  // The content column counts only when the file exists after the call; for a failed open of an
  // absent file it is not looked at.
  struct Case {
    DWORD disposition;
    bool exists;
    bool succeeds;
    DWORD error;         // GetLastError after the call
    std::string content; // file content afterwards
  };
  const Case cases[] = {
      {CREATE_NEW, false, true, 0, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, 0, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
      {OPEN_EXISTING, true, true, 0, "old"},
      {OPEN_ALWAYS, false, true, 0, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
      {TRUNCATE_EXISTING, true, true, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "disposition " << c.disposition << " exists " << c.exists);
    // Every case starts from the same state, since an earlier one may have truncated one file or
    // created the other.
    std::filesystem::remove(existing);
    std::filesystem::remove(absent);
    write_text(existing, "old");
    const std::string name = c.exists ? existing : absent;
    // The odd value shows that a successful call sets the last error too: to 0, or to
    // ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS meets an existing file.
    SetLastError(777);
    HANDLE h = open(name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.succeeds);
    if (h != INVALID_HANDLE_VALUE)
      CloseHandle(h);
    // The file is there afterwards if it was there before or if the call made it.
    EXPECT_EQ(std::filesystem::exists(name), c.succeeds || c.exists);
    if (std::filesystem::exists(name)) {
      EXPECT_EQ(read_text(name), c.content);
    }
  }
}

TEST(FileCalls, ShareModes) {
  const std::string dir = fresh_dir();
  const std::string name = dir + "/shared.dat";
  write_text(name, "data");
  const DWORD R = GENERIC_READ, W = GENERIC_WRITE,
              RW = GENERIC_READ | GENERIC_WRITE;
  const DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SRW = SR | SW;
  struct Case {
    DWORD access1, share1, access2, share2;
    bool second_opens;
  };
  // The second open succeeds only if each side's share mode covers the other's access. {W, SR, R,
  // SW} works: the first shares the reading that the second wants, and the second shares the
  // writing that the first holds. {RW, SRW, R, SR} fails, because the second does not share
  // writing. An open with access 0 conflicts with nothing, even with share 0.
  const Case cases[] = {
      {R, SR, R, SR, true},     {R, SR, W, SRW, false},  {R, SRW, W, SRW, true},
      {W, 0, R, SRW, false},    {W, 0, W, SRW, false},   {W, SR, R, SRW, true},
      {W, SR, W, SRW, false},   {W, SR, R, SW, true},    {R, 0, R, SRW, false},
      {RW, SRW, RW, SRW, true}, {RW, SRW, R, SR, false}, {0, 0, W, 0, true},
      {R, SRW, 0, 0, true},     {W, SRW, R, SR, false},  {R, SR, R, SRW, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.access1 << "/" << c.share1 << " then "
                                    << c.access2 << "/" << c.share2);
    HANDLE first = open(name, c.access1, c.share1, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // Cleared so that the sharing error below can only come from the second open.
    SetLastError(0);
    HANDLE second = open(name, c.access2, c.share2, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.second_opens);
    if (second == INVALID_HANDLE_VALUE)
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    else
      CloseHandle(second);
    CloseHandle(first);
  }
  // A refused CREATE_ALWAYS does not truncate the file.
  HANDLE reader = open(name, R, SR, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The reader does not share writing. The sharing check has to come before the truncation, or the
  // refused call would still empty the file.
  EXPECT_EQ(open(name, W, SRW, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(read_text(name), "data");
  // The locks go with the handle.
  CloseHandle(reader);
  // Opens with no sharing, which works only because the reader is closed.
  HANDLE writer = open(name, W, 0, OPEN_EXISTING);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  // A descriptor opened elsewhere takes part in the same protocol.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  // The plain ::open succeeded beside the exclusive writer, because it does not ask for a share
  // lock. The conflict appears only when OrxShareLock tries to join.
  SetLastError(0);
  EXPECT_FALSE(
      OrxShareLock(fd, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(writer);
  // With the writer gone the lock is granted, and its share mode of 0 then keeps CreateFileA out
  // until the descriptor is closed.
  EXPECT_TRUE(OrxShareLock(fd, GENERIC_READ, 0));
  EXPECT_EQ(open(name, R, SRW, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  ::close(fd);
  HANDLE again = open(name, R, SRW, OPEN_EXISTING);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

TEST(FileCalls, ReadWriteSeekAndSize) {
  const std::string dir = fresh_dir();
  const std::string name = dir + "/io.bin";
  HANDLE h = open(name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW,
                  FILE_FLAG_WRITE_THROUGH);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  EXPECT_TRUE(FlushFileBuffers(h));
  // The 99 shows that the high half is written even when it is 0.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);
  // The positions follow on from each other: reading 4 bytes from 3 ends at 7, 2 back is 5, and 1
  // before the end of 10 bytes is 9.
  EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_BEGIN), 3u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(h, buffer, 4, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "3456");
  EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_CURRENT), 5u);
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_END), 9u);
  // Asks for 16 bytes with one left: a short read is a success.
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "9");
  // At the end: success with no bytes.
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(n, 0u);
  SetLastError(0);
  // 11 before the end of 10 bytes would be -1. The error code is checked too, because 0xFFFFFFFF
  // can also be the low half of a valid position.
  EXPECT_EQ(SetFilePointer(h, -11, nullptr, FILE_END),
            INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // A refused move leaves the position where it was.
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  SetLastError(0);
  EXPECT_EQ(SetFilePointer(h, -7, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // A move by 0 from the current position reads the position; it is still 6 after both refusals.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 6u);
  // Growing and cutting the file.
  LONG far_high = 0;
  // Moving past the end does not change the size; SetEndOfFile then grows the file to the
  // position, 1048576 bytes.
  EXPECT_EQ(SetFilePointer(h, 1 << 20, &far_high, FILE_BEGIN), 1u << 20);
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 1u << 20);
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  // st_blocks counts units of 512 bytes. One page of 4096 is allowed as slack.
  EXPECT_GE(st.st_blocks * 512, (1 << 20) - 4096); // allocated, not sparse
  // Cutting at position 4 keeps the first four bytes, "0123", which are read back after the close.
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 4u);
  BY_HANDLE_FILE_INFORMATION info{};
  ASSERT_TRUE(GetFileInformationByHandle(h, &info));
  EXPECT_EQ(info.nFileSizeLow, 4u);
  // st was filled before the cut, but a change of size keeps the inode. Only its low 32 bits are
  // compared.
  EXPECT_EQ(info.nFileIndexLow, static_cast<DWORD>(st.st_ino));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(read_text(name), "0123");
  // A closed handle is refused.
  SetLastError(0);
  // h still holds the old value, and no new handle has been opened that could have taken its slot.
  EXPECT_FALSE(ReadFile(h, buffer, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Writing through a read-only handle fails.
  HANDLE ro = open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(WriteFile(ro, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(ro);
}

TEST(FileCalls, StandardHandles) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  EXPECT_NE(in, INVALID_HANDLE_VALUE);
  EXPECT_NE(in, out);
  EXPECT_NE(out, err);
  EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), out);
  // 7 is none of the three standard handle numbers.
  EXPECT_EQ(GetStdHandle(7), INVALID_HANDLE_VALUE);
  // Writing to the error handle reaches descriptor 2.
  int pipe_fds[2];
  // The pipe takes the place of descriptor 2 for one write. The handle was fetched before that, so
  // it must follow the descriptor number and not the file that was behind it.
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const int saved = ::dup(2);
  ::dup2(pipe_fds[1], 2);
  DWORD n = 0;
  // The result is kept and checked only after descriptor 2 is restored, so that no early exit
  // leaves the error output on the pipe.
  const bool wrote = WriteFile(err, "to fd 2", 7, &n, nullptr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(pipe_fds[1]);
  char buffer[16] = {};
  // Both write ends are closed by now, so if nothing was written this read returns 0 and does not
  // wait.
  const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
  ::close(pipe_fds[0]);
  EXPECT_TRUE(wrote);
  EXPECT_EQ(std::string(buffer, got > 0 ? got : 0), "to fd 2");
  // Closing the handle leaves the descriptor open.
  EXPECT_TRUE(CloseHandle(err));
  // F_GETFD fails on a closed descriptor, so any other answer means that 2 is still open.
  EXPECT_NE(::fcntl(2, F_GETFD), -1);
  // Its slot taken by another file, the standard handle is made anew.
  const std::string dir = fresh_dir();
  HANDLE other = open(dir + "/other", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  // The old error handle value now names another file. Asking for the standard handle again must
  // therefore give a new value, not the remembered one.
  EXPECT_EQ(other, err); // the freed slot is used again
  HANDLE err_again = GetStdHandle(STD_ERROR_HANDLE);
  EXPECT_NE(err_again, INVALID_HANDLE_VALUE);
  EXPECT_NE(err_again, other);
  CloseHandle(other);
}

TEST(FileCalls, NamedOperations) {
  const std::string dir = fresh_dir();
  write_text(dir + "/a.txt", "alpha");
  write_text(dir + "/b.txt", "beta");
  // Copy
  EXPECT_FALSE(
      CopyFileA((dir + "/A.TXT").c_str(), (dir + "/b.txt").c_str(), TRUE));
  // With TRUE the copy refuses an existing target and leaves it alone. "A.TXT" finds a.txt, so the
  // error is about the target and not a missing source.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(read_text(dir + "/b.txt"), "beta");
  EXPECT_TRUE(
      CopyFileA((dir + "\\A.TXT").c_str(), (dir + "/b.txt").c_str(), FALSE));
  EXPECT_EQ(read_text(dir + "/b.txt"), "alpha");
  EXPECT_TRUE(
      CopyFileA((dir + "/a.txt").c_str(), (dir + "/c.txt").c_str(), TRUE));
  EXPECT_EQ(read_text(dir + "/c.txt"), "alpha");
  EXPECT_FALSE(
      CopyFileA((dir + "/none.txt").c_str(), (dir + "/d.txt").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing source must not leave an empty target behind.
  EXPECT_FALSE(std::filesystem::exists(dir + "/d.txt"));
  // Move
  EXPECT_FALSE(MoveFileA((dir + "/a.txt").c_str(), (dir + "/c.txt").c_str()));
  // A move reports ERROR_ALREADY_EXISTS where a copy reports ERROR_FILE_EXISTS.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(
      MoveFileA((dir + "/A.txt").c_str(), (dir + "/moved.txt").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir + "/a.txt"));
  EXPECT_EQ(read_text(dir + "/moved.txt"), "alpha");
  // Move over an existing file
  write_text(dir + "/old.txt", "old");
  // "OLD.txt" has to match old.txt. Otherwise the move would succeed and leave two files that
  // differ only in case.
  EXPECT_FALSE(MoveFileExA((dir + "/Moved.txt").c_str(), (dir + "/OLD.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExA((dir + "\\Moved.txt").c_str(), (dir + "/OLD.txt").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  // The replaced file keeps its spelling on the disk, old.txt, though the call said OLD.txt.
  EXPECT_EQ(read_text(dir + "/old.txt"), "alpha");
  EXPECT_FALSE(std::filesystem::exists(dir + "/moved.txt"));
  EXPECT_FALSE(MoveFileExA((dir + "/none.txt").c_str(), (dir + "/old.txt").c_str(),
                           MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing source must be noticed before the target is replaced.
  EXPECT_EQ(read_text(dir + "/old.txt"), "alpha");
  // With no target in the way the flag changes nothing. This also gives the deletion below its
  // file.
  EXPECT_TRUE(MoveFileExA((dir + "/old.txt").c_str(), (dir + "/moved.txt").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  // Delete
  EXPECT_TRUE(DeleteFileA((dir + "/MOVED.TXT").c_str()));
  EXPECT_FALSE(DeleteFileA((dir + "/moved.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Here the folder is missing and not just the last part of the name, so the error is the path
  // one.
  EXPECT_FALSE(DeleteFileA((dir + "/nodir/x").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // Folders
  EXPECT_TRUE(CreateDirectoryA((dir + "\\New").c_str(), nullptr));
  // "new" and "New" are the same folder to these calls.
  EXPECT_FALSE(CreateDirectoryA((dir + "/new").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only one level is made at a time, so a missing parent is an error.
  EXPECT_FALSE(CreateDirectoryA((dir + "/x/y").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // A folder cannot be deleted as a file; below, a file cannot be removed as a folder. The two
  // errors differ.
  EXPECT_FALSE(DeleteFileA((dir + "/New").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Makes the folder non-empty for the refused removal; the file goes again before the one that
  // succeeds.
  write_text(dir + "/New/inner", "i");
  EXPECT_FALSE(RemoveDirectoryA((dir + "/NEW").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_FALSE(RemoveDirectoryA((dir + "/b.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  std::filesystem::remove(dir + "/New/inner");
  EXPECT_TRUE(RemoveDirectoryA((dir + "/NEW/").c_str()));
  // Opening a folder as a file is refused.
  EXPECT_EQ(open(dir, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(FileCalls, Attributes) {
  const std::string dir = fresh_dir();
  write_text(dir + "/plain.txt", "p");
  write_text(dir + "/.hidden", "h");
  write_text(dir + "/ro.txt", "r");
  ::chmod((dir + "/ro.txt").c_str(), 0444);
  std::filesystem::create_directories(dir + "/Sub");
  // An ordinary file carries the archive attribute. A leading dot in the name adds hidden, and
  // mode 0444, with no write bit, adds read-only.
  EXPECT_EQ(GetFileAttributesA((dir + "/PLAIN.TXT").c_str()),
            FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesA((dir + "/.hidden").c_str()),
            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(GetFileAttributesA((dir + "/ro.txt").c_str()),
            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  // The trailing backslash and the wrong case are both accepted, and a folder gets no archive
  // attribute.
  EXPECT_EQ(GetFileAttributesA((dir + "\\sub\\").c_str()),
            FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA((dir + "/none").c_str()),
            INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  OFSTRUCT of{};
  // OF_EXIST opens the file and closes it again, so there is no handle to close here.
  EXPECT_NE(OpenFile((dir + "/Plain.txt").c_str(), &of, OF_EXIST), HFILE_ERROR);
  // The name comes back as it is spelled on the disk, not as "Plain.txt".
  EXPECT_EQ(std::string(of.szPathName), dir + "/plain.txt");
  EXPECT_EQ(OpenFile((dir + "/none").c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, ERROR_FILE_NOT_FOUND);
  char volume[500], fs[500];
  DWORD serial = 0, max_component = 0, flags = 0;
  ASSERT_TRUE(GetVolumeInformationA("C:\\", volume, sizeof volume, &serial,
                                    &max_component, &flags, fs, sizeof fs));
  EXPECT_STRNE(fs, "");
  // The volume label and the file system name are the same string, and the check above shows that
  // it is not empty.
  EXPECT_STREQ(volume, fs);
  EXPECT_EQ(max_component, 255u);
}

// Collects the names in the order they are found. error gets the last error of the call that ended
// the search: FindFirstFileA when nothing matches, else the FindNextFileA that ran out.
std::vector<std::string> find_all(const std::string &pattern, DWORD &error) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  SetLastError(0);
  HANDLE h = FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return names;
  }
  // FindFirstFileA has already filled in the first entry, so the body runs before the next one is
  // asked for.
  do
    names.emplace_back(data.cFileName);
  while (FindNextFileA(h, &data));
  // Read before FindClose, which could change it.
  error = GetLastError();
  EXPECT_TRUE(FindClose(h));
  return names;
}

TEST(FileCalls, FindFiles) {
  const std::string dir = fresh_dir();
  // Each file has 5 bytes, the size checked further down.
  for (const char *name :
       {"b.txt", "A.txt", "c.dat", ".hidden", "noext", "x.TXT.bak"})
    write_text(dir + "/" + name, "12345");
  std::filesystem::create_directories(dir + "/Sub");
  using V = std::vector<std::string>;
  struct Case {
    std::string pattern;
    V names;
    DWORD error;
  };
  // Names are compared in order as well: sorted without regard to case, so Sub stands between
  // noext and x.TXT.bak. "*.*" also matches noext, which has no dot, while "*.TXT" must reach the
  // end of the name and leaves x.TXT.bak out. A pattern without wildcards gives the name as
  // stored, Sub for SUB. A missing folder and a folder without a match give different errors.
  const Case cases[] = {
      {dir + "/*",
       {".", "..", ".hidden", "A.txt", "b.txt", "c.dat", "noext", "Sub",
        "x.TXT.bak"},
       ERROR_NO_MORE_FILES},
      {dir + "\\*.*",
       {".", "..", ".hidden", "A.txt", "b.txt", "c.dat", "noext", "Sub",
        "x.TXT.bak"},
       ERROR_NO_MORE_FILES},
      {dir + "/*.TXT", {"A.txt", "b.txt"}, ERROR_NO_MORE_FILES},
      {"c:" + dir + "/?.txt", {"A.txt", "b.txt"}, ERROR_NO_MORE_FILES},
      {dir + "/*.txt*", {"A.txt", "b.txt", "x.TXT.bak"}, ERROR_NO_MORE_FILES},
      {dir + "/SUB", {"Sub"}, ERROR_NO_MORE_FILES},
      {dir + "/*.none", {}, ERROR_FILE_NOT_FOUND},
      {dir + "/nodir/*", {}, ERROR_PATH_NOT_FOUND},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pattern);
    DWORD error = 0;
    EXPECT_EQ(find_all(c.pattern, error), c.names);
    EXPECT_EQ(error, c.error);
  }
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((dir + "/c.dat").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  FindClose(h);
  h = FindFirstFileA((dir + "/sub").c_str(), &data);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  // CloseHandle closes a find handle too.
  EXPECT_TRUE(CloseHandle(h));
  // The search is over once its handle is closed, and the old value is refused as a handle rather
  // than reported as having no more files.
  EXPECT_FALSE(FindNextFileA(h, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
