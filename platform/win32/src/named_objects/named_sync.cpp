// Named events, mutexes and semaphores in the shared table.
#include "named_objects/named_table.h"

#include <mutex>

namespace win32 {

namespace {

std::shared_ptr<SyncObject> object_for(const std::shared_ptr<NamedTable> &table,
                                       NamedEntry *entry) {
  auto hold = std::make_shared<NamedHold>(table, entry);
  return std::make_shared<SyncObject>(*table, &entry->state, std::move(hold), &entry->wake);
}

} // namespace

HANDLE create_named_sync_object(const char *name, const SyncState &initial) {
  if (!valid_object_name(name))
    return nullptr;
  auto table = NamedTable::attach_locked();
  if (!table)
    return nullptr;
  std::shared_ptr<SyncObject> object;
  bool existed = false;
  {
    std::lock_guard<Domain> guard(*table, std::adopt_lock);
    NamedEntry *entry = table->find(name);
    existed = entry != nullptr;
    if (existed && entry->state.kind != initial.kind) {
      SetLastError(ERROR_INVALID_HANDLE); // the name belongs to another kind of object
      return nullptr;
    }
    if (!entry) {
      entry = table->create(name, initial.kind);
      if (!entry)
        return nullptr;
      entry->state = initial;
      if (initial.kind == SyncKind::Mutex && initial.owner_pid != 0)
        entry->state.owner_start = current_identity().start;
    }
    if (!table->hold(entry)) {
      if (!existed)
        table->release(entry);
      return nullptr;
    }
    object = object_for(table, entry);
  }
  HANDLE handle = insert_handle(std::move(object));
  if (handle)
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE open_named_sync_object(const char *name, SyncKind kind) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!valid_object_name(name))
    return nullptr;
  auto table = NamedTable::attach_locked();
  if (!table)
    return nullptr;
  std::shared_ptr<SyncObject> object;
  {
    std::lock_guard<Domain> guard(*table, std::adopt_lock);
    NamedEntry *entry = table->find(name);
    if (!entry) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    if (entry->state.kind != kind) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (!table->hold(entry))
      return nullptr;
    object = object_for(table, entry);
  }
  HANDLE handle = insert_handle(std::move(object));
  if (handle)
    SetLastError(ERROR_SUCCESS);
  return handle;
}

} // namespace win32
