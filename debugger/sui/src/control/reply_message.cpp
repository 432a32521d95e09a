// The message of a reply: composed from the engine's text or the request
// code, shown once.
#include "control/control_object.hpp"

#include "bindings/engine_tk.hpp"
#include "model/application.hpp"
#include "services/error_reporting.hpp"
#include "services/session_control_window.hpp"
#include "services/ui_events.hpp"

#include <iwindow.hpp>
#include <windows.h>

namespace {

constexpr int TEXT_REQUEST_FAILED = 15100;
constexpr int TEXT_ENGINE_PROBLEM = 15101;
constexpr int TEXT_ENGINE_TITLE = 15106;

} // namespace

void ControlObjectWindow::composeReplyMessage(uint16_t message, uint16_t rc) {
  pendingMessageShown = 0;
  const int code = currentRequestCode();
  std::string text;
  if (rc != 0)
    text = std::to_string(code) + resourceText(TEXT_REQUEST_FAILED);
  if (message != 0) {
    engineBinding()->message(static_cast<uint16_t>(code), message, text);
    if (text.empty())
      text = std::to_string(code) + resourceText(TEXT_ENGINE_PROBLEM);
  }
  setRequestMessage(text);
}

HWND ControlObjectWindow::requestBoxOwner() const {
  const auto shown = [](HWND window) { return window != nullptr && IsWindowVisible(window); };
  if (!requestStack.empty() && requestStack.back().asker != handle() &&
      shown(requestStack.back().asker))
    return requestStack.back().asker;
  IWindow *session = sessionWindow != nullptr ? sessionWindow->frameWindow() : nullptr;
  if (session != nullptr && shown(session->handle()))
    return session->handle();
  return nullptr;
}

void ControlObjectWindow::showPendingMessage() {
  const int code = currentRequestCode();
  if (pendingMessageShown != 0 || code == REQ_OPEN_CONNECTION || code == REQ_CLOSE_CONNECTION ||
      code == REQ_STOP)
    return;
  pendingMessageShown = 1;
  if (pendingMessage.empty())
    return;
  beep();
  const std::string title = resourceText(TEXT_ENGINE_TITLE);
  if (application_ != nullptr)
    application_->messageBoxOpen = 1;
  // Owned, so that the window manager keeps the box above the window the
  // person works in: a click there would otherwise hide it.
  MessageBoxA(requestBoxOwner(), pendingMessage.c_str(), title.c_str(),
              MB_TASKMODAL | MB_ICONINFORMATION | MB_OK);
  if (application_ != nullptr)
    application_->messageBoxOpen = 0;
}
