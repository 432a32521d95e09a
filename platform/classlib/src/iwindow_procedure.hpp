// The window procedure of the class library's windows: events go to the
// window's handlers, then to the default.
#pragma once

#include <windows.h>

namespace classlib {

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

} // namespace classlib
