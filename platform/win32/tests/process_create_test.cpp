// CreateProcessA: command lines, arguments, environment, directory and exit code.
#include "process_child_support.h"
#include "processes/process_command_line.h"
#include "win32/command_line.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using kernel_test::child_variable;
using kernel_test::environment_block;
using kernel_test::finish_child;
using kernel_test::start_child;

namespace {

// Each row pairs a raw command line with the words it must give. The program word follows simpler
// rules than the arguments: a backslash in it is plain text. In later words a run of backslashes
// before a quote is halved, and an odd one left over makes that quote literal.
TEST(ProcessCommandLine, SplitsTheWindowsWay) {
  struct Case {
    const char *line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog   a\tb  ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" -s", {"C:\\Program Files\\x.exe", "-s"}},
      {"prog \"a b\" c", {"prog", "a b", "c"}},
      {"prog a\\\\b", {"prog", "a\\\\b"}},         // backslashes without a quote stay
      {"prog a\\\"b", {"prog", "a\"b"}},           // \" is a quote
      {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},   // \\" is \ and a toggle
      {"prog \"a\\\\\\\"b\"", {"prog", "a\\\"b"}}, // \\\" is \ and a quote
      {"prog \"\"", {"prog", ""}},                 // an empty argument
      {"prog \"a\"\"b\"", {"prog", "a\"b"}},       // "" inside quotes
      {"prog \"unclosed arg", {"prog", "unclosed arg"}},
      {"\"C:\\dir\\\" tail", {"C:\\dir\\", "tail"}}, // the first word has no escapes
      {"prog -qtitle=\"host:12\" x", {"prog", "-qtitle=host:12", "x"}},
      {"", {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(win32::split_command_line(c.line), c.words) << c.line;
}

// Whatever the words hold, the splitter gives back exactly those words.
TEST(ProcessCommandLine, BuiltLinesSplitBackIntoTheirWords) {
  // The last row needs its empty program word written out as a pair of quotes. If it were dropped,
  // the argument would move up into the program's place and one word would come back instead of
  // two.
  const std::vector<std::vector<std::string>> cases = {
      {"prog"},
      {"prog", "a", "b"},
      {"C:\\Program Files\\viewer.exe", "C:\\docs\\my tutorial.inf"},
      {"C:\\dir\\", "trailing\\"},           // the program word has no escapes
      {"prog", ""},                          // an empty argument
      {"prog", "a\"b", "\"", "\\\"", "x\\"}, // quotes and backslashes
      {"prog", "ends with slash\\", "tab\there"},
      {"", "after an empty program"},
  };
  for (const auto &words : cases) {
    // The words are compared, not the text of the line, so the builder may quote in whatever way
    // splits back the same.
    const std::string line = win32::command_line_of(words);
    EXPECT_EQ(win32::split_command_line(line), words) << line;
  }
  // Plain arguments stay bare; others are quoted.
  EXPECT_EQ(win32::command_line_of({"prog", "a", "b c"}), "prog a \"b c\"");
  // The four characters a\"b hold a backslash right before a quote. The backslash is doubled and
  // the quote gets one of its own, which makes three backslashes and a quote between the outer
  // quotes.
  EXPECT_EQ(win32::quote_command_line_argument("a\\\"b"), "\"a\\\\\\\"b\"");
}

// Null bytes in the file are kept, which the reading of /proc/self/cmdline below needs. A file
// that cannot be opened gives an empty string, so a child that wrote nothing shows up as a failed
// comparison.
std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Child role: writes its arguments after the filter, one a line, and the
// current directory and ORX_CHILD_EXTRA into ORX_CHILD_ARGV_FILE; exits with
// ORX_CHILD_EXIT_CODE.
TEST(ChildRole, ReportArguments) {
  // In an ordinary run of the test binary the variable is not set, and the role passes without
  // doing anything.
  const char *file = child_variable("ORX_CHILD_ARGV_FILE");
  if (!file)
    return;
  std::ofstream out(file);
  // The arguments come from /proc because gtest takes its own flags out of argv, and the parent
  // wants to see those too.
  std::string arguments = read_file("/proc/self/cmdline");
  // The kernel ends each argument with a null byte. An empty argument is therefore a null byte at
  // once after another, and comes out as an empty line.
  for (size_t pos = 0; pos < arguments.size();) {
    size_t end = arguments.find('\0', pos);
    out << arguments.substr(pos, end - pos) << "\n";
    pos = end + 1;
  }
  out << "cwd=" << std::filesystem::current_path().string() << "\n";
  const char *extra = child_variable("ORX_CHILD_EXTRA");
  out << "extra=" << (extra ? extra : "(none)") << "\n";
  // std::exit does not destroy local objects, so without this close the buffered text could be
  // lost.
  out.close();
  // Leaving here keeps gtest from choosing the exit code, so the parent sees exactly the number it
  // asked for.
  std::exit(std::atoi(child_variable("ORX_CHILD_EXIT_CODE")));
}

TEST(ProcessCreate, ArgumentsEnvironmentDirectoryAndExitCode) {
  std::string dir = std::getenv("ORX_TEST_TMPDIR");
  std::string out = dir + "/argv.txt";
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  // Three arguments follow the gtest flags: one with a space, one with an escaped quote (a\"q, to
  // arrive as a"q) and an empty one.
  std::string line = "\"" + exe +
                     "\" --gtest_brief=1 "
                     "--gtest_filter=ChildRole.ReportArguments \"two words\" "
                     "a\\\"q \"\"";
  // The value x=y has an equals sign of its own, to show that only the first one in an entry parts
  // name from value.
  std::string block = environment_block(
      {{"ORX_CHILD_ARGV_FILE", out}, {"ORX_CHILD_EXTRA", "x=y"}, {"ORX_CHILD_EXIT_CODE", "23"}});
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                             block.data(), dir.c_str(), &startup, &info));
  EXPECT_NE(info.dwProcessId, 0u);
  // On Linux the first thread of a process has the process id as its thread id.
  EXPECT_EQ(info.dwThreadId, info.dwProcessId);
  // The wait is on the thread handle, and the exit code is then read through both handles: the end
  // of the child must show on each.
  EXPECT_EQ(WaitForSingleObject(info.hThread, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 23u);
  EXPECT_TRUE(GetExitCodeThread(info.hThread, &code));
  EXPECT_EQ(code, 23u);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // The empty argument is the empty line before cwd=. The directory is made canonical because the
  // child reports its current directory with symbolic links resolved.
  std::string expected = exe + "\n--gtest_brief=1\n--gtest_filter=ChildRole.ReportArguments\n" +
                         "two words\na\"q\n\ncwd=" + std::filesystem::canonical(dir).string() +
                         "\nextra=x=y\n";
  EXPECT_EQ(read_file(out), expected);
}

TEST(ProcessCreate, ProgramIsFoundAlongPathAndExeEndingMayBeMissing) {
  std::string dir = std::getenv("ORX_TEST_TMPDIR");
  // These are a bare name, another case with the ending, a full path, and backslashes with the
  // ending. All four must come to the same program.
  for (const char *command : {"true", "TRUE.EXE", "/bin/true", "\\bin\\true.exe"}) {
    SCOPED_TRACE(command);
    std::string line = command;
    STARTUPINFOA startup{};
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info))
        << GetLastError();
    EXPECT_EQ(finish_child(info), 0u);
  }
  STARTUPINFOA startup{};
  PROCESS_INFORMATION info{};
  std::string line = "anything at all";
  // With an application name given, that file runs and the first word of the line is not looked
  // up. The exit code 1 shows that /bin/false ran.
  ASSERT_TRUE(CreateProcessA("/bin/false", line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &info));
  EXPECT_EQ(finish_child(info), 1u);
}

TEST(ProcessCreate, FailuresAnswerTheWin32Codes) {
  std::string dir = std::getenv("ORX_TEST_TMPDIR");
  // The stream creates the file without execute permission, so it exists but cannot be run.
  std::string plain = dir + "/not-a-program";
  std::ofstream(plain) << "data\n";
  struct Case {
    const char *application;
    std::string line;
    const char *directory;
    DWORD error;
  };
  const Case cases[] = {
      {nullptr, "no-such-program-anywhere --x", nullptr, ERROR_FILE_NOT_FOUND},
      {nullptr, "\"" + plain + "\"", nullptr, ERROR_FILE_NOT_FOUND}, // not executable
      {nullptr, "true", "/no/such/folder", ERROR_DIRECTORY},
      {nullptr, "   ", nullptr, ERROR_FILE_NOT_FOUND},
  };
  // Each case is copied because CreateProcessA takes a writable line, and the table is const.
  for (auto c : cases) {
    SCOPED_TRACE(c.line);
    STARTUPINFOA startup{};
    PROCESS_INFORMATION info{};
    // The error is cleared first, so that a code left by an earlier case cannot pass for this
    // one's.
    SetLastError(0);
    EXPECT_FALSE(CreateProcessA(c.application, c.line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                c.directory, &startup, &info));
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  std::string line = "true";
  // The program itself could run, so the failure comes from the two null structures alone.
  EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(ProcessCreate, TerminateAndOpenProcess) {
  std::string line = "sleep 60";
  STARTUPINFOA startup{};
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 50), WAIT_TIMEOUT);

  // A second handle is opened by id. The process is ended through this one and its code read
  // through the first, so both must stand for the same process.
  HANDLE opened = OpenProcess(STANDARD_RIGHTS_REQUIRED, FALSE, info.dwProcessId);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(TerminateProcess(opened, 5));
  EXPECT_EQ(WaitForSingleObject(opened, 20000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 5u);
  SetLastError(0);
  // A process that has ended cannot be ended again, and the second call must say so.
  EXPECT_FALSE(TerminateProcess(info.hProcess, 6));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(opened);

  // An ended process cannot be opened any more.
  SetLastError(0);
  EXPECT_EQ(OpenProcess(STANDARD_RIGHTS_REQUIRED, FALSE, info.dwProcessId), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);

  HANDLE self = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  EXPECT_TRUE(GetExitCodeProcess(self, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  CloseHandle(self);
}

TEST(ProcessCreate, OtherProcessesAreWatchedByPolling) {
  // A process that is not our child: the parent of this test.
  DWORD parent = static_cast<DWORD>(::getppid());
  // waitpid serves only for children, so the end of this process has to be noticed in another way.
  // The parent is still running, and the wait must time out.
  HANDLE other = OpenProcess(STANDARD_RIGHTS_REQUIRED, FALSE, parent);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(WaitForSingleObject(other, 30), WAIT_TIMEOUT);
  CloseHandle(other);
}

// Child role: exits through ExitProcess with ORX_CHILD_EXIT_PROCESS.
TEST(ChildRole, ExitProcess) {
  const char *code = child_variable("ORX_CHILD_EXIT_PROCESS");
  if (!code)
    return;
  ExitProcess(static_cast<UINT>(std::atoi(code)));
}

TEST(ProcessCreate, ExitProcessEndsAtOnceWithItsCode) {
  // gtest itself ends with 0 or 1, so 16 can only come from the ExitProcess call.
  auto child = start_child("ChildRole.ExitProcess", {{"ORX_CHILD_EXIT_PROCESS", "16"}});
  EXPECT_EQ(finish_child(child), 16u);
}

TEST(ProcessDuplicateHandle, CopiesShareTheObject) {
  // A manual-reset event stays set after a wait. The waits on copy and then on moved both depend
  // on that: an automatic one would be used up by the first.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE copy = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  EXPECT_NE(copy, event);
  SetEvent(event);
  EXPECT_TRUE(CloseHandle(event));
  EXPECT_EQ(WaitForSingleObject(copy, 0),
            WAIT_OBJECT_0); // the copy keeps the object

  HANDLE moved = nullptr;
  // Closing the source makes this a move: copy is gone afterwards and moved alone keeps the event.
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), copy, GetCurrentProcess(), &moved, 0, FALSE,
                              DUPLICATE_CLOSE_SOURCE | DUPLICATE_SAME_ACCESS));
  EXPECT_EQ(WaitForSingleObject(moved, 0), WAIT_OBJECT_0);
  // Without a target the source is only closed.
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), moved, GetCurrentProcess(), nullptr, 0, FALSE,
                              DUPLICATE_CLOSE_SOURCE));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(moved));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // The pseudo handle of this thread becomes a real handle to it.
  HANDLE me = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &me, 0,
                              FALSE, DUPLICATE_SAME_ACCESS));
  HANDLE seen = nullptr;
  // A pseudo handle means whichever thread uses it, so the real one is tried from a second thread.
  // The join comes before seen is read.
  std::thread([&] {
    DWORD code = 0;
    GetExitCodeThread(me, &code);
    seen = code == STILL_ACTIVE ? me : nullptr;
  }).join();
  EXPECT_EQ(seen, me);
  CloseHandle(me);

  SetLastError(0);
  EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(uintptr_t{0x7777770}),
                               GetCurrentProcess(), &me, 0, FALSE, DUPLICATE_SAME_ACCESS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
