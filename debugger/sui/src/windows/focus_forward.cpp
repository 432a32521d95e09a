// Hands the focus a frame gets on to the window it keeps the focus in.
#include "windows/focus_forward.hpp"

#include <iwindow.hpp>

bool FocusForward::gotFocus(FocusEvent &) {
  target_.setFocus();
  return true;
}
