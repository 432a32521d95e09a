#include "itoolbar.hpp"

#include "control_paint.hpp"
#include "frame_paint.hpp"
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
  InvalidateRect(handle_, nullptr, TRUE);
  return *this;
}

std::string IToolBarButton::text() const { return classlib::window_text(handle_); }

IToolBarButton &IToolBarButton::setFont(const IFont &font) {
  font_ = font;
  InvalidateRect(handle_, nullptr, TRUE);
  return *this;
}

bool IToolBar::handleDefault(IEvent &event) {
  return classlib::frame::paint_event(handle_, event, [this](HDC dc) {
    const ISize extent = size();
    using namespace classlib::paint;
    fill(dc, at_origin(extent), system_colour(COLOR_BTNFACE));
    fill(dc, IRectangle(IPoint(0, extent.height() - 1), IPoint(extent.width(), extent.height())),
         system_colour(COLOR_BTNSHADOW));
  });
}

bool IToolBarButton::handleDefault(IEvent &event) {
  // A disabled button gets no input from the core, so it gives no command.
  switch (event.eventId()) {
  case WM_PAINT:
    return classlib::frame::paint_event(handle_, event, [this](HDC dc) {
      const ISize extent = size();
      classlib::frame::paint_button(dc, extent.width(), extent.height(), bitmap_, text(),
                                    IsWindowEnabled(handle_) != FALSE, pressed_);
    });
  case WM_ENABLE:
    InvalidateRect(handle_, nullptr, TRUE);
    return false;
  case WM_LBUTTONDOWN:
    pressed_ = true;
    SetCapture(handle_);
    InvalidateRect(handle_, nullptr, TRUE);
    return true;
  case WM_LBUTTONUP: {
    // The command goes when the button is let go over it.
    const long x = static_cast<short>(event.parameter2() & 0xFFFF);
    const long y = static_cast<short>((event.parameter2() >> 16) & 0xFFFF);
    const ISize extent = size();
    const bool inside = x >= 0 && y >= 0 && x < extent.width() && y < extent.height();
    if (pressed_ && inside)
      PostMessageA(toolBar_->frame()->handle(), WM_COMMAND, commandId_, 0);
    if (pressed_)
      ReleaseCapture();
    pressed_ = false;
    InvalidateRect(handle_, nullptr, TRUE);
    return true;
  }
  default:
    return false;
  }
}
