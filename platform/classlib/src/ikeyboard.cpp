/*
 * Decodes Windows key messages into an IKeyboardEvent, which holds either a character or a virtual
 * key, and offers it to characterKeyPress or virtualKeyPress accordingly.
 */
#include "ikeyboard.hpp"

#include <windows.h>

namespace {

bool key_message(unsigned long id) {
  return id == WM_KEYDOWN || id == WM_KEYUP || id == WM_SYSKEYDOWN || id == WM_SYSKEYUP ||
         id == WM_CHAR || id == WM_SYSCHAR;
}

} // namespace

IKeyboardEvent::IKeyboardEvent(const IEvent &event) : IEvent(event) {
  const unsigned long id = event.eventId();
  // In these flags bit 24 marks an extended key, bit 29 that Alt is down, bit 30 that the key was
  // down before and bit 31 that it is being released.
  const unsigned long flags = event.parameter2();
  shift_ = GetKeyState(VK_SHIFT) < 0;
  ctrl_ = GetKeyState(VK_CONTROL) < 0;
  alt_ = (flags & (1ul << 29)) != 0 || GetKeyState(VK_MENU) < 0;
  up_ = (flags & (1ul << 31)) != 0;
  // Bit 30 is set on a release as well, so without the up_ test each release would count as a
  // repeat.
  repeat_ = !up_ && (flags & (1ul << 30)) != 0;
  if (id == WM_CHAR || id == WM_SYSCHAR) {
    character_ = static_cast<char>(event.parameter1());
    return;
  }
  virtualKey_ = IVirtualKeys::fromCoreKey(static_cast<uint32_t>(event.parameter1()), shift_,
                                          (flags & (1ul << 24)) != 0);
}

bool IKeyboardHandler::dispatchHandlerEvent(IEvent &event) {
  if (!key_message(event.eventId()))
    return false;
  return offer<IKeyboardEvent>(event, [this](IKeyboardEvent &e) { return key(e); });
}

bool IKeyboardHandler::key(IKeyboardEvent &event) {
  if (event.isVirtual() && virtualKeyPress(event))
    return true;
  return event.isCharacter() && characterKeyPress(event);
}

bool IKeyboardHandler::virtualKeyPress(IKeyboardEvent &) { return false; }

bool IKeyboardHandler::characterKeyPress(IKeyboardEvent &) { return false; }
