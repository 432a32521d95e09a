// The window procedure of the class library's windows: events go to the
// window's handlers, then to the default.
#pragma once

#include <windows.h>

#include <string>

class IDynamicLinkLibrary;

namespace classlib {

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The window class of the class library's child windows (tool bars,
// buttons, info areas), registered on first use.
const char *child_class();
// The same with double clicks (WM_LBUTTONDBLCLK), for containers.
const char *double_click_child_class();

// A visible (unless HIDDEN) child window of the class library's class with
// ID in PARENT at RECTANGLE; raises IInvalidRequest when it cannot be made.
HWND create_child(unsigned long id, HWND parent, long x, long y, long width, long height,
                  bool hidden = false, const char *window_class = nullptr);
// The window's text.
std::string window_text(HWND window);
// Sets R to WINDOW's rectangle in its parent's coordinates (the screen's for
// a top-level window); false when WINDOW is no window.
bool rect_in_parent(HWND window, RECT &r);

// Resource string ID of RESOURCES, else of the application's user resource
// library; false when there is none.
bool resource_string(const IDynamicLinkLibrary *resources, unsigned long id, std::string *text);

} // namespace classlib
