// Tool-help process snapshots, read from /proc.
#include "processes/handle_table.h"
#include "toolhelp_names.h"

#include "win32/debug.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace win32 {
namespace {

constexpr DWORD kErrorBadLength = 24; // a record size the call does not know

struct ProcessRecord {
  DWORD pid = 0;
  DWORD parent = 0;
  std::string name;
};

class ToolhelpSnapshot final : public KernelObject {
public:
  explicit ToolhelpSnapshot(std::vector<ProcessRecord> processes)
      : processes_(std::move(processes)) {}
  ObjectKind kind() const override { return ObjectKind::Other; }

  // The record at the cursor, advancing it; false at the end.
  bool take(bool from_start, ProcessRecord &record) {
    std::lock_guard guard(lock_);
    if (from_start)
      next_ = 0;
    if (next_ >= processes_.size())
      return false;
    record = processes_[next_++];
    return true;
  }

private:
  std::mutex lock_;
  const std::vector<ProcessRecord> processes_;
  size_t next_ = 0;
};

bool parse_pid(std::string_view text, DWORD &pid) {
  if (text.empty())
    return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  return error == std::errc() && end == text.data() + text.size();
}

// The parent id from /proc/<pid>/stat: the command name in parentheses may
// hold blanks and parentheses, so the fields start after its last ')'.
bool read_parent(const std::string &folder, DWORD &parent) {
  const std::string stat = read_proc_file(folder + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos)
    return false;
  std::istringstream fields(stat.substr(close + 1));
  std::string state, ppid;
  return fields >> state >> ppid && parse_pid(ppid, parent);
}

std::vector<std::string> read_command_line(const std::string &folder) {
  const std::string text = read_proc_file(folder + "/cmdline");
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\0', pos);
    if (end == std::string::npos)
      end = text.size();
    words.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return words;
}

// The program's base name, the command name when the program cannot be
// read, and for the i386 emulator the program it runs.
std::string process_name(const std::string &folder) {
  char target[4096];
  const ssize_t n = ::readlink((folder + "/exe").c_str(), target, sizeof target);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof target) {
    std::string comm = read_proc_file(folder + "/comm");
    if (!comm.empty() && comm.back() == '\n')
      comm.pop_back();
    return comm;
  }
  const std::string name = path_base_name(std::string_view(target, static_cast<size_t>(n)));
  if (!is_i386_emulator(name))
    return name;
  const std::string guest = guest_program(read_command_line(folder));
  return guest.empty() ? name : path_base_name(guest);
}

std::vector<ProcessRecord> read_processes() {
  std::vector<ProcessRecord> processes;
  DIR *proc = ::opendir("/proc");
  if (proc == nullptr)
    return processes;
  while (const dirent *entry = ::readdir(proc)) {
    ProcessRecord record;
    if (!parse_pid(entry->d_name, record.pid))
      continue;
    const std::string folder = std::string("/proc/") + entry->d_name;
    if (!read_parent(folder, record.parent))
      continue; // ended while we looked
    record.name = process_name(folder);
    processes.push_back(std::move(record));
  }
  ::closedir(proc);
  std::sort(processes.begin(), processes.end(),
            [](const ProcessRecord &a, const ProcessRecord &b) { return a.pid < b.pid; });
  return processes;
}

BOOL next_process(HANDLE snapshot, LPPROCESSENTRY32 entry, bool from_start) {
  auto object = lookup_handle_as<ToolhelpSnapshot>(snapshot);
  if (!object)
    return FALSE;
  if (entry == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (entry->dwSize != sizeof(PROCESSENTRY32)) {
    SetLastError(kErrorBadLength);
    return FALSE;
  }
  ProcessRecord record;
  if (!object->take(from_start, record)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  std::memset(entry, 0, sizeof *entry);
  entry->dwSize = sizeof(PROCESSENTRY32);
  entry->th32ProcessID = record.pid;
  entry->th32ParentProcessID = record.parent;
  const size_t length = std::min(record.name.size(), sizeof entry->szExeFile - 1);
  std::memcpy(entry->szExeFile, record.name.data(), length);
  return TRUE;
}

} // namespace
} // namespace win32

using namespace win32;

// Only processes are listed; a snapshot without TH32CS_SNAPPROCESS holds none.
extern "C" HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  std::vector<ProcessRecord> processes;
  if (flags & TH32CS_SNAPPROCESS)
    processes = read_processes();
  HANDLE handle = insert_handle(std::make_shared<ToolhelpSnapshot>(std::move(processes)));
  return handle == nullptr ? INVALID_HANDLE_VALUE : handle;
}

extern "C" BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) {
  return next_process(snapshot, entry, true);
}

extern "C" BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) {
  return next_process(snapshot, entry, false);
}
