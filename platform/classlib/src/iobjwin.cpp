/*
 * Creates a message-only window, one with no place on the screen, and destroys it with its object.
 */
#include "iobjwin.hpp"

#include "iwindow_procedure.hpp"

#include <mutex>

namespace {

const char *objectClass() {
  static std::once_flag registered;
  // Objects may be created on several threads, yet the class must be registered just once.
  std::call_once(registered, [] {
    WNDCLASSA object{};
    object.lpfnWndProc = classlib::window_procedure;
    object.lpszClassName = "OrxObjectWindow";
    RegisterClassA(&object);
  });
  return "OrxObjectWindow";
}

} // namespace

IObjectWindow::IObjectWindow() {
  HWND window =
      CreateWindowExA(0, objectClass(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!window)
    ITHROW(IOutOfSystemResource("The object window cannot be created."));
  attach(window);
}

IObjectWindow::~IObjectWindow() {
  // The window may already have been destroyed by other means.
  if (handle_ != nullptr && IsWindow(handle_))
    DestroyWindow(handle_);
}
