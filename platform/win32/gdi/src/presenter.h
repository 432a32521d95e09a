// The screen presenter's thread, for the presenter's own tests.
#pragma once

#include "win32/window.h"

#include <functional>

class QWindow;

namespace win32::gdi {

// Runs WORK on the presenter's thread and waits for it; FALSE when no
// presenter runs.
bool presenter_call(const std::function<void()> &work);
// On the presenter's thread: the screen window of top-level WINDOW, or null.
QWindow *presenter_window(HWND window);

} // namespace win32::gdi
