// IInfoArea: a line along the bottom of a frame's client area. Pointing at a
// menu item or a control with id N shows resource string N + the string
// table offset; pointing at nothing shows the inactive text.
#pragma once

#include "iframe.hpp"
#include "ihandler.hpp"

#include <string>

class IDynamicLinkLibrary;

class IInfoArea : public IWindow, public IFrameWindow::PointerWatcher {
public:
  static constexpr long height = 20;

  IInfoArea(IFrameWindow *frame, const IDynamicLinkLibrary *resources = nullptr,
            unsigned long id = 0);
  ~IInfoArea() override;

  IInfoArea &setStringTableOffset(unsigned long offset);
  unsigned long stringTableOffset() const { return offset_; }
  IInfoArea &setInactiveText(const char *text);
  std::string inactiveText() const { return inactive_; }
  IInfoArea &setText(const char *text);
  std::string text() const;

  // The text for the menu item or control ID (the inactive text when the
  // resource library has no such string).
  IInfoArea &showTextFor(unsigned long id);
  void pointerOver(IWindow *window) override;
  bool handleDefault(IEvent &event) override;

private:
  // The frame's menu selections.
  class MenuWatch : public IHandler {
  public:
    explicit MenuWatch(IInfoArea &area) : area_(area) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    IInfoArea &area_;
  };

  IFrameWindow *frame_;
  const IDynamicLinkLibrary *resources_;
  unsigned long offset_ = 0;
  std::string inactive_;
  MenuWatch menuWatch_;
};
