// Exception display: message boxes and the window exception handlers.
#include "iphmsg.hpp"
#include "iphplat.hpp"
#include "iphshow.hpp"
#include "iphtrace.hpp"

#include <idll.hpp>
#include <imsgbox.hpp>

namespace {

void show(const char *text, IWindow *owner) {
  const IDynamicLinkLibrary library(resourceFileName());
  IMessageBox box(owner);
  // With no owner, or with the desktop as owner, the title is string 1 of the resource library;
  // with any other owner no title is set here.
  if (owner == nullptr || owner == IWindow::desktopWindow())
    box.setTitle(library.loadString(1).data());
  box.show(text, IMessageBox::catastrophic, 0);
}

} // namespace

extern "C" void IphShowException(const IException &exception, IWindow *owner) {
  // An exception without texts still brings up the box, with an empty message, since text(0) may
  // be read only when textCount() is not 0.
  show(exception.textCount() != 0 ? exception.text(0) : "", owner);
}

extern "C" void IphShowUnknownException(const char *file, const char *function, int line,
                                        IWindow *owner) {
  (void)function;
  // The temporary strings live until the end of the whole statement, so their data() pointers stay
  // valid while the box is shown.
  show(IPHMessageText(16385, file, IString(line).data()).data(), owner);
}

// Reports without a box: it beeps, then traces the texts in index order, which needs trace level
// 1.
bool IPHExceptionHandler1::handleException(IException &exception, IEvent &) {
  IPHTrace trace("IPHExceptionHandler1::handleException(IException&,IEvent&)", 1, "IPHPWin");
  IphBeep(500, 200);
  for (unsigned long i = 0; i < exception.textCount(); ++i)
    trace.write(exception.text(i));
  return true;
}

bool IPHExceptionHandler2::handleException(IException &exception, IEvent &) {
  IPHTrace trace("IPHExceptionHandler2::handleException(IException&,IEvent&)", 2, "");
  IString text;
  if (exception.textCount() != 0) {
    // Takes the last text, where IphShowException takes text(0): of three texts this shows
    // text(2).
    text = exception.text(exception.textCount() - 1);
  } else {
    const IDynamicLinkLibrary library(resourceFileName());
    text = library.loadString(10022);
  }
  IMessageBox box(owner_);
  box.setTitle(exception.name());
  box.show(text.data(),
           IMessageBox::okButton | IMessageBox::errorIcon | IMessageBox::applicationModal |
               IMessageBox::moveable,
           0);
  return true;
}
