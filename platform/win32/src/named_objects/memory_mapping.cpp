// CreateFileMappingA and OpenFileMappingA: unnamed and named mappings over shared memory.
#include "named_objects/memory_mapping.h"
#include "named_objects/named_table.h"
#include "win32/memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

using namespace win32;

MappingObject::~MappingObject() { ::close(fd); }

namespace {

DWORD error_of_memory(int error) {
  return error == ENOSPC || error == EFBIG ? ERROR_DISK_FULL : ERROR_NOT_ENOUGH_MEMORY;
}

HANDLE create_unnamed(uint64_t size, bool writable) {
  int fd = ::memfd_create("orx-mapping", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    SetLastError(error_of_memory(errno));
    if (fd >= 0)
      ::close(fd);
    return nullptr;
  }
  HANDLE handle = insert_handle(std::make_shared<MappingObject>(fd, size, writable, nullptr));
  if (handle)
    SetLastError(ERROR_SUCCESS);
  return handle;
}

// Makes the zero-filled memory of a new entry; false with the last error set.
bool make_segment(NamedTable &table, NamedEntry &entry) {
  std::string name = table.segment_name(entry);
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
      ::shm_unlink(name.c_str()); // left over from an entry whose holders were killed
      continue;
    }
    if (fd < 0) {
      SetLastError(error_of_memory(errno));
      return false;
    }
    ::fchmod(fd, 0600);
    bool sized = ::ftruncate(fd, static_cast<off_t>(entry.mapping_size)) == 0;
    int error = errno;
    ::close(fd);
    if (!sized) {
      ::shm_unlink(name.c_str());
      SetLastError(error_of_memory(error));
      return false;
    }
    return true;
  }
  SetLastError(ERROR_ALREADY_EXISTS);
  return false;
}

// Opens the named mapping; creates it when CREATE_SIZE is not 0.
HANDLE open_named(const char *name, uint64_t create_size, DWORD protect, bool want_write) {
  if (!valid_object_name(name))
    return nullptr;
  auto table = NamedTable::attach_locked();
  if (!table)
    return nullptr;
  std::shared_ptr<MappingObject> object;
  bool existed = false;
  {
    std::lock_guard<Domain> guard(*table, std::adopt_lock);
    NamedEntry *entry = table->find(name);
    existed = entry != nullptr;
    if (entry && entry->state.kind != SyncKind::Mapping) {
      SetLastError(ERROR_INVALID_HANDLE); // the name belongs to another kind of object
      return nullptr;
    }
    if (!entry && create_size == 0) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    if (!entry) {
      entry = table->create(name, SyncKind::Mapping);
      if (!entry)
        return nullptr;
      entry->mapping_size = create_size;
      entry->mapping_protect = protect;
      if (!make_segment(*table, *entry)) {
        DWORD error = GetLastError();
        entry->state.kind = SyncKind::None; // nothing to unlink
        table->release(entry);
        SetLastError(error);
        return nullptr;
      }
    }
    bool writable = entry->mapping_protect == PAGE_READWRITE && want_write;
    if (want_write && !writable && create_size == 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    int fd = ::shm_open(table->segment_name(*entry).c_str(), O_RDWR, 0600);
    if (fd < 0) {
      SetLastError(error_of_memory(errno));
      if (!existed)
        table->release(entry);
      return nullptr;
    }
    if (!table->hold(entry)) {
      ::close(fd);
      if (!existed)
        table->release(entry);
      return nullptr;
    }
    auto hold = std::make_shared<NamedHold>(table, entry);
    object = std::make_shared<MappingObject>(fd, entry->mapping_size, writable, std::move(hold));
  }
  HANDLE handle = insert_handle(std::move(object));
  if (handle)
    SetLastError(existed && create_size != 0 ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

} // namespace

extern "C" HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect,
                                     DWORD maximum_size_high, DWORD maximum_size_low, LPCSTR name) {
  if (file != INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_NOT_SUPPORTED); // mappings of files are not needed by any caller
    return nullptr;
  }
  DWORD page = protect & 0xFFu;
  uint64_t size = (uint64_t{maximum_size_high} << 32) | maximum_size_low;
  if ((page != PAGE_READONLY && page != PAGE_READWRITE) || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!name || !*name)
    return create_unnamed(size, page == PAGE_READWRITE);
  return open_named(name, size, page, page == PAGE_READWRITE);
}

extern "C" HANDLE OpenFileMappingA(DWORD access, BOOL, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return open_named(name, 0, 0, (access & FILE_MAP_WRITE) != 0);
}
