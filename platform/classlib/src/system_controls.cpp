// The system control classes "BUTTON", "EDIT", "STATIC" and "LISTBOX": windows made by
// CreateWindowExA (or a dialog template) whose state and painting are the
// class library's control models, with the Win32 messages and
// notifications on top.
#include "control_paint.hpp"
#include "icontrol.hpp"
#include "ilistctl.hpp"
#include "iwindow_procedure.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Name of the window property that marks a parent as a dialog; dialog_key only tests that it is
// present, not what it holds.
constexpr const char *kDialogMark = "OrxDialogWindow";

// Guards the map of models, not the models themselves.
std::mutex models_lock;
// Owns one model per live control, keyed by handle. The function-local static is built on first
// use, so it does not depend on the order of static initialisation.
std::map<HWND, std::unique_ptr<IControl>> &models() {
  static std::map<HWND, std::unique_ptr<IControl>> list;
  return list;
}

HWND parent_of(HWND window) { return GetParent(window); }

// The id goes in the low word and the code in the high word, with the control's handle in lparam.
// The send is synchronous: the parent's handler has finished when this returns. Without a parent
// nothing is sent.
void notify_parent(HWND window, WORD code) {
  if (HWND parent = parent_of(window))
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), code),
                 reinterpret_cast<LPARAM>(window));
}

// Enter, Escape and Tab in a dialog belong to the dialog.
bool dialog_key(HWND window, const IEvent &event) {
  // Only key presses are taken, and only when the direct parent carries the dialog mark; elsewhere
  // the same keys stay with the control. True means the control must not act on the key as well.
  if (event.eventId() != WM_KEYDOWN)
    return false;
  const unsigned long key = event.parameter1();
  if (key != VK_RETURN && key != VK_ESCAPE && key != VK_TAB)
    return false;
  HWND parent = parent_of(window);
  if (!parent || !GetPropA(parent, kDialogMark))
    return false;
  SendMessageA(parent, WM_KEYDOWN, key, 0);
  return true;
}

// The dialog face, on which labels, check boxes and group boxes stand.
IColor face_colour() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  return IColor(GetRValue(face), GetGValue(face), GetBValue(face));
}

} // namespace

// The models of the system controls, named for the structure dump.
namespace system_control {

// The common part of every system control: keys, place and size.
template <typename Model> class Control : public Model {
public:
  // The model is given a window that already exists instead of making one.
  Control(HWND window, unsigned long style)
      : Model(IControl::Adopt{window}, style), window_(window) {}

protected:
  // Derived controls call this before their own handling, so that dialog keys are taken away
  // first. Moves and sizes only update the model's stored place and return false, which lets later
  // handlers see them too.
  bool handleCommon(IEvent &event) {
    if (dialog_key(window_, event))
      return true;
    switch (event.eventId()) {
    case WM_MOVE:
    case WM_SIZE: {
      RECT r{};
      if (classlib::rect_in_parent(window_, r)) {
        // A rectangle of (10,20)-(110,45) in the parent gives origin (10,20) and size 100 by 25.
        this->origin_ = IPoint(r.left, r.top);
        this->size_ = ISize(r.right - r.left, r.bottom - r.top);
      }
      return false;
    }
    default:
      return false;
    }
  }

  // Asks the parent for the button colours, as a system button does.
  void askColours(HDC dc) {
    // The parent's return value is dropped, so only what it sets on the device context itself can
    // affect the painting.
    if (HWND parent = parent_of(window_))
      SendMessageA(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(window_));
  }

  HWND window_;
};

// Translates just the tab stop and group bits; the type-specific bits are read by each control's
// constructor.
unsigned long model_style(LONG style) {
  unsigned long result = IControl::noStyle;
  if (style & WS_TABSTOP)
    result |= IControl::tabStop;
  if (style & WS_GROUP)
    result |= IControl::group;
  return result;
}

// Push buttons and check boxes: pressed by the mouse (released over them)
// or the space bar, and painted after asking their parent for colours.
template <typename Model> class Button : public Control<Model> {
public:
  using Control<Model>::Control;

protected:
  virtual void click() = 0;

  // The press and its keys; false for other events.
  bool handlePress(IEvent &event) {
    switch (event.eventId()) {
    case WM_LBUTTONDOWN:
      SetFocus(this->window_);
      pressed_ = true;
      return true;
    // A release clicks only after a press was seen here, so a button-up without one is swallowed
    // with no notification.
    case WM_LBUTTONUP:
      if (pressed_)
        click();
      pressed_ = false;
      return true;
    // Keys other than the space bar return false and go on to the model.
    case WM_KEYDOWN:
      if (event.parameter1() != VK_SPACE)
        return false;
      click();
      return true;
    default:
      return false;
    }
  }

  // The parent is asked before the model paints, while its settings on the context can still
  // matter.
  void paintWindow(HDC__ *dc) override {
    this->askColours(dc);
    Model::paintWindow(dc);
  }

private:
  bool pressed_ = false;
};

class PushButton : public Button<IPushButton> {
public:
  PushButton(HWND window, LONG style)
      : Button(window,
               model_style(style) |
                   ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? IPushButton::defaultButton : 0)) {
    setBackgroundColor(face_colour());
  }
  bool handleDefault(IEvent &event) override {
    // The first handler to return true ends the chain, so the model's default sees only what the
    // shared and button handling left.
    return handleCommon(event) || handlePress(event) || IControl::handleDefault(event);
  }

protected:
  void click() override { notify_parent(window_, BN_CLICKED); }
};

// With BS_AUTOCHECKBOX the box toggles itself on a click. With BS_CHECKBOX it only reports the
// click, and the parent changes the mark with BM_SETCHECK.
class CheckBox : public Button<ICheckBox> {
public:
  CheckBox(HWND window, LONG style)
      : Button(window, model_style(style)), automatic_((style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
    setBackgroundColor(face_colour());
  }
  bool handleDefault(IEvent &event) override {
    if (handleCommon(event) || handlePress(event))
      return true;
    switch (event.eventId()) {
    case BM_GETCHECK:
      event.setResult(isSelected() ? BST_CHECKED : BST_UNCHECKED);
      return true;
    case BM_SETCHECK:
      // Any value other than BST_CHECKED clears the mark.
      select(event.parameter1() == BST_CHECKED);
      event.setResult(0);
      return true;
    default:
      return IControl::handleDefault(event);
    }
  }

protected:
  void click() override {
    // The toggle comes before the notification, so a parent that sends BM_GETCHECK from its
    // handler reads the new state.
    if (automatic_)
      select(!isSelected());
    notify_parent(window_, BN_CLICKED);
  }

private:
  bool automatic_;
};

class GroupBox : public Control<IGroupBox> {
public:
  GroupBox(HWND window, LONG style) : Control(window, model_style(style)) {
    setBackgroundColor(face_colour());
  }
  bool handleDefault(IEvent &event) override {
    return handleCommon(event) || IControl::handleDefault(event);
  }
};

class Edit : public Control<IEntryField> {
public:
  Edit(HWND window, LONG style) : Control(window, model_style(style)) {
    setLimit(0x7FFE); // an edit field's text is not limited by default
  }
  bool handleDefault(IEvent &event) override {
    if (handleCommon(event))
      return true;
    switch (event.eventId()) {
    // The parent hears of the focus change before the model handles it. Returning false for both
    // focus messages, whatever the model answered, lets the default procedure see them as well.
    case WM_SETFOCUS:
      notify_parent(window_, EN_SETFOCUS);
      IEntryField::handleDefault(event);
      return false;
    case WM_KILLFOCUS:
      notify_parent(window_, EN_KILLFOCUS);
      IEntryField::handleDefault(event);
      return false;
    case EM_SETSEL: {
      // A negative end means the end of the text: with "hello", 0 and -1 select the range 0 to 5.
      const auto end = static_cast<long>(event.parameter2());
      selectRange(event.parameter1(), end < 0 ? static_cast<unsigned long>(text().size())
                                              : static_cast<unsigned long>(end));
      event.setResult(0);
      return true;
    }
    default:
      return IEntryField::handleDefault(event);
    }
  }
};

// A static control: its text aligned as its style says (left, centred or
// right) and, unless the style is one of the one-line kinds, broken at
// words onto as many lines as it needs; an icon static shows the icon its
// text names in the module that made it.
class Static : public Control<IStaticText> {
public:
  Static(HWND window, const CREATESTRUCTA &create)
      : Control(window, model_style(create.style)),
        kind_(static_cast<unsigned long>(create.style & SS_TYPEMASK)),
        noPrefix_((create.style & SS_NOPREFIX) != 0) {
    setBackgroundColor(face_colour());
    if (kind_ == SS_ICON && create.lpszName != nullptr)
      icon_ = reinterpret_cast<uintptr_t>(create.lpszName) < 0x10000 || *create.lpszName != '\0'
                  ? LoadIconA(create.hInstance, create.lpszName)
                  : nullptr;
  }
  bool handleDefault(IEvent &event) override {
    if (event.eventId() == WM_SETTEXT)
      refresh(); // painted with the new text
    switch (event.eventId()) {
    case STM_SETICON: {
      // The previous icon is returned to the sender and is not destroyed here.
      const HICON was = icon_;
      icon_ = reinterpret_cast<HICON>(event.parameter1());
      refresh();
      event.setResult(reinterpret_cast<long>(was));
      return true;
    }
    case STM_GETICON:
      event.setResult(reinterpret_cast<long>(icon_));
      return true;
    default:
      break;
    }
    return handleCommon(event) || IControl::handleDefault(event);
  }

protected:
  void paintWindow(HDC__ *dc) override {
    using namespace classlib::paint;
    const IRectangle all = at_origin(size_);
    // An icon static draws no text. Its icon is painted at its own size from the top left corner,
    // not stretched to the control.
    if (kind_ == SS_ICON) {
      fill(dc, all, backgroundColor().asRGBLong());
      int width = 0, height = 0;
      if (icon_ && OrxGetIconSize(icon_, &width, &height))
        DrawIconEx(dc, 0, 0, icon_, width, height, 0, nullptr, DI_NORMAL);
      return;
    }
    const unsigned align = kind_ == SS_CENTER ? DT_CENTER : kind_ == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    // Only these three kinds may wrap; the others take the one-line path however long the text is.
    const bool wraps = kind_ == SS_LEFT || kind_ == SS_CENTER || kind_ == SS_RIGHT;
    const std::string shown = noPrefix_ ? text() : plain_text(text());
    // A text that fits on one line keeps its mnemonic's underline.
    if (!wraps || (shown.find('\n') == std::string::npos &&
                   text_width(font(), shown) <= static_cast<long>(size_.width()))) {
      fill(dc, all, backgroundColor().asRGBLong());
      if (noPrefix_)
        draw_text(dc, all, shown, font(), foregroundColor().asRGBLong(), align | DT_VCENTER);
      else
        draw_mnemonic_text(dc, all, text(), font(), foregroundColor().asRGBLong(), align);
      return;
    }
    fill(dc, all, backgroundColor().asRGBLong());
    draw_lines(dc, all, shown, font(), foregroundColor().asRGBLong(), align | DT_WORDBREAK);
  }

private:
  // The icon NAME names ("#123" a number) in MODULE; null when there is none.
  unsigned long kind_;
  bool noPrefix_;
  HICON icon_ = nullptr;
};

// The list box: the class library's list with the LB_ messages, and the
// selection changes and double clicks of a person told to the parent.
class ListBox : public Control<IListBox> {
public:
  // LBS_EXTENDEDSEL has to be passed both as the model's multiple selection style and as its
  // extended mode. Without LBS_NOTIFY the parent hears of neither selection changes nor double
  // clicks.
  ListBox(HWND window, LONG style)
      : Control(window, model_style(style) | ((style & LBS_EXTENDEDSEL) ? multipleSelect : 0)),
        notify_((style & LBS_NOTIFY) != 0) {
    setExtendedSelection((style & LBS_EXTENDEDSEL) != 0);
    const COLORREF window_colour = GetSysColor(COLOR_WINDOW);
    setBackgroundColor(
        IColor(GetRValue(window_colour), GetGValue(window_colour), GetBValue(window_colour)));
  }
  bool handleDefault(IEvent &event) override {
    if (handleCommon(event))
      return true;
    switch (event.eventId()) {
    case LB_ADDSTRING:
      addAsLast(reinterpret_cast<const char *>(event.parameter2()));
      // The new item is always last, so its index is the count less one: the third string added
      // answers 2.
      event.setResult(static_cast<long>(count()) - 1);
      return true;
    case LB_RESETCONTENT:
      // Selection changes made by messages run quietly, because LBN_SELCHANGE is meant for changes
      // made by the user.
      quietly([this] { removeAll(); });
      setTop(0);
      event.setResult(0);
      return true;
    case LB_GETCOUNT:
      event.setResult(static_cast<long>(count()));
      return true;
    case LB_SETCURSEL: {
      // Going through int restores the sign: a -1 that arrives zero-extended as 0xFFFFFFFF becomes
      // -1 again. Any index outside the list clears the selection and answers LB_ERR.
      const auto index = static_cast<long>(static_cast<int>(event.parameter1()));
      const bool inList = index >= 0 && index < static_cast<long>(count());
      quietly([this, index, inList] { select(inList ? index : noSelection); });
      if (inList)
        show(index);
      event.setResult(inList ? index : LB_ERR);
      return true;
    }
    case LB_GETCURSEL:
      event.setResult(selection() == noSelection ? LB_ERR : selection());
      return true;
    case LB_SETSEL: {
      // The index is in the second parameter here and the on/off flag in the first, while
      // LB_GETSEL takes its index from the first.
      const auto index = static_cast<unsigned long>(event.parameter2());
      if (index >= count()) {
        event.setResult(LB_ERR);
        return true;
      }
      quietly([this, &event, index] { selectItem(index, event.parameter1() != 0); });
      event.setResult(0);
      return true;
    }
    case LB_GETSEL: {
      const auto index = static_cast<unsigned long>(event.parameter1());
      event.setResult(index < count() ? (isSelected(index) ? 1 : 0) : LB_ERR);
      return true;
    }
    case LB_GETTEXTLEN:
    case LB_GETTEXT: {
      const auto index = static_cast<unsigned long>(event.parameter1());
      if (index >= count()) {
        event.setResult(LB_ERR);
        return true;
      }
      // The result leaves out the terminator but the copy includes it: "abc" answers 3 and writes
      // 4 bytes. The sender's buffer must therefore hold one byte more than LB_GETTEXTLEN reports.
      const std::string text = itemText(index);
      if (event.eventId() == LB_GETTEXT)
        if (auto *buffer = reinterpret_cast<char *>(event.parameter2()))
          std::memcpy(buffer, text.c_str(), text.size() + 1);
      event.setResult(static_cast<long>(text.size()));
      return true;
    }
    case LB_GETTOPINDEX:
      event.setResult(static_cast<long>(top()));
      return true;
    case LB_SETTOPINDEX:
      setTop(event.parameter1());
      event.setResult(event.parameter1() < count() ? 0 : LB_ERR);
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Repaints on either focus change, then lets the default procedure have the message.
      refresh();
      return false;
    case WM_LBUTTONDOWN:
      SetFocus(window_);
      IListBox::handleDefault(event);
      return true;
    // The list class has CS_DBLCLKS, so the second press of a quick pair arrives here instead of
    // as WM_LBUTTONDOWN. On the scroll bar it is passed to the model, or fast clicking there would
    // lose every other press.
    case WM_LBUTTONDBLCLK: {
      SetFocus(window_);
      if (isScrollable() && GET_X_LPARAM(event.parameter2()) >= scrollAreas().up.minPoint().x())
        return IListBox::handleDefault(event); // on the scroll bar
      const long index = row_at(GET_Y_LPARAM(event.parameter2()));
      // A double click below the last item is swallowed without telling the parent.
      if (index == noSelection)
        return true;
      // In a multiple selection list, a row that is already selected skips the model's handling,
      // which leaves the first click's selection as it was.
      if (!isMultipleSelect() || !isSelected(static_cast<unsigned long>(index)))
        IListBox::handleDefault(event); // as the first click
      if (notify_)
        notify_parent(window_, LBN_DBLCLK);
      return true;
    }
    case WM_KEYDOWN:
      // Paging keys are tried first; what key() refuses, such as Up and Down, reaches the model.
      return key(event) || IListBox::handleDefault(event);
    default:
      if (event.eventId() == selectionChangedEvent) {
        // The quiet flag holds back only the notification; the selected row is scrolled into view
        // either way.
        if (notify_ && !quiet_)
          notify_parent(window_, LBN_SELCHANGE);
        if (selection() != noSelection)
          show(selection());
      }
      return IListBox::handleDefault(event);
    }
  }

private:
  long rows() const { return visibleRows(); }
  // With itemHeight 16 and top 5, y 40 gives 40 / 16 + 5 = 7. The check on y is needed because
  // division rounds toward zero, so a slightly negative y would otherwise hit the top row.
  long row_at(long y) const {
    const long index = y / itemHeight + static_cast<long>(top());
    return y >= 0 && index < static_cast<long>(count()) ? index : noSelection;
  }
  // Scrolls INDEX into view.
  void show(long index) {
    const auto at = static_cast<long>(top());
    if (index < at)
      setTop(static_cast<unsigned long>(index));
    else if (index >= at + rows())
      setTop(static_cast<unsigned long>(index - rows() + 1));
  }
  // Covers events raised before change returns. Calls must not nest, since the inner one would
  // clear the flag while the outer is still running.
  template <typename Change> void quietly(Change change) {
    quiet_ = true;
    change();
    quiet_ = false;
  }
  // Page Up, Page Down, Home and End; Up and Down are the model's.
  bool key(IEvent &event) {
    const long last = static_cast<long>(count()) - 1;
    if (last < 0)
      return false;
    const long at = selection() == noSelection ? 0 : selection();
    long to;
    switch (event.parameter1()) {
    case VK_PRIOR:
      to = std::max(0L, at - rows() + 1);
      break;
    case VK_NEXT:
      to = std::min(last, at + rows() - 1);
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = last;
      break;
    default:
      return false;
    }
    // Not run quietly, so paging by key notifies the parent as a mouse selection does.
    select(to);
    return true;
  }

  bool notify_;
  bool quiet_ = false;
};

} // namespace system_control

namespace {

using namespace system_control;

// Used as a template argument, because a window procedure has no parameter that could tell it
// which class it serves.
enum class Kind { button, edit, label, list };

std::unique_ptr<IControl> make_model(Kind kind, HWND window, const CREATESTRUCTA &create) {
  const LONG style = create.style;
  switch (kind) {
  case Kind::edit:
    return std::make_unique<Edit>(window, style);
  case Kind::label:
    return std::make_unique<Static>(window, create);
  case Kind::list:
    return std::make_unique<ListBox>(window, style);
  case Kind::button:
    break;
  }
  // All button kinds share one window class, so the style picks the model; a type not listed here
  // becomes a push button.
  switch (style & BS_TYPEMASK) {
  case BS_CHECKBOX:
  case BS_AUTOCHECKBOX:
    return std::make_unique<CheckBox>(window, style);
  case BS_GROUPBOX:
    return std::make_unique<GroupBox>(window, style);
  default:
    return std::make_unique<PushButton>(window, style);
  }
}

// Runs behind the class library's procedure once the model has taken the
// window over: what the model leaves goes to the default procedure, and
// the model goes with the window.
template <Kind kind>
LRESULT CALLBACK system_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // The default procedure goes first, so no model is made for a window it refuses.
    if (!DefWindowProcA(window, message, wparam, lparam))
      return FALSE;
    const auto *create = reinterpret_cast<const CREATESTRUCTA *>(lparam);
    // An exception must not pass through the system's call into this procedure; FALSE makes the
    // window's creation fail instead.
    try {
      // Built before the lock is taken, so the model's constructor runs without holding it.
      auto model = make_model(kind, window, *create);
      std::lock_guard lock(models_lock);
      models()[window] = std::move(model);
    } catch (...) {
      return FALSE;
    }
    return TRUE;
  }
  if (message == WM_NCDESTROY) {
    // The model is moved out under the lock but destroyed after its release. The mutex is not
    // recursive, so a destructor that led back to the map with the lock held would deadlock.
    std::unique_ptr<IControl> model;
    {
      std::lock_guard lock(models_lock);
      auto it = models().find(window);
      if (it != models().end()) {
        model = std::move(it->second);
        models().erase(it);
      }
    }
    model.reset();
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

bool register_system_controls() {
  const std::pair<const char *, WNDPROC> classes[] = {
      {"BUTTON", system_procedure<Kind::button>},
      {"EDIT", system_procedure<Kind::edit>},
      {"STATIC", system_procedure<Kind::label>},
      {"LISTBOX", system_procedure<Kind::list>},
  };
  for (const auto &[name, procedure] : classes) {
    WNDCLASSA c{};
    c.lpfnWndProc = procedure;
    // Only the list asks for double clicks; for the other classes a quick second press stays an
    // ordinary WM_LBUTTONDOWN.
    if (procedure == system_procedure<Kind::list>)
      c.style = CS_DBLCLKS;
    c.lpszClassName = name;
    RegisterClassA(&c);
  }
  return true;
}

// Exists for its side effect: the classes are registered during static initialisation, and the
// value itself is not read.
[[maybe_unused]] const bool registered = register_system_controls();

} // namespace
