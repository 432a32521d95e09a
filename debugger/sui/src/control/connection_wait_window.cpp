// The window shown while the program waits for a remote engine to connect.
#include "control/connection_wait_window.hpp"

#include "control/control_object.hpp"
#include "services/error_reporting.hpp"

#include <icontrol.hpp>

#include <atomic>

namespace {
// Shows a titled window with one line of text and makes it reachable through current() for as long
// as it exists.
constexpr unsigned long kWaitWindowId = 16540;
// Null when no window stands. Reading it does not keep the window alive.
std::atomic<ConnectionWaitWindow *> standing{nullptr};
} // namespace

ConnectionWaitWindow *ConnectionWaitWindow::current() { return standing; }

ConnectionWaitWindow::ConnectionWaitWindow(int textNumber)
    : IFrameWindow(kWaitWindowId, IWindow::desktopWindow(), nullptr,
                   IRectangle(IPoint(300, 300), IPoint(660, 380)), IFrameWindow::titleBar,
                   resourceText(kWaitWindowId).c_str()) {
  text_ = std::make_unique<IStaticText>(kWaitWindowId + 1, this, this);
  text_->setText(resourceText(textNumber).c_str());
  setClient(text_.get());
  show();
  standing = this;
}

ConnectionWaitWindow::~ConnectionWaitWindow() {
  // Cleared first, so current() no longer returns a window that is being taken apart.
  standing = nullptr;
  setClient(nullptr);
}
