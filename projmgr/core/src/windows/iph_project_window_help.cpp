// The project window's help: the help window and the tools library's help
// menu, the container's help, and the answers to help requests that have no
// help of their own.
#include "iph_menu_cfg.hpp"
#include "iph_project_window.hpp"
#include "iph_solution.hpp"
#include "iphtrwreg.hpp"

#include <iphtrace.hpp>

#include <idll.hpp>
#include <ihelp.hpp>

namespace {

constexpr const char *kProjectWindowHelpComponent = "IPHPWin";
constexpr unsigned long kHelpTable = 15000, kHelpTitle = 62;
constexpr unsigned long kHelpMenuId = 20600, kHelpSubmenu = 20025;
constexpr unsigned long kNoItemHelpPanel = 15010, kFilterHelpPanel = 15011,
                        kContainerHelpPanel = 15012;
constexpr unsigned long kHelpFilterBoxId = 2003;

} // namespace

void IPHProjectWindow::createHelp() {
  IPHTrace trace("IPHProjectWindow::createHelp()", 2, kProjectWindowHelpComponent);
  try {
    IPHResource &resources = *resourceLib();
    help_ =
        std::make_unique<IHelpWindow>(kHelpTable, this, resources.loadString(kHelpTitle).data());
    if (solution_ != nullptr)
      help_->setHelpLibraries(solution_->helpFile().data());
    help_->setAssociatedWindow(this);
    helpHdr_ = std::make_unique<HelpHdr>(*this);
  } catch (const IException &exception) {
    help_.reset();
    trace.write(exception);
  }
  if (!help_)
    trace.write("Create help window failed.");

  try {
    helpMenu_ = iphtrw::HelpCreateMenu(handle(), kHelpMenuId, 0, nullptr);
    if (helpMenu_ != nullptr)
      iphtrw::HelpShowMenu(helpMenu_, kHelpMenuId, kHelpSubmenu);
    else
      trace.write("Corvane help setup failed");
  } catch (const IException &exception) {
    helpMenu_ = nullptr;
    trace.write("Corvane help setup failed");
    trace.write(exception);
  }
}

bool IPHProjectWindow::CnrHdr::help(ICnrEvent &event) { return window_.help(event); }

bool IPHProjectWindow::help(ICnrEvent &event) {
  IPHTrace trace("IPHProjectWindow::help(ICnrHelpEvent&)", 2, kProjectWindowHelpComponent);
  if (help_)
    help_->showPanel(kContainerHelpPanel);
  event.setResult(1);
  return true;
}

bool IPHProjectWindow::configuredItemHelp(unsigned long id) {
  bool shown = false;
  if (popUpCfg_ && popUpCfg_->inRange(id))
    shown = popUpCfg_->showHelp(id);
  else if (solution_ != nullptr && solution_->getOptionMenuCfg() != nullptr &&
           solution_->getOptionMenuCfg()->inRange(id))
    shown = solution_->getOptionMenuCfg()->showHelp(id);
  else if (projectMenu_ && projectMenu_->inRange(id))
    shown = projectMenu_->showHelp(id);
  else
    return false;
  if (!shown && help_)
    help_->showPanel(kNoItemHelpPanel);
  return true;
}

bool IPHProjectWindow::subitemNotFound(IHelpSubitemNotFoundEvent &event) {
  IPHTrace trace("IPHProjectWindow::subitemNotFound(IHelpSubitemNotFoundEvent&)", 2,
                 kProjectWindowHelpComponent);
  const unsigned long item = event.controlId(), window = event.windowId();
  bool result = false;
  const char *where = nullptr;
  if (event.isMenu()) {
    result = configuredItemHelp(item);
    where = "  help for menu";
  } else if (event.isWindow()) {
    if (window == kHelpFilterBoxId) {
      if (help_) {
        help_->showPanel(kFilterHelpPanel);
        result = true;
      }
    } else {
      result = configuredItemHelp(item);
      where = "  help for application window";
    }
  } else if (item == kHelpFilterBoxId) {
    if (help_) {
      help_->showPanel(kFilterHelpPanel);
      result = true;
    }
  } else {
    where = "  help for frame window";
  }
  if (!result && where != nullptr) {
    trace.write("Help error");
    trace.write(where);
    trace.write("     control/item id =" + IString(item));
    trace.write("     window/menu id =" + IString(window));
  }
  event.setResult(result ? 1 : 0);
  return result;
}

bool IPHProjectWindow::handleError(IHelpErrorEvent &event) {
  IPHTrace trace("IPHProjectWindow::handleError(IHelpErrorEvent&)", 2, kProjectWindowHelpComponent);
  trace.write("Error=" + IString(event.error()));
  event.setResult(1);
  return true;
}

bool IPHProjectWindow::helpUndefined(IEvent &event) {
  IPHTrace("IPHProjectWindow::helpUndefined(IEvent&)", 2, kProjectWindowHelpComponent);
  event.setResult(1);
  return true;
}
