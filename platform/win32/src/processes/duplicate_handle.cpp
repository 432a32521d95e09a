// DuplicateHandle: this process's handles, and a mapping handle of a process sending a message.
#include "named_objects/memory_mapping.h"
#include "processes/process_object.h"
#include "threads/sync_wait.h"
#include "win32/process.h"
#include "windows/window_remote.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace win32;

namespace {

// Only this process's handles can be duplicated: both process handles must
// name the calling process.
bool is_current_process(HANDLE process) {
  if (process == current_process_pseudo())
    return true;
  auto object = lookup_handle(process);
  return object && object == resolve_handle(current_process_pseudo());
}

// A mapping handle of another process, which must be sending a message to
// this one: the receiver of a request takes the sender's memory this way.
BOOL duplicate_from(const ProcessObject &process, HANDLE source,
                    LPHANDLE target, DWORD options) {
  if (!target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto fd = window::remote_duplicate(process.pid, source,
                                     (options & DUPLICATE_CLOSE_SOURCE) != 0);
  if (!fd)
    return FALSE;
  struct stat info {};
  if (::fstat(*fd, &info) != 0 || info.st_size <= 0) {
    ::close(*fd);
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  HANDLE copy = insert_handle(std::make_shared<MappingObject>(
      *fd, static_cast<uint64_t>(info.st_size), true, nullptr));
  if (!copy)
    return FALSE;
  *target = copy;
  return TRUE;
}

} // namespace

extern "C" BOOL DuplicateHandle(HANDLE source_process, HANDLE source,
                                HANDLE target_process, LPHANDLE target, DWORD,
                                BOOL, DWORD options) {
  if (!is_current_process(source_process) &&
      (!target || is_current_process(target_process))) {
    if (auto process = lookup_handle_as<ProcessObject>(source_process))
      return duplicate_from(*process, source, target, options);
  }
  if (!is_current_process(source_process) ||
      (target && !is_current_process(target_process))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto object = resolve_handle(source);
  if ((options & DUPLICATE_CLOSE_SOURCE) &&
      source != current_process_pseudo() && source != current_thread_pseudo())
    remove_handle(source); // closed even when the copy fails, as Win32 does
  if (!object)
    return FALSE;
  if (!target)
    return TRUE;
  HANDLE copy = insert_handle(std::move(object));
  if (!copy)
    return FALSE;
  *target = copy;
  return TRUE;
}
