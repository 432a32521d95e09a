// SessionControlFrame: the debug session control window itself, the
// session's main window. Its client is split between the threads container
// and the components container; its menu bar reaches every session-wide
// function; an optional status line shows what the debugger is busy with.
// The control object reaches it through SessionControlWindow.
#pragma once

#include "services/session_control_window.hpp"
#include "windows/debugger_frame_window.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>

#include <cstdint>
#include <memory>
#include <string>

class Application;
class DebuggeeProcess;
class DebuggeeThread;
class DialogManager;
class GeneralSettings;
class ICommandHandler;
class IMenu;
class IMenuBar;
class IHandler;
class IMenuHandler;
class SessionComponentsContainer;
class SessionThreadsContainer;

// The status line: a strip along the client with a nesting count, so that
// nested busy phases show the outermost message.
class SessionStatusLine : public IStaticText {
public:
  static constexpr unsigned long windowId = 1002;
  static constexpr int readyText = 17120;
  explicit SessionStatusLine(IWindow *frame);
  void showBusy(unsigned long messageId, int running);
  void showReady();
  // The text of a stop shown plainly (highlighted) inside a busy phase, which
  // its end still closes.
  void showStopped(unsigned long messageId);
  int32_t nesting() const { return nesting_; }
  // The colouring shown: 0 ready, 1 busy, 2 busy while running.
  int state() const { return state_; }

private:
  int32_t nesting_ = 0;
  int state_ = 0;
};

class SessionControlFrame : public DebuggerFrameWindow, public SessionControlWindow {
public:
  static constexpr unsigned long frameId = 1000, titleId = 1000, menuBarId = 1000, splitId = 1001,
                                 windowsMenu = 1600, languageMenu = 1524, helpMenu = 1700,
                                 toolBarId = 1850, flyOverText = 17811, infoAreaText = 17812,
                                 busyText = 17124;
  // Session option bits.
  static constexpr uint32_t showAllOption = 0x02, sortThreadsOption = 0x04,
                            sortComponentsOption = 0x08, toolBarOption = 0x10,
                            statusLineOption = 0x20, locationOption = 0x40, flyOverOption = 0x80,
                            infoAreaOption = 0x100;

  SessionControlFrame(SessionServices &services, Application *application);
  ~SessionControlFrame() override;
  // The session start's window, kept until it is closed.
  static SessionControlFrame &create(SessionServices &services, Application *application);

  void setApplication(Application *application);
  // The menus follow the Application at once; its title follows with the
  // program's name.
  void takeApplication(Application *application) override;
  Application *application() const { return application_; }
  // Rebuilds the process rows; answers the number of active processes.
  uint32_t refreshProcessList();
  void clearContainers(bool threads, bool components);
  void updateComponentsTitle();
  std::string updateTitleAndGetProgramName();
  // An absent text leaves its part of the title as it is.
  void setTitleTexts(const std::string *first, const std::string *second);
  void applySettings(const GeneralSettings &record);
  void applySessionOptions(uint32_t options);
  bool isMenuItemChecked(unsigned long id) const;
  void removeUnsupportedMenuItems();
  void enableMainMenus();
  // The menu state as submenu ID opens.
  void prepareSubmenu(IMenu &submenu, unsigned long id);
  // The command table; false for a command not handled here.
  bool runCommand(unsigned long id);

  SessionThreadsContainer &threads() { return *threads_; }
  SessionComponentsContainer &components() { return *components_; }
  ISplitCanvas &splitCanvas() { return *canvas_; }
  IMenuBar &menuBar() { return *menuBar_; }
  SessionStatusLine *statusLine() const { return statusLine_.get(); }

  // DebuggerFrameWindow.
  void saveWindowPlacement() override;
  void saveToProfile() override {}
  void showToolBar(unsigned long style) override;
  void hideToolBar(unsigned long style, int store) override;
  void changeToolBarStyle(unsigned long style) override;
  void turnFlyOverHelpOn() override;
  void turnFlyOverHelpOff(int store) override;
  void turnInfoAreaOn() override;
  void turnInfoAreaOff(int store) override;
  void setWindowFont(const IFont &font) override;

  // SessionControlWindow: what the control object asks of the window.
  void showBusyMessage(unsigned long messageId, int running) override;
  void showReadyMessage() override;
  void setToolBarRunning(int flag) override { DebuggerFrameWindow::setToolBarRunning(flag); }
  void setToolBarStopped(int flag) override { DebuggerFrameWindow::setToolBarStopped(flag); }
  void refreshContainers(int resort, int refill) override;
  void restoreFromMinimized() override;
  void minimize() override;
  void focusWithProgramView() override;
  void disableToolBarButtons() override { disableAllToolBarButtons(); }
  void close() override;
  void setTitleText(const std::string &title) override;
  void updateThreadsContainer() override;
  void updateModulesInComponents() override;
  void updatePartsInComponents() override;
  void rebuildProcessList() override { refreshProcessList(); }
  void showStatusText(int textNumber, int emphasis) override;
  void showStoppedStatus(int textNumber) override;
  void resetStatus() override;
  void takeProgramName(const std::string &program) override;
  IWindow *frameWindow() override { return this; }

private:
  class Handlers;
  // The general settings of the session's services, none before they are made.
  GeneralSettings *generalSettings() const;
  // Its session options and tool bar style, 0 without settings.
  uint32_t sessionOptions() const;
  unsigned long toolBarStyle() const;
  void createStatusLine();
  void removeStatusLine();
  void fitStatusLine();
  // The program's own font changes are not the user's.
  void setStatusFont(const IFont &font);
  void relayout();
  void openSettingsDialog();
  void toggleAllWindows(unsigned long item);
  // The modules and command dialogs (1103, 1109) and the stack, registers
  // and locals windows (1301, 1302, 1304) of THREAD.
  void openThreadWindow(unsigned long id, DebuggeeThread &thread);
  // The new-breakpoint dialogs 1201-1205 for PROCESS.
  void openBreakpointDialog(DialogManager &manager, unsigned long id, DebuggeeProcess *process);
  // The engine's type of a load breakpoint.
  static constexpr uint8_t loadBreakpointType = 5;

  Application *application_;
  std::unique_ptr<IMenuBar> menuBar_;
  std::unique_ptr<ISplitCanvas> canvas_;
  std::unique_ptr<SessionThreadsContainer> threads_;
  std::unique_ptr<SessionComponentsContainer> components_;
  std::unique_ptr<SessionStatusLine> statusLine_;
  // A font set on the status line becomes the container font setting.
  std::unique_ptr<IHandler> statusFontHandler_;
  bool settingStatusFont_ = false;
  std::unique_ptr<Handlers> handlers_;
  std::string firstTitle_, secondTitle_;
};

// The session control window of the running program, when one is shown.
SessionControlFrame *currentSessionFrame();
