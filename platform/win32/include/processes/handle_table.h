// The process-wide table of kernel handles. Every kernel object (file, event,
// mutex, semaphore, mapping, thread, process, find handle ...) is a subclass
// of KernelObject; a handle is a small integer index, shared between callers
// by reference counting, so CloseHandle on one handle never frees an object
// another handle still uses.
#pragma once

#include "win32/base.h"

#include <memory>

namespace win32 {

enum class ObjectKind {
  File,
  Find,
  Event,
  Mutex,
  Semaphore,
  Mapping,
  Thread,
  Process,
  Pseudo,
  Other,
};

class KernelObject {
public:
  virtual ~KernelObject();
  virtual ObjectKind kind() const = 0;
};

// Adds OBJECT to the table and answers its new handle (never NULL or
// INVALID_HANDLE_VALUE). Answers NULL with ERROR_TOO_MANY_OPEN_FILES when full.
HANDLE insert_handle(std::shared_ptr<KernelObject> object);

// The object behind HANDLE, or null (with ERROR_INVALID_HANDLE set) when the
// handle is not open.
std::shared_ptr<KernelObject> lookup_handle(HANDLE handle);

template <class T> std::shared_ptr<T> lookup_handle_as(HANDLE handle) {
  auto object = lookup_handle(handle);
  auto typed = std::dynamic_pointer_cast<T>(object);
  if (object && !typed)
    SetLastError(ERROR_INVALID_HANDLE);
  return typed;
}

// Removes HANDLE from the table; answers false (ERROR_INVALID_HANDLE) when it
// was not open. The object is destroyed when its last reference goes.
bool remove_handle(HANDLE handle);

} // namespace win32
