// ISystemMenu: the system menu of a frame window; a disabled item refuses
// its command (a disabled Close refuses the close request).
#pragma once

class IFrameWindow;

class ISystemMenu {
public:
  enum ItemId : unsigned long {
    idSize = 0xF000,
    idMove = 0xF010,
    idMinimize = 0xF020,
    idMaximize = 0xF030,
    idClose = 0xF060,
    idRestore = 0xF120
  };
  explicit ISystemMenu(IFrameWindow *frame) : frame_(frame) {}
  ISystemMenu &disableItem(unsigned long id);
  ISystemMenu &enableItem(unsigned long id, bool enable = true);
  bool isItemEnabled(unsigned long id) const;

private:
  IFrameWindow *frame_;
};
