// Shared helpers of the window tests: rectangles, where the core placed a
// child window, and readable failure output.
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
