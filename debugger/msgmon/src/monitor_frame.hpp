// The base of every frame window and dialog of the monitor: a frame made
// from the resource library, with the help support that ties the program's
// one help manager to the active monitor window.
#pragma once

#include "helpmgr.hpp"
#include "iframe.hpp"
#include "ihandler.hpp"
#include "imenu.hpp"

#include <memory>
#include <string>

class IDynamicLinkLibrary;

// The resource library object of the program (the application's user
// resource library).
IDynamicLinkLibrary &monitorResources();

// Text ID of the resource library; empty when it has none.
std::string monitorText(unsigned long id);
// "NAME - routine entered" or "NAME - routine exiting" as a routine line.
void traceRoutineStep(const char *name, bool entered);
// The frame styles of the monitor's dialogs.
constexpr unsigned long monitorDialogStyle =
    IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::dialogBorder;

// A rectangle given with the origin at the lower left of the screen (y up)
// in the class library's coordinates.
IRectangle screenRect(long x, long y, long width, long height);
// The same within a client area of height CLIENTHEIGHT.
IRectangle clientRect(long clientHeight, long x, long y, long width, long height);

class MonitorFrame : public IFrameWindow {
public:
  MonitorFrame(unsigned long id, unsigned long titleId, IWindow *owner, const IRectangle &rectangle,
               unsigned long style);
  ~MonitorFrame() override;

  virtual void showUsingHelp();
  virtual void showGeneralHelp();
  virtual void showHelpIndex();

private:
  class HelpSupport : public IHandler {
  public:
    explicit HelpSupport(MonitorFrame &frame) : frame_(frame) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    MonitorFrame &frame_;
  };
  HelpSupport help_;
};

struct HelpBinding {
  std::unique_ptr<HelpManager> manager;
  bool librariesAdded = false;
};

// The program's help binding, made with the first frame that needs it and
// tied to FRAME.
HelpBinding &helpBinding(MonitorFrame *frame);
// Adds the help file once per program; true when it did the work now.
bool addHelpLibraries();
void showHelpPage(HelpBinding &binding, unsigned long page);
// Forgets the binding (tests).
void resetHelpBinding();

// Prepares help submenu ITEMID of MENU for the help format in use.
void adjustHelpMenu(IMenu &menu, unsigned long itemId, HelpManager &help);

// The monitor's modal dialog that runs now, or null.
IFrameWindow *currentModalDialog();
IFrameWindow *setCurrentModalDialog(IFrameWindow *dialog);
