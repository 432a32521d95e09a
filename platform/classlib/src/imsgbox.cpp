/*
 * Shows a modal message box through MessageBoxA. The severity form of show picks a ready-made
 * style and passes it to the style form, which translates the class's own bits into system flags.
 */
#include "imsgbox.hpp"

#include "iwindow.hpp"

#include <windows.h>

IMessageBox::IMessageBox(IWindow *owner)
    : owner_(owner != nullptr ? owner : IWindow::desktopWindow()), title_(defaultTitle()) {}

IMessageBox &IMessageBox::setTitle(const char *title) {
  title_ = title != nullptr ? title : "";
  return *this;
}

IMessageBox::Response IMessageBox::show(const char *text, Severity severity, unsigned long helpId) {
  static const unsigned long styles[] = {
      okButton | moveable, okButton | informationIcon | moveable, okButton | warningIcon | moveable,
      okCancelButton | warningIcon | moveable, okButton | errorIcon | systemModal | moveable};
  // A severity outside 0 to 4 is shown as catastrophic; a negative one becomes a large unsigned
  // number and ends there too.
  const unsigned index = static_cast<unsigned>(severity) < 5 ? severity : catastrophic;
  return show(text, styles[index], helpId);
}

IMessageBox::Response IMessageBox::show(const char *text, unsigned long style, unsigned long) {
  UINT type = MB_OK;
  if (style & okCancelButton)
    type = MB_OKCANCEL;
  // Button sets are assigned, so the last matching test wins, while icons and modality are OR-ed
  // in afterwards.
  if (style & yesNoButton)
    type = MB_YESNO;
  if (style & yesNoCancelButton)
    type = MB_YESNOCANCEL;
  if (style & informationIcon)
    type |= MB_ICONINFORMATION;
  if (style & warningIcon)
    type |= MB_ICONWARNING;
  if (style & errorIcon)
    type |= MB_ICONERROR;
  if (style & systemModal)
    type |= MB_SYSTEMMODAL;
  if (style & taskModal)
    type |= MB_TASKMODAL;
  if (style & defButton2)
    type |= MB_DEFBUTTON2;
  const int answer =
      MessageBoxA(owner_->handle(), text != nullptr ? text : "", title_.c_str(), type);
  // No mapping is done, so the Response values have to equal the system's answer codes.
  return static_cast<Response>(answer);
}
