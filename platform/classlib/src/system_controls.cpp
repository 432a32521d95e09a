// The system control classes "BUTTON", "EDIT" and "STATIC": windows made by
// CreateWindowExA (or a dialog template) whose state and painting are the
// class library's control models, with the Win32 messages and
// notifications on top.
#include "control_paint.hpp"
#include "icontrol.hpp"
#include "iwindow_procedure.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr const char *kDialogMark = "OrxDialogWindow";

std::mutex models_lock;
std::map<HWND, std::unique_ptr<IControl>> &models() {
  static std::map<HWND, std::unique_ptr<IControl>> list;
  return list;
}

HWND parent_of(HWND window) { return GetParent(window); }

void notify_parent(HWND window, WORD code) {
  if (HWND parent = parent_of(window))
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), code),
                 reinterpret_cast<LPARAM>(window));
}

// Enter, Escape and Tab in a dialog belong to the dialog.
bool dialog_key(HWND window, const IEvent &event) {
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

} // namespace

// The models of the system controls, named for the structure dump.
namespace system_control {

// The common part of every system control: keys, place and size.
template <typename Model> class Control : public Model {
public:
  Control(HWND window, unsigned long style)
      : Model(IControl::Adopt{window}, style), window_(window) {}

protected:
  bool handleCommon(IEvent &event) {
    if (dialog_key(window_, event))
      return true;
    switch (event.eventId()) {
    case WM_MOVE:
    case WM_SIZE: {
      RECT r{};
      if (classlib::rect_in_parent(window_, r)) {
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
    if (HWND parent = parent_of(window_))
      SendMessageA(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(window_));
  }

  HWND window_;
};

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
    case WM_LBUTTONUP:
      if (pressed_)
        click();
      pressed_ = false;
      return true;
    case WM_KEYDOWN:
      if (event.parameter1() != VK_SPACE)
        return false;
      click();
      return true;
    default:
      return false;
    }
  }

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
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    setBackgroundColor(IColor(GetRValue(face), GetGValue(face), GetBValue(face)));
  }
  bool handleDefault(IEvent &event) override {
    return handleCommon(event) || handlePress(event) || IControl::handleDefault(event);
  }

protected:
  void click() override { notify_parent(window_, BN_CLICKED); }
};

class CheckBox : public Button<ICheckBox> {
public:
  CheckBox(HWND window, LONG style)
      : Button(window, model_style(style)), automatic_((style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
    setBackgroundColor(IColor(192, 192, 192));
  }
  bool handleDefault(IEvent &event) override {
    if (handleCommon(event) || handlePress(event))
      return true;
    switch (event.eventId()) {
    case BM_GETCHECK:
      event.setResult(isSelected() ? BST_CHECKED : BST_UNCHECKED);
      return true;
    case BM_SETCHECK:
      select(event.parameter1() == BST_CHECKED);
      event.setResult(0);
      return true;
    default:
      return IControl::handleDefault(event);
    }
  }

protected:
  void click() override {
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
    setBackgroundColor(IColor(192, 192, 192));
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
    case WM_SETFOCUS:
      notify_parent(window_, EN_SETFOCUS);
      return false;
    case WM_KILLFOCUS:
      notify_parent(window_, EN_KILLFOCUS);
      return false;
    case WM_LBUTTONDOWN:
      SetFocus(window_);
      return true;
    case EM_SETSEL: {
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

class Static : public Control<IStaticText> {
public:
  Static(HWND window, LONG style)
      : Control(window, model_style(style)), icon_((style & 0x1F) == SS_ICON),
        noPrefix_((style & SS_NOPREFIX) != 0) {
    setBackgroundColor(IColor(192, 192, 192));
  }
  bool handleDefault(IEvent &event) override {
    return handleCommon(event) || IControl::handleDefault(event);
  }

protected:
  void paintWindow(HDC__ *dc) override {
    if (icon_) {
      classlib::paint::fill(dc, classlib::paint::at_origin(size_), backgroundColor().asRGBLong());
      return;
    }
    // "&" shows as it stands.
    if (noPrefix_) {
      IControl::paintWindow(dc);
      return;
    }
    IStaticText::paintWindow(dc);
  }

private:
  bool icon_;
  bool noPrefix_;
};

} // namespace system_control

namespace {

using namespace system_control;

enum class Kind { button, edit, label };

std::unique_ptr<IControl> make_model(Kind kind, HWND window, LONG style) {
  switch (kind) {
  case Kind::edit:
    return std::make_unique<Edit>(window, style);
  case Kind::label:
    return std::make_unique<Static>(window, style);
  case Kind::button:
    break;
  }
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
    if (!DefWindowProcA(window, message, wparam, lparam))
      return FALSE;
    const auto *create = reinterpret_cast<const CREATESTRUCTA *>(lparam);
    try {
      auto model = make_model(kind, window, create->style);
      std::lock_guard lock(models_lock);
      models()[window] = std::move(model);
    } catch (...) {
      return FALSE;
    }
    return TRUE;
  }
  if (message == WM_NCDESTROY) {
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
  };
  for (const auto &[name, procedure] : classes) {
    WNDCLASSA c{};
    c.lpfnWndProc = procedure;
    c.lpszClassName = name;
    RegisterClassA(&c);
  }
  return true;
}

[[maybe_unused]] const bool registered = register_system_controls();

} // namespace
