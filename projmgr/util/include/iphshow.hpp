// Showing exceptions to the user, and the handlers of exceptions that escape
// window events.
#pragma once

#include <iexcept.hpp>
#include <iwindow.hpp>

extern "C" {
// Text 0 of the exception in a message box.
void IphShowException(const IException &exception, IWindow *owner);
// Message 16385 for an exception of unknown type caught in FILE at LINE.
void IphShowUnknownException(const char *file, const char *function, int line, IWindow *owner);
}

// Traces the exception (after a beep) and shows nothing.
class IPHExceptionHandler1 : public IWindow::ExceptionFn {
public:
  bool handleException(IException &exception, IEvent &event) override;
};

// Shows the exception's last text under its class name.
class IPHExceptionHandler2 : public IWindow::ExceptionFn {
public:
  explicit IPHExceptionHandler2(IWindow *owner) : owner_(owner) {}
  bool handleException(IException &exception, IEvent &event) override;

private:
  IWindow *owner_;
};

class IPHUtilCatchTrap {
public:
  explicit IPHUtilCatchTrap(int) {}
};
