/*
 * Draws a strip of buttons above a frame's client area and turns clicks on them into WM_COMMAND
 * messages for that frame. The bar holds its buttons, places them in a row and asks the frame for
 * a new strip height when the tallest one changes. Each button works out its own size from its
 * view, bitmap, text and font, paints itself and follows the mouse. viewSize and paint use the
 * same margins and have to agree. Most setters on a button only repaint it; layOutButtons is what
 * gives it a new place and size.
 */
#include "itoolbar.hpp"

#include "control_paint.hpp"
#include "idll.hpp"
#include "iwindow_procedure.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>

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
  // The buttons go first, while the strip that holds their windows still exists; destroying the
  // strip destroys its child windows as well.
  buttons_.clear();
  frame_->removeExtension(this);
  // The window may already have gone together with its parent.
  if (IsWindow(handle_))
    DestroyWindow(handle_);
}

namespace {

// Room around a button's text.
constexpr long textMargin = 4;
// The bitmap's edge when a button has none.
constexpr long noBitmap = 16;

} // namespace

// The bar keeps the button from here on and deletes it with the others, so the caller must not
// delete it.
IToolBar &IToolBar::addAsLast(IToolBarButton *button) {
  IASSERTPARM(button != nullptr);
  buttons_.emplace_back(button);
  return layOutButtons();
}

IToolBar &IToolBar::layOutButtons() {
  // The first pass finds the common height, the second places the buttons. Widths 24 and 40 start
  // at x = 2 and x = 28, with one gap before each.
  long x = gap, highest = buttonSize;
  for (const auto &button : buttons_)
    highest = std::max(highest, button->viewSize().height());
  for (const auto &button : buttons_) {
    const long width = button->viewSize().width();
    button->moveSizeTo(IRectangle(IPoint(x, gap), IPoint(x + width, gap + highest)));
    InvalidateRect(button->handle(), nullptr, TRUE);
    x += width + gap;
  }
  // The strip is laid out again only when its height changes.
  if (highest + 2 * gap != strip_) {
    // One gap above the buttons and one below: a height of 24 makes a strip of 28.
    strip_ = highest + 2 * gap;
    frame_->setExtensionSize(this, strip_);
  }
  InvalidateRect(handle_, nullptr, TRUE);
  return *this;
}

bool IToolBar::handleDefault(IEvent &event) {
  if (event.eventId() != WM_PAINT)
    return false;
  PAINTSTRUCT paint{};
  // BeginPaint marks the window as painted; without it Windows would go on sending WM_PAINT.
  if (BeginPaint(handle_, &paint)) {
    using namespace classlib::paint;
    fill(paint.hdc, at_origin(size_), system_colour(COLOR_BTNFACE));
    fill(paint.hdc,
         IRectangle(IPoint(0, size_.height() - 1), IPoint(size_.width(), size_.height())),
         system_colour(COLOR_BTNSHADOW));
    EndPaint(handle_, &paint);
  }
  return true;
}

IToolBar &IToolBar::setButtonView(unsigned view) {
  for (const auto &button : buttons_)
    button->setView(static_cast<IToolBarButton::View>(view));
  // The view decides the size of each button, so the row is placed anew.
  return layOutButtons();
}

// The list holds plain pointers to buttons the bar still owns; they last only as long as the
// buttons do.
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

// Only notes bitmapId. The picture itself comes from setBitmap, and until then the noBitmap size
// stands in for it.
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
  // Loaded before the old picture is deleted, so a failed load leaves the button as it was.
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

IToolBarButton &IToolBarButton::setView(View view) {
  view_ = view;
  InvalidateRect(handle_, nullptr, TRUE);
  return *this;
}

ISize IToolBarButton::viewSize() const {
  using namespace classlib::paint;
  BITMAP picture{};
  // Without a usable picture both edges count as 16, so the room for it stays.
  if (!bitmap_ || !GetObjectA(bitmap_, sizeof picture, &picture))
    picture.bmWidth = picture.bmHeight = noBitmap;
  const std::string label = text();
  const long textWidth = text_width(font_, label) + 2 * textMargin;
  const long textHeight = font_height(font_) + 2;
  switch (view_) {
  case textView:
    return ISize(std::max(IToolBar::buttonSize, textWidth),
                 std::max(IToolBar::buttonSize, textHeight + 2 * gap));
  case bitmapAndTextView:
    // The height adds up what paint() sets below one another: margin, picture, gap, text, gap. A
    // change in one needs the same change in the other.
    return ISize(std::max({IToolBar::buttonSize, textWidth, picture.bmWidth + 2 * textMargin}),
                 textMargin + picture.bmHeight + gap + textHeight + gap);
  default:
    return ISize(std::max(IToolBar::buttonSize, picture.bmWidth + 2 * textMargin),
                 std::max(IToolBar::buttonSize, picture.bmHeight + 2 * textMargin));
  }
}

std::vector<std::string> IToolBarButton::dumpItems() const {
  const std::string bitmap = "bitmap " + std::to_string(bitmapId_);
  switch (view_) {
  case textView:
    return {"text"};
  case bitmapAndTextView:
    return {bitmap + " above text"};
  default:
    return {bitmap};
  }
}

void IToolBarButton::paint(HDC dc) {
  using namespace classlib::paint;
  const IRectangle all = at_origin(size_);
  const long w = size_.width(), h = size_.height();
  fill(dc, all, system_colour(COLOR_BTNFACE));
  // Raised, or sunk while pressed.
  const uint32_t light = system_colour(pressed_ ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  const uint32_t dark = system_colour(pressed_ ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
  fill(dc, IRectangle(IPoint(0, 0), IPoint(w, 1)), light);
  fill(dc, IRectangle(IPoint(0, 0), IPoint(1, h)), light);
  fill(dc, IRectangle(IPoint(0, h - 1), IPoint(w, h)), dark);
  // The dark edges are drawn after the light ones and so take the two corners they share.
  fill(dc, IRectangle(IPoint(w - 1, 0), IPoint(w, h)), dark);
  BITMAP picture{};
  const bool drawn = bitmap_ && GetObjectA(bitmap_, sizeof picture, &picture);
  const bool enabled = IsWindowEnabled(handle_) != FALSE;
  const uint32_t ink = system_colour(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  const std::string label = text();
  // A pressed button's contents move down and right by one.
  const long shift = pressed_ ? 1 : 0;
  switch (view_) {
  case textView:
    draw_text(dc, IRectangle(IPoint(shift, shift), IPoint(w + shift, h + shift)), label, font_, ink,
              DT_CENTER | DT_VCENTER);
    break;
  case bitmapAndTextView: {
    // Without a picture its room is still kept, so the text starts at 4 + 16 + 2 = 22 and lines up
    // with other buttons whose picture is 16 high.
    const long bitmapHeight = drawn ? picture.bmHeight : noBitmap;
    if (drawn)
      drawBitmap(dc, (w - picture.bmWidth) / 2 + shift, textMargin + shift, enabled);
    const long top = textMargin + bitmapHeight + gap + shift;
    draw_text(dc, IRectangle(IPoint(shift, top), IPoint(w + shift, h - gap + shift)), label, font_,
              ink, DT_CENTER | DT_VCENTER);
    break;
  }
  default:
    if (drawn)
      drawBitmap(dc, (w - picture.bmWidth) / 2 + shift, (h - picture.bmHeight) / 2 + shift,
                 enabled);
    break;
  }
}

void IToolBarButton::drawBitmap(HDC dc, long x, long y, bool enabled) const {
  using namespace classlib::paint;
  OrxDrawBitmap(dc, static_cast<int>(x), static_cast<int>(y), bitmap_);
  if (enabled)
    return;
  // Every other pixel of the picture in the face colour: drawn grey.
  BITMAP picture{};
  GetObjectA(bitmap_, sizeof picture, &picture);
  const long w = size_.width(), h = size_.height();
  const uint32_t face = system_colour(COLOR_BTNFACE);
  // The bounds keep the dots off the one-pixel border. Each row starts one pixel further or nearer
  // than the last, which gives a chequered pattern: with x = 4, row 4 starts at 4 and row 5 at 5.
  for (long py = std::max(1L, y); py < std::min(h - 1, y + picture.bmHeight); ++py)
    for (long px = std::max(1L, x) + ((py + x) & 1); px < std::min(w - 1, x + picture.bmWidth);
         px += 2)
      fill(dc, IRectangle(IPoint(px, py), IPoint(px + 1, py + 1)), face);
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
  case WM_PAINT: {
    PAINTSTRUCT paintStruct{};
    if (BeginPaint(handle_, &paintStruct)) {
      paint(paintStruct.hdc);
      EndPaint(handle_, &paintStruct);
    }
    return true;
  }
  case WM_ENABLE:
    InvalidateRect(handle_, nullptr, TRUE);
    // Answers false, so that the default handling of the message still runs.
    return false;
  case WM_LBUTTONDOWN:
    pressed_ = true;
    // With the capture the button hears of the release even when the pointer has left it.
    SetCapture(handle_);
    InvalidateRect(handle_, nullptr, TRUE);
    return true;
  case WM_LBUTTONUP: {
    // The command goes when the button is let go over it.
    const long x = static_cast<short>(event.parameter2() & 0xFFFF);
    // The cast to short keeps the sign: a release just above the button arrives as 0xFFFF and has
    // to read as -1.
    const long y = static_cast<short>((event.parameter2() >> 16) & 0xFFFF);
    const ISize extent = size();
    const bool inside = x >= 0 && y >= 0 && x < extent.width() && y < extent.height();
    // Posted, not sent, so the frame handles the command after this method has returned.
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
