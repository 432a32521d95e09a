// Keyboard events and their handler. A key event is virtual when the key
// has a virtual-key number (ivkeys.hpp), a character event when it gives a
// character; key releases arrive too, flagged as up transitions, so a
// handler that acts once a press tests isUpTransition.
#pragma once

#include "ihandler.hpp"
#include "ivkeys.hpp"

class IKeyboardEvent : public IEvent {
public:
  using VirtualKey = IVirtualKeys::VirtualKey;
  explicit IKeyboardEvent(const IEvent &event);

  bool isVirtual() const { return virtualKey_ != IVirtualKeys::noKey; }
  VirtualKey virtualKey() const { return virtualKey_; }
  bool isCharacter() const { return character_ != 0; }
  char character() const { return character_; }
  // The key-state flag: the event reports the key's release.
  bool isUpTransition() const { return up_; }
  bool isRepeat() const { return repeat_; }
  bool isShiftDown() const { return shift_; }
  bool isCtrlDown() const { return ctrl_; }
  bool isAltDown() const { return alt_; }
  // Bits 16 to 23 of the key message's flags (0 from the core's input).
  unsigned long scanCode() const { return (parameter2() >> 16) & 0xFF; }

private:
  VirtualKey virtualKey_ = IVirtualKeys::noKey;
  char character_ = 0;
  bool up_ = false, repeat_ = false, shift_ = false, ctrl_ = false, alt_ = false;
};

class IKeyboardHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  // Every key event; the default offers it to the two below.
  virtual bool key(IKeyboardEvent &event);
  virtual bool virtualKeyPress(IKeyboardEvent &event);
  virtual bool characterKeyPress(IKeyboardEvent &event);
};
