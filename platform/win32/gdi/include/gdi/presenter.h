// The screen presenter.
#pragma once

#include "win32/window.h"

#include <functional>

class QWindow;

namespace win32::gdi {

// Whether top-level windows are shown on a screen.
bool presenter_active();
// The same, starting the presenter when a display is present.
BOOL WINAPI presenting_now();
// Makes and shows a message box for the person (screen_message_box.cpp);
// null when no presenter runs.
HWND WINAPI presenter_message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// No lock held: shows WINDOW's top-level window again from its image when it
// is on screen.
void presenter_repaint(HWND window);

// Runs WORK on the presenter's thread and waits for it; FALSE when no
// presenter runs.
bool presenter_call(const std::function<void()> &work);
// On the presenter's thread: the screen window of top-level WINDOW, or null.
QWindow *presenter_window(HWND window);

} // namespace win32::gdi
