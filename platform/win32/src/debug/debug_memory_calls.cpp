// Debuggee memory: whole ranges or nothing.
#include "debug/debug_target.h"
#include "processes/process_object.h"
#include "win32/debug_script.h"
#include "win32/process.h"

using namespace win32;
using namespace win32::debug;
using win32::script::Call;

namespace {

// Serves reads and writes of debuggee memory through the target behind a process handle. The
// handle is resolved first, then the buffer is checked, then a scripted failure may strike, and
// only then is the target asked; the outcome is logged last. This lookup tells two failures apart:
// a process that is not a debuggee gives ERROR_NOT_SUPPORTED, and everything else gives
// ERROR_INVALID_HANDLE.
std::shared_ptr<DebuggeeProcessObject> debuggee_process(HANDLE handle) {
  auto object = resolve_handle(handle);
  auto process = std::dynamic_pointer_cast<DebuggeeProcessObject>(object);
  if (!process)
    SetLastError(object && object->kind() == ObjectKind::Process ? ERROR_NOT_SUPPORTED
                                                                 : ERROR_INVALID_HANDLE);
  return process;
}

} // namespace

extern "C" BOOL WINAPI ReadProcessMemory(HANDLE handle, uint32_t address, LPVOID buffer,
                                         SIZE_T size, SIZE_T *bytes_read) {
  // Cleared before any check, so every failure reports zero bytes; the count is either 0 or the
  // full size.
  if (bytes_read)
    *bytes_read = 0;
  auto process = debuggee_process(handle);
  BOOL done = FALSE;
  // A null buffer is an error only if bytes are wanted; with size 0 the call goes on to the
  // target.
  if (process && !buffer && size) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else if (process &&
             !scripted_failure(static_cast<int>(Call::ReadProcessMemory), GetCurrentThreadId()) &&
             process->target->read_memory(address, buffer, size)) {
    if (bytes_read)
      *bytes_read = size;
    SetLastError(ERROR_SUCCESS);
    done = TRUE;
  }
  if (call_log_kept())
    log_call("ReadProcessMemory", {{"address", log_hex(address)}, {"size", log_decimal(size)}},
             done);
  return done;
}

extern "C" BOOL WINAPI WriteProcessMemory(HANDLE handle, uint32_t address, LPCVOID buffer,
                                          SIZE_T size, SIZE_T *bytes_written) {
  // Zero is the answer on every failing path here too, since the count is set again only after the
  // whole range is written.
  if (bytes_written)
    *bytes_written = 0;
  auto process = debuggee_process(handle);
  BOOL done = FALSE;
  if (process && !buffer && size) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else if (process &&
             !scripted_failure(static_cast<int>(Call::WriteProcessMemory), GetCurrentThreadId()) &&
             process->target->write_memory(address, buffer, size)) {
    if (bytes_written)
      *bytes_written = size;
    SetLastError(ERROR_SUCCESS);
    done = TRUE;
  }
  if (call_log_kept())
    log_call("WriteProcessMemory", {{"address", log_hex(address)}, {"size", log_decimal(size)}},
             done);
  return done;
}

// Debuggee code runs under an emulator that notices written code itself.
extern "C" BOOL WINAPI FlushInstructionCache(HANDLE handle, uint32_t, SIZE_T) {
  // Only the handle is checked, and any process will do, debuggee or not; the address range is
  // ignored.
  auto object = resolve_handle(handle);
  if (!object || object->kind() != ObjectKind::Process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
