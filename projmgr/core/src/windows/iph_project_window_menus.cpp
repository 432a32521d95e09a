// The project window's menu states, pop-up menus, title and tool-bar
// presentation.
#include "iph_file.hpp"
#include "iph_menu_cfg.hpp"
#include "iph_project_window.hpp"
#include "iph_solution.hpp"

#include <iphplat.hpp>
#include <iphshow.hpp>
#include <iphtrace.hpp>

#include <icontrol.hpp>
#include <idll.hpp>
#include <iflyover.hpp>
#include <ilistctl.hpp>
#include <imenu.hpp>
#include <itoolbar.hpp>

#include <windows.h>

namespace {

constexpr const char *kProjectWindowMenusComponent = "IPHPWin";
constexpr unsigned long kSelectedSubmenu = 20002, kViewOptions = 20003, kToolBarSubmenu = 20012,
                        kButtonView = 20015;
// The height of the info line: one line of the frame's font.
constexpr long kInfoLineHeight = 16;

} // namespace

bool IPHProjectWindow::menuShowing(IMenuEvent &event, ISubmenu &submenu) {
  IPHTrace trace("IPHProjectWindow::menuShowing(IMenuEvent&,ISubmenu&)", 2,
                 kProjectWindowMenusComponent);
  switch (event.menuItemId()) {
  case kSelectedSubmenu:
    setupSelectedMenu(submenu);
    break;
  case kViewOptions:
    submenu.enableItem(20011, showToolbar_).checkItem(20011, showInfoLine_);
    if (!isDrcppProject())
      submenu.checkItem(20064, columns_.sortEnabled()).checkItem(20065, columns_.refreshOn());
    break;
  case kToolBarSubmenu:
    submenu.enableItem(kButtonView, showToolbar_).checkItem(20013, showToolbar_);
    submenu.enableItem(20014, showToolbar_).checkItem(20014, showHoverHelp_);
    break;
  case kButtonView:
    // A style outside 0 to 2 checks none of them.
    for (int style = 0; style < 3; ++style)
      submenu.checkItem(20016 + static_cast<unsigned long>(style), toolbarStyle_ == style);
    break;
  default:
    break;
  }
  return false;
}

IPHProjectWindow::CnrMenuHdr::CnrMenuHdr(IPHProjectWindow *window, IContainerControl *container)
    : window_(window), container_(container) {
  handleEventsFor(container_);
}

IPHProjectWindow::CnrMenuHdr::~CnrMenuHdr() { stopHandlingEventsFor(container_); }

bool IPHProjectWindow::CnrMenuHdr::popupMenuRequest(ICnrMenuEvent &event) {
  IPHTrace trace("IPHProjectWindow::CnrMenuHdr::makePopUpMenu(IMenuEvent&)", 2,
                 kProjectWindowMenusComponent);
  // Nothing escapes to the class library: the failure is shown instead.
  try {
    const IPoint at = event.mousePosition();
    // The container's position has y from the bottom; the menu's owner
    // takes y from the top.
    return window_->handlePopUpEvent(event.object(),
                                     IPoint(at.x(), container_->size().height() - at.y()));
  } catch (IException &exception) {
    IphShowException(exception, window_);
  } catch (...) {
    IphShowUnknownException("iph3pwin", "IPHProjectWindow::CnrMenuHdr::makePopUpMenu(IMenuEvent&)",
                            __LINE__, window_);
  }
  return false;
}

bool IPHProjectWindow::handlePopUpEvent(IContainerObject *object, const IPoint &at) {
  IPHTrace trace("IPHProjectWindow::handlePopUpEvent(IMenuEvent&)", 2,
                 kProjectWindowMenusComponent);
  popUpCfg_.reset();
  auto *record = static_cast<IPHContainerObj *>(object);
  if (record == nullptr) {
    popUpCfg_ = std::make_unique<IPHProjPopUpCfg>(container_.get(), true, projectMenu_.get());
  } else if (record->isFolder()) {
    IphBeep(500, 200);
    return false;
  } else {
    popUpCfg_ = std::make_unique<IPHProjPopUpCfg>(container_.get(), false, nullptr);
    if (container_->isSelected(record)) {
      for (IContainerObject *selected : container_->selectedObjects()) {
        auto *file = static_cast<IPHContainerObj *>(selected);
        if (!file->isFolder())
          popUpCfg_->addFile(file->fullName(), *solution_);
      }
    } else {
      popUpCfg_->addFile(record->fullName(), *solution_);
    }
  }
  popUpCfg_->showMenu(at);
  return true;
}

bool IPHProjectWindow::setupSelectedMenu(ISubmenu &submenu) {
  IPHTrace trace("IPHProjectWindow::setupSelectedMenu(ISubmenu&)", 2, kProjectWindowMenusComponent);
  popUpCfg_.reset();
  popUpCfg_ = std::make_unique<IPHProjPopUpCfg>(this, false, nullptr);
  popUpCfg_->popup(false);
  unsigned long added = 0;
  for (IContainerObject *selected : container_->selectedObjects()) {
    auto *record = static_cast<IPHContainerObj *>(selected);
    if (record->isFolder())
      continue;
    popUpCfg_->addFile(record->fullName(), *solution_);
    ++added;
  }
  clearItems(submenu.handle());
  popUpCfg_->configureMenu(submenu);
  if (added == 0)
    for (unsigned long id : submenu.itemIds())
      if (id != 0)
        submenu.disableItem(id);
  return false;
}

void IPHProjectWindow::controlMenuItems() {
  IPHTrace trace("IPHProjectWindow::controlMenuItems()", 2, kProjectWindowMenusComponent);
  menuBar_->enableItem(20004, view_ != 1);
  menuBar_->enableItem(20005, view_ != 2);
  if (!isDrcppProject())
    menuBar_->enableItem(20061, view_ != 3);
  menuBar_->enableItem(20026, view_ != 2);
  menuBar_->enableItem(20028, view_ != 2);
}

void IPHProjectWindow::projectRenamed() {
  IPHTrace trace("IPHProjectWindow::projectRenamed()", 2, kProjectWindowMenusComponent);
  setTitle((resourceLib()->loadString(2) + " - " + project_->name()).data());
}

void IPHProjectWindow::fitButtonIds(size_t count) {
  if (nextButtonId_ + count > lastButtonId + 1)
    nextButtonId_ = firstButtonId;
}

void IPHProjectWindow::refreshToolbar() {
  IPHTrace trace("IPHProjectWindow::refreshToolbar()", 2, kProjectWindowMenusComponent);
  const bool infoLine = showInfoLine_ && showToolbar_;
  // The info line shows the long texts only while it is shown.
  flyOver_->setLongTextControl(infoLine ? infoLine_.get() : nullptr);
  addExtension(infoLine_.get(), belowClient, infoLine ? kInfoLineHeight : 0);
  infoLine_->show(infoLine);
  if (showToolbar_) {
    projectBar_->setButtonView(static_cast<unsigned>(toolbarStyle_));
    actionsBar_->setButtonView(static_cast<unsigned>(toolbarStyle_));
  }
  projectBar_->show(showToolbar_);
  filterBar_->show(showToolbar_);
  actionsBar_->show(showToolbar_);
  flyText_->show(false);
  // Short texts fly only where the tool bars are shown with hover help.
  const bool flying = showHoverHelp_ && showToolbar_;
  flyOver_->setFlyText(flying ? flyText_.get() : nullptr);
  const bool following = flying || infoLine;
  if (following && !flyOverOn_)
    flyOver_->handleEventsFor(this);
  else if (!following && flyOverOn_)
    flyOver_->stopHandlingEventsFor(this);
  flyOverOn_ = following;
}
