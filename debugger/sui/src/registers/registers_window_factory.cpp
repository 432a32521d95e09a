// Where registers windows come from and where they go: the hook makes them,
// the thread or the window's own close discards them.
#include "registers_window.hpp"

#include "remembered_rects.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<RegistersWindow>> &liveWindows() {
  static std::vector<std::unique_ptr<RegistersWindow>> windows;
  return windows;
}

} // namespace

void rememberRegistersWindowRect(const IRectangle &rect) {
  rememberWindowRect(WindowKind::registers, rect);
}

void createRegistersWindow(DebuggeeThread &thread, int requestFinished,
                           RegistersWindowSettings *record) {
  liveWindows().push_back(std::make_unique<RegistersWindow>(thread, requestFinished, record));
}

void RegistersWindow::discard() {
  std::vector<std::unique_ptr<RegistersWindow>> &windows = liveWindows();
  const auto found = std::find_if(windows.begin(), windows.end(),
                                  [this](const auto &window) { return window.get() == this; });
  if (found == windows.end())
    return;
  // Out of the list first: the destructor may reach the list again.
  std::unique_ptr<RegistersWindow> doomed = std::move(*found);
  windows.erase(found);
}
