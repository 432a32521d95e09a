/*
 * Shows help for the toolbar button under the pointer: the long text at once in a control or the
 * info area, the short one after a delay in a small window below the button. The frame reports
 * pointer changes to pointerOver, which notes the button and starts a timer on the frame's window.
 * The WM_TIMER comes back through dispatchHandlerEvent, which looks up, places and shows the short
 * text. The handler must be attached with handleEventsFor before any of this happens.
 */
#include "iflyover.hpp"

#include "control_paint.hpp"
#include "frame_paint.hpp"
#include "icontrol.hpp"
#include "iinfoarea.hpp"
#include "itoolbar.hpp"
#include "iwindow_procedure.hpp"

#include <windows.h>

IFlyText::IFlyText(unsigned long id, IFrameWindow *frame) {
  IASSERTPARM(frame != nullptr);
  attach(classlib::create_child(id, frame->handle(), 0, 0, 0, 0, true));
}

IFlyText::~IFlyText() {
  // As a child of the frame's window, this one may already have been destroyed along with it.
  if (IsWindow(handle_))
    DestroyWindow(handle_);
}

IFlyText &IFlyText::setText(const char *text) {
  SetWindowTextA(handle_, text ? text : "");
  InvalidateRect(handle_, nullptr, TRUE);
  return *this;
}

bool IFlyText::handleDefault(IEvent &event) {
  return classlib::frame::paint_event(handle_, event, [this](HDC dc) {
    const ISize extent = size();
    classlib::frame::paint_fly_text(dc, extent.width(), extent.height(), text());
  });
}

std::string IFlyText::text() const { return classlib::window_text(handle_); }

IFlyOverHelpHandler::IFlyOverHelpHandler(IFlyText *flyText, IInfoArea *infoArea)
    : flyText_(flyText), infoArea_(infoArea) {}

// Detaching here keeps the frame from calling a watcher that no longer exists.
IFlyOverHelpHandler::~IFlyOverHelpHandler() {
  if (frame_)
    stopHandlingEventsFor(frame_);
}

IFlyOverHelpHandler &IFlyOverHelpHandler::setInitialDelayTime(unsigned long milliseconds) {
  initialDelay_ = milliseconds;
  return *this;
}

IFlyOverHelpHandler &IFlyOverHelpHandler::setDelayTime(unsigned long milliseconds) {
  delay_ = milliseconds;
  return *this;
}

IFlyOverHelpHandler &IFlyOverHelpHandler::setFlyTextStringTableOffset(unsigned long offset) {
  flyOffset_ = offset;
  return *this;
}

IFlyOverHelpHandler &IFlyOverHelpHandler::setLongStringTableOffset(unsigned long offset) {
  longOffset_ = offset;
  return *this;
}

IFlyOverHelpHandler &IFlyOverHelpHandler::setResourceLibrary(const IDynamicLinkLibrary *resources) {
  resources_ = resources;
  return *this;
}

// Registers twice with the frame: as an event handler for the timer message and as a watcher for
// pointer changes. stopHandlingEventsFor has to undo both.
IFlyOverHelpHandler &IFlyOverHelpHandler::handleEventsFor(IFrameWindow *frame) {
  IASSERTPARM(frame != nullptr);
  frame_ = frame;
  IHandler::handleEventsFor(frame);
  frame->addPointerWatcher(this);
  return *this;
}

IFlyOverHelpHandler &IFlyOverHelpHandler::stopHandlingEventsFor(IFrameWindow *frame) {
  IASSERTPARM(frame != nullptr);
  if (IsWindow(frame->handle()))
    KillTimer(frame->handle(), timerId);
  frame->removePointerWatcher(this);
  IHandler::stopHandlingEventsFor(frame);
  if (frame == frame_)
    frame_ = nullptr;
  return *this;
}

IFlyOverHelpHandler &IFlyOverHelpHandler::setHelpText(unsigned long commandId, const char *flyText,
                                                      const char *longText) {
  texts_[commandId] = Texts{flyText ? flyText : "", longText ? longText : ""};
  return *this;
}

// A text set by setHelpText wins over the string table, even when it is empty. Otherwise the
// string's id is the command id plus the offset: command 100 with a fly offset of 1000 reads
// string 1100.
bool IFlyOverHelpHandler::textOf(unsigned long commandId, bool fly, std::string *text) const {
  if (auto own = texts_.find(commandId); own != texts_.end()) {
    *text = fly ? own->second.fly : own->second.longer;
    return true;
  }
  return classlib::resource_string(resources_, commandId + (fly ? flyOffset_ : longOffset_), text);
}

IFlyOverHelpHandler &IFlyOverHelpHandler::setFlyText(IFlyText *flyText) {
  // The old window is hidden now, because later pointer changes act on the new one alone.
  if (flyText_ && flyText_ != flyText)
    flyText_->hide();
  flyText_ = flyText;
  return *this;
}

IFlyOverHelpHandler &IFlyOverHelpHandler::setLongTextControl(IControl *control) {
  longText_ = control;
  return *this;
}

void IFlyOverHelpHandler::pointerOver(IWindow *window) {
  // Not following a frame: nothing to show.
  if (!frame_)
    return;
  // Drops a help text still waiting for the previous button, so that at most one is pending.
  KillTimer(frame_->handle(), timerId);
  pending_ = 0;
  pendingButton_ = nullptr;
  // From one button's shown text to the next: the shorter delay.
  const bool wasShowing = flyText_ && flyText_->isVisible();
  if (flyText_)
    flyText_->hide();
  auto *button = dynamic_cast<IToolBarButton *>(window);
  if (!button)
    return;
  pending_ = button->commandId();
  pendingButton_ = button;
  std::string text;
  // The info area serves when there is no long text control. With no text found, whatever was
  // shown before stays.
  if (longText_ && textOf(pending_, false, &text))
    longText_->setText(text.c_str());
  else if (infoArea_ && textOf(pending_, false, &text))
    infoArea_->setText(text.c_str());
  SetTimer(frame_->handle(), timerId, static_cast<UINT>(wasShowing ? delay_ : initialDelay_),
           nullptr);
}

void IFlyOverHelpHandler::placeFlyText(const std::string &text) {
  if (!pendingButton_ || !IsWindow(pendingButton_->handle()))
    return;
  // Below the button, as wide as its text.
  RECT button{};
  GetWindowRect(pendingButton_->handle(), &button);
  // Two pixels below the button. GetWindowRect gives screen coordinates, but the fly text is a
  // child of the frame and needs the frame's own. The width and height get 8 and 4 pixels beyond
  // the text itself, so a text 50 wide makes a window 58 wide.
  POINT at{button.left, button.bottom + 2};
  ScreenToClient(frame_->handle(), &at);
  const long width = classlib::paint::text_width(classlib::frame::menu_font(), text) + 8;
  const long height = classlib::paint::font_height(classlib::frame::menu_font()) + 4;
  flyText_->moveSizeTo(IRectangle(IPoint(at.x, at.y), IPoint(at.x + width, at.y + height)));
}

bool IFlyOverHelpHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() != WM_TIMER || event.parameter1() != timerId)
    return false;
  // A timer set by SetTimer repeats; ending it on the first tick shows the text just once.
  KillTimer(frame_->handle(), timerId);
  std::string text;
  // A pending_ of 0 means no command, so a button with command id 0 gets no fly text.
  if (flyText_ && pending_ && textOf(pending_, true, &text)) {
    flyText_->setText(text.c_str());
    placeFlyText(text);
    flyText_->show();
  }
  return true;
}
