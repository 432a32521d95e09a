// The one wait for toolkit replies.
#include "control/control_object.hpp"

#include "model/application.hpp"
#include "services/error_reporting.hpp"
#include "services/session_control_window.hpp"
#include "services/ui_events.hpp"

#include <iaccel.hpp>
#include <iwindow.hpp>
#include <windows.h>

namespace {

enum WaitText : unsigned long {
  TEXT_STARTING_PROGRAM = 17121,
  TEXT_RUNNING = 17122,
  TEXT_PREPARING = 17123,
  TEXT_BUSY = 17124,
  TEXT_CONNECTION_LOST = 17156,
};

// The range begins at WM_KEYDOWN (0x100) and takes in WM_SYSKEYDOWN (0x104), so Alt combinations
// count as keys. WM_LBUTTONUP (0x202) lies outside and goes straight to dispatch.
bool isKeyboardMessage(UINT message) { return message >= 0x100 && message <= 0x108; }

bool isPreparingOrAttaching(int code) { return code == REQ_PREPARE || code == REQ_ATTACH; }

// Any other return code, zero or not, lets the wait go on to create the application after a
// prepare or an attach.
bool isFailedPrepare(uint16_t rc) {
  return rc == TKRC_NOT_PREPARED_264 || rc == TKRC_NOT_PREPARED_275 ||
         rc == TKRC_NOT_PREPARED_276 || rc == TKRC_NOT_PREPARED_278;
}

} // namespace

// Offers a key message to the accelerator tables of its window and of its
// parents; never to the desktop or the object window.
static bool translateAccelerator(HWND objectWindow, MSG &message) {
  const HWND desktop = GetDesktopWindow();
  // A thread message has a null window, so the loop body does not run and the message goes on to
  // normal dispatch.
  for (HWND window = message.hwnd; window != nullptr && window != desktop && window != objectWindow;
       window = GetParent(window)) {
    // A window unknown to the class library is passed over, but the climb goes on to its parent.
    if (IWindow::windowWithHandle(window) == nullptr)
      continue;
    if (HACCEL table = IAccelerator::tableFor(window))
      if (TranslateAcceleratorA(window, table, &message))
        return true;
  }
  return false;
}

// Blocks the caller in a message loop of its own until the completion of the request arrives, then
// processes the reply while the request is still on the stack. Dispatched messages can enter
// another loop, so requests are stacked. Returns the last return code of the engine, or 0 without
// an engine binding.
uint16_t ControlObjectWindow::waitForEngineReply(int code, void *target, int applyChanges,
                                                 int showMessage, int) {
  pushRequest(code, target);
  requestPending = 1;
  // Cleared before the loop starts, so that a completion of an earlier wait cannot end this one.
  completionArrived = 0;
  if (code == REQ_PREPARE)
    showSessionBusyMessage(TEXT_PREPARING, 1);
  else if (code == REQ_EXECUTE)
    showSessionBusyMessage(TEXT_RUNNING, 1);
  else if (code == REQ_START_PROGRAM)
    showSessionBusyMessage(TEXT_STARTING_PROGRAM, 1);
  else
    showSessionBusyMessage(TEXT_BUSY, 0);
  if (code == REQ_EXECUTE)
    programRunning = 1;

  // Zero means that no message is held back and selects the plain GetMessageA; otherwise exactly
  // one message number is excluded for the length of the wait.
  const UINT excluded = code == REQ_PREPARE ? 0
                        : code == REQ_VIEW_LINES || code == REQ_STORAGE_RANGE
                            ? WM_LBUTTONUP
                            : WM_CLASSLIB_DEFERRED_EVENT;
  bool completed = false;
  for (;;) {
    MSG message{};
    const BOOL got = excluded != 0 ? OrxGetMessageExcept(&message, nullptr, excluded)
                                   : GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      // The quit stays for the loops outside (OrxGetMessageExcept leaves it).
      if (excluded == 0)
        PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // GetMessageA reports an error as -1, which a plain truth test would take for a message.
    if (got == -1)
      break;
    if (message.message == UIEV_DEBUG_COMMAND_DONE ||
        message.message == UIEV_CONNECTION_COMMAND_DONE) {
      // Set as a member so that an outer wait, whose dispatch this loop may be running in, sees
      // the completion and ends too.
      completionArrived = 1;
      auto stored = std::make_unique<StoredCompletion>();
      stored->window = message.hwnd;
      stored->message = message.message;
      stored->parameter1 = static_cast<unsigned long>(message.wParam);
      stored->parameter2 = static_cast<unsigned long>(message.lParam);
      storedCompletion = std::move(stored);
      completed = true;
      break;
    }
    if (isKeyboardMessage(message.message) && translateAccelerator(handle(), message))
      continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    if (completionArrived != 0) {
      // A loop inside the dispatch (a message box) took the completion.
      completed = true;
      break;
    }
  }
  stopReplyTimer();

  const uint16_t rc = engineBinding_ ? engineBinding_->lastReturnCode() : 0;
  if (rc == TKRC_CONNECTION_LOST || rc == TKRC_CONNECTION_LOST_2)
    showFatalMessage(TEXT_CONNECTION_LOST, 0);
  programRunning = 0;

  // Without a completion there is no reply to process.
  const int current = currentRequestCode();
  if (completed && current != REQ_OPEN_CONNECTION && current != REQ_CLOSE_CONNECTION &&
      current != REQ_STOP) {
    // A failed prepare or attach creates no application, and its reply is processed with
    // applyChanges forced to 0.
    if (isPreparingOrAttaching(current) && isFailedPrepare(rc)) {
      processReply(0, showMessage, current, target, rc);
    } else if (isPreparingOrAttaching(current)) {
      if (sessionWindow != nullptr)
        sessionWindow->refreshContainers(1, 1);
      parts_.createApplication(*this);
      processReply(applyChanges, showMessage, current, target, rc);
    } else {
      processReply(applyChanges, showMessage, current, target, rc);
    }
  }
  showSessionReadyMessage();
  requestPending = 0;
  popRequest();
  // A view-lines request made inside a reply dialog sets the flag again, so the end of this inner
  // wait does not make the session look idle.
  if (inReplyDialog != 0 && code == REQ_VIEW_LINES)
    requestPending = 1;
  // An inner wait leaves the held events alone; they go out when the last request has left the
  // stack.
  if (requestStack.empty())
    sendHeldEvents();
  return rc;
}
