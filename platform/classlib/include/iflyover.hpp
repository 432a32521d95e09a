// IFlyText and IFlyOverHelpHandler: the short text shown below a tool bar
// button (resource string id + the fly-text offset) after the initial delay
// on the drivable clock (after the delay time when the pointer comes from a
// button whose text was shown), gone when the pointer leaves; the long text
// (id + the long-text offset) goes to the info area.
#pragma once

#include "iframe.hpp"
#include "ihandler.hpp"

#include <map>
#include <string>

class IDynamicLinkLibrary;
class IControl;
class IInfoArea;

class IFlyText : public IWindow {
public:
  IFlyText(unsigned long id, IFrameWindow *frame);
  ~IFlyText() override;
  IFlyText &setText(const char *text);
  std::string text() const;
  bool handleDefault(IEvent &event) override;
};

class IFlyOverHelpHandler : public IHandler, public IFrameWindow::PointerWatcher {
public:
  // The timer id the handler uses on its frame.
  static constexpr unsigned long timerId = 0x7F01;

  explicit IFlyOverHelpHandler(IFlyText *flyText = nullptr, IInfoArea *infoArea = nullptr);
  ~IFlyOverHelpHandler() override;

  IFlyOverHelpHandler &setInitialDelayTime(unsigned long milliseconds);
  IFlyOverHelpHandler &setDelayTime(unsigned long milliseconds);
  IFlyOverHelpHandler &setFlyTextStringTableOffset(unsigned long offset);
  IFlyOverHelpHandler &setLongStringTableOffset(unsigned long offset);
  unsigned long initialDelayTime() const { return initialDelay_; }
  unsigned long delayTime() const { return delay_; }
  unsigned long flyTextStringTableOffset() const { return flyOffset_; }
  unsigned long longStringTableOffset() const { return longOffset_; }
  IFlyOverHelpHandler &setResourceLibrary(const IDynamicLinkLibrary *resources);
  // Texts of the button with COMMANDID, taken before the resource strings.
  IFlyOverHelpHandler &setHelpText(unsigned long commandId, const char *flyText,
                                   const char *longText);
  // The window the fly text shows in (null: none).
  IFlyOverHelpHandler &setFlyText(IFlyText *flyText);
  IFlyText *flyText() const { return flyText_; }
  // A control that shows the long texts instead of the info area (null:
  // the info area, if any).
  IFlyOverHelpHandler &setLongTextControl(IControl *control);
  IControl *longTextControl() const { return longText_; }
  // Follows FRAME's pointer and timer.
  IFlyOverHelpHandler &handleEventsFor(IFrameWindow *frame);
  IFlyOverHelpHandler &stopHandlingEventsFor(IFrameWindow *frame);

  bool dispatchHandlerEvent(IEvent &event) override;
  void pointerOver(IWindow *window) override;

private:
  IFlyText *flyText_;
  IInfoArea *infoArea_;
  IControl *longText_ = nullptr;
  IFrameWindow *frame_ = nullptr;
  unsigned long initialDelay_ = 0;
  unsigned long delay_ = 0;
  unsigned long flyOffset_ = 0;
  unsigned long longOffset_ = 0;
  const IDynamicLinkLibrary *resources_ = nullptr;
  unsigned long pending_ = 0; // the button's id while its text is due
  IWindow *pendingButton_ = nullptr;
  // Puts the fly text with TEXT below the pending button.
  void placeFlyText(const std::string &text);
  struct Texts {
    std::string fly, longer;
  };
  std::map<unsigned long, Texts> texts_;
  // The text of the button with COMMANDID: its own, else resource OFFSET on.
  bool textOf(unsigned long commandId, bool fly, std::string *text) const;
};
