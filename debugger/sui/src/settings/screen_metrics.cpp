// The screen's size and the desktop's corners, read from the window core.
#include "settings/screen_metrics.hpp"

#include <windows.h>

ISize screenSize() { return ISize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)); }

IPoint desktopOrigin() {
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  return IPoint(desktop.left, desktop.top);
}

IPoint desktopFarCorner() {
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  return IPoint(desktop.right, desktop.bottom);
}
