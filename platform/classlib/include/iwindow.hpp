// Windows of the class library, headless: sizes and places, the desktop,
// events and the exception function of window-event handling. Rectangles of
// windows are in their parent's coordinates, y from the top.
#pragma once

#include "iexcept.hpp"
#include "ihandle.hpp"

#include <string>
#include <vector>

struct HWND__;

class ISize {
public:
  ISize(long width = 0, long height = 0) : width_(width), height_(height) {}
  long width() const { return width_; }
  long height() const { return height_; }
  friend bool operator==(const ISize &, const ISize &) = default;

private:
  long width_, height_;
};

class IPoint {
public:
  IPoint(long x = 0, long y = 0) : x_(x), y_(y) {}
  long x() const { return x_; }
  long y() const { return y_; }
  friend bool operator==(const IPoint &, const IPoint &) = default;

private:
  long x_, y_;
};

// From a bottom-left point to a top-right point, exclusive.
class IRectangle {
public:
  IRectangle() = default;
  IRectangle(const IPoint &minimum, const IPoint &maximum) : min_(minimum), max_(maximum) {}
  IPoint minPoint() const { return min_; }
  IPoint maxPoint() const { return max_; }
  ISize size() const { return ISize(max_.x() - min_.x(), max_.y() - min_.y()); }
  friend bool operator==(const IRectangle &, const IRectangle &) = default;

private:
  IPoint min_, max_;
};

class ISystemPointerHandle : public IPointerHandle {
public:
  // The pointers, and the system icons (the delete question's is 10).
  enum Identifier {
    arrow = 1,
    wait = 2,
    text = 3,
    move = 4,
    questionIcon = 10,
    informationIcon = 11,
    warningIcon = 12,
    errorIcon = 13,
    applicationIcon = 14
  };
  explicit ISystemPointerHandle(Identifier id) : IPointerHandle(id) {}
};

class IWindow;
class IHandler;

// What a handler gets with a window event: the window, the message number
// and its two parameters, and the result a handler sets.
class IEvent {
public:
  explicit IEvent(IWindow *window = nullptr, unsigned long eventId = 0,
                  unsigned long parameter1 = 0, unsigned long parameter2 = 0)
      : window_(window), eventId_(eventId), parameter1_(parameter1), parameter2_(parameter2) {}
  IWindow *window() const { return window_; }
  HWND__ *handle() const;
  unsigned long eventId() const { return eventId_; }
  unsigned long parameter1() const { return parameter1_; }
  unsigned long parameter2() const { return parameter2_; }
  IEvent &setResult(long result) {
    result_ = result;
    return *this;
  }
  long result() const { return result_; }

private:
  IWindow *window_;
  unsigned long eventId_;
  unsigned long parameter1_;
  unsigned long parameter2_;
  long result_ = 0;
};

class IWindow {
public:
  // Handles an exception that escaped the handling of a window event.
  class ExceptionFn {
  public:
    virtual ~ExceptionFn();
    virtual bool handleException(IException &exception, IEvent &event) = 0;
  };

  // Takes the events of HANDLE (when given) to its handlers.
  explicit IWindow(HWND__ *handle = nullptr);
  IWindow(const IWindow &) = delete;
  IWindow &operator=(const IWindow &) = delete;
  virtual ~IWindow();

  HWND__ *handle() const { return handle_; }
  // The class library's window of HANDLE, or null.
  static IWindow *windowWithHandle(HWND__ *handle);

  // Posts a deferred event (message 0xFFE0) that reaches the handlers as
  // event EVENTID with the two parameters.
  const IWindow &postEvent(unsigned long eventId, unsigned long parameter1 = 0,
                           unsigned long parameter2 = 0) const;
  // Sends event EVENTID to the handlers at once; answers the result.
  long sendEvent(unsigned long eventId, unsigned long parameter1 = 0, unsigned long parameter2 = 0);
  // Offers EVENT to the handlers, the last added first; true when one
  // handled it.
  bool dispatchHandlers(IEvent &event);
  virtual ISize size() const { return size_; }
  virtual IRectangle rect() const {
    return IRectangle(origin_, IPoint(origin_.x() + size_.width(), origin_.y() + size_.height()));
  }
  // Moves the window (its handle too when it has one).
  virtual IWindow &moveSizeTo(const IRectangle &rectangle);

  // The window's id (the control id of a child window).
  virtual unsigned long id() const;
  // The parent's and owner's class-library windows (the desktop for a
  // top-level window; null when the window is not the class library's).
  IWindow *parent() const;
  // Moves this child window under PARENT (its place kept); false when the
  // window system refuses.
  bool setParent(IWindow &parent);
  IWindow *owner() const;
  IWindow &show(bool visible = true);
  IWindow &hide() { return show(false); }
  bool isVisible() const;
  IWindow &enable(bool enabled = true);
  IWindow &disable() { return enable(false); }
  bool isEnabled() const;
  IWindow &setFocus();
  bool hasFocus() const;

  // The class-library windows whose parent this window is, in child order.
  std::vector<IWindow *> children() const;

  // The size below which a canvas does not make the window: the one set,
  // else calcMinimumSize's.
  ISize minimumSize() const;
  IWindow &setMinimumSize(const ISize &size);
  IWindow &resetMinimumSize();

  // The window's own handling of an event no handler took; true when it
  // handled it (the result set in EVENT).
  virtual bool handleDefault(IEvent &event);

  // The checked state and the selection the structure dump shows; "-" for
  // a window that has none.
  virtual std::string dumpChecked() const;
  virtual std::string dumpSelection() const;
  // The texts of the window's items (list entries, container rows), for the
  // dump with items.
  virtual std::vector<std::string> dumpItems() const;

  // The desktop: the size of the screen (GetSystemMetrics), no handle.
  static IWindow *desktopWindow();

  // The process's exception function (null at start); answers the previous.
  static ExceptionFn *setExceptionFunction(ExceptionFn *function);
  static ExceptionFn *exceptionFunction();
  // Hands EXCEPTION to the exception function; false when there is none.
  static bool dispatchException(IException &exception, IEvent &event);

protected:
  // Starts taking HANDLE's events (for windows made after construction).
  void attach(HWND__ *handle);
  // The minimum size a window computes for itself (0 by 0 here).
  virtual ISize calcMinimumSize() const;

  HWND__ *handle_;
  IPoint origin_;
  ISize size_;
  // The owner a control was made with: child windows have no system owner.
  HWND__ *ownerHandle_ = nullptr;

private:
  friend class IHandler;
  void addHandler(IHandler *handler);
  void removeHandler(IHandler *handler);

  std::vector<IHandler *> handlers_;
  bool minimumSet_ = false;
  ISize minimum_;
};

// The frame window's own header needs IWindow above.
#include "iframe.hpp"
