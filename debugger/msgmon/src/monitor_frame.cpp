#include "monitor_frame.hpp"

#include "control/path_search.hpp"
#include "iapp.hpp"
#include "idll.hpp"
#include "monitor_startup.hpp"

#include <windows.h>

#include <string>

namespace {
std::unique_ptr<HelpBinding> binding;
IFrameWindow *modalDialog = nullptr;

long desktopHeight() { return IWindow::desktopWindow()->size().height(); }

} // namespace

std::string monitorText(unsigned long id) {
  try {
    return std::string(monitorResources().loadString(id));
  } catch (...) {
    return std::string();
  }
}

void traceRoutineStep(const char *name, bool entered) {
  traceRoutine(
      (std::string(name) + (entered ? " - routine entered" : " - routine exiting")).c_str());
}

IDynamicLinkLibrary &monitorResources() { return IApplication::current().userResourceLibrary(); }

IRectangle screenRect(long x, long y, long width, long height) {
  return clientRect(desktopHeight(), x, y, width, height);
}

IRectangle clientRect(long clientHeight, long x, long y, long width, long height) {
  const long top = clientHeight - (y + height);
  return IRectangle(IPoint(x, top), IPoint(x + width, top + height));
}

MonitorFrame::MonitorFrame(unsigned long id, unsigned long titleId, IWindow *owner,
                           const IRectangle &rectangle, unsigned long style)
    : IFrameWindow(id, monitorResources(), IWindow::desktopWindow(), owner, rectangle, style,
                   monitorText(titleId).c_str()),
      help_(*this) {
  help_.handleEventsFor(this);
}

MonitorFrame::~MonitorFrame() { help_.stopHandlingEventsFor(this); }

bool MonitorFrame::HelpSupport::dispatchHandlerEvent(IEvent &event) {
  const bool activation = event.eventId() == WM_ACTIVATE;
  const bool helpRequest = event.eventId() == WM_HELP;
  if (!activation && !helpRequest)
    return false;
  HelpBinding &b = helpBinding(&frame_);
  addHelpLibraries();
  if (helpRequest || (event.parameter1() & 0xFFFF) != 0)
    b.manager->setActiveWindow(&frame_, &frame_);
  return false;
}

void MonitorFrame::showUsingHelp() { helpBinding(this).manager->showUsingHelp(); }
void MonitorFrame::showGeneralHelp() { helpBinding(this).manager->showGeneralHelp(); }
void MonitorFrame::showHelpIndex() { helpBinding(this).manager->showHelpIndex(); }

HelpBinding &helpBinding(MonitorFrame *frame) {
  if (!binding) {
    binding = std::make_unique<HelpBinding>();
    binding->manager = std::make_unique<HelpManager>(frame, monitorResources(), 1001, 10552);
    addHelpLibraries();
  } else {
    binding->manager->setAssociatedWindow(frame);
  }
  return *binding;
}

bool addHelpLibraries() {
  if (!binding || binding->librariesAdded)
    return false;
  const std::string name = helpFileName();
  binding->librariesAdded = true;
  if (foundOnPath("HELP", name))
    binding->manager->addLibraries(name.c_str());
  return true;
}

void showHelpPage(HelpBinding &b, unsigned long page) {
  b.manager->show(static_cast<unsigned>(page), monitorResources());
}

void resetHelpBinding() { binding.reset(); }

void adjustHelpMenu(IMenu &menu, unsigned long itemId, HelpManager &help) {
  if (!help.isHtmlHelp())
    return;
  menu.replaceSubmenu(itemId, 9500);
  for (unsigned page : {9505u, 9508u})
    if (!help.isHelpPageAvailable(page, "ZKPDHQ1.HLP"))
      menu.deleteItem(page);
}

IFrameWindow *currentModalDialog() { return modalDialog; }

IFrameWindow *setCurrentModalDialog(IFrameWindow *dialog) {
  IFrameWindow *previous = modalDialog;
  modalDialog = dialog;
  return previous;
}
