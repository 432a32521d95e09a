// Helpers of the qemu back end's tests: the debuggees and their listings,
// the reference tools (objdump, readelf, llvm-readobj, gdb, qemu-i386 run
// directly) and a debugged start with its events.
#pragma once

#include "windows.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace qemu_test {

inline std::string debuggee_dir() {
  const char *dir = std::getenv("ORX_DEBUGGEE_DIR");
  return dir ? dir : "";
}

inline std::string debuggee(const std::string &name) { return debuggee_dir() + "/" + name; }

// The symbols of NAME's nm -n listing.
inline std::map<std::string, uint32_t> symbols(const std::string &name) {
  std::map<std::string, uint32_t> table;
  std::ifstream in(debuggee(name) + ".nm");
  std::string address, kind, symbol;
  while (in >> address >> kind >> symbol)
    table[symbol] = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
  return table;
}

// Standard output of a shell command made only of our own paths.
inline std::string output_of(const std::string &command) {
  std::string text;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

inline uint32_t hex_field(const std::string &text, const std::string &pattern) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(pattern)))
    return 0;
  return static_cast<uint32_t>(std::stoul(match[1].str(), nullptr, 16));
}

struct Instruction {
  uint32_t address;
  std::string text; // mnemonic and operands
};

// The instructions of FUNCTION in NAME, as objdump -d shows them.
inline std::vector<Instruction> disassembly(const std::string &name, const std::string &function) {
  uint32_t start = symbols(name).at(function);
  char range[96];
  std::snprintf(range, sizeof range, " --start-address=0x%x --stop-address=0x%x ", start,
                start + 96);
  std::string text = output_of("objdump -d" + std::string(range) + "'" + debuggee(name) + "'");
  std::vector<Instruction> out;
  std::istringstream lines(text);
  std::string line;
  bool inside = false;
  std::regex row(R"(^ *([0-9a-f]+):\t[0-9a-f ]+\t(.*)$)");
  while (std::getline(lines, line)) {
    if (line.find("<" + function + ">:") != std::string::npos) {
      inside = true;
      continue;
    }
    if (!inside)
      continue;
    if (line.empty())
      break;
    std::smatch match;
    if (std::regex_match(line, match, row))
      out.push_back({static_cast<uint32_t>(std::stoul(match[1].str(), nullptr, 16)), match[2]});
  }
  return out;
}

// A private temporary folder, removed with its files.
class TempFolder {
public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orx-qemu-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempFolder() {
    if (!path_.empty())
      (void)!std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string &path() const { return path_; }

private:
  std::string path_;
};

inline std::string read_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// This process's environment with EXTRA added (replacing an entry of the same
// name), as entries and as a Win32 block.
inline std::vector<std::string> environment_with(const std::string &extra) {
  std::string name = extra.substr(0, extra.find('=') + 1);
  std::vector<std::string> entries;
  for (char **entry = environ; *entry; ++entry)
    if (!std::string(*entry).starts_with(name) && !std::string(*entry).starts_with("QEMU_"))
      entries.emplace_back(*entry);
  entries.push_back(extra);
  return entries;
}

inline std::string block_of(const std::vector<std::string> &entries) {
  std::string block;
  for (const auto &entry : entries) {
    block += entry;
    block += '\0';
  }
  block += '\0';
  return block;
}

// Runs ARGV (argv[0] found on PATH) with ENTRIES as environment and standard
// output to /dev/null; answers its pid.
inline pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &entries) {
  std::vector<std::string> args = argv, env = entries;
  std::vector<char *> argp, envp;
  for (auto &a : args)
    argp.push_back(a.data());
  argp.push_back(nullptr);
  for (auto &e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

inline int wait_status(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The exit code of `qemu-i386 ELF ARGS...` run directly.
inline int plain_run_exit_code(const std::string &elf, const std::vector<std::string> &args) {
  std::vector<std::string> argv{"qemu-i386", elf};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = spawn(argv, environment_with("VRQ4ZOLT=on"));
  int status = wait_status(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// gdb's `info registers` at the first stop at ADDRESS of ELF run by a second
// `qemu-i386 -g SOCKET ELF ARGS...` with ENTRIES as environment.
inline std::map<std::string, uint32_t> gdb_registers(const std::string &elf,
                                                     const std::vector<std::string> &args,
                                                     const std::vector<std::string> &entries,
                                                     uint32_t address) {
  TempFolder folder;
  std::string socket = folder.path() + "/stub";
  std::vector<std::string> argv{"qemu-i386", "-g", socket, elf};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = spawn(argv, entries);
  // gdb needs the socket to be there: wait for qemu to make it.
  struct stat info {};
  while (::stat(socket.c_str(), &info) != 0 && ::waitpid(pid, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  char breakpoint[32];
  std::snprintf(breakpoint, sizeof breakpoint, "break *0x%x", address);
  std::string text = output_of("gdb -batch -nx -ex 'set remotetimeout 60' -ex 'target remote " +
                               socket + "' -ex '" + breakpoint +
                               "' -ex continue -ex 'info registers' '" + elf + "' </dev/null 2>&1");
  ::kill(pid, SIGKILL);
  wait_status(pid);
  std::map<std::string, uint32_t> registers;
  std::istringstream lines(text);
  std::string line;
  std::regex row(R"(^([a-z0-9_]+) +0x([0-9a-f]+) .*$)");
  while (std::getline(lines, line)) {
    std::smatch match;
    if (std::regex_match(line, match, row))
      registers[match[1]] = static_cast<uint32_t>(std::stoul(match[2].str(), nullptr, 16));
  }
  return registers;
}

// Children of this process that run qemu-i386.
inline std::vector<pid_t> qemu_children() {
  std::vector<pid_t> found;
  DIR *proc = ::opendir("/proc");
  if (!proc)
    return found;
  while (dirent *entry = ::readdir(proc)) {
    std::string name = entry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::string stat = read_text("/proc/" + name + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid() && stat.find("(qemu-i386)") != std::string::npos)
      found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  ::closedir(proc);
  return found;
}

inline bool process_exists(DWORD pid) {
  struct stat info {};
  return ::stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0;
}

// A debugged start through CreateProcessA (flags 0x12) and its events.
class Debuggee {
public:
  // COMMAND is the command line; ENTRIES the environment (empty: this
  // process's); FOLDER the current directory (empty: ours); CONSOLE the file
  // its output goes to.
  bool start(const std::string &command, const std::vector<std::string> &entries,
             const std::string &folder, const std::string &console) {
    std::string line = command;
    std::string block = block_of(entries);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    SetEnvironmentVariableA("ORX_CONSOLE_FILE", console.c_str());
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                                  DEBUG_PROCESS | DEBUG_ONLY_THIS_PROCESS,
                                  entries.empty() ? nullptr : block.data(),
                                  folder.empty() ? nullptr : folder.c_str(), &startup, &info_);
    DWORD error = GetLastError();
    SetEnvironmentVariableA("ORX_CONSOLE_FILE", nullptr);
    SetLastError(error);
    return started;
  }
  ~Debuggee() {
    if (info_.hProcess) {
      CloseHandle(info_.hProcess);
      CloseHandle(info_.hThread);
    }
    for (HANDLE handle : owned_)
      CloseHandle(handle);
  }

  // The load and unload events of shared libraries, in their order: next()
  // takes and continues them unless told to hand them out.
  std::vector<DEBUG_EVENT> libraries;
  bool hand_out_libraries = false;

  // The next event (waiting as long as it takes); handles in it are kept
  // and closed with this object.
  DEBUG_EVENT next() {
    DEBUG_EVENT event{};
    for (;;) {
      EXPECT_TRUE(WaitForDebugEvent(&event, INFINITE)) << GetLastError();
      last_ = event;
      const bool library = event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT ||
                           event.dwDebugEventCode == UNLOAD_DLL_DEBUG_EVENT;
      if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
        owned_.push_back(event.u.LoadDll.hFile);
      if (library)
        libraries.push_back(event);
      if (!library || hand_out_libraries)
        break;
      EXPECT_TRUE(resume()) << GetLastError();
    }
    if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) {
      owned_.push_back(event.u.CreateProcessInfo.hFile);
      owned_.push_back(event.u.CreateProcessInfo.hProcess);
      owned_.push_back(event.u.CreateProcessInfo.hThread);
      process_ = event.u.CreateProcessInfo.hProcess;
      threads_[event.dwThreadId] = event.u.CreateProcessInfo.hThread;
    } else if (event.dwDebugEventCode == CREATE_THREAD_DEBUG_EVENT) {
      owned_.push_back(event.u.CreateThread.hThread);
      threads_[event.dwThreadId] = event.u.CreateThread.hThread;
    }
    return event;
  }
  bool resume(DWORD status = DBG_CONTINUE) {
    return ContinueDebugEvent(last_.dwProcessId, last_.dwThreadId, status);
  }
  // Continues and answers the next event.
  DEBUG_EVENT go(DWORD status = DBG_CONTINUE) {
    EXPECT_TRUE(resume(status)) << GetLastError();
    return next();
  }

  HANDLE process() const { return process_; }
  HANDLE thread(DWORD tid) const { return threads_.count(tid) ? threads_.at(tid) : nullptr; }
  HANDLE main_thread() const { return thread(info_.dwThreadId); }
  const PROCESS_INFORMATION &info() const { return info_; }

  CONTEXT context(DWORD tid, DWORD flags = CONTEXT_ALL) {
    CONTEXT context{};
    context.ContextFlags = flags;
    EXPECT_TRUE(GetThreadContext(thread(tid), &context)) << GetLastError();
    return context;
  }
  void set_context(DWORD tid, const CONTEXT &context) {
    EXPECT_TRUE(SetThreadContext(thread(tid), &context)) << GetLastError();
  }
  bool write(uint32_t address, std::vector<uint8_t> bytes) {
    SIZE_T done = 0;
    return WriteProcessMemory(process_, address, bytes.data(), bytes.size(), &done);
  }
  std::vector<uint8_t> read(uint32_t address, size_t size) {
    std::vector<uint8_t> bytes(size);
    SIZE_T done = 0;
    if (!ReadProcessMemory(process_, address, bytes.data(), size, &done))
      bytes.clear();
    return bytes;
  }
  uint32_t read32(uint32_t address) {
    auto bytes = read(address, 4);
    EXPECT_EQ(bytes.size(), 4u);
    return bytes.size() == 4
               ? bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24
               : 0;
  }

  // Plants a breakpoint at ADDRESS, answering the byte it replaced.
  uint8_t plant(uint32_t address) {
    auto original = read(address, 1);
    EXPECT_EQ(original.size(), 1u);
    EXPECT_TRUE(write(address, {0xCC})) << GetLastError();
    return original.empty() ? 0 : original[0];
  }
  // After a breakpoint at ADDRESS: the original byte back, Eip on it.
  void lift(DWORD tid, uint32_t address, uint8_t original) {
    EXPECT_TRUE(write(address, {original})) << GetLastError();
    CONTEXT context = this->context(tid, CONTEXT_CONTROL);
    EXPECT_EQ(context.Eip, address + 1);
    context.Eip = address;
    set_context(tid, context);
  }

private:
  PROCESS_INFORMATION info_{};
  DEBUG_EVENT last_{};
  HANDLE process_ = nullptr;
  std::map<DWORD, HANDLE> threads_;
  std::vector<HANDLE> owned_;
};

inline uint32_t exception_code(const DEBUG_EVENT &event) {
  return event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT
             ? event.u.Exception.ExceptionRecord.ExceptionCode
             : 0;
}

inline uint32_t exception_address(const DEBUG_EVENT &event) {
  return event.u.Exception.ExceptionRecord.ExceptionAddress;
}

} // namespace qemu_test
