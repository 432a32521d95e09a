// The handlers every monitor window attaches: commands, submenus and the
// Delete key go to the window's one body of them.
#pragma once

#include "monitors/monitor_window_base.hpp"

#include <ikeyboard.hpp>
#include <imenu.hpp>
#include <imenu_handler.hpp>

class MonitorWindowBase::CommandHandlers : public ICommandHandler,
                                           public IMenuHandler,
                                           public IKeyboardHandler {
public:
  explicit CommandHandlers(MonitorWindowBase &window) : window_(window) {}
  bool dispatchHandlerEvent(IEvent &event) override {
    return ICommandHandler::dispatchHandlerEvent(event) ||
           IMenuHandler::dispatchHandlerEvent(event) ||
           IKeyboardHandler::dispatchHandlerEvent(event);
  }

protected:
  bool command(ICommandEvent &event) override { return window_.handleCommand(event.commandId()); }
  bool menuShowing(IMenuEvent &event, ISubmenu &submenu) override {
    // Generated items are added into a submenu of the bar by its id.
    window_.handleMenuShow(window_.menuBar_ ? static_cast<IMenu &>(*window_.menuBar_) : submenu,
                           event.menuItemId());
    return false;
  }
  bool menuEnded(IMenuEvent &event) override {
    if (window_.menuBar_)
      window_.handleMenuEnd(*window_.menuBar_, event.menuItemId());
    return false;
  }
  bool virtualKeyPress(IKeyboardEvent &event) override { return window_.handleKey(event); }

private:
  MonitorWindowBase &window_;
};
