// What a handle's file is (regular, pipe) is learned when the handle is made: reads and
// writes on it make no stat calls. strace counts the calls of a child that makes N of each.
#include "child_process_support.h"
#include "file_test_support.h"
#include "files/file_object.h"

#include <windows.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The child: N one-byte reads from a regular file and from a pipe, N one-byte writes.
void makeCalls(const std::string &dir, int n) {
  file_test::write_text(dir + "/in.bin", std::string(static_cast<size_t>(n), 'r'));
  HANDLE in = CreateFileA((dir + "/in.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out =
      CreateFileA((dir + "/out.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(
      ::write(fds[1], std::string(static_cast<size_t>(n), 'p').data(), static_cast<size_t>(n)), n);
  ::close(fds[1]);
  ASSERT_EQ(::dup2(fds[0], 0), 0);
  HANDLE pipe = GetStdHandle(STD_INPUT_HANDLE);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  char c = 0;
  DWORD done = 0;
  for (int k = 0; k < n; ++k) {
    // The kind is the handle's, asked with no call of its own.
    ASSERT_EQ(GetFileType(in), FILE_TYPE_DISK);
    ASSERT_EQ(GetFileType(pipe), FILE_TYPE_PIPE);
    ASSERT_TRUE(ReadFile(in, &c, 1, &done, nullptr));
    ASSERT_EQ(done, 1u);
    ASSERT_TRUE(ReadFile(pipe, &c, 1, &done, nullptr));
    ASSERT_EQ(done, 1u);
    ASSERT_EQ(c, 'p');
    ASSERT_TRUE(WriteFile(out, &c, 1, &done, nullptr));
  }
  // The regular file reads to its end in one call; the pipe answers what it has.
  ASSERT_TRUE(ReadFile(in, &c, 1, &done, nullptr));
  EXPECT_EQ(done, 0u);
  CloseHandle(in);
  CloseHandle(out);
  EXPECT_EQ(file_test::read_text(dir + "/out.bin"), std::string(static_cast<size_t>(n), 'p'));
}

TEST(FileKind, ChildCalls) {
  if (std::string(child_test::role()) != "file-calls")
    return; // a role of FileKind.StatCallsDoNotGrowWithReads
  makeCalls(std::getenv("ORX_FILE_KIND_DIR"), std::atoi(std::getenv("ORX_FILE_KIND_CALLS")));
}

// System calls by name of the child making N calls of each kind.
std::map<std::string, long> countCalls(const std::string &dir, int n) {
  const std::string table = dir + "/calls." + std::to_string(n);
  const int status = child_test::run_child(
      "FileKind.ChildCalls", "file-calls",
      // The leak checker cannot run under a tracer.
      {"ORX_FILE_KIND_DIR=" + dir, "ORX_FILE_KIND_CALLS=" + std::to_string(n),
       "ASAN_OPTIONS=detect_leaks=0"},
      {}, {"strace", "-f", "-c", "-U", "calls,name", "-e", "trace=%%stat,read,write", "-o", table});
  EXPECT_EQ(status, 0) << "strace and the child must run, n = " << n;
  std::map<std::string, long> calls;
  std::istringstream lines(file_test::read_text(table));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    long count = 0;
    std::string name;
    if (fields >> count >> name && name != "total")
      calls[name] = count;
  }
  return calls;
}

long statCalls(const std::map<std::string, long> &calls) {
  long total = 0;
  for (const auto &[name, count] : calls)
    if (name.find("stat") != std::string::npos)
      total += count;
  return total;
}

TEST(FileKind, StatCallsDoNotGrowWithReads) {
  if (*child_test::role() != '\0')
    return;
  const std::string dir = file_test::fresh_dir();
  auto few = countCalls(dir, 10);
  auto many = countCalls(dir, 10000);
  // Each read and write reached the system.
  EXPECT_GE(many["read"] - few["read"], 2 * 9000);
  EXPECT_GE(many["write"] - few["write"], 9000);
  EXPECT_GT(statCalls(few), 0) << "strace counted no stat calls at all";
  EXPECT_LT(statCalls(many) - statCalls(few), 10)
      << "stat calls: " << statCalls(few) << " for 10 calls, " << statCalls(many) << " for 10000";
}

// GetFileType of each kind of descriptor a handle may hold.
TEST(FileKind, TypesOfHandles) {
  if (*child_test::role() != '\0')
    return;
  const std::string dir = file_test::fresh_dir();
  file_test::write_text(dir + "/file", "x");
  HANDLE file = CreateFileA((dir + "/file").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  HANDLE device =
      CreateFileA("/dev/null", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  int fds[2], pair[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ::close(pair[1]);
  HANDLE read_end = win32::insert_handle(std::make_shared<win32::FileObject>(fds[0], true));
  HANDLE write_end = win32::insert_handle(std::make_shared<win32::FileObject>(fds[1], true));
  HANDLE socket = win32::insert_handle(std::make_shared<win32::FileObject>(pair[0], true));
  const struct {
    const char *what;
    HANDLE handle;
    DWORD type;
  } cases[] = {{"a regular file", file, FILE_TYPE_DISK},
               {"a character device", device, FILE_TYPE_CHAR},
               {"a pipe's read end", read_end, FILE_TYPE_PIPE},
               {"a pipe's write end", write_end, FILE_TYPE_PIPE},
               {"a socket", socket, FILE_TYPE_PIPE}};
  for (const auto &c : cases) {
    SetLastError(ERROR_INVALID_FUNCTION);
    EXPECT_EQ(GetFileType(c.handle), c.type) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << c.what;
  }
  for (HANDLE h : {file, device, read_end, write_end, socket})
    CloseHandle(h);
  EXPECT_EQ(GetFileType(file), FILE_TYPE_UNKNOWN) << "a closed handle";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
