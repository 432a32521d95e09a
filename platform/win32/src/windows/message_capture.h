// The window core's side of message capture: called where messages are
// retrieved and sent; one shared word is tested when no monitor listens.
#pragma once

#include "win32/window.h"

namespace win32::window {

// A message taken from the queue by GetMessageA or PeekMessageA(PM_REMOVE).
void capture_retrieved(const MSG &message);
// A message this process sent to WINDOW (of process WINDOW_PID).
void capture_sent(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT result,
                  DWORD window_pid);
// A message process SENDER_PID sent to WINDOW of this process, which
// answered RESULT.
void capture_sent_from(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT result,
                       DWORD sender_pid);
// SendMessageA without its capture, for a send another process asked for.
LRESULT send_uncaptured(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

} // namespace win32::window
