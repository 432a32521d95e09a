// Tool-help process snapshots: found through kernel32.dll, read from /proc,
// judged against ps.
#include "processes/toolhelp_names.h"

#include "win32/debug.h"
#include "win32/library.h"

#include <gtest/gtest.h>
#include <test_processes.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Checks the Win32 process snapshot calls against the real Linux process table. One helper walks a
// snapshot into a map keyed by process id, and tests compare that map with ps output, with
// children they start, and with small programs built by gcc and run under qemu-i386. Order
// matters: a guest must have shown that it runs, and a forked child must stay unreaped, until the
// snapshot is taken. Other tests call the command-line, base-name and file-reading helpers
// directly, or step through a snapshot by hand to pin its record-size, rewind and end-of-list
// rules.
struct Listed {
  DWORD parent = 0;
  std::string name;
};

// Walks one snapshot from start to end. Failures are recorded with EXPECT rather than ASSERT, so
// the caller still gets the entries collected so far.
std::map<DWORD, Listed> snapshot_processes() {
  std::map<DWORD, Listed> listed;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 entry{};
  // The size has to be filled in before the first call, because a record of another size is
  // refused.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    // Looked up before the assignment, since operator[] would quietly replace an earlier entry
    // with the same id.
    EXPECT_EQ(listed.count(entry.th32ProcessID), 0u) << "listed twice: " << entry.th32ProcessID;
    listed[entry.th32ProcessID] = {entry.th32ParentProcessID, entry.szExeFile};
  }
  // A FALSE from either call ends the loop, so the error code is what tells a finished walk from a
  // failed one. It is read before CloseHandle can change it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(CloseHandle(snapshot));
  return listed;
}

using test_processes::Child;

// The environment variable wins over the system's temporary folder.
std::string temp_dir() {
  const char *dir = std::getenv("ORX_TEST_TMPDIR");
  return dir != nullptr ? dir : std::filesystem::temp_directory_path().string();
}

// A folder of this test process's own, so that runs never share guests.
const std::string &guest_folder() {
  // Made once per process. mkdtemp replaces the six X's in place, so on success the pattern itself
  // holds the new folder's name; on failure the name is empty, which build_guest reports.
  static const std::string folder = [] {
    std::string pattern = temp_dir() + "/toolhelp-XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }();
  return folder;
}

// A static i386 program that makes "<program>.ready" once it runs, then
// waits for a signal.
std::string build_guest(const std::string &name) {
  const std::string folder = guest_folder();
  EXPECT_FALSE(folder.empty());
  const std::string source = folder + "/" + name + ".c";
  const std::string program = folder + "/" + name;
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // source before gcc reads it.
  std::ofstream(source) << "#include <fcntl.h>\n#include <unistd.h>\n"
                           "int main(void) {\n  close(open(\""
                        << program + ".ready"
                        << "\", O_CREAT | O_WRONLY, 0600));\n  for (;;) pause();\n}\n";
  // Linked statically so that the emulator needs no i386 loader or shared libraries. The quotes
  // keep a path with spaces in one piece.
  const std::string command = "gcc -m32 -static -O0 -o '" + program + "' '" + source + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return program;
}

// Waits until a guest built above runs under the emulator; false when the
// emulator ended first or a minute passed.
bool guest_runs(const std::string &program, uint32_t pid) {
  // 6000 rounds with a pause of 10000 microseconds each make 60 seconds.
  for (int i = 0; i < 6000; ++i) {
    if (std::filesystem::exists(program + ".ready"))
      return true;
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 when the child has not ended. A process id still at zero
    // is then the only sign of that.
    info.si_pid = 0;
    // WNOWAIT leaves an ended child waitable, so whoever owns it can still reap it.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid != 0)
      return false;
    ::usleep(10000);
  }
  return false;
}

// An entry found by GetProcAddress, as its own type.
template <class Function> Function *entry_point(HMODULE module, const char *name) {
  // The step through void (*)() is the generic function pointer type that GCC accepts without a
  // warning about mismatched function types.
  return reinterpret_cast<Function *>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

TEST(ToolhelpSnapshot, FoundThroughKernel32) {
  for (const char *name : {"kernel32.dll", "KERNEL32.DLL", "kernel32"}) {
    HMODULE kernel = GetModuleHandleA(name);
    ASSERT_NE(kernel, nullptr) << name;
    // Compared with the directly linked functions, so the lookup must lead to the very same code
    // and not merely to something callable.
    EXPECT_EQ(entry_point<decltype(CreateToolhelp32Snapshot)>(kernel, "CreateToolhelp32Snapshot"),
              &CreateToolhelp32Snapshot);
    EXPECT_EQ(entry_point<decltype(Process32First)>(kernel, "Process32First"), &Process32First);
    EXPECT_EQ(entry_point<decltype(Process32Next)>(kernel, "Process32Next"), &Process32Next);
    EXPECT_EQ(GetProcAddress(kernel, "Process32Third"), nullptr);
  }
  // The module is this library.
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(GetModuleHandleA("kernel32.dll"), path, sizeof path);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::filesystem::path(path).filename(), "libwin32.so");
  // Releasing it changes nothing.
  EXPECT_TRUE(FreeLibrary(GetModuleHandleA("kernel32.dll")));
  EXPECT_NE(GetProcAddress(GetModuleHandleA("kernel32.dll"), "Process32Next"), nullptr);
}

TEST(ToolhelpSnapshot, ListsEveryProcessPsShowsWithItsParent) {
  // The two ps listings bracket the snapshot. A process is judged only if both show it with the
  // same parent, so one that started, ended or got a new parent in between cannot fail the test.
  const auto before = test_processes::ps_parents();
  const auto listed = snapshot_processes();
  const auto after = test_processes::ps_parents();
  ASSERT_FALSE(before.empty());
  size_t checked = 0;
  for (const auto &[pid, parent] : before) {
    const auto later = after.find(pid);
    if (later == after.end() || later->second != parent)
      continue; // ended or re-parented while we looked
    const auto it = listed.find(pid);
    ASSERT_NE(it, listed.end()) << "pid " << pid;
    EXPECT_EQ(it->second.parent, parent) << "pid " << pid;
    ++checked;
  }
  // Keeps the test from passing when every process was skipped.
  EXPECT_GT(checked, 0u);
  const auto self = listed.find(static_cast<DWORD>(::getpid()));
  ASSERT_NE(self, listed.end());
  EXPECT_EQ(self->second.parent, static_cast<DWORD>(::getppid()));
}

TEST(ToolhelpSnapshot, NamesTheProgramFile) {
  // The long sleep keeps the child alive while the snapshot is taken.
  Child sleeper({"sleep", "30"});
  ASSERT_NE(sleeper.pid(), 0u);
  const auto listed = snapshot_processes();
  const auto it = listed.find(sleeper.pid());
  ASSERT_NE(it, listed.end());
  EXPECT_EQ(it->second.name, "sleep");
  EXPECT_EQ(it->second.parent, static_cast<DWORD>(::getpid()));
  const auto self = listed.find(static_cast<DWORD>(::getpid()));
  ASSERT_NE(self, listed.end());
  // The expected name comes from the kernel's own link to the running program, so the test binary
  // may be renamed freely.
  EXPECT_EQ(self->second.name, std::filesystem::read_symlink("/proc/self/exe").filename());
}

TEST(ToolhelpSnapshot, ProcessWithoutProgramFileIsNamedByItsCommand) {
  // A zombie has no program file left, only its command name.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child sets its command name, 14 characters and so within the 15 that Linux keeps. It
  // leaves through _exit so that it runs none of the exit handlers copied from the test process.
  if (child == 0) {
    ::prctl(PR_SET_NAME, "th_zombie_name");
    ::_exit(0);
  }
  siginfo_t info{};
  // Blocks until the child has ended but does not reap it. Without the wait the snapshot could
  // meet a running child that still has its program file; without WNOWAIT the entry would be gone.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  const auto listed = snapshot_processes();
  ::waitpid(child, nullptr, 0);
  const auto it = listed.find(static_cast<DWORD>(child));
  ASSERT_NE(it, listed.end());
  EXPECT_EQ(it->second.name, "th_zombie_name");
  EXPECT_EQ(it->second.parent, static_cast<DWORD>(::getpid()));
}

TEST(ToolhelpSnapshot, EmulatedProgramIsNamedByTheGuest) {
  const std::string guest = build_guest("toolhelp_guest");
  const std::string other = build_guest("toolhelp_other");
  {
    // The inner scope destroys both Child objects before the folder holding their programs is
    // removed.
    Child plain({"qemu-i386", guest});
    // The options -0, -E and --cpu each take the next word as their value, while --singlestep
    // takes none. A reader that miscounts would name the process argv_zero, A=1 or qemu32.
    Child with_options({"qemu-i386", "-0", "argv_zero", "-E", "A=1", "--cpu", "qemu32",
                        "--singlestep", "--", other});
    ASSERT_NE(plain.pid(), 0u);
    ASSERT_NE(with_options.pid(), 0u);
    // Both guests must be running before the snapshot, so that it sees settled emulator processes.
    ASSERT_TRUE(guest_runs(guest, plain.pid()));
    ASSERT_TRUE(guest_runs(other, with_options.pid()));
    const auto listed = snapshot_processes();
    ASSERT_EQ(listed.count(plain.pid()), 1u);
    ASSERT_EQ(listed.count(with_options.pid()), 1u);
    EXPECT_EQ(listed.at(plain.pid()).name, "toolhelp_guest");
    EXPECT_EQ(listed.at(with_options.pid()).name, "toolhelp_other");
  }
  std::filesystem::remove_all(guest_folder());
}

TEST(ToolhelpSnapshot, GuestProgramOfEmulatorCommandLines) {
  struct Case {
    std::vector<std::string> line;
    std::string program;
  };
  // An option's value is skipped, and the first remaining word is the program. In the second case
  // -g consumes /tmp/s, so prog is the answer and the later -g belongs to the guest. After -- even
  // a word with a leading dash is the program, and a line that ends too early gives an empty name.
  const Case cases[] = {
      {{"qemu-i386", "/a/prog", "x"}, "/a/prog"},
      {{"qemu-i386", "-g", "/tmp/s", "prog", "-g"}, "prog"},
      {{"qemu-i386", "-L", "/x",     "-s",       "1M",      "-cpu", "max", "-E", "A=1",
        "-U",        "B",  "-0",     "n",        "-r",      "5",    "-B",  "0",  "-R",
        "1",         "-d", "in",     "-dfilter", "0",       "-D",   "f",   "-p", "4096",
        "-seed",     "1",  "-trace", "t",        "-plugin", "p",    "prog"},
       "prog"},
      {{"qemu-i386", "--g", "sock", "--strace", "prog"}, "prog"},
      {{"qemu-i386", "-singlestep", "-strace", "prog"}, "prog"},
      {{"qemu-i386", "--", "-prog"}, "-prog"},
      {{"qemu-i386", "-g"}, ""},
      {{"qemu-i386"}, ""},
      {{"qemu-i386", "", "prog"}, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(win32::guest_program(c.line), c.program) << c.line.size();
  EXPECT_EQ(win32::path_base_name("/usr/bin/sleep"), "sleep");
  // Linux appends " (deleted)" to the link of a program file that has been removed. The suffix
  // goes, but the space inside the name stays.
  EXPECT_EQ(win32::path_base_name("/tmp/old prog (deleted)"), "old prog");
  EXPECT_EQ(win32::path_base_name("plain"), "plain");
}

TEST(ToolhelpSnapshot, ProcFilesReadWithoutThrowingOnAFailedRead) {
  // A read that fails (as for a process that ends meanwhile: ESRCH; a
  // folder: EISDIR) gives what was read.
  std::string text = "x";
  // The text starts as "x", so the empty result below must come from the call.
  EXPECT_NO_THROW(text = win32::read_proc_file("/proc/self"));
  EXPECT_EQ(text, "");
  EXPECT_EQ(win32::read_proc_file("/proc/self/no-such-file"), "");
  const std::string path = temp_dir() + "/long-proc-file";
  std::string long_text;
  // Writes 0 to 2999 with a space or a NUL after each in turn: 10890 digits and 3000 separators,
  // 13890 bytes. That is more than one 4096-byte page, and a NUL must not end the text early.
  for (int i = 0; i < 3000; ++i)
    long_text += std::to_string(i) + (i % 2 != 0 ? '\0' : ' ');
  std::ofstream(path, std::ios::binary) << long_text;
  EXPECT_EQ(win32::read_proc_file(path), long_text);
  std::filesystem::remove(path);
}

TEST(ToolhelpSnapshot, RecordSizeOtherThan296IsRefused) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 entry{};
  // Sizes just below and above 296 are included, so a check that only sets a minimum or a maximum
  // would fail here.
  for (DWORD size : {0u, 4u, 295u, 297u, 304u}) {
    entry.dwSize = size;
    SetLastError(0);
    EXPECT_FALSE(Process32First(snapshot, &entry)) << size;
    EXPECT_EQ(GetLastError(), 24u) << size;
    EXPECT_FALSE(Process32Next(snapshot, &entry)) << size;
    EXPECT_EQ(GetLastError(), 24u) << size;
    // A refused call leaves the record as it was.
    EXPECT_EQ(entry.dwSize, size);
    EXPECT_EQ(entry.th32ProcessID, 0u);
  }
  // The refusals do no harm to the snapshot: it can still be walked.
  entry.dwSize = 296;
  EXPECT_TRUE(Process32First(snapshot, &entry));
  EXPECT_TRUE(CloseHandle(snapshot));
}

TEST(ToolhelpSnapshot, FirstStartsOverAndTheEndIsNoMoreFiles) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  ASSERT_TRUE(Process32First(snapshot, &entry));
  const DWORD first = entry.th32ProcessID;
  size_t count = 1;
  while (Process32Next(snapshot, &entry))
    ++count;
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  // Asking again past the end keeps failing and does not wrap around to the first entry.
  EXPECT_FALSE(Process32Next(snapshot, &entry));
  ASSERT_TRUE(Process32First(snapshot, &entry));
  EXPECT_EQ(entry.th32ProcessID, first);
  size_t again = 1;
  while (Process32Next(snapshot, &entry))
    ++again;
  EXPECT_EQ(again, count); // a snapshot does not change
  EXPECT_TRUE(CloseHandle(snapshot));

  // The finished walk left its own error code behind, so it is cleared before the closed handle is
  // tried.
  SetLastError(0);
  EXPECT_FALSE(Process32First(snapshot, &entry));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // Without the process flag a snapshot holds no processes.
  snapshot = CreateToolhelp32Snapshot(0, 0);
  // An empty snapshot is still a valid handle. Its first call reports the end of the list just as
  // a finished walk does.
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Process32First(snapshot, &entry));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(CloseHandle(snapshot));
}

} // namespace
