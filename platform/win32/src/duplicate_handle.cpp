#include "sync_wait.h"
#include "win32/process.h"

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

} // namespace

extern "C" BOOL DuplicateHandle(HANDLE source_process, HANDLE source,
                                HANDLE target_process, LPHANDLE target, DWORD,
                                BOOL, DWORD options) {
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
