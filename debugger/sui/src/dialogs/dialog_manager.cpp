// The dialog stack, the refusal while a modal dialog is up, and the startup
// dialog that stays for the whole session.
#include "dialogs/dialog_manager.hpp"

#include "dialogs/debugger_dialog.hpp"
#include "services/engine_features.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"

#include <windows.h>

#include <algorithm>

namespace {

constexpr unsigned kDeferredEvent = 0xFFE0;
constexpr unsigned long kShowAgain = 16012;
constexpr std::size_t kInitialRoom = 100;

} // namespace

DialogManager::DialogManager(SessionServices &services) : services_(services) {
  stack_.reserve(kInitialRoom);
}

DialogManager::~DialogManager() {
  // Top first: a dialog may be owned by the one below it.
  while (!owned_.empty())
    owned_.pop_back();
  stack_.clear();
}

void DialogManager::pushDialog(DebuggerDialog *dialog) {
  try {
    stack_.push_back(dialog);
  } catch (const std::bad_alloc &) {
    reportFatalError("DLGMAN 1.1", 0);
  }
}

DebuggerDialog *DialogManager::topDialog() const {
  return stack_.empty() ? nullptr : stack_.back();
}

bool DialogManager::adopt(std::unique_ptr<DebuggerDialog> dialog) {
  if (std::find(stack_.begin(), stack_.end(), dialog.get()) == stack_.end())
    return false; // never registered: nothing keeps it
  owned_.push_back(std::move(dialog));
  return true;
}

void DialogManager::popDialog() {
  if (stack_.empty())
    return;
  DebuggerDialog *dialog = stack_.back();
  stack_.pop_back();
  if (dialog == startupDialog_) {
    dialog->hide();
    stack_.push_back(dialog);
    return;
  }
  const auto own = std::find_if(owned_.begin(), owned_.end(),
                                [dialog](const auto &entry) { return entry.get() == dialog; });
  if (own != owned_.end())
    owned_.erase(own);
}

bool refusedForModalDialog(const SessionServices &services) {
  DialogManager *dialogs = services.dialogManager();
  if (dialogs == nullptr || !dialogs->isModalDialogOpen())
    return false;
  beep();
  dialogs->activateTopDialog();
  return true;
}

bool DialogManager::isModalDialogOpen() const {
  return !stack_.empty() && stack_.back()->isVisible();
}

bool DialogManager::isModalDialogBusy() {
  if (!isModalDialogOpen())
    return false;
  stack_.back()->setFocus();
  beep();
  return true;
}

void DialogManager::activateTopDialog() {
  if (stack_.empty())
    return;
  stack_.back()->setFocus();
  stack_.back()->show();
}

void DialogManager::postCommandToTop(unsigned long command) {
  if (!stack_.empty())
    PostMessageA(stack_.back()->handle(), WM_COMMAND, command, 0);
}

void DialogManager::dismissTop(unsigned long result) {
  if (!stack_.empty())
    stack_.back()->dismiss(static_cast<int>(result));
}

IWindow *DialogManager::entryOwner(IWindow *owner) const {
  if (!stack_.empty() && stack_.back()->isVisible())
    return stack_.back();
  return owner;
}

DialogManager::Held DialogManager::holdDeferredEvent() {
  Held held;
  if (stack_.empty())
    return held;
  MSG message;
  if (PeekMessageA(&message, nullptr, kDeferredEvent, kDeferredEvent, PM_NOREMOVE) &&
      PeekMessageA(&message, nullptr, kDeferredEvent, kDeferredEvent, PM_REMOVE)) {
    held.taken = true;
    held.window = message.hwnd;
    held.parameter1 = message.wParam;
    held.parameter2 = static_cast<unsigned long>(message.lParam);
  }
  return held;
}

// Posted again to the window it was meant for (the control object's): the
// class library keeps the event's own parameters under the message's key.
void DialogManager::deliverDeferredEvent(const Held &held) {
  PostMessageA(static_cast<HWND>(held.window), kDeferredEvent, held.parameter1,
               static_cast<LPARAM>(held.parameter2));
}

int DialogManager::openStartupDialog(ControlObjectWindow &control) {
  if (isModalDialogBusy())
    return 0;
  EngineFeatures *features = services_.engineFeatures();
  if (features == nullptr || !features->canLoadProgram())
    return 0;
  if (startupDialog_ != nullptr) {
    SendMessageA(startupDialog_->handle(), WM_COMMAND, kShowAgain, 0);
    return 1;
  }
  std::unique_ptr<DebuggerDialog> dialog = makeStartupDialog(control);
  DebuggerDialog *made = dialog.get();
  if (adopt(std::move(dialog)))
    startupDialog_ = made;
  return 1;
}
