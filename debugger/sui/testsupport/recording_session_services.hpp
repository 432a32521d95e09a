// RecordingSessionServices: session services for the window program's unit
// tests. What a window asks of them is what the test set; what a window has
// them do is written to a list of calls.
#pragma once

#include "services/session_services.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RecordingSessionServices : public SessionServices {
public:
  // ---- What the services answer ----
  bool pending = false;
  bool inReplyDialog = false;
  bool pendingMessageShown = false;
  int16_t handle = 0;
  // The engine's current process.
  uint32_t processId = 0;
  // The return code of every wait for a reply.
  uint16_t replyCode = 0;
  // When set, each wait is written down and then handed to these (the
  // control object's, whose wait takes the reply); their code is the answer.
  SessionServices *replyWaiter = nullptr;
  // The request waiting for its reply.
  int requestCode = 0;
  void *requestTarget = nullptr;
  uint32_t requestStatus = 0;
  bool running = false;
  // The debuggee's language kind.
  int language = 0;
  Application *app = nullptr;
  // The session window the services were given (setSessionWindow).
  SessionControlWindow *session = nullptr;
  EngineFeatures *features = nullptr;
  Integration *integrator = nullptr;
  SettingsManager *settings = nullptr;
  DialogManager *dialogs = nullptr;
  // Where the profile files are (none: as after the session's end).
  std::optional<ProfileFilesPlace> profiles;
  // Texts are read from it as the program reads them; none, every text is empty.
  IDynamicLinkLibrary *resources = nullptr;
  // The record kinds and the windows of restored records (none: the program's).
  ProfileWindows *profileWindowsGiven = nullptr;

  // ---- What they were asked to do, in order ----
  // "sendEvent(1071,4,0)", "waitForEngineReply(14,apply,message)", "beep()",
  // "showPendingMessage()", "showSessionBusyMessage(17124,0)",
  // "showSessionReadyMessage()", "runProgram()", "haltProgram()",
  // "exitDebugger()", "activateSessionWindow()", "saveSessionWindowProfile()",
  // "registerWindow()", "unregisterWindow()", "openProductInformation(1)",
  // "launchHelpViewer()",
  // "restartProgram()", "openStartupDialog()", "openProcessAttachDialog()",
  // "saveAllWindowPlacements()", "showToolBarInAllWindows(2)", "hideToolBarInAllWindows(2)",
  // "enableFlyOverHelpInAllWindows()", "disableFlyOverHelpInAllWindows()",
  // "showInfoAreaInAllWindows()", "hideInfoAreaInAllWindows()",
  // "disableToolBarsInAllWindows()",
  // "addWindowMenuItems(925)", "removeWindowMenuItems(925)", "activateWindowByIndex(2)",
  // "addLanguageMenuItems(900)", "removeLanguageMenuItems()", "chooseLanguage(3)",
  // "setFontForAllWindows()", "moveProfileDirectory(/new/)",
  // "reportFatalError(STACK 1.O,0)", "reportToolkitFailure(STKTK1.1)".
  const std::vector<std::string> &calls() const { return calls_; }
  // The calls that start with PREFIX.
  size_t count(std::string_view prefix) const;
  void clearCalls() { calls_.clear(); }

  bool isRequestPending() const override { return pending; }
  bool isInReplyDialog() const override { return inReplyDialog; }
  uint16_t waitForEngineReply(int code, void *target, ReplyWaitOptions options = {}) override;
  int16_t toolkitHandle() const override { return handle; }
  uint32_t engineProcessId() const override { return processId; }
  void sendEvent(unsigned eventNumber, unsigned long parameter1 = 0,
                 unsigned long parameter2 = 0) override;
  void showPendingMessage() override;
  bool isPendingMessageShown() const override { return pendingMessageShown; }
  int currentRequestCode() const override { return requestCode; }
  void *currentRequestTarget() const override { return requestTarget; }
  uint32_t currentRequestStatus() const override { return requestStatus; }
  void showSessionBusyMessage(unsigned long messageId, int running) override;
  void showSessionReadyMessage() override;
  bool isProgramRunning() const override { return running; }
  int languageKind() const override { return language; }
  void runProgram() override;
  void haltProgram() override;
  void exitDebugger() override;
  void activateSessionWindow() override;
  void restartProgram() override;
  void openStartupDialog() override;
  void openProcessAttachDialog() override;
  void saveAllWindowPlacements(IWindow *owner) override;
  void showToolBarInAllWindows(unsigned long style) override;
  void hideToolBarInAllWindows(unsigned long style) override;
  void enableFlyOverHelpInAllWindows() override;
  void disableFlyOverHelpInAllWindows() override;
  void showInfoAreaInAllWindows() override;
  void hideInfoAreaInAllWindows() override;
  void disableToolBarsInAllWindows() override;
  void saveSessionWindowProfile(ProfileManager &profile) override;
  void registerWindow(DebuggerFrameWindow *window) override;
  void openProductInformation(IWindow *owner, int flag) override;
  void launchHelpViewer() override;
  void unregisterWindow(DebuggerFrameWindow *window) override;
  void setSessionWindow(SessionControlWindow *window) override { session = window; }
  SessionControlWindow *sessionWindow() const override { return session; }
  Application *application() const override { return app; }
  void addWindowMenuItems(IMenu &menu, unsigned long submenuId) override;
  void removeWindowMenuItems(IMenu &menu, unsigned long submenuId) override;
  void activateWindowByIndex(int index) override;
  void addLanguageMenuItems(IMenu &menu, unsigned long submenuId) override;
  void removeLanguageMenuItems(IMenu &menu) override;
  void chooseLanguage(int index, IWindow *owner) override;
  void setFontForAllWindows(const IFont &font) override;
  std::optional<ProfileFilesPlace> profileFilesPlace() const override { return profiles; }
  void moveProfileDirectory(const std::string &directory) override;
  ProfileWindows &profileWindows() const override;
  SettingsManager *settingsManager() const override { return settings; }
  DialogManager *dialogManager() const override { return dialogs; }
  IDynamicLinkLibrary *resourceLibrary() const override { return resources; }
  EngineFeatures *engineFeatures() const override { return features; }
  Integration *integration() const override { return integrator; }
  std::string resourceText(int number) const override;
  // The product's: through the dialog manager set, and without one the
  // entry selection itself.
  bool refusedForModalDialog() override;
  unsigned long runEntrySelectionDialog(IWindow *owner, uint16_t viewNumber, int flags,
                                        uint16_t partId, const std::string &name, uint32_t search,
                                        uint32_t &entry) override;
  void beep() override;
  void reportFatalError(const char *location, uint16_t code) override;
  void reportToolkitFailure(const char *location) override;

private:
  std::vector<std::string> calls_;
};
