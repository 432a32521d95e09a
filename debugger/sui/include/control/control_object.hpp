// ControlObjectWindow: the one invisible window of the window program. It
// owns the session, receives the private events and runs every toolkit
// request through one wait.
#pragma once

#include "bindings/engine_tk.hpp"
#include "control/pending_request.hpp"
#include "control/session_part_maker.hpp"
#include "control/session_windows.hpp"
#include "services/connection_parameters.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "windows/private_message_handler.hpp"

#include <idll.hpp>
#include <iobjwin.hpp>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class Application;
class SessionControlWindow;
class ProfileManager;
class SettingsManager;
class DialogManager;
class EngineFeatures;
class Integration;
class IWindow;
class DebuggerFrameWindow;
class IFont;
class IMenu;

class ControlObjectWindow : public IObjectWindow, public PrivateMessageHandler {
public:
  // The program's: PARTS makes the Application, the session window, the
  // integration, the start-up logo and the tutorial, and must outlive the
  // control object; the session windows are its own (makeSessionWindows).
  ControlObjectWindow(int argc, char **argv, SessionPartMaker &parts);
  // WINDOWS, which the caller keeps, in place of its own (a test's).
  ControlObjectWindow(int argc, char **argv, SessionPartMaker &parts, SessionWindows &windows);
  ~ControlObjectWindow() override;

  // ---- Accessors ----
  // What the windows are handed when they are made. Whoever keeps the
  // shared one past the control object's end gets a session's answers that
  // has ended (windows that go after the control object ask it).
  SessionServices &services() const { return *services_; }
  std::shared_ptr<SessionServices> sharedServices() const { return services_; }
  Integration *integration() const { return integration_.get(); }
  SessionPartMaker &sessionParts() const { return parts_; }
  IDynamicLinkLibrary *resourceLibrary() const { return resourceLibrary_; }
  EngineFeatures *engineFeatures() const { return engineFeatures_.get(); }
  DialogManager *dialogManager() const { return dialogManager_.get(); }
  const std::string &profileDirectory() const { return profileDirectory_; }
  EngineTK *engineBinding() const { return engineBinding_.get(); }
  bool isProgramRunning() const { return programRunning != 0; }
  bool isInReplyDialog() const { return inReplyDialog != 0; }
  bool isRequestPending() const { return requestPending != 0; }
  bool isPendingMessageShown() const { return pendingMessageShown != 0; }
  bool hasSessionWindow() const { return sessionWindow != nullptr; }
  void setSessionWindow(SessionControlWindow *window) { sessionWindow = window; }
  Application *application() const { return application_; }
  // The session control window is given it too.
  void setApplication(Application *application);
  // What the events, replies and closing have the session's windows, model
  // and profile do.
  SessionWindows &windows() const { return *windows_; }
  // The toolkit knows one session, handle 0 once cma_open has queued the
  // connect command; -1 before (then there is no connection to close).
  int16_t toolkitHandle() const { return toolkitHandle_; }
  int16_t *toolkitHandleField() { return &toolkitHandle_; }

  // ---- Events, requests and the wait ----
  void sendEvent(unsigned eventNumber, unsigned long parameter1 = 0, unsigned long parameter2 = 0);
  bool handleControlEvent(UserMessageEvent &event);
  // Waits for the completion of the request just made, processes the reply
  // and answers the toolkit's return code (0: success).
  uint16_t waitForEngineReply(int code, void *target, int applyChanges, int showMessage,
                              int unused);
  void pushRequest(int code, void *target);
  void popRequest();
  int currentRequestCode() const;
  void *currentRequestTarget() const;
  uint32_t currentRequestStatus() const;
  void setRequestStatus(uint32_t status);
  void setRequestMessage(const std::string &text);
  const std::vector<PendingRequest> &requests() const { return requestStack; }
  void dumpOutstandingRequests(std::ostream &out) const;

  void startStepTimer();
  void stopStepTimer();
  void startReplyTimer();
  void stopReplyTimer();
  void onStepTimer();
  void onReplyTimer();

  void showSessionBusyMessage(unsigned long messageId, int running);
  void showSessionReadyMessage();

  // ---- Command line, language and resources ----
  void parseCommandLine();
  int parseCommandLineOption(const std::string &argument, const std::string &next);
  void showUsage();
  void chooseLocaleName();
  void loadResourceLibrary();

  // ---- Session ----
  void shutDownSession();

  // ---- The window list and the commands every window's menu carries ----
  void registerWindow(DebuggerFrameWindow *window);
  void unregisterWindow(DebuggerFrameWindow *window);
  void showToolBarInAllWindows(unsigned long style);
  void hideToolBarInAllWindows(unsigned long style);
  void enableFlyOverHelpInAllWindows();
  void disableFlyOverHelpInAllWindows();
  void showInfoAreaInAllWindows();
  void hideInfoAreaInAllWindows();
  // Every registered window that has a tool bar disables its buttons.
  void disableToolBarsInAllWindows();
  void haltProgram();
  void runProgram();
  void restartProgram();
  void exitDebugger();
  void activateSessionWindow();
  void setFontForAllWindows(const IFont &font);
  // Every window stores its placement; then information 15107.
  void saveAllWindowPlacements(IWindow *owner);
  // The session control window's rectangle goes into the general settings,
  // and a record of them into PROFILE (the process's records to be saved).
  void saveSessionWindowProfile(ProfileManager &profile);
  // The current process writes its profile. When it ended, its windows hand
  // in their records; at CLOSING every registered window does, and the
  // session window's record goes in whatever the process settings say.
  // HANDIN clear: the records were handed in before (handInCurrentProfile).
  void writeCurrentProfile(bool closing, bool handIn = true);
  void handInCurrentProfile();
  // The Windows menu: one item 926 + index per window, the first 20.
  void addWindowMenuItems(IMenu &menu, unsigned long submenuId);
  void removeWindowMenuItems(IMenu &menu, unsigned long submenuId);
  void activateWindowByIndex(int index);
  // The language submenu: one item 901 + index per data-representation
  // language, its name followed by "...".
  void addLanguageMenuItems(IMenu &menu, unsigned long submenuId);
  void removeLanguageMenuItems(IMenu &menu);
  // The data-representation dialog of language INDEX; beeps while a request
  // is outstanding.
  void chooseLanguage(int index, IWindow *owner);
  void openProductInformation(IWindow *owner, int flag);

  // ---- Built by the session start, reply processing and run control ----
  void startSession();
  // The session's dialog manager, made by the session start (virtual so
  // that a test can hand in one of its own).
  virtual std::unique_ptr<DialogManager> makeDialogManager();
  // Virtual so that a test can watch what the wait hands over.
  virtual void processReply(int applyChanges, int showMessage, int code, void *target, uint16_t rc);
  void applyChangeLists(uint16_t rc, void *target);
  void updateProcessesAfterReply(int code, uint32_t status);
  void handleStopReason(int code);
  // What the reply of the run, step or start CODE tells a person of the
  // stop REASON: the engine's text, the exception, a breakpoint or a step's
  // end where it stands.
  void tellStop(int code, uint8_t reason);
  // TEXT in the info area of every window, and in those made after.
  void tellEvent(const std::string &text);
  const std::string &eventText() const { return eventText_; }
  // The message of the current request: the engine's text for MESSAGE, or
  // the request code with a text of its own when there is none.
  void composeReplyMessage(uint16_t message, uint16_t rc);
  // Shows the pending message once per request, over the window that made
  // the request.
  void showPendingMessage();
  // The window a box about the current request belongs to: the one active
  // when the request was made while it is shown, else the session window.
  HWND__ *requestBoxOwner() const;
  // Virtual, like the two below, so that a test can watch the events.
  virtual void closeDebugger(bool confirm);
  void prepareAndStart();
  virtual void processEnded();
  // The event handlers of run control, virtual so that a test can watch
  // the events. The detach and attach events carry a record's address.
  virtual void detachProcess(unsigned long process);
  virtual void attachProcess(unsigned long process);
  virtual void switchProcess(unsigned long processId);
  virtual void restartAfterEnd();
  virtual void runCommand();
  virtual void runToLocation(unsigned long threadId, unsigned long view);
  virtual void runOn(unsigned long threadId, unsigned long value);
  // The windows around an execution: before it, after a stop, and while it
  // runs long.
  void beginExecution(int windowFlag, int runFlag);
  void endExecution(int windowFlag, int stoppedFlag);
  virtual void programEnded();
  void openProcessAttachDialog();
  void openStartupDialog();
  // The start paths of the session start.
  void startDefault();
  void attachAtStart();
  void autoAttachAtStart();
  // The common end of both attaches; MAY_RUN: -s counts.
  void finishAttachAtStart(uint16_t rc, bool mayRun);
  // After the program ended: prepares the child again and starts it.
  void prepareChildAndStart();
  // A new preparation: the Application goes and the toolkit's session data
  // starts again.
  void restartEngineSide();
  // The engine's two session-wide breakpoint settings follow the program
  // views' settings.
  void syncEngineBreakpointSettings();
  // FULL_RULE: the initial stop of the first start. True when the program
  // was started.
  bool continueAfterLoad(bool fullRule);
  // Says once why a program that has no debug data is debugged at machine level.
  void noteMachineLevel();
  // Beeps and raises an open modal dialog; otherwise asks for a run.
  void runAtStartOrBeep();
  // The profile and settings file names from the engine's platform and the
  // language: profileFileSuffix and settingsFileName.
  void buildSettingsFileNames();
  // The profile directory from the user profile, or a new one in the
  // configuration folder, stored there.
  void setUpProfileDirectory();
  // Makes DIRECTORY the profile directory and moves the profiles and the
  // settings file into it; a file is deleted only once its copy is whole.
  void moveProfileDirectory(const std::string &directory);
  // The settings file: profileDirectory followed by settingsFileName. A
  // failed save keeps the old file and shows a warning.
  void loadSettingsFile();
  void saveSettingsFile();

  // ---- Fields ----
  int argumentCount = 0;
  char **arguments = nullptr;
  int startupMode = 0;
  int spgmOption = 0;
  // Set where nobody can answer the start-up dialog (no screen): a program
  // that cannot be loaded ends the debugger, as a failure.
  int endOnFailedLoad = 0;
  std::string programBaseName;
  std::string debuggeeProgram;
  std::string debuggeeParameters;
  std::string autoAttachProcessId;
  std::string autoAttachValue;
  std::string attachProcessId;
  std::string sessionTitle;
  std::string commandLineText;
  ConnectionParameters connection;
  int runAtStart = 0;
  int initialStopOption = 0;
  int restoreProfileOption = 1;
  int selfCheck = 0;
  int promptOption = 0;
  int completionArrived = 0;
  struct StoredCompletion {
    HWND__ *window = nullptr;
    unsigned message = 0;
    unsigned long parameter1 = 0;
    unsigned long parameter2 = 0;
  };
  std::unique_ptr<StoredCompletion> storedCompletion;
  int attachedToProcess = 0;
  // The program whose missing debug data has been said.
  std::string machineLevelNoted;
  // Set by the automatic attach of -z, which empties its process id.
  int autoAttached = 0;
  int pendingMessageShown = 0;
  std::string pendingMessage;
  std::string childProgramsOption;
  std::string jobOption;
  std::string extraPrepareText;
  std::string initialProfileDirectory;
  std::string profileFileSuffix;
  std::string settingsFileName;
  SessionControlWindow *sessionWindow = nullptr;
  int requestPending = 0;
  int inReplyDialog = 0;
  std::vector<PendingRequest> requestStack;
  std::vector<DebuggerFrameWindow *> windowList;
  int connectionClosed = 0;
  int programRunning = 0;
  int startingUp = 1;
  int languageKind = 2;
  std::string localeName = "C";

  // Owned parts, made by the session start.
  std::unique_ptr<SettingsManager> settingsManager;
  std::unique_ptr<DialogManager> dialogManager_;
  std::unique_ptr<EngineFeatures> engineFeatures_;
  std::unique_ptr<Integration> integration_;
  std::string profileDirectory_;

protected:
  bool handleUserMessage(UserMessageEvent &event) override;

private:
  using WindowsMaker = std::unique_ptr<SessionWindows> (*)(ControlObjectWindow &);
  // The session windows MAKE makes, else GIVEN.
  ControlObjectWindow(int argc, char **argv, SessionPartMaker &parts, WindowsMaker make,
                      SessionWindows *given);

  class TimerHandler;
  void completionReceived(const UserMessageEvent &event);
  // Whether the event NUMBER, which restarts the engine side, is kept for
  // later (or dropped) instead of being handled now.
  bool holdsEngineRestart(unsigned number);
  // Sends the events kept while requests were outstanding, once none is.
  void sendHeldEvents();
  void shutDown();
  void step(int stepKind, unsigned long threadId, unsigned long view);
  void showRunningState();

  // The kind of the execution under way, for the text of its stop.
  enum class Execution { run, step, location };
  Execution execution_ = Execution::run;
  std::string eventText_;
  // The events that restart the engine side, kept while a request is
  // outstanding.
  std::vector<unsigned> heldEvents_;
  bool restartingEngineSide_ = false;

  SessionPartMaker &parts_;
  std::unique_ptr<EngineTK> engineBinding_;
  IDynamicLinkLibrary *resourceLibrary_ = nullptr;
  Application *application_ = nullptr;
  int16_t toolkitHandle_ = -1;
  std::unique_ptr<TimerHandler> timers_;
  std::shared_ptr<SessionServices> services_;
  std::unique_ptr<SessionWindows> ownWindows_;
  SessionWindows *windows_ = nullptr;
};

// The services that ask CONTROL, until forgetControlObject is called on them
// (when CONTROL goes).
std::shared_ptr<SessionServices> makeSessionServices(ControlObjectWindow &control);
void forgetControlObject(SessionServices &services);
// The session's windows, model and profile as CONTROL has them.
std::unique_ptr<SessionWindows> makeSessionWindows(ControlObjectWindow &control);
