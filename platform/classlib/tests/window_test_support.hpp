// Shared helpers of the window tests: rectangles, where the core placed a
// child window, user input, and readable failure output.
#pragma once

#include "iwindow.hpp"

#include <windows.h>

#include <ostream>

inline void PrintTo(const IRectangle &r, std::ostream *os) {
  *os << "(" << r.minPoint().x() << ", " << r.minPoint().y() << ")-(" << r.maxPoint().x() << ", "
      << r.maxPoint().y() << ")";
}

inline void PrintTo(const ISize &s, std::ostream *os) { *os << s.width() << "x" << s.height(); }

inline IRectangle rect(long x0, long y0, long x1, long y1) {
  return IRectangle(IPoint(x0, y0), IPoint(x1, y1));
}

// The core's rectangle of child window HANDLE in its parent's coordinates.
inline IRectangle placed(HWND handle) {
  RECT r{};
  GetWindowRect(handle, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(GetParent(handle), &a);
  ScreenToClient(GetParent(handle), &b);
  return rect(a.x, a.y, b.x, b.y);
}

inline IRectangle placed(const IWindow &window) { return placed(window.handle()); }

// Takes and dispatches (translated) every queued message.
inline void dispatch_all() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// One user input event of TYPE at X, Y in WINDOW (the left button; KEY for key
// events), then every message it queued dispatched.
inline void send_input(DWORD type, HWND window, long x, long y, UINT key = 0) {
  ORX_INPUT in{};
  in.type = type;
  in.window = window;
  in.x = x;
  in.y = y;
  in.button = ORX_BUTTON_LEFT;
  in.key = key;
  OrxSendInput(1, &in);
  dispatch_all();
}
