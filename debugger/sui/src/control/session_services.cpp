// The control object's session services: each one asks the control object.
#include "services/session_services.hpp"

#include "control/control_object.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/entry_selection.hpp"
#include "profile/profile_windows.hpp"
#include "services/error_reporting.hpp"
#include "services/ui_events.hpp"
#include "the_control_object.hpp"

#include <memory>

namespace {

// Forwards the session interface to the control object through a pointer that may become null.
// Code holding these services can therefore outlive the control object: actions then do nothing,
// and queries give neutral answers such as false, 0 or a null pointer. The free functions called
// at the end of the class do not need the control object themselves.
class ControlObjectServices final : public SessionServices {
public:
  explicit ControlObjectServices(ControlObjectWindow *control) : control_(control) {}

  // The control object is gone: every question is answered as by a session
  // that has ended, and nothing is asked of it again.
  void forget() { control_ = nullptr; }

  // With no control object nothing counts as pending, so a caller is not held up by a request that
  // can no longer finish.
  bool isRequestPending() const override { return control_ && control_->isRequestPending(); }
  bool isInReplyDialog() const override { return control_ && control_->isInReplyDialog(); }
  // After the session has ended this returns at once with an error code and never enters the
  // message loop, where no completion would arrive. The two options become the 0 or 1 flags of the
  // control object; the final 0 fills a parameter that it leaves unnamed and unused.
  uint16_t waitForEngineReply(int code, void *target, ReplyWaitOptions options) override {
    if (!control_)
      return TKRC_ENGINE_NOT_CONNECTED;
    return control_->waitForEngineReply(code, target, options.applyChanges ? 1 : 0,
                                        options.showMessage ? 1 : 0, 0);
  }
  // The ended session answers -1 here, unlike the process id and the request status, which answer
  // 0.
  int16_t toolkitHandle() const override { return control_ ? control_->toolkitHandle() : -1; }
  uint32_t engineProcessId() const override {
    // Two conditions are tested because a control object can exist without an engine binding.
    return control_ && control_->engineBinding() ? control_->engineBinding()->processId() : 0;
  }
  void sendEvent(unsigned eventNumber, unsigned long parameter1,
                 unsigned long parameter2) override {
    if (control_)
      control_->sendEvent(eventNumber, parameter1, parameter2);
  }
  void showPendingMessage() override {
    if (control_)
      control_->showPendingMessage();
  }
  bool isPendingMessageShown() const override {
    return control_ && control_->isPendingMessageShown();
  }
  int currentRequestCode() const override { return control_ ? control_->currentRequestCode() : 0; }
  void *currentRequestTarget() const override {
    // The target is an untyped pointer whose meaning depends on the request code, so read it
    // together with currentRequestCode.
    return control_ ? control_->currentRequestTarget() : nullptr;
  }
  uint32_t currentRequestStatus() const override {
    return control_ ? control_->currentRequestStatus() : 0;
  }
  void showSessionBusyMessage(unsigned long messageId, int running) override {
    if (control_)
      control_->showSessionBusyMessage(messageId, running);
  }
  void showSessionReadyMessage() override {
    if (control_)
      control_->showSessionReadyMessage();
  }
  bool isProgramRunning() const override { return control_ && control_->isProgramRunning(); }
  // Read from the field on each call, so a language chosen later is seen without telling the
  // services.
  int languageKind() const override { return control_ ? control_->languageKind : 0; }

  void runProgram() override {
    if (control_)
      control_->runProgram();
  }
  void haltProgram() override {
    if (control_)
      control_->haltProgram();
  }
  void exitDebugger() override {
    if (control_)
      control_->exitDebugger();
  }
  void activateSessionWindow() override {
    if (control_)
      control_->activateSessionWindow();
  }
  void restartProgram() override {
    if (control_)
      control_->restartProgram();
  }
  void openStartupDialog() override {
    if (control_)
      control_->openStartupDialog();
  }
  void openProcessAttachDialog() override {
    if (control_)
      control_->openProcessAttachDialog();
  }
  void saveAllWindowPlacements(IWindow *owner) override {
    if (control_)
      control_->saveAllWindowPlacements(owner);
  }
  void showToolBarInAllWindows(unsigned long style) override {
    if (control_)
      control_->showToolBarInAllWindows(style);
  }
  void hideToolBarInAllWindows(unsigned long style) override {
    if (control_)
      control_->hideToolBarInAllWindows(style);
  }
  void enableFlyOverHelpInAllWindows() override {
    if (control_)
      control_->enableFlyOverHelpInAllWindows();
  }
  void disableFlyOverHelpInAllWindows() override {
    if (control_)
      control_->disableFlyOverHelpInAllWindows();
  }
  void showInfoAreaInAllWindows() override {
    if (control_)
      control_->showInfoAreaInAllWindows();
  }
  void hideInfoAreaInAllWindows() override {
    if (control_)
      control_->hideInfoAreaInAllWindows();
  }
  void saveSessionWindowProfile(ProfileManager &profile) override {
    if (control_)
      control_->saveSessionWindowProfile(profile);
  }
  void registerWindow(DebuggerFrameWindow *window) override {
    if (control_)
      control_->registerWindow(window);
  }
  void openProductInformation(IWindow *owner, int flag) override {
    if (control_)
      control_->openProductInformation(owner, flag);
  }
  void launchHelpViewer() override {
    // The session parts do the launching and get the control object as an argument; the services
    // keep no part of their own.
    if (control_)
      control_->sessionParts().launchHelpViewer(*control_);
  }
  // Does nothing once the control object is gone, so a window that lives longer can still
  // unregister while it is being destroyed.
  void unregisterWindow(DebuggerFrameWindow *window) override {
    if (control_)
      control_->unregisterWindow(window);
  }
  void setSessionWindow(SessionControlWindow *window) override {
    if (control_)
      control_->setSessionWindow(window);
  }
  SessionControlWindow *sessionWindow() const override {
    // Null after the end of the session, and also while no session window has been set. Callers
    // have to test for it.
    return control_ ? control_->sessionWindow : nullptr;
  }
  Application *application() const override { return control_ ? control_->application() : nullptr; }
  std::string eventText() const override { return control_->eventText(); }
  void disableToolBarsInAllWindows() override {
    if (control_)
      control_->disableToolBarsInAllWindows();
  }
  void addWindowMenuItems(IMenu &menu, unsigned long submenuId) override {
    if (control_)
      control_->addWindowMenuItems(menu, submenuId);
  }
  void removeWindowMenuItems(IMenu &menu, unsigned long submenuId) override {
    if (control_)
      control_->removeWindowMenuItems(menu, submenuId);
  }
  void activateWindowByIndex(int index) override {
    if (control_)
      control_->activateWindowByIndex(index);
  }
  void addLanguageMenuItems(IMenu &menu, unsigned long submenuId) override {
    if (control_)
      control_->addLanguageMenuItems(menu, submenuId);
  }
  void removeLanguageMenuItems(IMenu &menu) override {
    if (control_)
      control_->removeLanguageMenuItems(menu);
  }
  void chooseLanguage(int index, IWindow *owner) override {
    if (control_)
      control_->chooseLanguage(index, owner);
  }
  void setFontForAllWindows(const IFont &font) override {
    if (control_)
      control_->setFontForAllWindows(font);
  }
  // An empty optional means that there is no session to ask, which a caller can tell apart from a
  // place whose directory happens to be empty.
  std::optional<ProfileFilesPlace> profileFilesPlace() const override {
    if (!control_)
      return std::nullopt;
    return ProfileFilesPlace{control_->profileDirectory(), control_->initialProfileDirectory,
                             control_->profileFileSuffix};
  }
  void moveProfileDirectory(const std::string &directory) override {
    if (control_)
      control_->moveProfileDirectory(directory);
  }
  ProfileWindows &profileWindows() const override {
    // A reference cannot be null, so the ended session needs a real object to hand out and falls
    // back on the one of the program.
    return control_ ? control_->windows().profileWindows() : programProfileWindows();
  }

  SettingsManager *settingsManager() const override {
    // The control object keeps ownership. The pointer is null until startSession has created the
    // manager, and it must not be kept beyond the life of the control object.
    return control_ ? control_->settingsManager.get() : nullptr;
  }
  DialogManager *dialogManager() const override {
    return control_ ? control_->dialogManager() : nullptr;
  }
  EngineFeatures *engineFeatures() const override {
    return control_ ? control_->engineFeatures() : nullptr;
  }
  IDynamicLinkLibrary *resourceLibrary() const override {
    return control_ ? control_->resourceLibrary() : nullptr;
  }
  Integration *integration() const override { return control_ ? control_->integration() : nullptr; }
  // The leading :: is needed here and in the calls below: without it the name would find the
  // member itself, and the call would recurse or fail to compile.
  std::string resourceText(int number) const override { return ::resourceText(number); }

  // Passes these services on, so that the free function puts its questions through the same object
  // and gets the neutral answers after the session has ended.
  bool refusedForModalDialog() override { return ::refusedForModalDialog(*this); }
  unsigned long runEntrySelectionDialog(IWindow *owner, uint16_t viewNumber, int flags,
                                        uint16_t partId, const std::string &name, uint32_t search,
                                        uint32_t &entry) override {
    // The chosen entry comes back through the reference parameter, separately from the returned
    // dialog result.
    return ::runEntrySelectionDialog(*this, owner, viewNumber, flags, partId, name, search, entry);
  }

  void beep() override { ::beep(); }
  void reportFatalError(const char *location, uint16_t code) override {
    ::reportFatalError(location, code);
  }
  void reportToolkitFailure(const char *location) override { ::reportToolkitFailure(location); }

private:
  // Not owned. It is set at construction and changes only in forget, which makes it null for good.
  ControlObjectWindow *control_;
};

} // namespace

// Shared ownership lets holders keep the services after the control object is gone. The raw
// address inside does not follow that lifetime, so forgetControlObject has to be called before the
// control object is destroyed.
std::shared_ptr<SessionServices> makeSessionServices(ControlObjectWindow &control) {
  return std::make_shared<ControlObjectServices>(&control);
}

SessionServices &endedSessionServices() {
  // Built on the first call and shared by later ones. Its control pointer is null from the start,
  // so it gives the answers of an ended session.
  static ControlObjectServices ended(nullptr);
  return ended;
}

// The choice is made on each call. A caller that stores the reference stays with the object it
// got, even if a control object appears or goes later.
SessionServices &currentSessionServices() {
  return theControlObject != nullptr ? theControlObject->services() : endedSessionServices();
}

void forgetControlObject(SessionServices &services) {
  // The cast yields null for another implementation of the interface, which is then left alone.
  // Calling this twice, or for the ended services, changes nothing.
  if (auto *own = dynamic_cast<ControlObjectServices *>(&services))
    own->forget();
}
