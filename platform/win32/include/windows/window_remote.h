// Messages sent to a window of another process of the same named-object
// namespace, and handles duplicated from the sending process.
#pragma once

#include "win32/window.h"

#include <optional>

namespace win32::window {

// Lets other processes send to the message-only WINDOW.
void remote_listen(HWND window);
// Lets other processes send and post to every window of this process (once
// per process; the windows are found through the published window table).
void remote_listen_process();
// Posts to WINDOW of another process; FALSE with ERROR_INVALID_WINDOW_HANDLE
// when no process takes it.
BOOL remote_post(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Stops taking sends for WINDOW (after it is gone from the table).
void remote_stop(HWND window);
// Sends to WINDOW of another process and waits for its answer; 0 with
// ERROR_INVALID_WINDOW_HANDLE when no process takes sends for it.
LRESULT remote_send(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The descriptor behind HANDLE in process PID, which must be sending to this
// process right now; the source handle is closed when CLOSE_SOURCE is set.
std::optional<int> remote_duplicate(int pid, HANDLE handle, bool close_source);

} // namespace win32::window
