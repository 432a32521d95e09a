#include "icontrol.hpp"
#include "idll.hpp"

#include "control_paint.hpp"
#include "iapp.hpp"
#include "icanvas.hpp"
#include "ierrinfo.hpp"
#include "iframe.hpp"
#include "iwindow_procedure.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>
#include <cctype>

namespace {

HWND make_control(unsigned long id, IWindow *parent, const IRectangle &r,
                  const char *windowClass = nullptr) {
  IASSERTPARM(parent != nullptr && parent->handle() != nullptr);
  return classlib::create_child(id, parent->handle(), r.minPoint().x(), r.minPoint().y(),
                                r.size().width(), r.size().height(), false, windowClass);
}

// The class-library windows below WINDOW, depth first in child order.
void descendants(IWindow *window, std::vector<IWindow *> &list) {
  for (IWindow *child : window->children()) {
    list.push_back(child);
    descendants(child, list);
  }
}

bool pressed_key(const IEvent &event, WPARAM key) {
  return event.eventId() == WM_KEYDOWN && event.parameter1() == key;
}

// The letter or digit of Alt with it; 0 for another key.
char alt_letter(const IEvent &event) {
  const unsigned long key = event.parameter1();
  const bool alt = (event.parameter2() & (1UL << 29)) != 0;
  if (event.eventId() != WM_SYSKEYDOWN || !alt)
    return 0;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    return static_cast<char>(key);
  return 0;
}

// The mnemonic of TEXT ("&x"), upper case; 0 without one.
char mnemonic_of(const std::string &text) {
  size_t at;
  const std::string plain = classlib::paint::plain_text(text, &at);
  return at == std::string::npos
             ? 0
             : static_cast<char>(std::toupper(static_cast<unsigned char>(plain[at])));
}

bool usable(const IControl &control) { return control.isEnabled() && control.isVisible(); }

// The focus given by a key (Tab, a label's mnemonic): an entry field gets it
// with all its text selected, so that typing replaces it.
void focus_by_key(IControl &control) {
  control.setFocus();
  if (auto *field = dynamic_cast<IEntryField *>(&control))
    field->selectAll();
}

// The control of TOP whose mnemonic is LETTER: a label or group box gives
// the focus to the next tab stop after it, a button, check box or radio
// button is pressed as by the space key. Answers whether one was found.
bool press_mnemonic(IWindow &top, char letter) {
  std::vector<IWindow *> all;
  descendants(&top, all);
  for (size_t i = 0; i < all.size(); ++i) {
    auto *control = dynamic_cast<IControl *>(all[i]);
    if (!control || !usable(*control) || mnemonic_of(control->text()) != letter)
      continue;
    if (dynamic_cast<IStaticText *>(control) || dynamic_cast<IGroupBox *>(control)) {
      for (size_t j = i + 1; j < all.size(); ++j) {
        auto *next = dynamic_cast<IControl *>(all[j]);
        if (next && next->isTabStop() && usable(*next)) {
          focus_by_key(*next);
          return true;
        }
      }
      continue;
    }
    if (dynamic_cast<IPushButton *>(control) || dynamic_cast<ICheckBox *>(control) ||
        dynamic_cast<IRadioButton *>(control)) {
      control->setFocus();
      SendMessageA(control->handle(), WM_KEYDOWN, VK_SPACE, 0);
      return true;
    }
  }
  return false;
}

} // namespace

IControl::IControl(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
                   unsigned long style)
    : IControl(id, parent, owner, rectangle, style, nullptr) {}

IControl::IControl(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
                   unsigned long style, const char *windowClass)
    : style_(style) {
  ownerHandle_ = owner != nullptr ? owner->handle() : nullptr;
  attach(make_control(id, parent, rectangle, windowClass));
  origin_ = rectangle.minPoint();
  size_ = rectangle.size();
  refresh();
}

const char *IControl::doubleClickClass() { return classlib::double_click_child_class(); }

IControl::IControl(Adopt adopted, unsigned long style) : style_(style) {
  attach(adopted.handle);
  RECT r{};
  if (classlib::rect_in_parent(adopted.handle, r)) {
    origin_ = IPoint(r.left, r.top);
    size_ = ISize(r.right - r.left, r.bottom - r.top);
  }
  refresh();
}

IControl::~IControl() {
  if (IsWindow(handle_))
    DestroyWindow(handle_);
}

IControl &IControl::setText(const char *text) {
  SetWindowTextA(handle_, text ? text : "");
  refresh();
  return *this;
}

std::string IControl::text() const { return classlib::window_text(handle_); }

IControl &IControl::setForegroundColor(const IColor &color) {
  foreground_ = color;
  refresh();
  sendEvent(presentationChangedEvent, foregroundColorFlag);
  return *this;
}

IControl &IControl::setBackgroundColor(const IColor &color) {
  background_ = color;
  backgroundSet_ = true;
  refresh();
  sendEvent(presentationChangedEvent, backgroundColorFlag);
  return *this;
}

IControl &IControl::setFont(const IFont &font) {
  font_ = font;
  refresh();
  sendEvent(presentationChangedEvent, fontFlag);
  return *this;
}

void IControl::refresh() {
  if (handle_)
    InvalidateRect(handle_, nullptr, TRUE);
}

IRectangle IControl::paintRect() const {
  return painting_.value_or(classlib::paint::at_origin(size_));
}

void IControl::paintWindow(HDC dc) {
  using namespace classlib::paint;
  const IRectangle all = at_origin(size_);
  fill(dc, all, backgroundColor().asRGBLong());
  draw_text(dc, all, text(), font(), foregroundColor().asRGBLong(), DT_LEFT | DT_VCENTER);
}

IFrameWindow *IControl::frame() const {
  // The nearest frame: a dialog made as the child of another frame takes the
  // commands, Enter and Tab of its own controls.
  HWND at = handle_;
  while (at && (GetWindowLongA(at, GWL_STYLE) & WS_CHILD) && GetParent(at)) {
    at = GetParent(at);
    if (auto *found = dynamic_cast<IFrameWindow *>(windowWithHandle(at)))
      return found;
  }
  return nullptr;
}

void IControl::postCommand() const {
  if (IFrameWindow *top = frame())
    PostMessageA(top->handle(), WM_COMMAND, id(), 0);
}

namespace {

// Whether CONTROL takes the focus: no label or group box.
bool focusable(IControl &control) {
  return !dynamic_cast<IStaticText *>(&control) && !dynamic_cast<IGroupBox *>(&control);
}

// The controls Tab goes to, in order, among ALL (the frame's windows): each
// usable tab stop; and of a group (a control with the group style and the
// ones after it) whose tab stops are all disabled or hidden, its first
// usable control, as a group's other buttons are reached when its first is
// off. The list holds ALSO too (the control the focus is on), which may be
// none of them.
std::vector<IControl *> tab_targets(const std::vector<IWindow *> &all, IControl *also) {
  std::vector<IControl *> targets;
  std::vector<IControl *> group;
  auto close_group = [&] {
    bool hasStop = false, usableStop = false;
    for (IControl *c : group)
      if (c->isTabStop()) {
        hasStop = true;
        usableStop = usableStop || usable(*c);
      }
    IControl *stand_in = nullptr;
    if (hasStop && !usableStop)
      for (IControl *c : group)
        if (usable(*c) && focusable(*c)) {
          stand_in = c;
          break;
        }
    for (IControl *c : group)
      if (usable(*c) && ((c->isTabStop()) || c == stand_in || c == also))
        targets.push_back(c);
    group.clear();
  };
  for (IWindow *window : all) {
    auto *control = dynamic_cast<IControl *>(window);
    if (!control)
      continue;
    if (control->isGroup())
      close_group();
    group.push_back(control);
  }
  close_group();
  return targets;
}

} // namespace

void IControl::moveFocus(bool backwards) {
  IFrameWindow *top = frame();
  if (!top)
    return;
  std::vector<IWindow *> all;
  descendants(top, all);
  const std::vector<IControl *> stops = tab_targets(all, this);
  auto at = std::find(stops.begin(), stops.end(), this);
  if (stops.size() < 2 || at == stops.end())
    return;
  const size_t index = static_cast<size_t>(at - stops.begin());
  const size_t next =
      backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
  focus_by_key(*stops[next]);
}

namespace {

// Clicks the enabled, visible default push button of TOP.
void press_default(IFrameWindow *top) {
  std::vector<IWindow *> all;
  descendants(top, all);
  for (IWindow *window : all) {
    auto *button = dynamic_cast<IPushButton *>(window);
    if (button && button->isDefault() && button->isEnabled() && button->isVisible()) {
      button->click();
      return;
    }
  }
}

} // namespace

void IControl::pressDefault() {
  if (IFrameWindow *top = frame())
    press_default(top);
}

IControl *IControl::firstTabStop(IWindow &top) {
  std::vector<IWindow *> all;
  descendants(&top, all);
  for (IWindow *window : all) {
    auto *control = dynamic_cast<IControl *>(window);
    if (control && control->isTabStop() && usable(*control))
      return control;
  }
  return nullptr;
}

bool IControl::handleFrameKey(IFrameWindow &frame, IEvent &event) {
  if (const char letter = alt_letter(event))
    return press_mnemonic(frame, letter);
  if (pressed_key(event, VK_TAB)) {
    const bool backwards = GetKeyState(VK_SHIFT) < 0;
    std::vector<IWindow *> all;
    descendants(&frame, all);
    const std::vector<IControl *> stops = tab_targets(all, nullptr);
    if (!stops.empty())
      focus_by_key(backwards ? *stops.back() : *stops.front());
    return true;
  }
  if (pressed_key(event, VK_RETURN)) {
    press_default(&frame);
    return true;
  }
  if (pressed_key(event, VK_ESCAPE)) {
    PostMessageA(frame.handle(), WM_CLOSE, 0, 0);
    return true;
  }
  return false;
}

bool IControl::handleDefault(IEvent &event) {
  if (event.eventId() == WM_PAINT) {
    PAINTSTRUCT paint{};
    if (BeginPaint(handle_, &paint)) {
      painting_ = IRectangle(IPoint(paint.rcPaint.left, paint.rcPaint.top),
                             IPoint(paint.rcPaint.right, paint.rcPaint.bottom));
      paintWindow(paint.hdc);
      painting_.reset();
      EndPaint(handle_, &paint);
    }
    return true;
  }
  if (const char letter = alt_letter(event)) {
    IFrameWindow *top = frame();
    if (top && press_mnemonic(*top, letter))
      return true;
  }
  // The disabled state shows in the drawing (the window procedure repaints on focus changes).
  if (event.eventId() == WM_ENABLE)
    refresh();
  if (pressed_key(event, VK_TAB)) {
    moveFocus(GetKeyState(VK_SHIFT) < 0);
    return true;
  }
  if (pressed_key(event, VK_RETURN)) {
    pressDefault();
    return true;
  }
  // Escape in a dialog is its close request: the frame's cancel. In another
  // frame the frame's own handlers hear it, as keys a control leaves go on to
  // its owner: a window's Esc cancels from whatever control.
  if (pressed_key(event, VK_ESCAPE)) {
    IFrameWindow *top = frame();
    if (top && top->isDialog()) {
      PostMessageA(top->handle(), WM_CLOSE, 0, 0);
      return true;
    }
    if (top && static_cast<IWindow *>(top) != static_cast<IWindow *>(this)) {
      IEvent toFrame(top, event.eventId(), event.parameter1(), event.parameter2());
      if (top->dispatchHandlers(toFrame))
        return true;
    }
  }
  return false;
}

IPushButton::IPushButton(unsigned long id, IWindow *parent, IWindow *owner,
                         const IRectangle &rectangle, unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {}

IPushButton &IPushButton::click() {
  if (style_ & helpButton)
    DefWindowProcA(handle_, WM_KEYDOWN, VK_F1, 0); // the help request, no command
  else
    postCommand();
  return *this;
}

bool IPushButton::handleDefault(IEvent &event) {
  switch (event.eventId()) {
  case WM_LBUTTONDOWN:
    pressed_ = true;
    return true;
  case WM_LBUTTONUP:
    if (pressed_)
      click();
    pressed_ = false;
    return true;
  default:
    if (pressed_key(event, VK_SPACE)) {
      click();
      return true;
    }
    return IControl::handleDefault(event);
  }
}

ICheckBox::ICheckBox(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
                     unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {}

void IPushButton::paintWindow(HDC dc) {
  using namespace classlib::paint;
  const IRectangle all = at_origin(size_);
  fill(dc, all, system_colour(COLOR_BTNFACE));
  unsigned flags = part_flags(*this);
  if (isDefault())
    flags |= ORX_PART_DEFAULT;
  if (pressed_)
    flags |= ORX_PART_PRESSED;
  part(dc, all, ORX_PART_PUSH_BUTTON, flags);
  const uint32_t ink = isEnabled() ? foregroundColor().asRGBLong() : system_colour(COLOR_GRAYTEXT);
  draw_mnemonic_text(dc, all, text(), font(), ink, DT_CENTER);
  // The focus lies inside the button's edge.
  if ((flags & ORX_PART_FOCUSED) && size_.width() > 8 && size_.height() > 8)
    part(dc, IRectangle(IPoint(3, 3), IPoint(size_.width() - 3, size_.height() - 3)),
         ORX_PART_FOCUS, flags);
}

ISize IPushButton::calcMinimumSize() const {
  const std::string label = text();
  if (label.empty())
    return ISize();
  const IFont shown = font();
  return ISize(shown.textWidth(label) + 2 * textMarginX, shown.charHeight() + 2 * textMarginY);
}

ICheckBox &ICheckBox::select(bool selected) {
  selected_ = selected;
  refresh();
  return *this;
}

namespace {

// Between the box of a check box or radio button and its text.
constexpr long choiceGap = 5;

// The box of a check box or radio button of SIZE.
IRectangle choice_box(const ISize &size) {
  const long top = (size.height() - ICheckBox::boxSize) / 2;
  return IRectangle(IPoint(0, top), IPoint(ICheckBox::boxSize, top + ICheckBox::boxSize));
}

// The box (PART) of a check box or radio button, marked when SELECTED, and
// the text beside it.
void paint_choice(HDC dc, const IControl &control, bool selected, unsigned kind) {
  using namespace classlib::paint;
  const ISize size = control.size();
  const IRectangle box = choice_box(size);
  fill(dc, at_origin(size), control.backgroundColor().asRGBLong());
  const unsigned flags = part_flags(control);
  part(dc, box, kind, flags | (selected ? ORX_PART_CHECKED : 0));
  const IRectangle label(IPoint(box.maxPoint().x() + choiceGap, 0),
                         IPoint(size.width(), size.height()));
  draw_mnemonic_text(dc, label, control.text(), control.font(),
                     control.foregroundColor().asRGBLong(), DT_LEFT);
  // The focus goes round the text.
  const std::string plain = plain_text(control.text());
  if ((flags & ORX_PART_FOCUSED) && !plain.empty()) {
    const IFont shown = control.font();
    const long left = label.minPoint().x() - 2;
    const long width = std::min(shown.textWidth(plain) + 4, size.width() - left);
    const long height = std::min(shown.charHeight() + 2, size.height());
    const long top = (size.height() - height) / 2;
    part(dc, IRectangle(IPoint(left, top), IPoint(left + width, top + height)), ORX_PART_FOCUS,
         flags);
  }
}

// The box and the text beside it, a line of the font high at least.
ISize choice_size(const IControl &control) {
  const std::string label = classlib::paint::plain_text(control.text());
  const IFont shown = control.font();
  const long height = std::max(ICheckBox::boxSize, shown.charHeight());
  if (label.empty())
    return ISize(ICheckBox::boxSize, height);
  return ISize(ICheckBox::boxSize + choiceGap + shown.textWidth(label), height);
}

} // namespace

IRectangle ICheckBox::boxRect() const { return choice_box(size_); }

void ICheckBox::paintWindow(HDC dc) { paint_choice(dc, *this, selected_, ORX_PART_CHECK_BOX); }

ISize ICheckBox::calcMinimumSize() const { return choice_size(*this); }

ISize IRadioButton::calcMinimumSize() const { return choice_size(*this); }

bool ICheckBox::handleDefault(IEvent &event) {
  if (event.eventId() == WM_LBUTTONUP || pressed_key(event, VK_SPACE)) {
    select(!selected_);
    sendEvent(clickedEvent, id());
    return true;
  }
  return IControl::handleDefault(event);
}

IRadioButton::IRadioButton(unsigned long id, IWindow *parent, IWindow *owner,
                           const IRectangle &rectangle, unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {}

IRadioButton &IRadioButton::select() {
  // The group: the run of radio buttons around this one.
  std::vector<IRadioButton *> group;
  bool mine = false;
  for (IWindow *sibling : parent()->children()) {
    auto *radio = dynamic_cast<IRadioButton *>(sibling);
    if (!radio)
      continue;
    if (radio->isGroup() && !group.empty()) {
      if (mine)
        break;
      group.clear();
    }
    group.push_back(radio);
    mine = mine || radio == this;
  }
  for (IRadioButton *radio : group) {
    radio->selected_ = radio == this;
    radio->refresh();
  }
  selected_ = true;
  return *this;
}

void IRadioButton::paintWindow(HDC dc) {
  paint_choice(dc, *this, selected_, ORX_PART_RADIO_BUTTON);
}

IRadioButton &IRadioButton::deselect() {
  selected_ = false;
  refresh();
  return *this;
}

bool IRadioButton::handleDefault(IEvent &event) {
  if (event.eventId() == WM_LBUTTONUP || pressed_key(event, VK_SPACE)) {
    select();
    sendEvent(clickedEvent, id());
    return true;
  }
  return IControl::handleDefault(event);
}

IStaticText::IStaticText(unsigned long id, IWindow *parent, IWindow *owner,
                         const IRectangle &rectangle, unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {}

ISize IStaticText::calcMinimumSize() const {
  const std::string label = classlib::paint::plain_text(text());
  if (label.empty())
    return ISize();
  const IFont shown = font();
  return ISize(shown.textWidth(label), shown.charHeight());
}

void IStaticText::paintWindow(HDC dc) {
  using namespace classlib::paint;
  const IRectangle all = at_origin(size_);
  fill(dc, all, backgroundColor().asRGBLong());
  draw_mnemonic_text(dc, all, text(), font(), foregroundColor().asRGBLong(), DT_LEFT);
}

namespace {
// A group box lies beneath the controls it frames, whenever they were made.
void lie_beneath(HWND box) {
  SetWindowLongA(box, GWL_EXSTYLE, GetWindowLongA(box, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
}
} // namespace

IGroupBox::IGroupBox(Adopt adopted, unsigned long style) : IControl(adopted, style) {
  lie_beneath(handle());
}

IGroupBox::IGroupBox(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
                     unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {
  lie_beneath(handle());
}

void IGroupBox::paintWindow(HDC dc) {
  using namespace classlib::paint;
  const long height = font_height(font());
  // A group box shows its canvas's colour until given its own.
  const auto *canvas = dynamic_cast<const ICanvas *>(parent());
  const unsigned long back =
      (canvas && !backgroundSet() ? canvas->backgroundColor() : backgroundColor()).asRGBLong();
  fill(dc, at_origin(size_), back);
  outline(dc, IRectangle(IPoint(0, height / 2), IPoint(size_.width(), size_.height())),
          system_colour(COLOR_WINDOWFRAME));
  const std::string title = text();
  if (title.empty())
    return;
  const IRectangle label(IPoint(8, 0),
                         IPoint(8 + text_width(font(), plain_text(title)) + 4, height));
  fill(dc, label, back);
  draw_mnemonic_text(dc, IRectangle(IPoint(10, 0), label.maxPoint()), title, font(),
                     foregroundColor().asRGBLong(), DT_LEFT);
}

IBitmapControl::IBitmapControl(unsigned long id, IWindow *parent, IWindow *owner,
                               unsigned long bitmapId, const IRectangle &rectangle,
                               unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {
  setBitmap(bitmapId);
}

IBitmapControl::IBitmapControl(unsigned long id, IWindow *parent, IWindow *owner,
                               unsigned long bitmapId, const IDynamicLinkLibrary &resources,
                               const IRectangle &rectangle, unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {
  setBitmap(bitmapId, resources);
}

IBitmapControl::~IBitmapControl() {
  if (bitmap_)
    DeleteObject(bitmap_);
}

IBitmapControl &IBitmapControl::setBitmap(unsigned long bitmapId) {
  return setBitmap(bitmapId, IApplication::current().userResourceLibrary());
}

IBitmapControl &IBitmapControl::setBitmap(unsigned long bitmapId,
                                          const IDynamicLinkLibrary &resources) {
  HBITMAP loaded = LoadBitmapA(resources.handle(), MAKEINTRESOURCEA(bitmapId));
  if (!loaded)
    ITHROWSYSTEMERROR(GetLastError(), "LoadBitmap");
  if (bitmap_)
    DeleteObject(bitmap_);
  bitmap_ = loaded;
  bitmapId_ = bitmapId;
  refresh();
  return *this;
}

ISize IBitmapControl::bitmapSize() const {
  BITMAP info{};
  if (!bitmap_ || !GetObjectA(bitmap_, sizeof info, &info))
    return ISize();
  return ISize(info.bmWidth, info.bmHeight);
}

void IBitmapControl::paintWindow(HDC dc) {
  classlib::paint::fill(dc, classlib::paint::at_origin(size_), backgroundColor().asRGBLong());
  OrxDrawBitmap(dc, 0, 0, static_cast<HBITMAP>(bitmap_));
}
