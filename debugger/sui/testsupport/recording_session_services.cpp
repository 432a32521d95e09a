// The recording session services: answers set by the test, calls written down.
#include "recording_session_services.hpp"

#include "dialogs/dialog_manager.hpp"
#include "dialogs/entry_selection.hpp"
#include "profile/profile_windows.hpp"

#include <idll.hpp>
#include <iexcept.hpp>

#include <algorithm>

// substr() shortens itself to the call's length, so a call shorter than the prefix simply does not
// match, and an empty prefix counts every call. The prefix "sendEvent(107" also matches event
// 1071; add the comma, "sendEvent(107,", to count one event number.
size_t RecordingSessionServices::count(std::string_view prefix) const {
  return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const auto &call) {
    return std::string_view(call).substr(0, prefix.size()) == prefix;
  }));
}

// Does not wait by itself: it writes the code and both options, then answers at once with
// replyCode or with what the waiter returns. The target is left out of the record.
uint16_t RecordingSessionServices::waitForEngineReply(int code, void *target,
                                                      ReplyWaitOptions options) {
  calls_.push_back("waitForEngineReply(" + std::to_string(code) + "," +
                   (options.applyChanges ? "apply" : "keep") + "," +
                   (options.showMessage ? "message" : "quiet") + ")");
  // The waiter has to be a different object; pointing it at this one would recurse without end.
  if (replyWaiter != nullptr)
    return replyWaiter->waitForEngineReply(code, target, options);
  return replyCode;
}

void RecordingSessionServices::sendEvent(unsigned eventNumber, unsigned long parameter1,
                                         unsigned long parameter2) {
  calls_.push_back("sendEvent(" + std::to_string(eventNumber) + "," + std::to_string(parameter1) +
                   "," + std::to_string(parameter2) + ")");
}

// Does not set pendingMessageShown; a test that wants the message to count as shown sets that
// field itself.
void RecordingSessionServices::showPendingMessage() { calls_.push_back("showPendingMessage()"); }

void RecordingSessionServices::showSessionBusyMessage(unsigned long messageId, int running) {
  calls_.push_back("showSessionBusyMessage(" + std::to_string(messageId) + "," +
                   std::to_string(running) + ")");
}

void RecordingSessionServices::showSessionReadyMessage() {
  calls_.push_back("showSessionReadyMessage()");
}

// The running flag stays as the test set it, here and in haltProgram(), so isProgramRunning() does
// not follow these calls.
void RecordingSessionServices::runProgram() { calls_.push_back("runProgram()"); }

void RecordingSessionServices::haltProgram() { calls_.push_back("haltProgram()"); }

// Returns like any other call, so the code after it in the caller runs on.
void RecordingSessionServices::exitDebugger() { calls_.push_back("exitDebugger()"); }

void RecordingSessionServices::activateSessionWindow() {
  calls_.push_back("activateSessionWindow()");
}

void RecordingSessionServices::restartProgram() { calls_.push_back("restartProgram()"); }

// Only written down here; the dialog manager set in dialogs is not asked, and its own list gets no
// entry.
void RecordingSessionServices::openStartupDialog() { calls_.push_back("openStartupDialog()"); }

void RecordingSessionServices::openProcessAttachDialog() {
  calls_.push_back("openProcessAttachDialog()");
}

void RecordingSessionServices::saveAllWindowPlacements(IWindow *) {
  calls_.push_back("saveAllWindowPlacements()");
}

void RecordingSessionServices::showToolBarInAllWindows(unsigned long style) {
  calls_.push_back("showToolBarInAllWindows(" + std::to_string(style) + ")");
}

void RecordingSessionServices::hideToolBarInAllWindows(unsigned long style) {
  calls_.push_back("hideToolBarInAllWindows(" + std::to_string(style) + ")");
}

void RecordingSessionServices::enableFlyOverHelpInAllWindows() {
  calls_.push_back("enableFlyOverHelpInAllWindows()");
}

void RecordingSessionServices::disableFlyOverHelpInAllWindows() {
  calls_.push_back("disableFlyOverHelpInAllWindows()");
}

void RecordingSessionServices::showInfoAreaInAllWindows() {
  calls_.push_back("showInfoAreaInAllWindows()");
}

void RecordingSessionServices::hideInfoAreaInAllWindows() {
  calls_.push_back("hideInfoAreaInAllWindows()");
}

void RecordingSessionServices::disableToolBarsInAllWindows() {
  calls_.push_back("disableToolBarsInAllWindows()");
}

void RecordingSessionServices::saveSessionWindowProfile(ProfileManager &) {
  calls_.push_back("saveSessionWindowProfile()");
}

// The window pointer is not kept: registering and unregistering are two independent records, and
// their balance is for the test to check with count().
void RecordingSessionServices::registerWindow(DebuggerFrameWindow *) {
  calls_.push_back("registerWindow()");
}

void RecordingSessionServices::openProductInformation(IWindow *, int flag) {
  calls_.push_back("openProductInformation(" + std::to_string(flag) + ")");
}

void RecordingSessionServices::launchHelpViewer() { calls_.push_back("launchHelpViewer()"); }

void RecordingSessionServices::unregisterWindow(DebuggerFrameWindow *) {
  calls_.push_back("unregisterWindow()");
}

// The menu itself is not touched, so a test finds the request in the list but no new items in the
// menu.
void RecordingSessionServices::addWindowMenuItems(IMenu &, unsigned long submenuId) {
  calls_.push_back("addWindowMenuItems(" + std::to_string(submenuId) + ")");
}

void RecordingSessionServices::removeWindowMenuItems(IMenu &, unsigned long submenuId) {
  calls_.push_back("removeWindowMenuItems(" + std::to_string(submenuId) + ")");
}

// The index is written unchecked, so an out-of-range or negative one is recorded like any other.
void RecordingSessionServices::activateWindowByIndex(int index) {
  calls_.push_back("activateWindowByIndex(" + std::to_string(index) + ")");
}

void RecordingSessionServices::addLanguageMenuItems(IMenu &, unsigned long submenuId) {
  calls_.push_back("addLanguageMenuItems(" + std::to_string(submenuId) + ")");
}

void RecordingSessionServices::removeLanguageMenuItems(IMenu &) {
  calls_.push_back("removeLanguageMenuItems()");
}

void RecordingSessionServices::chooseLanguage(int index, IWindow *) {
  calls_.push_back("chooseLanguage(" + std::to_string(index) + ")");
}

// The record does not say which font was given, only that one was.
void RecordingSessionServices::setFontForAllWindows(const IFont &) {
  calls_.push_back("setFontForAllWindows()");
}

// Leaves profiles alone: profileFilesPlace() goes on answering with the place the test set.
void RecordingSessionServices::moveProfileDirectory(const std::string &directory) {
  calls_.push_back("moveProfileDirectory(" + directory + ")");
}

// Gives an empty text both without a library and when loading throws, so a caller cannot tell the
// two apart.
std::string RecordingSessionServices::resourceText(int number) const {
  if (resources == nullptr)
    return std::string();
  try {
    return std::string(resources->loadString(static_cast<unsigned long>(number)));
  } catch (IException &) {
    // Only toolkit exceptions become an empty text; any other type passes on to the caller.
    return std::string();
  }
}

// The leading :: reaches the free function; without it the member of the same name hides that
// function and the call does not compile. Nothing is written to this object's list.
bool RecordingSessionServices::refusedForModalDialog() { return ::refusedForModalDialog(*this); }

// Also goes to the free function of the same name, with these services as its first argument;
// entry is passed by reference, so a choice made there reaches the caller.
unsigned long RecordingSessionServices::runEntrySelectionDialog(IWindow *owner, uint16_t viewNumber,
                                                                int flags, uint16_t partId,
                                                                const std::string &name,
                                                                uint32_t search, uint32_t &entry) {
  return ::runEntrySelectionDialog(*this, owner, viewNumber, flags, partId, name, search, entry);
}

void RecordingSessionServices::beep() { calls_.push_back("beep()"); }

// The location must not be null, since a std::string is built from it. Control returns to the
// caller after the record, so code following a fatal error still runs in a test.
void RecordingSessionServices::reportFatalError(const char *location, uint16_t code) {
  calls_.push_back("reportFatalError(" + std::string(location) + "," + std::to_string(code) + ")");
}

void RecordingSessionServices::reportToolkitFailure(const char *location) {
  calls_.push_back("reportToolkitFailure(" + std::string(location) + ")");
}

// Always yields a usable reference: the test's object when one is set, which must then outlive its
// users, otherwise the program's own.
ProfileWindows &RecordingSessionServices::profileWindows() const {
  return profileWindowsGiven != nullptr ? *profileWindowsGiven : programProfileWindows();
}
