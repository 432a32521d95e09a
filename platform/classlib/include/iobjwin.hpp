// IObjectWindow: a window without a frame that only receives events (a
// message-only window).
#pragma once

#include "iwindow.hpp"

class IObjectWindow : public IWindow {
public:
  IObjectWindow();
  ~IObjectWindow() override;
};
