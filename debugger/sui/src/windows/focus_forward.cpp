#include "focus_forward.hpp"

#include <iwindow.hpp>

bool FocusForward::gotFocus(FocusEvent &) {
  target_.setFocus();
  return true;
}
