// What the data windows' frames (stack, storage) share: the handler that
// hands the frame's close, command and menu events to the window, the
// commands they answer alike and the opening of their submenus.
#pragma once

#include <iframe_handler.hpp>
#include <imenu.hpp>
#include <imenu_handler.hpp>

class DebuggerFrameWindow;

// The ids one data window kind gives its shared items.
struct DataWindowIds {
  unsigned long fileMenu, exit;
  unsigned long optionsMenu, firstOption, lastOption;
  unsigned long helpMenu, helpIndex, generalHelp, usingHelp, productInfo, helpViewer;
  unsigned long halt, session;
  unsigned long toolBarItem, flyOverItem, infoAreaItem;
};

// Check items of MENU (none: never checked).
bool isMenuItemChecked(const IMenu *menu, unsigned long item);
void setMenuItemChecked(IMenu *menu, unsigned long item, bool on);
// The tool-bar, fly-over and info-area items of MENU turn their part on or
// off. True when ID is one of them.
bool toggleDataWindowOption(DebuggerFrameWindow &window, const DataWindowIds &ids, IMenu *menu,
                            unsigned long id, unsigned long toolBarStyle);

// Exit, help, product information, halt and the session window: answered
// even while a request is outstanding. True when ID is one of them.
bool handleDataWindowCommand(DebuggerFrameWindow &window, const DataWindowIds &ids,
                             unsigned long id);
// The file submenu enables exit; the options submenu is disabled while a
// request is outstanding; the help submenu stays; others are the frame's
// dynamic menus.
bool showDataWindowSubmenu(DebuggerFrameWindow &window, const DataWindowIds &ids, IMenu &menu,
                           unsigned long submenuId);

// WINDOW offers handleClose, handleCommand, handleMenuShow, handleMenuEnd
// and menuBar.
template <typename Window> class DataWindowHandlers : public IFrameHandler, public IMenuHandler {
public:
  explicit DataWindowHandlers(Window &window) : window_(window) {}
  bool dispatchHandlerEvent(IEvent &event) override {
    return IFrameHandler::dispatchHandlerEvent(event) || IMenuHandler::dispatchHandlerEvent(event);
  }

protected:
  bool closed(IFrameEvent &) override { return window_.handleClose(); }
  bool frameCommand(ICommandEvent &event) override {
    return window_.handleCommand(event.commandId());
  }
  bool menuShowing(IMenuEvent &event, ISubmenu &) override {
    return window_.menuBar() != nullptr &&
           window_.handleMenuShow(*window_.menuBar(), event.menuItemId());
  }
  bool menuEnded(IMenuEvent &event) override {
    return window_.menuBar() != nullptr &&
           window_.handleMenuEnd(*window_.menuBar(), event.menuItemId());
  }

private:
  Window &window_;
};
