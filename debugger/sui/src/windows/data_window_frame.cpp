// The commands and submenus the data windows answer alike.
#include "windows/data_window_frame.hpp"

#include "services/session_services.hpp"
#include "windows/debugger_frame_window.hpp"

// Gives the data windows one shared answer to common commands, submenus and display options, with
// each window's own ids passed in as DataWindowIds. Commands go to the frame or to its session
// services, submenus are enabled or filled just before they show, and options are switched
// according to their check mark. The functions that take an id return false for one they don't
// know, so the caller can go on to its own handling.
bool handleDataWindowCommand(DebuggerFrameWindow &window, const DataWindowIds &ids,
                             unsigned long id) {
  SessionServices &control = window.frameServices();
  if (id == ids.exit)
    control.exitDebugger();
  else if (id == ids.helpIndex)
    window.showHelpIndex();
  else if (id == ids.generalHelp)
    window.showGeneralHelp();
  else if (id == ids.usingHelp)
    window.showUsingHelp();
  else if (id == ids.productInfo)
    control.openProductInformation(&window, 1);
  else if (id == ids.helpViewer)
    control.launchHelpViewer();
  else if (id == ids.halt)
    control.haltProgram();
  else if (id == ids.session)
    control.activateSessionWindow();
  else
    return false;
  return true;
}

bool showDataWindowSubmenu(DebuggerFrameWindow &window, const DataWindowIds &ids, IMenu &menu,
                           unsigned long submenuId) {
  if (submenuId == ids.fileMenu) {
    if (menu.hasItem(ids.exit))
      menu.enableItem(ids.exit, true);
    return true;
  }
  if (submenuId == ids.optionsMenu) {
    const bool enable = !window.frameServices().isRequestPending();
    // Both ends of the option range are included, and ids absent from this window's menu are
    // skipped. The whole range is disabled while a request is pending.
    for (unsigned long item = ids.firstOption; item <= ids.lastOption; ++item)
      if (menu.hasItem(item))
        menu.enableItem(item, enable);
    return true;
  }
  // Claimed without a change, so it is not offered to fillDynamicMenu().
  if (submenuId == ids.helpMenu)
    return true;
  return window.fillDynamicMenu(menu, submenuId) != 0;
}

bool isMenuItemChecked(const IMenu *menu, unsigned long item) {
  return menu != nullptr && menu->hasItem(item) && menu->isItemChecked(item);
}

void setMenuItemChecked(IMenu *menu, unsigned long item, bool on) {
  if (menu != nullptr && menu->hasItem(item))
    menu->checkItem(item, on);
}

// The menu's check mark is the present state, so it must not be flipped before this call; the mark
// is not changed here. A null menu or missing item counts as off, and the option is turned on.
bool toggleDataWindowOption(DebuggerFrameWindow &window, const DataWindowIds &ids, IMenu *menu,
                            unsigned long id, unsigned long toolBarStyle) {
  const bool on = isMenuItemChecked(menu, id);
  if (id == ids.toolBarItem) {
    if (on)
      window.hideToolBar(toolBarStyle, 1);
    else
      window.showToolBar(toolBarStyle);
  } else if (id == ids.flyOverItem) {
    if (on)
      window.turnFlyOverHelpOff(1);
    else
      window.turnFlyOverHelpOn();
  } else if (id == ids.infoAreaItem) {
    if (on)
      window.turnInfoAreaOff(1);
    else
      window.turnInfoAreaOn();
  } else {
    return false;
  }
  return true;
}
