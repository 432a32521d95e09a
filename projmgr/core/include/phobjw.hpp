// The project manager's object window: it takes the requests that launchers
// of other processes (and of this one) send it as message 30000.
#pragma once

#include <ihandler.hpp>
#include <iobjwin.hpp>
#include <istring.hpp>

class PHObjectWindow;
class IPHInitialDialog;

class PHObjectHandler : public IHandler {
public:
  explicit PHObjectHandler(PHObjectWindow *owner) : owner_(owner) {}
  bool dispatchHandlerEvent(IEvent &event) override;
  void addProjects(IString &list);

  static IPHInitialDialog *xinitDlg;

private:
  void request(unsigned long handle, unsigned long senderPid);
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

  static IPHInitialDialog *xinitDlg;

private:
  void closeAll();
  void refresh(const char *list);
};

extern PHObjectWindow *pPHObjectWindow;
extern HWND__ *hwndPHObject;
extern IString IphSolutionFile;
