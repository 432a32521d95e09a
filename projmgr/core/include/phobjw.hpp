// The project manager's object window: it takes the requests that launchers
// of other processes (and of this one) send it as message 30000.
#pragma once

#include <ihandler.hpp>
#include <iobjwin.hpp>
#include <istring.hpp>

#include <string>

class PHObjectWindow;
class IPHInitialDialog;

class PHObjectHandler : public IHandler {
public:
  explicit PHObjectHandler(PHObjectWindow *owner) : owner_(owner) {}
  bool dispatchHandlerEvent(IEvent &event) override;
  void addProjects(IString &list);

  static IPHInitialDialog *xinitDlg;

  // The event with which the manager learns that a window of its own may be gone with nothing
  // shown in its place (a project window closed, the project guide ended): the initial dialog
  // then shows that the manager runs.
  static constexpr unsigned long aloneEvent = 30005;
  // Posts aloneEvent to the object window once PROCESS (a program the manager started in place
  // of a window, the project guide) has ended; the handle is closed then.
  static void watchUntilEnd(void *process);
  // Whether a project window or the initial dialog is still shown (the initial dialog stays,
  // hidden, once it has opened a project).
  static bool anyWindowShown();

private:
  void request(unsigned long handle, unsigned long senderPid);
  void showWhenAlone();
  void waitForStartup(unsigned long handle);
  void showInitialDialog();
  PHObjectWindow *owner_;
};

class PHObjectWindow : public IObjectWindow, public PHObjectHandler {
public:
  PHObjectWindow();
  ~PHObjectWindow() override;

  static PHObjectWindow *getObjectWindow();
  bool userMessage(IEvent &event);
  void debug() const;
  // What Close all projects closes: every project window, then the initial dialog. For a
  // manager whose message loop a signal ended, so that its windows go as they go in use.
  void closeEverything();

  static IPHInitialDialog *xinitDlg;

private:
  void closeAll();
  void refresh(const char *list);
};

extern PHObjectWindow *pPHObjectWindow;
extern HWND__ *hwndPHObject;
// The current solution file: "drpli.slx" until a start request names one
// (owned by the initial dialog).
extern IString IphSolutionFile;

class IException;
// Whether EXCEPTION, raised while opening NAME, says the solution search path
// is missing or wrong: the manager must then end.
bool phIsBadEnvironment(const IException &exception, const std::string &name);
