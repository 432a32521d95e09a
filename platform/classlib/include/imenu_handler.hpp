// Menu and command events: a submenu about to show and its end, pointing at
// an item, and commands (menu items, buttons, accelerators).
#pragma once

#include "ihandler.hpp"
#include "imenu.hpp"

class IMenuEvent : public IEvent {
public:
  IMenuEvent(const IEvent &event, unsigned long menuItemId)
      : IEvent(event), menuItemId_(menuItemId) {}
  // The submenu's id (showing, ended) or the item's (selected).
  unsigned long menuItemId() const { return menuItemId_; }

private:
  unsigned long menuItemId_;
};

class IMenuHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  virtual bool menuShowing(IMenuEvent &event, ISubmenu &submenu);
  virtual bool menuEnded(IMenuEvent &event);
  virtual bool menuSelected(IMenuEvent &event);
};

class ICommandEvent : public IEvent {
public:
  explicit ICommandEvent(const IEvent &event) : IEvent(event) {}
  unsigned long commandId() const { return parameter1() & 0xFFFF; }
};

class ICommandHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  virtual bool command(ICommandEvent &event) = 0;
};
