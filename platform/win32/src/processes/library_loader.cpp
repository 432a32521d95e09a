// LoadLibraryA and friends over dlopen.
#include "files/path_resolve.h"
#include "processes/library_module.h"

#include "win32/library.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {
namespace {

struct ModuleTable {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<Module>> by_file; // key: device:inode
  Module program;
  Module system; // this library, which stands for the system's own modules
};

// The file of this library, or empty.
std::string own_library_path() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void *>(&own_library_path), &info) == 0 ||
      info.dli_fname == nullptr)
    return std::string();
  return info.dli_fname;
}

// Whether ADDRESS lies in the program's own image, the first the dynamic linker lists (also
// where there is none: a program linked whole lists only itself).
bool in_program(const void *address) {
  struct Search {
    uintptr_t address;
    bool found;
  } search{reinterpret_cast<uintptr_t>(address), false};
  ::dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) {
        auto &search = *static_cast<Search *>(data);
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr) &segment = info->dlpi_phdr[i];
          const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
          search.found |= segment.p_type == PT_LOAD && search.address >= start &&
                          search.address < start + segment.p_memsz;
        }
        return 1; // the program comes first
      },
      &search);
  return search.found;
}

ModuleTable &modules() {
  static ModuleTable *table = [] {
    auto *t = new ModuleTable; // modules stay valid until the process ends
    t->program.library = ::dlopen(nullptr, RTLD_NOW);
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    t->program.path =
        n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    t->program.loads = 1;
    if (in_program(reinterpret_cast<const void *>(&own_library_path))) {
      // A program that carries this layer is its own system module, already open.
      t->system.path = t->program.path;
      t->system.library = t->program.library;
    } else {
      t->system.path = own_library_path();
      t->system.library = ::dlopen(t->system.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    }
    t->system.loads = 1;
    return t;
  }();
  return *table;
}

// Names the system's own modules answer to in GetModuleHandleA.
bool is_system_module(std::string_view stem) {
  return equal_nocase(stem, "kernel32");
}

std::atomic<UINT> error_mode{0};

bool ends_with_nocase(const std::string &text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         equal_nocase(
             std::string_view(text).substr(text.size() - suffix.size()),
             suffix);
}

std::string own_directory() {
  const std::string path = own_library_path();
  if (path.empty())
    return std::string();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The file a module name stands for, or empty.
std::string locate(const char *name) {
  std::string wanted = to_posix(name);
  const size_t slash = wanted.rfind('/');
  std::string base =
      slash == std::string::npos ? wanted : wanted.substr(slash + 1);
  // A name without an extension means NAME.DLL; a trailing dot means none.
  if (!base.empty() && base.back() == '.')
    wanted.pop_back();
  else if (base.find('.') == std::string::npos)
    wanted += ".dll";
  std::string found;
  if (slash != std::string::npos) {
    const size_t cut = wanted.rfind('/');
    if (find_in_folder(resolve_case(wanted.substr(0, cut + 1)),
                       wanted.substr(cut + 1), found))
      return found;
    return std::string();
  }
  std::vector<std::string> folders{program_directory(), own_directory()};
  if (const char *env = std::getenv("LD_LIBRARY_PATH")) {
    std::string list = env;
    size_t pos = 0;
    while (pos <= list.size()) {
      size_t next = list.find(':', pos);
      if (next == std::string::npos)
        next = list.size();
      if (next > pos)
        folders.push_back(list.substr(pos, next - pos));
      pos = next + 1;
    }
  }
  for (const auto &folder : folders)
    if (!folder.empty() && find_in_folder(folder, wanted, found))
      return found;
  return std::string();
}

std::string file_key(const std::string &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return path;
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

} // namespace

Module *module_of(HMODULE handle) {
  ModuleTable &t = modules();
  if (handle == nullptr || handle == reinterpret_cast<HMODULE>(&t.program))
    return &t.program;
  if (handle == reinterpret_cast<HMODULE>(&t.system))
    return &t.system;
  std::lock_guard guard(t.lock);
  for (auto &[key, module] : t.by_file)
    if (reinterpret_cast<HMODULE>(module.get()) == handle)
      return module.get();
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

std::string message_file_of(const Module &module) {
  if (ends_with_nocase(module.path, ".msg"))
    return module.path;
  const size_t slash = module.path.rfind('/');
  const size_t dot = module.path.rfind('.');
  std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash)
          ? module.path.substr(0, dot)
          : module.path;
  const std::string candidate = resolve_case(stem + ".msg");
  struct stat st {};
  return ::stat(candidate.c_str(), &st) == 0 ? candidate : std::string();
}

} // namespace win32

using namespace win32;

extern "C" HMODULE LoadLibraryExA(LPCSTR name, HANDLE, DWORD flags) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (std::string_view(name).size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  const std::string path = locate(name);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ModuleTable &t = modules();
  std::lock_guard guard(t.lock);
  auto &slot = t.by_file[file_key(path)];
  if (!slot)
    slot = std::make_unique<Module>();
  Module &module = *slot;
  if (module.loads > 0) {
    ++module.loads;
    return reinterpret_cast<HMODULE>(&module);
  }
  module.path = path;
  module.library = nullptr;
  if (!ends_with_nocase(path, ".msg")) {
    const int mode =
        (flags & (DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE))
            ? RTLD_LAZY
            : RTLD_NOW;
    module.library = ::dlopen(path.c_str(), mode | RTLD_LOCAL);
    if (module.library == nullptr) {
      const char *why = ::dlerror();
      const bool bad_format =
          why != nullptr && (std::strstr(why, "ELF") != nullptr ||
                             std::strstr(why, "file too short") != nullptr);
      SetLastError(bad_format ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
  } else {
    // A message library is read, not mapped: hold its file open so a new file
    // cannot take its inode and be mistaken for it.
    module.pin = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  module.loads = 1;
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HMODULE>(&module);
}

extern "C" HMODULE LoadLibraryA(LPCSTR name) {
  return LoadLibraryExA(name, nullptr, 0);
}

extern "C" BOOL FreeLibrary(HMODULE handle) {
  if (handle == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Module *module = module_of(handle);
  if (module == nullptr)
    return FALSE;
  ModuleTable &t = modules();
  if (module == &t.program || module == &t.system)
    return TRUE;
  std::lock_guard guard(t.lock);
  if (module->loads <= 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--module->loads == 0) {
    if (module->library != nullptr)
      ::dlclose(module->library);
    module->library = nullptr;
    if (module->pin >= 0)
      ::close(module->pin);
    module->pin = -1;
  }
  return TRUE;
}

extern "C" int WINAPI OrxModuleLoadCount(HMODULE handle) {
  Module *module = module_of(handle);
  if (module == nullptr)
    return -1;
  ModuleTable &t = modules();
  std::lock_guard guard(t.lock);
  return module->loads;
}

namespace {

// The name of entry ORDINAL in the library's own table; null when the library
// has no table or the table is shorter.
const char *ordinal_name(void *library, uintptr_t ordinal) {
  const auto *table =
      static_cast<const char *const *>(::dlsym(library, ORX_ORDINAL_TABLE));
  if (table == nullptr || ordinal == 0)
    return nullptr;
  for (uintptr_t i = 1; table[i - 1] != nullptr; ++i)
    if (i == ordinal)
      return table[i - 1];
  return nullptr;
}

} // namespace

extern "C" FARPROC GetProcAddress(HMODULE handle, LPCSTR name) {
  Module *module = module_of(handle);
  if (module == nullptr)
    return nullptr;
  if (name == nullptr || module->library == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (reinterpret_cast<uintptr_t>(name) < 0x10000) {
    name = ordinal_name(module->library, reinterpret_cast<uintptr_t>(name));
    if (name == nullptr) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
  }
  ::dlerror();
  void *symbol = ::dlsym(module->library, name);
  if (symbol == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

extern "C" HMODULE GetModuleHandleA(LPCSTR name) {
  if (name == nullptr)
    return reinterpret_cast<HMODULE>(&modules().program);
  std::string wanted = to_posix(name);
  const size_t slash = wanted.rfind('/');
  if (slash != std::string::npos)
    wanted = wanted.substr(slash + 1);
  if (ends_with_nocase(wanted, ".dll"))
    wanted.resize(wanted.size() - 4);
  ModuleTable &t = modules();
  if (is_system_module(wanted) && t.system.library != nullptr)
    return reinterpret_cast<HMODULE>(&t.system);
  std::lock_guard guard(t.lock);
  for (auto &[key, module] : t.by_file) {
    if (module->loads <= 0)
      continue;
    std::string base = module->path.substr(module->path.rfind('/') + 1);
    const size_t dot = base.rfind('.');
    const std::string stem =
        dot == std::string::npos ? base : base.substr(0, dot);
    if (equal_nocase(base, wanted) || equal_nocase(stem, wanted))
      return reinterpret_cast<HMODULE>(module.get());
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

extern "C" BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE *module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = nullptr;
  const bool count =
      (flags & (GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT | GET_MODULE_HANDLE_EX_FLAG_PIN)) == 0;
  ModuleTable &t = modules();
  if ((flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0) {
    HMODULE found = GetModuleHandleA(name);
    if (found == nullptr)
      return FALSE;
    Module *entry = module_of(found);
    if (count && entry != &t.program && entry != &t.system) {
      std::lock_guard guard(t.lock);
      ++entry->loads;
    }
    *module = found;
    return TRUE;
  }
  if (in_program(name)) {
    *module = reinterpret_cast<HMODULE>(&t.program);
    return TRUE;
  }
  Dl_info info{};
  void *extra = nullptr;
  if (::dladdr1(name, &info, &extra, RTLD_DL_LINKMAP) == 0 || extra == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  const auto *map = static_cast<const struct link_map *>(extra);
  // The program's own map has no name.
  if (map->l_name == nullptr || map->l_name[0] == '\0') {
    *module = reinterpret_cast<HMODULE>(&t.program);
    return TRUE;
  }
  const std::string path = map->l_name;
  if (path == t.system.path) {
    *module = reinterpret_cast<HMODULE>(&t.system);
    return TRUE;
  }
  std::lock_guard guard(t.lock);
  auto &slot = t.by_file[file_key(path)];
  if (!slot)
    slot = std::make_unique<Module>();
  Module &entry = *slot;
  if (entry.loads <= 0) {
    // A library the process loaded without LoadLibraryA: it is loaded, and stays so while
    // this handle holds it.
    entry.path = path;
    entry.library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    entry.loads = 1;
  } else if (count) {
    ++entry.loads;
  }
  SetLastError(ERROR_SUCCESS);
  *module = reinterpret_cast<HMODULE>(&entry);
  return TRUE;
}

extern "C" DWORD GetModuleFileNameA(HMODULE handle, LPSTR buffer, DWORD size) {
  Module *module = module_of(handle);
  if (module == nullptr)
    return 0;
  const std::string &path = module->path;
  if (size == 0 || buffer == nullptr) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() + 1 > size) {
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

extern "C" UINT SetErrorMode(UINT mode) { return error_mode.exchange(mode); }
