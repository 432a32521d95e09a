// Construction, destruction and the session cleanup of the control object.
#include "control/control_object.hpp"

#include "control/language.hpp"
#include "control/session_parts.hpp"
#include "model/application.hpp"
#include "services/error_reporting.hpp"
#include "services/session_control_window.hpp"
#include "services/ui_events.hpp"
#include "the_control_object.hpp"

#include <ihandler.hpp>
#include <orxdftk1.h>
#include <orxdunf1.h>
#include <windows.h>

#include <clocale>
#include <cstdlib>
#include <ostream>

// Brings up the session's control window, keeps the stack of pending requests and the two timers,
// and takes it all down again. The constructor publishes the object through theControlObject and
// registerControlObject before it loads the resources and parses the command line, so code reached
// from there can already find it. The request queries look at the top entry of the stack alone and
// give 0 or null when it is empty. On the way out the session window is closed first, then
// shutDownSession releases the session parts, and the global pointer is cleared near the end.
ControlObjectWindow *theControlObject = nullptr;

namespace {
constexpr unsigned long kStepTimerId = 1;
constexpr unsigned long kReplyTimerId = 2;
constexpr unsigned kTimerIntervalMs = 2000;
} // namespace

// Turns timer ticks into calls on the control object. An id other than the two above returns
// false, which leaves the event to other handlers.
class ControlObjectWindow::TimerHandler : public ITimerHandler {
public:
  explicit TimerHandler(ControlObjectWindow &control) : control_(control) {}

protected:
  bool tick(IEvent &, unsigned long timerId) override {
    if (timerId == kStepTimerId)
      control_.onStepTimer();
    else if (timerId == kReplyTimerId)
      control_.onReplyTimer();
    else
      return false;
    return true;
  }

private:
  ControlObjectWindow &control_;
};

// Borrows the caller's session windows: the maker is passed as null, so ownWindows_ stays empty.
ControlObjectWindow::ControlObjectWindow(int argc, char **argv, SessionPartMaker &parts,
                                         SessionWindows &windows)
    : ControlObjectWindow(argc, argv, parts, nullptr, &windows) {}

// Windows that are given win over windows that are made. windows_ reads ownWindows_, so that
// member has to be declared ahead of it. The maker runs before the body below, at a time when
// theControlObject does not point here yet.
ControlObjectWindow::ControlObjectWindow(int argc, char **argv, SessionPartMaker &parts,
                                         WindowsMaker make, SessionWindows *given)
    : argumentCount(argc), arguments(argv), parts_(parts),
      timers_(std::make_unique<TimerHandler>(*this)), services_(makeSessionServices(*this)),
      ownWindows_(make != nullptr ? make(*this) : nullptr),
      windows_(given != nullptr ? given : ownWindows_.get()) {
  programBaseName = programBaseNameOf(argc > 0 && argv[0] != nullptr ? argv[0] : "");
  if (std::getenv("LANG") != nullptr) {
    // A null second argument only asks for the locale in force; nothing is changed.
    const char *current = std::setlocale(LC_ALL, nullptr);
    if (current != nullptr && *current != '\0')
      localeName = current;
  } else {
    chooseLocaleName();
  }
  languageKind = languageKindOf(get_prefixed_env("LANG"));
  // Still 1 when the constructor ends. Until it is 0, the error boxes leave the Application's
  // messageBoxOpen flag alone.
  startingUp = 1;
  runAtStart = initialStopOption = selfCheck = promptOption = 0;
  restoreProfileOption = 1;
  engineBinding_ = std::make_unique<EngineTK>(*services_);
  handleEventsFor(this);
  timers_->handleEventsFor(this);
  windowList.reserve(100);
  theControlObject = this;
  registerControlObject(this);
  loadResourceLibrary();
  parseCommandLine();
  integration_ = parts_.makeIntegration(*this);
  // The usage request and an unknown option end the program before it.
  if (!programEndRequested())
    parts_.showStartupLogo(*this);
  suiOpenDumpFile();
}

ControlObjectWindow::~ControlObjectWindow() {
  // A session window still shown goes first: it stores its settings.
  if (sessionWindow != nullptr) {
    SessionControlWindow *window = sessionWindow;
    // Cleared before the close, so code that runs during it and tests sessionWindow finds null.
    sessionWindow = nullptr;
    window->close();
  }
  shutDownSession();
  stopStepTimer();
  stopReplyTimer();
  timers_->stopHandlingEventsFor(this);
  stopHandlingEventsFor(this);
  // Nothing may reach a control object that is gone.
  if (theControlObject == this)
    theControlObject = nullptr;
  forgetControlObject(*services_);
}

// May run more than once, and the destructor runs it again in any case. Each part is tested or
// reset in a way that does nothing the second time, so the settings file is saved only while
// settingsManager still exists.
void ControlObjectWindow::shutDownSession() {
  // The binding goes with the first cleanup: a second one closes nothing.
  if (connectionClosed == 0 && engineBinding_ && toolkitHandle_ == 0)
    engineBinding_->closeEngineConnection();
  if (settingsManager)
    saveSettingsFile();
  settingsManager.reset();
  dialogManager_.reset();
  engineFeatures_.reset();
  engineBinding_.reset();
  resourceLibrary_ = nullptr;
  integration_.reset();
}

// Posts the event instead of sending it: the call returns before the event is handled.
void ControlObjectWindow::sendEvent(unsigned eventNumber, unsigned long parameter1,
                                    unsigned long parameter2) {
  PostMessageA(handle(), eventNumber, parameter1, static_cast<LPARAM>(parameter2));
}

// ---- Request stack ----

void ControlObjectWindow::pushRequest(int code, void *target) {
  PendingRequest entry;
  entry.code = code;
  entry.target = target;
  // The window active at the time of the push is remembered with the request.
  entry.asker = GetActiveWindow();
  requestStack.push_back(std::move(entry));
}

void ControlObjectWindow::popRequest() {
  if (!requestStack.empty())
    requestStack.pop_back();
}

// A result of 0 also stands for an empty stack.
int ControlObjectWindow::currentRequestCode() const {
  return requestStack.empty() ? 0 : requestStack.back().code;
}

void *ControlObjectWindow::currentRequestTarget() const {
  return requestStack.empty() ? nullptr : requestStack.back().target;
}

uint32_t ControlObjectWindow::currentRequestStatus() const {
  return requestStack.empty() ? 0 : requestStack.back().status;
}

void ControlObjectWindow::setRequestStatus(uint32_t status) {
  if (!requestStack.empty())
    requestStack.back().status = status;
}

void ControlObjectWindow::setRequestMessage(const std::string &text) {
  // Kept even when no request is pending; the copy in the top entry is made only if there is one.
  pendingMessage = text;
  if (!requestStack.empty())
    requestStack.back().message = text;
}

// Runs from the newest request to the oldest.
void ControlObjectWindow::dumpOutstandingRequests(std::ostream &out) const {
  for (auto it = requestStack.rbegin(); it != requestStack.rend(); ++it)
    out << "Status: " << it->status << "\nTransaction ID: " << static_cast<unsigned>(it->code)
        << "\n";
}

// ---- Timers ----

void ControlObjectWindow::startStepTimer() {
  // Starting a timer that already runs replaces it, so the 2000 ms begin again.
  SetTimer(handle(), kStepTimerId, kTimerIntervalMs, nullptr);
}
void ControlObjectWindow::stopStepTimer() { KillTimer(handle(), kStepTimerId); }
void ControlObjectWindow::startReplyTimer() {
  SetTimer(handle(), kReplyTimerId, kTimerIntervalMs, nullptr);
}
void ControlObjectWindow::stopReplyTimer() { KillTimer(handle(), kReplyTimerId); }

// Windows timers repeat, so the timer is stopped first and each start leads to one call at most.
void ControlObjectWindow::onStepTimer() {
  stopStepTimer();
  if (application_ == nullptr)
    return;
  application_->longRunning = 1;
  if (sessionWindow != nullptr)
    sessionWindow->setToolBarRunning(1);
  application_->showRunningDisplay(0);
}

void ControlObjectWindow::onReplyTimer() {
  stopReplyTimer();
  // A late reply may have changed any window: the whole desktop is drawn
  // again.
  if (sessionWindow != nullptr)
    InvalidateRect(nullptr, nullptr, FALSE);
}

void ControlObjectWindow::showSessionBusyMessage(unsigned long messageId, int running) {
  if (sessionWindow != nullptr)
    sessionWindow->showBusyMessage(messageId, running);
}

void ControlObjectWindow::showSessionReadyMessage() {
  if (sessionWindow != nullptr)
    sessionWindow->showReadyMessage();
}
