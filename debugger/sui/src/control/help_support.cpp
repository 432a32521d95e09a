// The process's help binding and the help handler of every window.
#include "services/help_support.hpp"

#include "bindings/info_tk.hpp"
#include "control/control_object.hpp"
#include "control/path_search.hpp"
#include "dialogs/help_notice_dialog.hpp"
#include "the_control_object.hpp"

#include <helpmgr.hpp>
#include <iapp.hpp>
#include <idll.hpp>
#include <iframe.hpp>

#include <windows.h>

namespace {

// Keeps one help manager for the process and moves it to whichever frame asks for help.
// helpSupport makes the binding on first use and tries to add the help file; later calls only
// change the associated window. Each HelpSupportHandler watches its frame for activation and help
// requests and shows a notice when no help file could be added.
constexpr unsigned kHelpTable = 15200, kHelpTitle = 15151;

// The help manager lives until the process ends. The holder is made only
// after the first help manager, so it goes before what that one uses.
bool made = false;
std::unique_ptr<HelpBinding> &holder() {
  static std::unique_ptr<HelpBinding> binding;
  return binding;
}
// Set once a help file name was known and looked for, whether or not the file was found;
// helpFileAdded tells the two apart.
int helpLibrariesLoaded = 0;
bool helpFileAdded = false;

// Falls back to the application's own resources while the control object has no library.
const IDynamicLinkLibrary &resources() {
  if (theControlObject != nullptr && theControlObject->resourceLibrary() != nullptr)
    return *theControlObject->resourceLibrary();
  return IApplication::current().userResourceLibrary();
}

} // namespace

// After forgetHelpSupport the holder is empty, and the next call builds a new manager.
HelpBinding &helpSupport(IFrameWindow *frame) {
  if (!made || holder() == nullptr) {
    auto binding = std::make_unique<HelpBinding>();
    binding->manager_ = std::make_unique<HelpManager>(frame, resources(), kHelpTable, kHelpTitle);
    holder() = std::move(binding);
    made = true;
    loadHelpLibraries(*holder());
  } else {
    holder()->manager_->setAssociatedWindow(frame);
  }
  return *holder();
}

// Needs theControlObject once it gets past the first test. An empty name leaves the flag at 0, so
// a later call tries again; a name that is not found is not looked for twice.
void loadHelpLibraries(HelpBinding &help) {
  if (helpLibrariesLoaded != 0)
    return;
  const std::string name = InfoTK(theControlObject->services()).helpFileName();
  if (name.empty())
    return;
  helpLibrariesLoaded = 1;
  if (help.helpManager().isHtmlHelp() || foundOnPath("HELP", name)) {
    help.helpManager().addLibraries(name.c_str());
    helpFileAdded = true;
  }
}

bool helpInstalled() { return helpFileAdded; }

bool helpOrNotice(SessionServices &services, IFrameWindow *frame) {
  loadHelpLibraries(helpSupport(frame));
  if (helpInstalled())
    return true;
  { HelpNoticeDialog notice(services, frame); }
  return false;
}

void forgetHelpSupport() {
  // Without this test, holder() would create its static before the first help manager exists, and
  // the order of destruction would change.
  if (made)
    holder().reset();
  helpLibrariesLoaded = 0;
  helpFileAdded = false;
}

// The frame has to outlive the handler, whose destructor detaches from it.
HelpSupportHandler::HelpSupportHandler(SessionServices &services, IFrameWindow *frame)
    : services_(services), frame_(frame) {
  handleEventsFor(frame_);
}

HelpSupportHandler::~HelpSupportHandler() { stopHandlingEventsFor(frame_); }

bool HelpSupportHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == IHELP_UNDEFINED)
    return helpUndefined(event);
  unsigned long state = 0;
  // The low word is 0 when the window loses activation, and then the active help window is left as
  // it is.
  if (event.eventId() == WM_ACTIVATE)
    state = event.parameter1() & 0xFFFF;
  else if (event.eventId() == WM_HELP)
    state = 1;
  else
    return false;
  HelpBinding &help = helpSupport(frame_);
  loadHelpLibraries(help);
  // F1 or a Help button with no help file: the notice says where the help is.
  if (event.eventId() == WM_HELP && !helpInstalled())
    return helpUndefined(event);
  if (state != 0) {
    auto *window = dynamic_cast<IFrameWindow *>(event.window());
    IFrameWindow *active = window != nullptr ? window : frame_;
    help.helpManager().setActiveWindow(active, active);
  }
  // The event goes on to the other handlers; help was only prepared here.
  return false;
}

bool HelpSupportHandler::helpUndefined(IEvent &event) {
  IWindow *over = event.window() != nullptr ? event.window() : frame_;
  { HelpNoticeDialog notice(services_, over); }
  // Marks the event as handled, so no further handler acts on it.
  event.setResult(0);
  return true;
}
