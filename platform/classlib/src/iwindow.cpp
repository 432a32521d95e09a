/*
 * Ties Win32 windows to IWindow objects and carries their messages to handlers. attach enters a
 * handle in a shared table and puts window_procedure in front of a foreign window's own procedure.
 * Each message then looks up its object, tries the accelerators and menu keys, the handlers, the
 * object's handleDefault and last the replaced or default procedure. postEvent parks its
 * parameters in a second table until the posted message arrives. The tables are shared between
 * threads, each access under its lock, and neither lock is held while a message is handled.
 */
#include "iwindow.hpp"

#include "iaccel.hpp"
#include "iapp.hpp"
#include "iframe.hpp"
#include "ihandler.hpp"
#include "iwindow_dump.hpp"
#include "iwindow_procedure.hpp"

#include <win32/window_hooks.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace {

// Windows of this library are drawn: the window core loads the drawing
// library when the first is made, not every program of the library at start.
const bool drawingWanted = (OrxWantDrawingLibrary(), true);

// Atomic, because one thread may set the function while another dispatches an exception.
std::atomic<IWindow::ExceptionFn *> currentExceptionFunction{nullptr};

// The class library's windows by handle, and the procedures of windows it
// took over.
std::mutex windows_lock;
// Made on first use, so it is ready even when a static object elsewhere asks for it before this
// file's own statics are set up.
std::map<HWND, IWindow *> &windows() {
  static std::map<HWND, IWindow *> list;
  return list;
}
std::map<HWND, WNDPROC> &replaced() {
  static std::map<HWND, WNDPROC> list;
  return list;
}

class DesktopWindow : public IWindow {
public:
  DesktopWindow() {
    // The tables are made before the desktop, so they are destroyed after
    // it: its destructor looks in them when the program ends.
    windows();
    replaced();
    size_ = ISize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
};

// Deferred events wait here; the message carries the event id and a key.
struct Deferred {
  unsigned long parameter1;
  unsigned long parameter2;
};
std::mutex deferred_lock;
std::map<LPARAM, Deferred> &deferred() {
  static std::map<LPARAM, Deferred> list;
  return list;
}

LRESULT default_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC old = nullptr;
  {
    // The lock covers the lookup only. The procedure called below may send messages that come back
    // here, and a std::mutex must not be locked twice by one thread.
    std::lock_guard lock(windows_lock);
    auto it = replaced().find(window);
    if (it != replaced().end())
      old = it->second;
  }
  return old ? CallWindowProcA(old, window, message, wparam, lparam)
             : DefWindowProcA(window, message, wparam, lparam);
}

// Tells the frame of WINDOW which of its windows the pointer is over.
void note_pointer(HWND window, IWindow *over) {
  // Climbs from child to parent until a window without WS_CHILD is reached; only if that is a
  // frame is it told.
  HWND top = window;
  while (top && (GetWindowLongA(top, GWL_STYLE) & WS_CHILD) && GetParent(top))
    top = GetParent(top);
  if (auto *frame = dynamic_cast<IFrameWindow *>(IWindow::windowWithHandle(top)))
    frame->notePointer(over);
}

} // namespace

namespace classlib {

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  IWindow *owner = IWindow::windowWithHandle(window);
  // Messages sent while a window is still being created come before attach, so they find no object
  // and go straight on.
  if (!owner)
    return default_procedure(window, message, wparam, lparam);
  if (message == WM_ORX_DUMP_WINDOW_TREE)
    return OrxWriteWindowDump(window) ? 1 : 0;
  // For an ordinary message the event is the message itself; a deferred one has all three values
  // replaced below.
  unsigned long id = message, p1 = static_cast<unsigned long>(wparam),
                p2 = static_cast<unsigned long>(lparam);
  if (message == WM_ORX_DEFERRED_EVENT) {
    std::lock_guard lock(deferred_lock);
    auto it = deferred().find(lparam);
    // A deferred message carries the real event id in wparam and the key of its parameters in
    // lparam.
    id = static_cast<unsigned long>(wparam);
    p1 = p2 = 0;
    if (it != deferred().end()) {
      p1 = it->second.parameter1;
      p2 = it->second.parameter2;
      // Each key is used once, so its entry goes as soon as it is read.
      deferred().erase(it);
    }
  }
  // Keys are offered here with the message as it came, before any handler sees it.
  if (IAccelerator::translate(window, message, wparam, lparam))
    return 0;
  if (IFrameWindow::menuKey(window, message, static_cast<unsigned long>(wparam),
                            static_cast<long>(lparam)))
    return 0;
  IEvent event(owner, id, p1, p2);
  if (message == WM_MOUSEMOVE) {
    // A disabled child gets no pointer moves; its parent does, and the
    // frame hears of the child all the same (its fly-over help shows).
    IWindow *over = owner;
    // The casts to short keep the sign of coordinates left of or above the window, which occur
    // while the mouse is captured.
    const POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    if (HWND child = ChildWindowFromPointEx(window, at, CWP_SKIPINVISIBLE);
        child && child != window && !IsWindowEnabled(child))
      if (IWindow *disabled = IWindow::windowWithHandle(child))
        over = disabled;
    note_pointer(window, over);
  }
  // A control draws whether it has the focus.
  if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) &&
      (GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
    InvalidateRect(window, nullptr, TRUE);
  try {
    // The handlers come first, so one of them can keep an event from the window's own handling.
    if (owner->dispatchHandlers(event))
      return event.result();
  } catch (IException &exception) {
    if (!IWindow::dispatchException(exception, event))
      throw;
    return event.result();
  }
  // A deferred event that no handler took ends here. Its id may equal that of a real message and
  // must not set off default handling.
  if (message == WM_ORX_DEFERRED_EVENT)
    return 0;
  if (owner->handleDefault(event))
    return event.result();
  return default_procedure(window, message, wparam, lparam);
}

// Registers NAME, a class of the library's window procedure with STYLE.
static const char *register_child_class(const char *name, UINT style) {
  // The fields left at zero include the background brush, so Windows erases nothing and the
  // control has to paint its whole area.
  WNDCLASSA child{};
  child.style = style;
  child.lpfnWndProc = window_procedure;
  child.lpszClassName = name;
  RegisterClassA(&child);
  return name;
}

const char *child_class() {
  // The static makes the registration happen once, at the first call, even with several threads.
  static const char *const name = register_child_class("OrxChildWindow", 0);
  return name;
}

const char *double_click_child_class() {
  static const char *const name = register_child_class("OrxDoubleClickChildWindow", CS_DBLCLKS);
  return name;
}

HWND create_child(unsigned long id, HWND parent, long x, long y, long width, long height,
                  bool hidden, const char *window_class) {
  // For a child window the menu argument carries the id, which IWindow::id reads back through
  // GetDlgCtrlID.
  HWND child = CreateWindowExA(
      0, window_class ? window_class : child_class(), "", WS_CHILD | (hidden ? 0 : WS_VISIBLE),
      static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height),
      parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  if (!child)
    ITHROW(IInvalidRequest("The window cannot be created."));
  return child;
}

std::string window_text(HWND window) {
  // One more than the length, because GetWindowTextA also writes a closing NUL; the resize then
  // cuts the text to what was really copied.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(
      static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

bool rect_in_parent(HWND window, RECT &r) {
  if (!GetWindowRect(window, &r))
    return false;
  HWND parent = GetParent(window);
  // For a top-level window GetParent can return its owner, so the style is tested too. Such a
  // window keeps its screen coordinates.
  if (parent && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) {
    POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    ScreenToClient(parent, &topLeft);
    ScreenToClient(parent, &bottomRight);
    r = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  }
  return true;
}

// Without a library of its own the caller gets the application's resources. A failed load is
// answered with false instead of an exception.
bool resource_string(const IDynamicLinkLibrary *resources, unsigned long id, std::string *text) {
  try {
    const IDynamicLinkLibrary &library =
        resources ? *resources : IApplication::current().userResourceLibrary();
    *text = library.loadString(id).data();
    return true;
  } catch (IException &) {
    return false;
  }
}

} // namespace classlib

HWND__ *IEvent::handle() const { return window_ ? window_->handle() : nullptr; }

IWindow::ExceptionFn::~ExceptionFn() = default;

IWindow::IWindow(HWND__ *handle) : handle_(nullptr) { attach(handle); }

IWindow::~IWindow() {
  // Takes this window off each handler's list, so that no handler keeps a pointer to it.
  for (IHandler *handler : handlers_)
    std::erase(handler->windows_, this);
  std::lock_guard lock(windows_lock);
  auto it = windows().find(handle_);
  // Another object may have attached to the same handle since; its entry has to stay.
  if (it != windows().end() && it->second == this)
    windows().erase(it);
  auto old = replaced().find(handle_);
  if (old != replaced().end()) {
    // A window that outlives its object gets its own procedure back.
    if (IsWindow(handle_))
      SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old->second));
    replaced().erase(old);
  }
}

void IWindow::attach(HWND__ *handle) {
  handle_ = handle;
  if (!handle)
    return;
  std::lock_guard lock(windows_lock);
  windows()[handle] = this;
  // A window of another class gets the class library's procedure in front
  // of its own.
  auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(handle, GWLP_WNDPROC));
  // Windows of the library's own classes already have this procedure. Saved as the replaced one,
  // it would make default_procedure call it again without end.
  if (current && current != classlib::window_procedure) {
    // Noted before the switch, so that the first message through the new procedure finds the old
    // one.
    replaced()[handle] = current;
    SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classlib::window_procedure));
  }
}

IWindow *IWindow::windowWithHandle(HWND__ *handle) {
  std::lock_guard lock(windows_lock);
  auto it = windows().find(handle);
  return it == windows().end() ? nullptr : it->second;
}

const IWindow &IWindow::postEvent(unsigned long eventId, unsigned long parameter1,
                                  unsigned long parameter2) const {
  static std::atomic<LPARAM> next{1};
  // Every post gets a key of its own, so several events with the same id can wait side by side.
  const LPARAM key = next++;
  {
    // Stored before the post, since the window's thread may take the message before PostMessageA
    // returns here.
    std::lock_guard lock(deferred_lock);
    deferred()[key] = Deferred{parameter1, parameter2};
  }
  if (!PostMessageA(handle_, WM_ORX_DEFERRED_EVENT, eventId, key)) {
    std::lock_guard lock(deferred_lock);
    // No message will come to collect the entry, so it is removed here.
    deferred().erase(key);
    ITHROW(IInvalidRequest("The event cannot be posted to the window."));
  }
  return *this;
}

long IWindow::sendEvent(unsigned long eventId, unsigned long parameter1, unsigned long parameter2) {
  // Returns only when the window has handled the event, unlike postEvent.
  return static_cast<long>(SendMessageA(handle_, static_cast<UINT>(eventId), parameter1,
                                        static_cast<LPARAM>(parameter2)));
}

bool IWindow::dispatchHandlers(IEvent &event) {
  // A handler may detach itself while it handles the event.
  const std::vector<IHandler *> chain = handlers_;
  // The handler added last is asked first. Each is looked up in the live list before its call, so
  // one that was removed by an earlier handler is not called any more.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (std::find(handlers_.begin(), handlers_.end(), *it) != handlers_.end() &&
        (*it)->dispatchHandlerEvent(event))
      return true;
  return false;
}

void IWindow::addHandler(IHandler *handler) {
  // Adding a handler twice has no effect, so it sees each event once.
  if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end())
    handlers_.push_back(handler);
}

void IWindow::removeHandler(IHandler *handler) { std::erase(handlers_, handler); }

IWindow &IWindow::moveSizeTo(const IRectangle &rectangle) {
  // Place and size are kept even when there is no window to move.
  origin_ = rectangle.minPoint();
  size_ = rectangle.size();
  if (handle_)
    MoveWindow(handle_, static_cast<int>(origin_.x()), static_cast<int>(origin_.y()),
               static_cast<int>(size_.width()), static_cast<int>(size_.height()), TRUE);
  return *this;
}

// False lets the message go on to the replaced or default procedure.
bool IWindow::handleDefault(IEvent &) { return false; }

std::string IWindow::dumpChecked() const { return "-"; }

std::string IWindow::dumpSelection() const { return "-"; }

std::vector<std::string> IWindow::dumpItems() const { return {}; }

std::vector<IWindow *> IWindow::children() const {
  std::vector<IWindow *> list;
  if (!handle_)
    return list;
  // Follows the stacking order from the top and leaves out windows that have no object.
  // IViewPort::view takes the first entry.
  for (HWND child = GetWindow(handle_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IWindow *window = windowWithHandle(child))
      list.push_back(window);
  return list;
}

// A minimum that was set wins over the calculated one until resetMinimumSize is called.
ISize IWindow::minimumSize() const { return minimumSet_ ? minimum_ : calcMinimumSize(); }

IWindow &IWindow::setMinimumSize(const ISize &size) {
  minimum_ = size;
  minimumSet_ = true;
  return *this;
}

IWindow &IWindow::resetMinimumSize() {
  minimumSet_ = false;
  return *this;
}

ISize IWindow::calcMinimumSize() const { return ISize(); }

unsigned long IWindow::id() const {
  return handle_ ? static_cast<unsigned long>(GetDlgCtrlID(handle_)) : 0;
}

IWindow *IWindow::parent() const {
  if (!handle_)
    return nullptr;
  HWND parent = GetParent(handle_);
  // Without a parent the desktop stands in; a parent that is not in the table gives null.
  return parent ? windowWithHandle(parent) : desktopWindow();
}

bool IWindow::setParent(IWindow &parent) {
  // SetParent answers with the former parent, and null means it failed.
  return handle_ != nullptr && SetParent(handle_, parent.handle()) != nullptr;
}

IWindow *IWindow::owner() const {
  if (!handle_)
    return nullptr;
  HWND owner = GetWindow(handle_, GW_OWNER);
  // Windows records no owner for a child window, so the handle kept in the object is used then.
  if (owner == nullptr)
    owner = ownerHandle_;
  return owner ? windowWithHandle(owner) : nullptr;
}

IWindow &IWindow::show(bool visible) {
  if (handle_)
    ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE);
  return *this;
}

bool IWindow::isVisible() const { return handle_ && IsWindowVisible(handle_); }

IWindow &IWindow::enable(bool enabled) {
  if (handle_)
    EnableWindow(handle_, enabled ? TRUE : FALSE);
  return *this;
}

bool IWindow::isEnabled() const { return handle_ && IsWindowEnabled(handle_); }

IWindow &IWindow::setFocus() {
  if (handle_)
    SetFocus(handle_);
  return *this;
}

bool IWindow::hasFocus() const { return handle_ && GetFocus() == handle_; }

IWindow *IWindow::desktopWindow() {
  // Made at the first call and shared by all callers, who must not delete it.
  static DesktopWindow desktop;
  return &desktop;
}

IWindow::ExceptionFn *IWindow::setExceptionFunction(ExceptionFn *function) {
  // Returns the former function, so that the caller can put it back later. The pointer is only
  // borrowed and has to stay valid while it is set.
  return currentExceptionFunction.exchange(function);
}

IWindow::ExceptionFn *IWindow::exceptionFunction() { return currentExceptionFunction.load(); }

bool IWindow::dispatchException(IException &exception, IEvent &event) {
  ExceptionFn *function = currentExceptionFunction.load();
  // With no function set the answer is false, and window_procedure throws the exception on.
  return function != nullptr && function->handleException(exception, event);
}
