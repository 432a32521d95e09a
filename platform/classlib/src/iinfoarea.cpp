/*
 * A text strip below a frame's client area that describes what the pointer or the menu selection
 * is on. The constructor creates the child window and registers it with the frame as extension,
 * pointer watcher and, through menuWatch_, event handler. Pointer moves and WM_MENUSELECT both end
 * in showTextFor, which loads the string numbered id plus offset_ or falls back to the inactive
 * text.
 */
#include "iinfoarea.hpp"

#include "frame_paint.hpp"
#include "iwindow_procedure.hpp"

#include <windows.h>

IInfoArea::IInfoArea(IFrameWindow *frame, const IDynamicLinkLibrary *resources, unsigned long id)
    : frame_(frame), resources_(resources), menuWatch_(*this) {
  IASSERTPARM(frame != nullptr);
  HWND area = classlib::create_child(id, frame->handle(), 0, 0, 0, 0);
  attach(area);
  frame_->addExtension(this, IFrameWindow::belowClient, height);
  frame_->addPointerWatcher(this);
  menuWatch_.handleEventsFor(frame_);
}

IInfoArea::~IInfoArea() {
  menuWatch_.stopHandlingEventsFor(frame_);
  frame_->removePointerWatcher(this);
  frame_->removeExtension(this);
  // The window may already be gone, as destroying a parent window destroys its children.
  if (IsWindow(handle_))
    DestroyWindow(handle_);
}

IInfoArea &IInfoArea::setStringTableOffset(unsigned long offset) {
  offset_ = offset;
  return *this;
}

IInfoArea &IInfoArea::setInactiveText(const char *text) {
  // Asked before inactive_ changes: a strip showing the old inactive text takes the new one, other
  // text stays.
  const bool showing = this->text() == inactive_;
  inactive_ = text ? text : "";
  if (showing)
    setText(inactive_.c_str());
  return *this;
}

IInfoArea &IInfoArea::setText(const char *text) {
  SetWindowTextA(handle_, text ? text : "");
  InvalidateRect(handle_, nullptr, TRUE);
  return *this;
}

bool IInfoArea::handleDefault(IEvent &event) {
  return classlib::frame::paint_event(handle_, event, [this](HDC dc) {
    const ISize extent = size();
    classlib::frame::paint_text_strip(dc, extent.width(), extent.height(), text());
  });
}

std::string IInfoArea::text() const { return classlib::window_text(handle_); }

IInfoArea &IInfoArea::showTextFor(unsigned long id) {
  std::string text;
  if (id == 0 || !classlib::resource_string(resources_, id + offset_, &text))
    text = inactive_;
  return setText(text.c_str());
}

void IInfoArea::pointerOver(IWindow *window) {
  if (window == this || !window) {
    setText(inactive_.c_str());
    return;
  }
  showTextFor(window->id());
}

bool IInfoArea::MenuWatch::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == WM_MENUSELECT)
    area_.showTextFor(event.parameter1() & 0xFFFF);
  else if (event.eventId() == WM_EXITMENULOOP)
    area_.setText(area_.inactive_.c_str());
  // False in both cases too, as this handler only listens in on the menu messages.
  return false;
}
