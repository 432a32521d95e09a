// A process's status-information window: made through the factory its own
// code registers, shown, and forgotten when it goes.
#include "model/debuggee_process.hpp"
#include "windows/status_info_window.hpp"

namespace {

StatusInfoWindowFactory &statusInfoFactory() {
  static StatusInfoWindowFactory made;
  return made;
}

} // namespace

void setStatusInfoWindowFactory(StatusInfoWindowFactory made) {
  statusInfoFactory() = std::move(made);
}

void DebuggeeProcess::showStatusInformation(int argument) {
  if (!statusInfoWindow_ && statusInfoFactory())
    statusInfoWindow_ = statusInfoFactory()(*this, argument);
  if (statusInfoWindow_)
    statusInfoWindow_->showWindow();
}

void DebuggeeProcess::restoreStatusInformation(const StatusInfoSettings &settings) {
  if (!statusInfoWindow_ && statusInfoFactory()) {
    statusInfoWindow_ = statusInfoFactory()(*this, 0);
    if (statusInfoWindow_)
      statusInfoWindow_->takeProfileSettings(settings);
  }
  if (statusInfoWindow_)
    statusInfoWindow_->showWindow();
}

void DebuggeeProcess::clearStatusInfoWindow() {
  // The window is being destroyed by its own code.
  static_cast<void>(statusInfoWindow_.release());
}
