/*
 * Lists the running processes by one of two routes: Toolhelp on the Windows 95 family, the
 * registry's performance data elsewhere. The performance route first turns counter titles into
 * index numbers, because the query is written in numbers. Both routes append entries that the
 * caller has to free, and data that cannot be had adds nothing and raises no error.
 */
#include "nt/nt_process_lister.hpp"

#include "counter_titles.hpp"
#include "performance_data.hpp"

#include "win32/debug.h"
#include "win32/library.h"
#include "win32/registry.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr DWORD kFirstQuerySize = 51200;
constexpr DWORD kQueryGrowth = 1024;

// An entry point found by name, as its own type.
template <class Function> Function *entry_point(HMODULE module, const char *name) {
  return reinterpret_cast<Function *>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

void append_entry(CUL_Pointer_List<Process_Entry> &out, uint32_t pid, uint32_t parent,
                  const IString &name) {
  // Released only after append has returned, so an append that throws does not leak the entry.
  auto entry = std::make_unique<Process_Entry>(pid, parent, name);
  out.append(entry.get());
  entry.release();
}

void list_from_toolhelp(CUL_Pointer_List<Process_Entry> &out) {
  // The Toolhelp functions are looked up at run time, so the program still loads where kernel32
  // does not export them.
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr)
    return;
  auto *snapshot_of =
      entry_point<decltype(CreateToolhelp32Snapshot)>(kernel, "CreateToolhelp32Snapshot");
  auto *first = entry_point<decltype(Process32First)>(kernel, "Process32First");
  auto *next = entry_point<decltype(Process32Next)>(kernel, "Process32Next");
  if (snapshot_of == nullptr || first == nullptr || next == nullptr)
    return;
  HANDLE snapshot = snapshot_of(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE)
    return;
  PROCESSENTRY32 entry{};
  // Process32First fails unless the size is filled in beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = first(snapshot, &entry); more == TRUE; more = next(snapshot, &entry)) {
    entry.szExeFile[sizeof entry.szExeFile - 1] = '\0';
    append_entry(out, entry.th32ProcessID, entry.th32ParentProcessID, IString(entry.szExeFile));
  }
  CloseHandle(snapshot);
}

// The performance data of the "Process" and "Thread" objects; empty on any
// failure. The buffer grows by a fixed step while the data does not fit.
std::vector<uint8_t> query_performance_data(HKEY performance_key, const std::string &query) {
  std::vector<uint8_t> block;
  // Tries 51200 bytes, then 52224, then 53248 and so on. For performance data the size returned
  // with ERROR_MORE_DATA cannot be relied on, so the buffer grows by guesswork.
  for (DWORD capacity = kFirstQuerySize;; capacity += kQueryGrowth) {
    try {
      block.assign(capacity, 0);
    } catch (const std::bad_alloc &) {
      return {};
    }
    DWORD size = capacity;
    const LONG answer =
        RegQueryValueExA(performance_key, query.c_str(), nullptr, nullptr, block.data(), &size);
    if (answer == ERROR_MORE_DATA)
      continue;
    if (answer != ERROR_SUCCESS)
      return {};
    // Cut to the bytes really delivered, so that the parser does not read the zero filling as
    // data.
    block.resize(size < capacity ? size : capacity);
    return block;
  }
}

void list_from_performance_data(HKEY machine_key, HKEY performance_key,
                                CUL_Pointer_List<Process_Entry> &out) {
  long process = -1, thread = -1, id_process = -1;
  {
    // The inner block frees the titles before the query buffer is allocated; only three numbers
    // outlive it.
    Counter_Titles titles;
    if (!titles.read(machine_key, performance_key))
      return;
    process = titles.index_of("Process");
    thread = titles.index_of("Thread");
    id_process = titles.index_of("ID Process");
  }
  // Zero is refused along with the negative values, so a query is made only with three positive
  // indexes.
  if (process <= 0 || thread <= 0 || id_process <= 0)
    return;
  // Indexes 230 and 232 make the query text 230 232.
  const std::string query = std::to_string(process) + " " + std::to_string(thread);
  const std::vector<uint8_t> block = query_performance_data(performance_key, query);
  if (block.empty())
    return;
  list_performance_data_processes(block, static_cast<uint32_t>(process),
                                  static_cast<uint32_t>(id_process), out);
}

} // namespace

Process_Entry::Process_Entry(uint32_t process_id, uint32_t parent_process_id,
                             const IString &program_name)
    : process_id_(process_id), parent_process_id_(parent_process_id), program_name_(program_name) {}

NT_Process_Lister::NT_Process_Lister()
    : machine_key_(HKEY_LOCAL_MACHINE), performance_key_(HKEY_PERFORMANCE_DATA) {}

CUL_Pointer_List<Process_Entry> &NT_Process_Lister::list(CUL_Pointer_List<Process_Entry> &out) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  // If the version cannot be read, the performance data route is taken as well.
  if (GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
    list_from_toolhelp(out);
  else
    list_from_performance_data(machine_key_, performance_key_, out);
  return out;
}
