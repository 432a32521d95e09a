// SessionServices: what a window reaches the control object for: the engine
// request gate, the toolkit handle, the pending message, the settings and
// dialog managers, the resource library and error reporting. The control
// object owns the program's; a window's objects are handed it when made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class DebuggerFrameWindow;
class DialogManager;
class EngineFeatures;
class IDynamicLinkLibrary;
class IFont;
class IMenu;
class IWindow;
class Application;
class Integration;
class ProfileManager;
class ProfileWindows;
class SessionControlWindow;
class SettingsManager;

// Where the per-program profile files are kept.
struct ProfileFilesPlace {
  // The directory the files are in now, ending in a separator.
  std::string directory;
  // The directory the session started with.
  std::string initialDirectory;
  // The files' suffix, such as ".@wb".
  std::string suffix;
};

// What waitForEngineReply does with the reply besides taking its code.
struct ReplyWaitOptions {
  // The reply's change lists are applied to the model.
  bool applyChanges = true;
  // The reply's message is shown.
  bool showMessage = true;
};

class SessionServices {
public:
  virtual ~SessionServices() = default;

  // ---- The engine request gate ----
  // True while a request waits for its reply; the windows then only beep.
  virtual bool isRequestPending() const = 0;
  // True while a reply's dialog is up (a line fetch may then still be made).
  virtual bool isInReplyDialog() const = 0;
  // Waits for the completion of request CODE just queued, processes the
  // reply and answers the toolkit's return code (0: success).
  virtual uint16_t waitForEngineReply(int code, void *target, ReplyWaitOptions options = {}) = 0;
  // The toolkit's session handle.
  virtual int16_t toolkitHandle() const = 0;
  // The engine's current process (0: none).
  virtual uint32_t engineProcessId() const = 0;
  // Posts EVENTNUMBER to the control object.
  virtual void sendEvent(unsigned eventNumber, unsigned long parameter1 = 0,
                         unsigned long parameter2 = 0) = 0;
  // Shows the current request's pending message, once per request.
  virtual void showPendingMessage() = 0;
  // True once a reply's message has been shown for the current request.
  virtual bool isPendingMessageShown() const = 0;
  // The code and target of the request waiting for its reply (code 0: none).
  virtual int currentRequestCode() const = 0;
  virtual void *currentRequestTarget() const = 0;
  // The change bits the reply being processed carries (0: none).
  virtual uint32_t currentRequestStatus() const = 0;
  // The session window's status line: text MESSAGEID while a request is
  // made, and the ready text again.
  virtual void showSessionBusyMessage(unsigned long messageId, int running) = 0;
  virtual void showSessionReadyMessage() = 0;
  // True while an execution request runs the program.
  virtual bool isProgramRunning() const = 0;
  // The debuggee's language kind (the browse dialogs' source file pattern
  // follows it; 0 once the session has ended).
  virtual int languageKind() const = 0;

  // ---- The commands every window's menu carries ----
  virtual void runProgram() = 0;
  virtual void haltProgram() = 0;
  virtual void exitDebugger() = 0;
  virtual void activateSessionWindow() = 0;
  virtual void restartProgram() = 0;
  virtual void openStartupDialog() = 0;
  virtual void openProcessAttachDialog() = 0;
  // Every window stores its placement; then information 15107 over OWNER.
  virtual void saveAllWindowPlacements(IWindow *owner) = 0;
  // The window options of every window of the list.
  virtual void showToolBarInAllWindows(unsigned long style) = 0;
  virtual void hideToolBarInAllWindows(unsigned long style) = 0;
  virtual void enableFlyOverHelpInAllWindows() = 0;
  virtual void disableFlyOverHelpInAllWindows() = 0;
  virtual void showInfoAreaInAllWindows() = 0;
  virtual void hideInfoAreaInAllWindows() = 0;
  // Every window of the list that has a tool bar disables its buttons.
  virtual void disableToolBarsInAllWindows() = 0;
  // What happened last in the session, as the info areas tell it.
  virtual std::string eventText() const { return std::string(); }
  // The session window's rectangle goes into the settings, and a record of
  // them into PROFILE.
  virtual void saveSessionWindowProfile(ProfileManager &profile) = 0;
  // The product information dialog over OWNER (FLAG: popped when it ends).
  virtual void openProductInformation(IWindow *owner, int flag) = 0;
  // The tutorial in the help viewer.
  virtual void launchHelpViewer() = 0;
  // The debugger's window list (the Windows menu, the placements saved).
  virtual void registerWindow(DebuggerFrameWindow *window) = 0;
  virtual void unregisterWindow(DebuggerFrameWindow *window) = 0;
  // The session control window, which the control object keeps (none: null).
  virtual void setSessionWindow(SessionControlWindow *window) = 0;
  virtual SessionControlWindow *sessionWindow() const = 0;
  // The Windows menu's items, one for each window of the list, and the
  // window of item INDEX brought to the front.
  virtual void addWindowMenuItems(IMenu &menu, unsigned long submenuId) = 0;
  virtual void removeWindowMenuItems(IMenu &menu, unsigned long submenuId) = 0;
  virtual void activateWindowByIndex(int index) = 0;
  // The language menu's items, and the choice of item INDEX over OWNER.
  virtual void addLanguageMenuItems(IMenu &menu, unsigned long submenuId) = 0;
  virtual void removeLanguageMenuItems(IMenu &menu) = 0;
  virtual void chooseLanguage(int index, IWindow *owner) = 0;
  // FONT for every window of the list.
  virtual void setFontForAllWindows(const IFont &font) = 0;

  // ---- The profile files ----
  // Where they are (none once the session has ended).
  virtual std::optional<ProfileFilesPlace> profileFilesPlace() const = 0;
  // The files go to DIRECTORY, which the user's profile then names.
  virtual void moveProfileDirectory(const std::string &directory) = 0;
  // The record kinds the session's profiles are read as and the windows
  // their records open.
  virtual ProfileWindows &profileWindows() const = 0;

  // ---- The session's parts (null until the session start makes them) ----
  // The program being debugged, its processes and threads.
  virtual Application *application() const = 0;
  virtual SettingsManager *settingsManager() const = 0;
  virtual DialogManager *dialogManager() const = 0;
  virtual IDynamicLinkLibrary *resourceLibrary() const = 0;
  virtual EngineFeatures *engineFeatures() const = 0;
  // The project manager's integration (null when there is none).
  virtual Integration *integration() const = 0;
  // Resource text NUMBER; empty when there is no resource library.
  virtual std::string resourceText(int number) const = 0;

  // ---- The dialogs the model opens ----
  // The model's requests while a modal dialog is open: beeps, brings the
  // dialog to the front and answers true (false without a dialog manager).
  virtual bool refusedForModalDialog() = 0;
  // The entry selection of the entry lookup over OWNER: 16010 when it ended
  // with OK (ENTRY then holds the chosen entry), another button's id
  // otherwise.
  virtual unsigned long runEntrySelectionDialog(IWindow *owner, uint16_t viewNumber, int flags,
                                                uint16_t partId, const std::string &name,
                                                uint32_t search, uint32_t &entry) = 0;

  // ---- Error reporting ----
  virtual void beep() = 0;
  // The fatal message of LOCATION and CODE; the program then ends.
  virtual void reportFatalError(const char *location, uint16_t code) = 0;
  virtual void reportToolkitFailure(const char *location) = 0;
};

// The services of no session: every question answered as by a session that
// has ended (a process made without an Application asks these).
SessionServices &endedSessionServices();
// The control object's services while it lives, else those of an ended
// session: for code made before any window hands its services in (the
// settings records' defaults, the session window, the start-up logo).
SessionServices &currentSessionServices();
