// The warning beep, the ordinary boxes and the fatal message.
#include "services/error_reporting.hpp"

#include "control/control_object.hpp"
#include "model/application.hpp"

#include <iapp.hpp>
#include <imsgbox.hpp>
#include <windows.h>

#include <algorithm>
#include <iostream>

namespace {

// Shows message boxes and fatal errors, loads their texts from the resource library and records
// the request to end the program. The registered control object supplies the library, the
// Application whose messageBoxOpen flag is set around some boxes, and the list of outstanding
// requests. Without it the boxes still appear, but with empty resource texts. A fatal message ends
// in requestProgramEnd, whose state the rest of the program reads through programEndRequested and
// programEndCode.
ControlObjectWindow *registered = nullptr;
bool endRequested = false;
int endCode = 0;

// The Application's box flag is touched only once the session has started.
Application *boxFlagOwner() {
  if (registered == nullptr || registered->startingUp != 0)
    return nullptr;
  return registered->application();
}

void setBoxOpen(int open) {
  if (Application *application = boxFlagOwner())
    application->messageBoxOpen = open;
}

// The box blocks until it is answered; only then are the pending requests written out and the end
// of the program requested.
void showFatal(const std::string &text) {
  beep();
  const std::string title = resourceText(TEXT_ERROR_TITLE);
  setBoxOpen(1);
  MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_TASKMODAL | MB_ICONERROR);
  setBoxOpen(0);
  if (registered != nullptr)
    registered->dumpOutstandingRequests(std::cout);
  std::cout.flush();
  // A fatal error is a failure: the program ends with code 1.
  requestProgramEnd(kFailureExitCode);
}

enum class Kind { information, warning, error };

// A detached box has no owner, is task modal and sets the messageBoxOpen flag while it is up. One
// that is not detached keeps its owner and leaves the flag alone.
void showBox(Kind kind, const std::string &text, IWindow *owner, bool detached) {
  beep();
  // Both arrays are indexed by Kind and have to follow its order.
  static const unsigned long icons[] = {IMessageBox::informationIcon, IMessageBox::warningIcon,
                                        IMessageBox::errorIcon};
  static const int titles[] = {TEXT_INFORMATION_TITLE, TEXT_WARNING_TITLE, TEXT_ERROR_TITLE};
  unsigned long style =
      IMessageBox::okButton | IMessageBox::moveable | icons[static_cast<int>(kind)];
  if (detached) {
    setBoxOpen(1);
    owner = nullptr;
    style |= IMessageBox::taskModal;
  }
  IMessageBox box(owner);
  const std::string title = resourceText(titles[static_cast<int>(kind)]);
  box.setTitle(title.c_str());
  box.show(text.c_str(), style);
  if (detached)
    setBoxOpen(0);
}

} // namespace

void registerControlObject(ControlObjectWindow *control) { registered = control; }

// Gives an empty string when there is no library or the text cannot be loaded, so callers need no
// handler for it.
std::string resourceText(int number) {
  if (registered == nullptr || registered->resourceLibrary() == nullptr)
    return std::string();
  try {
    return std::string(
        registered->resourceLibrary()->loadString(static_cast<unsigned long>(number)));
  } catch (IException &) {
    return std::string();
  }
}

// The first insert replaces the first %1, the second the first %2: "%1 in %2" with "x" and "y"
// gives "x in y". An insert without a mark in the text is dropped.
std::string withInserts(std::string text, std::initializer_list<std::string> inserts) {
  int number = 1;
  for (const std::string &insert : inserts) {
    const std::string mark = "%" + std::to_string(number++);
    if (const size_t at = text.find(mark); at != std::string::npos)
      text.replace(at, mark.size(), insert);
  }
  return text;
}

void requestProgramEnd(int code) {
  endRequested = true;
  // The highest code is kept: after 1, a request with 0 still leaves 1.
  endCode = std::max(endCode, code);
  IApplication::current().exit(code);
}

bool programEndRequested() { return endRequested; }
int programEndCode() { return endCode; }
void forgetProgramEnd() {
  endRequested = false;
  endCode = 0;
}

void beep() { MessageBeep(MB_ICONWARNING); }

void reportFatalError(const char *location, uint16_t code) {
  showFatal(resourceText(TEXT_FATAL_PREFIX) + "\n" + location + " - " + std::to_string(code));
}

// The code is a fixed 0, so the message ends in " - 0".
void reportToolkitFailure(const char *location) { reportFatalError(location, 0); }

void showFatalMessage(int textNumber, uint32_t code) {
  std::string text = resourceText(textNumber);
  // Only the low 16 bits are shown: 0x00010005 adds " - 5", and 0x00010000 adds nothing.
  if ((code & 0xFFFF) != 0)
    text += " - " + std::to_string(code & 0xFFFF);
  showFatal(text);
}

void showInformationMessage(int textNumber, IWindow *owner, bool detached) {
  showBox(Kind::information, resourceText(textNumber), owner, detached);
}
void showWarningMessage(int textNumber, IWindow *owner, bool detached) {
  showBox(Kind::warning, resourceText(textNumber), owner, detached);
}
void showErrorMessage(int textNumber, IWindow *owner, bool detached) {
  showBox(Kind::error, resourceText(textNumber), owner, detached);
}
void showInformationText(const std::string &text, IWindow *owner, bool detached) {
  showBox(Kind::information, text, owner, detached);
}
void showWarningText(const std::string &text, IWindow *owner, bool detached) {
  showBox(Kind::warning, text, owner, detached);
}
void showErrorText(const std::string &text, IWindow *owner, bool detached) {
  showBox(Kind::error, text, owner, detached);
}
