#include "itoolbar.hpp"

#include "idll.hpp"
#include "iwindow_procedure.hpp"

#include <win32/gdi.h>
#include <windows.h>

namespace {

constexpr long gap = 2;

HWND make_child(HWND parent, unsigned long id) {
  return classlib::create_child(id, parent, 0, 0, 0, 0);
}

} // namespace

IToolBar::IToolBar(unsigned long id, IFrameWindow *frame) : frame_(frame) {
  IASSERTPARM(frame != nullptr);
  attach(make_child(frame->handle(), id));
  frame_->addExtension(this, IFrameWindow::aboveClient, height);
}

IToolBar::~IToolBar() {
  buttons_.clear();
  frame_->removeExtension(this);
  if (IsWindow(handle_))
    DestroyWindow(handle_);
}

namespace {

void placeButton(IToolBarButton &button, std::size_t index) {
  const long x = gap + static_cast<long>(index) * (IToolBar::buttonSize + gap);
  button.moveSizeTo(
      IRectangle(IPoint(x, gap), IPoint(x + IToolBar::buttonSize, gap + IToolBar::buttonSize)));
}

} // namespace

IToolBar &IToolBar::addAsLast(IToolBarButton *button) {
  IASSERTPARM(button != nullptr);
  buttons_.emplace_back(button);
  placeButton(*button, buttons_.size() - 1);
  return *this;
}

IToolBar &IToolBar::layOutButtons() {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    placeButton(*buttons_[i], i);
  return *this;
}

std::vector<IToolBarButton *> IToolBar::buttons() const {
  std::vector<IToolBarButton *> list;
  for (const auto &button : buttons_)
    list.push_back(button.get());
  return list;
}

IToolBarButton *IToolBar::buttonWithId(unsigned long commandId) const {
  for (const auto &button : buttons_)
    if (button->commandId() == commandId)
      return button.get();
  return nullptr;
}

IToolBarButton::IToolBarButton(unsigned long commandId, IToolBar *toolBar, unsigned long bitmapId)
    : toolBar_(toolBar), commandId_(commandId), bitmapId_(bitmapId) {
  IASSERTPARM(toolBar != nullptr);
  attach(make_child(toolBar->handle(), commandId));
}

IToolBarButton::~IToolBarButton() {
  if (bitmap_)
    DeleteObject(bitmap_);
  if (IsWindow(handle_))
    DestroyWindow(handle_);
}

bool IToolBarButton::setBitmap(unsigned long bitmapId, const IDynamicLinkLibrary &library) {
  HBITMAP loaded = LoadBitmapA(library.handle(), MAKEINTRESOURCEA(bitmapId));
  if (!loaded)
    return false;
  if (bitmap_)
    DeleteObject(bitmap_);
  bitmap_ = loaded;
  bitmapId_ = bitmapId;
  InvalidateRect(handle_, nullptr, TRUE);
  return true;
}

IToolBarButton &IToolBarButton::setText(const char *text) {
  SetWindowTextA(handle_, text ? text : "");
  return *this;
}

std::string IToolBarButton::text() const { return classlib::window_text(handle_); }

IToolBarButton &IToolBarButton::setFont(const IFont &font) {
  font_ = font;
  InvalidateRect(handle_, nullptr, TRUE);
  return *this;
}

bool IToolBarButton::handleDefault(IEvent &event) {
  // A disabled button gets no input from the core, so it gives no command.
  switch (event.eventId()) {
  case WM_LBUTTONDOWN:
    pressed_ = true;
    return true;
  case WM_LBUTTONUP:
    if (pressed_)
      PostMessageA(toolBar_->frame()->handle(), WM_COMMAND, commandId_, 0);
    pressed_ = false;
    return true;
  default:
    return false;
  }
}
