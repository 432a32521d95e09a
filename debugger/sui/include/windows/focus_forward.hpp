// FocusForward: hands the focus a frame gets on to one of its windows, so a
// dialog's field keeps the input focus when its frame is activated.
#pragma once

#include "windows/program_view_handler.hpp"

class FocusForward : public ProgramViewHandler {
public:
  explicit FocusForward(IWindow &target) : target_(target) {}

protected:
  bool gotFocus(FocusEvent &event) override;

private:
  IWindow &target_;
};
