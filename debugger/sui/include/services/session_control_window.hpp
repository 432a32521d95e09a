// The debug session control window, as the control object uses it. It
// registers itself with ControlObjectWindow::setSessionWindow when made and
// clears the registration when it goes.
#pragma once

#include <string>

class Application;
class IWindow;

class SessionControlWindow {
public:
  virtual ~SessionControlWindow() = default;

  // The status area: a busy message (highlighted while RUNNING) and back.
  virtual void showBusyMessage(unsigned long messageId, int running) = 0;
  virtual void showReadyMessage() = 0;
  // Tool bar and status area of a running and of a stopped program.
  virtual void setToolBarRunning(int flag) = 0;
  virtual void setToolBarStopped(int flag) = 0;
  virtual void refreshContainers(int resort, int refill) = 0;
  virtual void restoreFromMinimized() = 0;
  virtual void minimize() = 0;
  // The window takes the focus, then the current program view.
  virtual void focusWithProgramView() = 0;
  virtual void disableToolBarButtons() = 0;
  // Destroys the window.
  virtual void close() = 0;
  virtual void setTitleText(const std::string &title) = 0;
  // After a reply with changed threads, modules, parts or processes.
  virtual void updateThreadsContainer() = 0;
  virtual void updateModulesInComponents() = 0;
  virtual void updatePartsInComponents() = 0;
  virtual void rebuildProcessList() = 0;
  // A status text (highlighted with EMPHASIS), and back to none.
  virtual void showStatusText(int textNumber, int emphasis) = 0;
  // While the reply of a run is still being read, the program is stopped (a
  // dialog asks about the stop): the status area says so, not that it runs.
  virtual void showStoppedStatus(int) {}
  virtual void resetStatus() = 0;
  // The program the window shows.
  virtual void takeProgramName(const std::string &program) = 0;
  // The session's Application, or none once it goes: the window's menus
  // and components follow it.
  virtual void takeApplication(Application *) {}
  // The window's frame, the owner of the dialogs the stop handling shows.
  virtual IWindow *frameWindow() { return nullptr; }
};
