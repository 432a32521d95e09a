// GetLastError, SetLastError and CloseHandle.
#include "processes/handle_table.h"

namespace {
thread_local DWORD last_error = 0;
}

extern "C" DWORD GetLastError(void) { return last_error; }

extern "C" void SetLastError(DWORD code) { last_error = code; }

extern "C" BOOL CloseHandle(HANDLE handle) { return win32::remove_handle(handle) ? TRUE : FALSE; }
