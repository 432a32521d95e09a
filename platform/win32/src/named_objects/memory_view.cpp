// MapViewOfFile, UnmapViewOfFile and VirtualQuery over the views of a mapping.
#include "named_objects/memory_mapping.h"
#include "win32/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <mutex>

using namespace win32;

namespace {

constexpr uint64_t kGranularity = 65536; // Win32's allocation granularity

struct View {
  size_t length;
  bool writable;
  std::shared_ptr<MappingObject> mapping; // a view keeps its mapping alive
};

std::mutex views_lock;
std::map<uintptr_t, View> &views() {
  static auto *map = new std::map<uintptr_t, View>;
  return *map;
}

} // namespace

extern "C" LPVOID MapViewOfFile(HANDLE handle, DWORD access, DWORD offset_high,
                                DWORD offset_low, SIZE_T length) {
  auto mapping = lookup_handle_as<MappingObject>(handle);
  if (!mapping)
    return nullptr;
  uint64_t offset = (uint64_t{offset_high} << 32) | offset_low;
  if (offset % kGranularity != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  bool copy = access == FILE_MAP_COPY;
  bool write = (access & FILE_MAP_WRITE) != 0;
  if ((write && !mapping->writable) || offset >= mapping->size ||
      length > mapping->size - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (length == 0)
    length = static_cast<SIZE_T>(mapping->size - offset);
  int protection = write || copy ? PROT_READ | PROT_WRITE : PROT_READ;
  void *base =
      ::mmap(nullptr, length, protection, copy ? MAP_PRIVATE : MAP_SHARED,
             mapping->fd, static_cast<off_t>(offset));
  if (base == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard guard(views_lock);
  views()[reinterpret_cast<uintptr_t>(base)] = View{length, write || copy, std::move(mapping)};
  SetLastError(ERROR_SUCCESS);
  return base;
}

extern "C" BOOL UnmapViewOfFile(LPCVOID base_address) {
  std::shared_ptr<MappingObject> mapping; // released outside the lock
  {
    std::lock_guard guard(views_lock);
    auto it = views().find(reinterpret_cast<uintptr_t>(base_address));
    if (it == views().end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    ::munmap(const_cast<void *>(base_address), it->second.length);
    mapping = std::move(it->second.mapping);
    views().erase(it);
  }
  return TRUE;
}

extern "C" SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION buffer,
                               SIZE_T length) {
  if (buffer == nullptr || length < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::lock_guard guard(views_lock);
  auto it = views().upper_bound(at);
  if (it == views().begin()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  --it;
  const uintptr_t base = it->first;
  const uintptr_t end = base + (it->second.length + page - 1) / page * page;
  if (at >= end) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const uintptr_t first = at / page * page;
  const DWORD protect = it->second.writable ? PAGE_READWRITE : PAGE_READONLY;
  *buffer = MEMORY_BASIC_INFORMATION{reinterpret_cast<PVOID>(first),
                                     reinterpret_cast<PVOID>(base),
                                     protect,
                                     static_cast<SIZE_T>(end - first),
                                     MEM_COMMIT,
                                     protect,
                                     MEM_MAPPED};
  return sizeof(MEMORY_BASIC_INFORMATION);
}
