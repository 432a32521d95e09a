// IMessageBox: a message box owned by a window (MessageBoxA, headless).
#pragma once

#include <string>

class IWindow;

class IMessageBox {
public:
  enum Severity { noIcon = 0, information = 1, warning = 2, action = 3, catastrophic = 4 };
  enum Style : unsigned long {
    okButton = 0x0001,
    okCancelButton = 0x0002,
    yesNoButton = 0x0004,
    yesNoCancelButton = 0x0008,
    informationIcon = 0x0100,
    warningIcon = 0x0200,
    errorIcon = 0x0400,
    applicationModal = 0x1000,
    systemModal = 0x2000,
    moveable = 0x4000,
    // Modal for every window of the task (the box has no owner of its own).
    taskModal = 0x8000,
    // The second button (No, Cancel) is the default: Enter presses it.
    defButton2 = 0x10000
  };
  enum Response { unknown = 0, ok = 1, cancel = 2, yes = 6, no = 7 };

  // OWNER null means the desktop.
  explicit IMessageBox(IWindow *owner);
  IMessageBox &setTitle(const char *title);
  // The default title when none was set.
  static const char *defaultTitle() { return "Message"; }

  Response show(const char *text, Severity severity, unsigned long helpId = 0);
  Response show(const char *text, unsigned long style, unsigned long helpId = 0);

private:
  IWindow *owner_;
  std::string title_;
};
