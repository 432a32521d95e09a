// Drives the modal loops of the dialog tests: the driver set last runs once
// inside the next loop (given the dialog's window) and answers it; a loop
// without a driver is answered Cancel.
#pragma once

#include "icanvas.hpp"
#include "iwindow.hpp"

#include <windows.h>

#include <functional>
#include <vector>

namespace modal {

inline std::function<int(HWND)> &driver() {
  static std::function<int(HWND)> once;
  return once;
}
inline int &loops() {
  static int count = 0;
  return count;
}
inline int CALLBACK script(const ORX_MODAL_INFO *info, void *) {
  ++loops();
  const std::function<int(HWND)> drive = std::move(driver());
  driver() = nullptr;
  return drive ? drive(info->window) : 2;
}
// Installs the script with no driver yet.
inline void start() {
  driver() = nullptr;
  loops() = 0;
  OrxSetModalScript(script, nullptr);
}
inline void command(HWND window, unsigned long id) { SendMessageA(window, WM_COMMAND, id, 0); }
template <typename Dialog> Dialog &dialogOf(HWND window) {
  return dynamic_cast<Dialog &>(*IWindow::windowWithHandle(window));
}
// The row of CANVAS (from 1) at whose top CHILD starts.
inline unsigned long rowOf(IMultiCellCanvas &canvas, IWindow &child) {
  const std::vector<long> heights = canvas.rowHeights();
  const long top = child.rect().minPoint().y();
  long y = 0;
  for (std::size_t i = 0; i < heights.size(); ++i) {
    if (y == top && heights[i] > 0)
      return i + 1;
    y += heights[i];
  }
  return 0;
}

} // namespace modal
