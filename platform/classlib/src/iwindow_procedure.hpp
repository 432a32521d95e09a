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

// Resource string ID of RESOURCES, else of the application's user resource
// library; false when there is none.
bool resource_string(const IDynamicLinkLibrary *resources, unsigned long id, std::string *text);

} // namespace classlib
